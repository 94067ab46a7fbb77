#pragma once
#include "MonthSheet.h"
#include "core/storage/SheetFile.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Past rotas brought in from spreadsheets, in either layout departments keep them: a month grid (a row per
// day, a column per post, the names in the cells, as the program's own month sheet is written) or a list
// with the columns 日期, 岗位 and 姓名. Reading and matching only; what is written is the caller's.
namespace RotaImport {

struct Post {
    int id = 0;
    QString name;
};
struct Person {
    int id = 0;
    QString name;
};

// One name on one post on one day, as the sheet has it.
struct Entry {
    QDate date;
    int postId = 0;
    QString person; // the cell's text: a name, or a name with its ID as the program writes namesakes
    QString where;  // "2024年5月 第3行", for messages
};

struct SheetRead {
    enum Layout { None, Grid, List } layout = None;
    QList<Entry> entries;
    QStringList unknownPosts; // headings or 岗位 cells that name no post
    QStringList problems;     // rows that could not be read, each with where and why
};

// Finds the layout by the headings (a row with 日期 among the top rows) and reads every day. A grid's day
// may be a date, or a day number or "5月3日" with the year and month taken from the sheet's name or title.
SheetRead readSheet(const SheetFile::Sheet& sheet, const QList<Post>& posts);

// How one person text of the sheet is matched to the staff.
struct Match {
    enum Kind { Found, Namesake, Unknown } kind = Unknown;
    int staffId = 0;       // Found
    QList<int> candidates; // Namesake: everyone of that name
    QString name;          // the name without an ID
};
// "张伟（ID 4）" is person 4 when that is their name; a name held by one person is that person; a name held
// by several is a namesake to be decided by the user, once per name.
Match match(const QString& person, const QList<Person>& staff);

// Entries for the same post and day: the first stands, each later one with another name is a problem.
QStringList clashes(const QList<Entry>& entries, const QHash<int, QString>& postNames);

// What the entries come to against the saved records (post and day → person).
struct Outcome {
    QList<DutyWrite> newDays;   // no record yet
    QList<DutyWrite> differing; // a record with another person: written only when the user says so
    int same = 0;               // already saved as the sheet has it
    int notTaken = 0;           // a namesake the user chose not to import
    QStringList unknownNames;   // names no person holds, each once
};
// chosen: for each namesake's name the person the user picked (0: not imported). Of two entries for one
// post and day the first counts (clashes lists the others).
Outcome plan(const QList<Entry>& entries, const QList<Person>& staff, const QHash<QString, int>& chosen,
             const QHash<QPair<int, QDate>, int>& saved);

} // namespace RotaImport
