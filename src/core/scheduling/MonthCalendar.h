#pragma once
#include <QDate>
#include <QList>
#include <QString>

// The week-band calendar of one post's month: row 0 the details line, row 1 the weekdays (Sunday first),
// then two rows per week, the day numbers above the names.
namespace MonthCalendar {
struct DayEntry {
    int day = 0;
    QString name;
};
struct Placed {
    int row = 0; // the day-number row; the name goes one row below
    int col = 0;
    DayEntry entry;
};
struct Layout {
    int rowCount = 12;
    QList<Placed> cells;
};

// Each day goes under its own weekday by its day value, whatever order the records come in.
Layout place(const QDate& monthStart, const QList<DayEntry>& days);
int dayRowHeight(int gridHeight, int rowCount);
int nameRowHeight(int gridHeight, int rowCount);
int columnWidth(int gridWidth);
// The day a cell stands for, or 0: for a day-number row the cell itself, for a name row the cell above.
int dayOfCell(const QString& dayNumberText, const QString& nameText);
// Index of the month (given by any day in it) closest to `month`, the earlier one on a tie; -1 for none.
int nearestMonth(const QList<QDate>& months, const QDate& month);
} // namespace MonthCalendar
