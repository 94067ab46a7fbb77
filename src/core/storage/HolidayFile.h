#pragma once
#include "Database.h"

#include <QDate>
#include <QList>
#include <QString>

// The holiday file: one marked day a line, "日期,类别,名称" (2025-01-28,休,春节 or 2025-01-26,班,春节), lines
// starting with # are comments. The program ships the mainland figures in this form and imports and exports
// one year of them the same way.
struct HolidayFileRow {
    QDate date;
    QString kind; // 休 or 班
    QString name;
    bool operator==(const HolidayFileRow&) const = default;
};

namespace HolidayFile {
inline constexpr int kNameMaxLength = 12;
// Why the mark cannot be stored, in the user's words; empty when it can. A 班 day is a weekend day worked
// in exchange, so it must fall on a Saturday or Sunday; a 休 day names its holiday.
QString checkMark(const QDate& date, const QString& kind, const QString& name);
// Reads the text of a holiday file; with a year, every day must lie in that year. On a bad line gives false
// and names the line in error; rows is then left empty, so that nothing of a faulty file is ever used.
bool parse(const QString& text, QList<HolidayFileRow>* rows, QString* error, int year = 0);
// The text of a holiday file: the comment lines (each given without its #), the heading, then the rows.
QString write(const QList<HolidayFileRow>& rows, const QStringList& comments = {});
// The mainland figures compiled into the program.
QList<HolidayFileRow> shipped();
// Stores the shipped days in the 节假日 table; days the table already holds are left as they are.
bool seed(Database& db, QString* error);
} // namespace HolidayFile
