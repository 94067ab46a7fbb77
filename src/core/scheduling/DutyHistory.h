#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The words the change history keeps for changes of duty records: what a user reads in 操作记录 years
// later, when the window that made the change is long closed.
namespace DutyHistory {
QString dayKey(const QDate& day);        // "2027-01-05"
QString monthKey(int year, int month);   // "2027-01"
QString personText(const QString& name); // the name, or what stands for nobody
// A person is named once, in the order met, for the history's person column: "王伟、李娜".
QString personsText(const QStringList& names);

// Who was on duty on one day.
struct DayPerson {
    QDate date;
    QString person;
};
// Every day with its person, "01 王伟，02 李娜，…": what a change that removes the days leaves to read.
QString dayList(const QList<DayPerson>& days);

// Texts of changes that changed nothing are empty: History::record then writes no row.
QString monthSaved(const QString& post, int year, int month, int days, int replaced);
QString dayReplaced(const QString& post, const QDate& day, const QString& before, const QString& after);
QString daysSwapped(const QString& post, const QDate& first, const QString& firstPerson, const QDate& second,
                    const QString& secondPerson);
// The deleted days by date, each with the person who was on duty then.
QString monthDeleted(const QString& post, int year, int month, const QList<DayPerson>& before);

// One day the department's month sheet wrote: a new record when it had no person before.
struct SheetChange {
    QString post;
    QDate date;
    QString before; // empty: the day had no record
    QString after;
    bool newDay = false;
};
// The sheet's save in one text: the posts whose month is new with their days, then every day changed on
// saved posts with its person before and after. A day that keeps its person is no change.
QString sheetSaved(int year, int month, const QList<SheetChange>& changes);
} // namespace DutyHistory
