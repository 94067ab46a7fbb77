#pragma once
#include "FeeReport.h"
#include "core/masterdata/HolidayCalendar.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One duty as the yearly statement reads it.
struct StatementDuty {
    int personId = 0;
    int postId = 0;
    QDate date;
};

// A month's duties at one post, priced day by day.
struct StatementLine {
    int month = 0;
    int postId = 0; // 0 on the line of a month without duties
    QString postName;
    int days = 0;
    int weekendDays = 0; // Saturdays and Sundays that are not 班 days, holidays not counted again
    int holidayDays = 0; // 休 days
    qint64 amount = 0;   // in fen
    qint64 weekendAmount = 0;
    qint64 holidayAmount = 0;
};

// A person's year: every month, each with a line per post served (or one empty line), and the totals.
struct PersonStatement {
    int personId = 0;
    QString name;
    int year = 0;
    QList<StatementLine> lines; // by month, then post
    int days = 0, weekendDays = 0, holidayDays = 0;
    qint64 total = 0, weekendTotal = 0, holidayTotal = 0; // in fen
};

// The statements of the people in `people`, in that order, over `year`: each duty priced by the amounts in
// force on its day, as the fee statistics price it. Duties of other years or people are ignored.
QList<PersonStatement> yearStatements(int year, const QList<QPair<int, QString>>& people,
                                      const QList<StatementDuty>& duties, const FeeSchedule& fees,
                                      const HolidayCalendar& holidays, FeeMode mode);
// "2026年张三值班费年度明细"
QString statementTitle(const PersonStatement& s, FeeMode mode);

// A statement as rows of a table of kStatementColumns columns, the same for the screen, the printout and
// the workbook: a title, the header, a row per line, the year's total and the total in capitals.
constexpr int kStatementColumns = 8;
struct StatementRow {
    enum Kind { Title, Header, Line, Total, Capitals } kind = Line;
    QStringList cells;     // kStatementColumns texts; Title and Capitals have only the first
    QList<double> numbers; // per cell: the number a workbook writes, or NaN for text
};
QList<StatementRow> statementRows(const PersonStatement& s, FeeMode mode);
