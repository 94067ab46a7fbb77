#pragma once
#include <QByteArray>
#include <QFont>

// Qt's PDF writer names each glyph in a PDF's text maps (ToUnicode) by the lowest character the font draws
// with it. Chinese fonts draw 月 and the radical ⽉ (U+2F49), or 黄 and ⻩ (U+2EE9), with one glyph, so
// the PDF's text then reads ⽉ and ⻩: a search for 黄桂英 finds nothing, and a copied name is wrong.
namespace PdfText {
// The PDF with every radical in its text maps replaced by the ideograph the font draws with the same
// glyph. Only four-digit codes inside the maps change, in place, so every byte offset (and with them the
// file's cross-reference table) stays as it was.
QByteArray mendRadicals(const QByteArray& pdf, const QFont& font);
} // namespace PdfText
