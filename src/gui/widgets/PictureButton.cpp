#include "PictureButton.h"

#include <QPainter>

PictureButton::PictureButton(const QString& picture, const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_picture(picture) {
    QFont f = font();
    f.setPixelSize(14);
    f.setBold(true);
    setFont(f);
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(rect(), m_picture);
    p.setPen(Qt::white);
    p.setFont(font());
    // Two pixels off the top of the text's room while pressed: one pixel lower, centred.
    p.drawText(rect().adjusted(0, isDown() ? 2 : 0, 0, 0), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
