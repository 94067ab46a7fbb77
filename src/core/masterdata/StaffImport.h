#pragma once
#include "MasterDataStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// Bringing a department's staff list in from a spreadsheet: which row holds the headings, which column holds
// which field, and what becomes of each row, decided before anything is written.
namespace StaffImport {

enum Field { Name, Duty, Title, Coefficient, Allowance, Posts, FieldCount };
// The fields as the import window names them: 姓名, 职务, 职称, 分配系数, 固定补贴, 值班岗位.
QString fieldName(int field);
// For each field the column (from 0) it is read from, -1 when none.
using Columns = std::array<int, FieldCount>;

// The first of the top rows with a cell that reads like 姓名; 0 when none does.
int guessHeadingRow(const QList<QStringList>& rows);
// Each field's column by its heading, in any order and with the usual other words (系数, 奖金系数,
// 职务补贴…).
Columns guessColumns(const QStringList& headings);

enum class Fate {
    New,      // added
    Same,     // an existing person with the same name and the same values: nothing to do
    Namesake, // someone of that name exists (or an earlier row has it): the user decides
    Refused,  // cannot be stored; reason says why
};

struct Row {
    int sheetRow = 0; // in the sheet, from 0
    StaffRecord record;
    Fate fate = Fate::New;
    QString reason;
};

// Every row below the heading row that holds anything. A new person takes part in the rota when posts are
// given, in the bonus allocation when the coefficient is above 0; an empty coefficient is 1, an empty
// allowance 0. Posts are written by name, several separated by 、 , ; / or spaces.
QList<Row> plan(const QList<QStringList>& rows, int headingRow, const Columns& columns,
                const QList<StaffRecord>& existing, const QList<PostRecord>& enabledPosts);
// What the preview says of a row: "新增", "已有此人（不导入）", "同名：…", "不能导入：…".
QString fateText(const Row& row);

} // namespace StaffImport
