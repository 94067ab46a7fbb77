/*
 * Prepares a staff import from spreadsheet rows without writing anything. guessHeadingRow picks
 * the heading row, and guessColumns maps each field to a column. plan then turns every later
 * non-blank row into a StaffRecord with a fate, matching names against existing staff and earlier
 * rows and post names against the enabled posts. In the shared Columns array, -1 marks a field
 * that is not read: plan treats it as an empty cell, and sameValues does not compare it.
 */
#include "StaffImport.h"

#include "TextLists.h"
#include "core/storage/NumberText.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace {
// The headings each field goes by in departments' lists, the field's own name first.
const QStringList kHeadings[StaffImport::FieldCount] = {
    {QStringLiteral("姓名"), QStringLiteral("名字"), QStringLiteral("人员姓名"), QStringLiteral("员工姓名"),
     QStringLiteral("人员")},
    {QStringLiteral("职务"), QStringLiteral("行政职务")},
    {QStringLiteral("职称"), QStringLiteral("技术职称"), QStringLiteral("专业技术职称")},
    {QStringLiteral("分配系数"), QStringLiteral("奖金系数"), QStringLiteral("系数")},
    {QStringLiteral("固定补贴"), QStringLiteral("职务补贴"), QStringLiteral("补贴")},
    {QStringLiteral("值班岗位"), QStringLiteral("所参与的值班岗位"), QStringLiteral("岗位")},
};
// Only the first 20 rows are searched; a sheet whose headings sit lower falls back to row 0.
constexpr int kHeadingSearchRows = 20;

QString plainHeading(const QString& text) {
    QString out = text;
    // Blanks, colons, asterisks and brackets are dropped, so "姓名：" or "* 姓名" matches 姓名.
    out.remove(QRegularExpression(QStringLiteral("[\\s:：*（）()]")));
    return out;
}

// Equal as a spreadsheet shows them: 1.20 and 1.2 alike.
bool sameNumber(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

bool sameValues(const StaffRecord& a, const StaffRecord& b, const StaffImport::Columns& columns) {
    using namespace StaffImport;
    // A field without a column is not compared, so a sheet that holds only names and coefficients
    // matches a person whatever their duty or posts.
    return (columns[Duty] < 0 || a.duty == b.duty) && (columns[Title] < 0 || a.title == b.title) &&
           (columns[Coefficient] < 0 || sameNumber(a.coefficient, b.coefficient)) &&
           (columns[Allowance] < 0 || sameNumber(a.allowance, b.allowance)) &&
           (columns[Posts] < 0 || a.postIds == b.postIds);
}

// An empty cell yields the given default and succeeds; any other text must parse strictly.
bool number(const QString& cell, double empty, double* out) {
    const QString text = cell.trimmed();
    if (text.isEmpty()) {
        *out = empty;
        return true;
    }
    return NumberText::parseStrict(text, out);
}
} // namespace

namespace StaffImport {

// Returns the first heading, which is the field's own name. field must lie in 0..FieldCount-1.
QString fieldName(int field) {
    return kHeadings[field].first();
}

int guessHeadingRow(const QList<QStringList>& rows) {
    for (int r = 0; r < std::min<int>(int(rows.size()), kHeadingSearchRows); ++r)
        for (const QString& cell : rows[r])
            if (kHeadings[Name].contains(plainHeading(cell)))
                return r;
    return 0;
}

Columns guessColumns(const QStringList& headings) {
    Columns out;
    out.fill(-1);
    QList<bool> taken(headings.size(), false);
    // Exact words first, for every field, so that 岗位 is not taken by a column that says 值班岗位 elsewhere;
    // then headings that hold the field's own name within more words ("本人值班岗位").
    for (int pass = 0; pass < 2; ++pass)
        for (int f = 0; f < FieldCount; ++f) {
            // A field found in pass 0 keeps its column in pass 1.
            if (out[f] >= 0)
                continue;
            for (const QString& word : kHeadings[f]) {
                for (int c = 0; c < headings.size() && out[f] < 0; ++c) {
                    const QString h = plainHeading(headings[c]);
                    // Pass 1 looks only for the field's own name inside the heading, so "本人值班岗位"
                    // holds 值班岗位 and goes to Posts. A column already taken by another field is
                    // never reused.
                    if (!taken[c] && (pass == 0 ? h == word : h.contains(fieldName(f)))) {
                        out[f] = c;
                        taken[c] = true;
                    }
                }
                // In pass 0 the next heading word is tried only when none has matched yet. Pass 1
                // checks once, because its test ignores word.
                if (out[f] >= 0 || pass == 1)
                    break;
            }
        }
    return out;
}

QList<Row> plan(const QList<QStringList>& rows, int headingRow, const Columns& columns,
                const QList<StaffRecord>& existing, const QList<PostRecord>& enabledPosts) {
    // Stored names are trimmed so they meet the trimmed sheet name.
    QHash<QString, QList<const StaffRecord*>> byName;
    for (const StaffRecord& s : existing)
        byName[s.name.trimmed()].append(&s);
    QHash<QString, int> postIds;
    // Only enabled posts can be named. When two posts share a name, the later one's ID wins.
    for (const PostRecord& p : enabledPosts)
        postIds.insert(p.name.trimmed(), p.id);
    static const QRegularExpression postSeparators(QStringLiteral("[、,，;；/\\s]+"));
    QSet<QString> earlierNames;

    QList<Row> out;
    for (int r = headingRow + 1; r < rows.size(); ++r) {
        const QStringList& cells = rows[r];
        const auto cell = [&](int field) {
            // A missing column or a short row reads as an empty cell.
            return columns[field] < 0 ? QString() : cells.value(columns[field]);
        };
        bool any = false;
        for (int f = 0; f < FieldCount; ++f)
            any = any || !cell(f).trimmed().isEmpty();
        // Rows that are empty in every read column are skipped without a Row; sheetRow keeps the
        // sheet's own numbering.
        if (!any)
            continue;
        Row row;
        row.sheetRow = r;
        StaffRecord& s = row.record;
        s.name = cell(Name).trimmed();
        s.duty = cell(Duty).trimmed();
        s.title = cell(Title).trimmed();
        const auto refuse = [&](const QString& reason) {
            row.fate = Fate::Refused;
            row.reason = reason;
        };
        QList<int> ids;
        // At the first unknown post name the row is refused and the rest of its names are not
        // read. A repeated name is kept once.
        for (const QString& name : cell(Posts).split(postSeparators, Qt::SkipEmptyParts)) {
            if (!postIds.contains(name)) {
                refuse(QStringLiteral("没有名为“%1”的值班岗位").arg(name));
                break;
            }
            if (!ids.contains(postIds.value(name)))
                ids << postIds.value(name);
        }
        // In the order of the post list, as the staff window writes it.
        for (const PostRecord& p : enabledPosts)
            if (ids.contains(p.id))
                s.postIds += QString::number(p.id);
        s.onDuty = !s.postIds.isEmpty();
        // A reason set here replaces a post refusal's reason, so a row with an unknown post and no
        // name reports the missing name.
        if (s.name.isEmpty())
            refuse(QStringLiteral("没有姓名"));
        else if (!TextLists::listItemText(s.name) || !TextLists::listItemText(s.duty) ||
                 !TextLists::listItemText(s.title))
            refuse(QStringLiteral("不能有“→”符号，也不能换行"));
        else if (!number(cell(Coefficient), 1, &s.coefficient))
            refuse(QStringLiteral("分配系数“%1”不是数字").arg(cell(Coefficient).trimmed()));
        else if (!number(cell(Allowance), 0, &s.allowance))
            refuse(QStringLiteral("固定补贴“%1”不是数字").arg(cell(Allowance).trimmed()));
        // An empty coefficient became 1, so that person takes part in the bonus; 0 or a negative
        // value does not.
        s.bonus = s.coefficient > 0;
        if (row.fate != Fate::Refused) {
            // One namesake whose compared values all match makes the row Same, even when other
            // namesakes differ.
            const QList<const StaffRecord*> namesakes = byName.value(s.name);
            bool same = false;
            for (const StaffRecord* e : namesakes)
                same = same || sameValues(*e, s, columns);
            if (same)
                row.fate = Fate::Same;
            else if (!namesakes.isEmpty())
                row.fate = Fate::Namesake,
                row.reason = namesakes.size() == 1 ? QStringLiteral("与已有人员同名，其他信息不同")
                                                   : QStringLiteral("已有%1位同名人员").arg(namesakes.size());
            else if (earlierNames.contains(s.name))
                row.fate = Fate::Namesake, row.reason = QStringLiteral("表中前面已有同名人员");
            // Only accepted rows are recorded. An earlier row of the same name is flagged only
            // when no existing person holds the name, and that first row stays New.
            earlierNames.insert(s.name);
        }
        out << row;
    }
    return out;
}

QString fateText(const Row& row) {
    switch (row.fate) {
    case Fate::New:
        return QStringLiteral("新增");
    case Fate::Same:
        return QStringLiteral("已有此人（不导入）");
    case Fate::Namesake:
        return QStringLiteral("同名：%1").arg(row.reason);
    case Fate::Refused:
        return QStringLiteral("不能导入：%1").arg(row.reason);
    }
    return {};
}

} // namespace StaffImport
