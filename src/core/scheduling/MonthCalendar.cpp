/*
 * Places the days of a month on a Sunday-first grid of seven columns, two rows per week starting
 * at row 2, and sizes its rows and columns. It also reads a day number back from a cell's texts
 * and picks, from a list of months, the one nearest a given month.
 */
#include "MonthCalendar.h"

#include <cstdlib>

namespace MonthCalendar {
Layout place(const QDate& monthStart, const QList<DayEntry>& days) {
    Layout out;
    if (!monthStart.isValid())
        return out;
    // dayOfWeek runs 1 (Monday) to 7 (Sunday), so % 7 makes Sunday column 0.
    const int firstColumn = monthStart.dayOfWeek() % 7; // Sunday = 0
    const int length = monthStart.daysInMonth();
    for (const DayEntry& d : days) {
        if (d.day < 1 || d.day > length)
            continue;
        const int p = firstColumn + d.day - 1;
        const int band = p / 7;
        const int col = p % 7;
        // E.g. a month starting on Wednesday (column 3): day 15 gives p = 17, band 2, column 3,
        // row 6.
        out.cells.append({2 + 2 * band, col, d});
        // A Saturday in the fifth band already opens a sixth one, as a full month always has.
        if (band >= 5 || (band == 4 && col == 6))
            out.rowCount = 14;
    }
    return out;
}

int dayRowHeight(int gridHeight, int rowCount) {
    // The grid height less 40 is shared over rowCount - 1 rows, a day row taking 0.6 of that share
    // and a name row 1.4.
    return rowCount > 1 ? static_cast<int>((gridHeight - 40) / double(rowCount - 1) * 0.6 - 1) : 0;
}

int nameRowHeight(int gridHeight, int rowCount) {
    return rowCount > 1 ? static_cast<int>((gridHeight - 40) / double(rowCount - 1) * 1.4 - 1) : 0;
}

int columnWidth(int gridWidth) {
    return static_cast<int>(gridWidth / 7.0 - 0.5);
}

int dayOfCell(const QString& dayNumberText, const QString& nameText) {
    if (dayNumberText.isEmpty() || nameText.isEmpty())
        return 0;
    bool ok = false;
    const int d = dayNumberText.toInt(&ok);
    return ok && d >= 1 && d <= 31 ? d : 0;
}

int nearestMonth(const QList<QDate>& months, const QDate& month) {
    const auto index = [](const QDate& d) { return d.year() * 12 + d.month() - 1; };
    int best = -1;
    for (int i = 0; i < months.size(); ++i) {
        const int distance = std::abs(index(months[i]) - index(month));
        // Ties go to the earlier month; an empty list gives -1.
        const int bestDistance = best < 0 ? 0 : std::abs(index(months[best]) - index(month));
        if (best < 0 || distance < bestDistance ||
            (distance == bestDistance && index(months[i]) < index(months[best])))
            best = i;
    }
    return best;
}
} // namespace MonthCalendar
