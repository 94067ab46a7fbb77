#pragma once
#include "FeeReport.h"

#include <QStringList>

// The payroll file finance imports: one row per person, and always the same columns, so that an import
// set up once keeps working whatever posts a month had:
//   A ID, B 姓名, then for each post ID 1 to 9 two columns, "{post}天数" and "{post}金额" (C–T),
//   U 合计. Amounts in yuan with two decimals; days as whole numbers; a post without duties reads 0.
// The file holds this header row and the person rows only (no title or total row).
namespace Payroll {
constexpr int kPosts = 9;
constexpr int kColumns = 2 + 2 * kPosts + 1;

struct Row {
    int personId = 0;
    QString name;
    int days[kPosts] = {};
    qint64 amounts[kPosts] = {}; // in fen
    qint64 total = 0;
};

// The rows of the fee table, person by person; their amounts add up to the table's totals.
QList<Row> rows(const FeeTable& table);
// The header row; postNames by post ID (a missing name reads "岗位{ID}").
QStringList header(const QHash<int, QString>& postNames);
// The fields of one row as the file writes them ("12.50" for amounts).
QStringList fields(const Row& row);
// A CSV file: the header and the rows, fields quoted where they need it, lines ended by CR LF.
QString csv(const QStringList& header, const QList<Row>& rows);
} // namespace Payroll
