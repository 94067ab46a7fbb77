/*
 * Turns spreadsheet sheets into duty entries and then into a plan of writes. readSheet finds the
 * heading row by its 日期 cell and reads either a list layout, with date, post and person columns,
 * or a grid with one column per post. match resolves written names to staff IDs, clashes reports
 * post-days given two different people, and plan sorts entries against what is already saved.
 * Headings are compared only after plain strips them.
 */
#include "RotaImport.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {
// Removes all whitespace and both ASCII and full-width colons, so "日 期：" becomes "日期".
QString plain(const QString& text) {
    QString out = text;
    out.remove(QRegularExpression(QStringLiteral("[\\s:：]")));
    return out;
}

// Columns of a month grid that hold no post.
const QStringList kDayColumns = {QStringLiteral("星期"), QStringLiteral("农历"), QStringLiteral("序号"),
                                 QStringLiteral("备注"), QStringLiteral("周"),   QStringLiteral("星期几")};
const QStringList kPostHeadings = {QStringLiteral("岗位"), QStringLiteral("值班岗位")};
const QStringList kPersonHeadings = {QStringLiteral("姓名"), QStringLiteral("值班人员"),
                                     QStringLiteral("人员"), QStringLiteral("值班人")};
constexpr int kHeadingSearchRows = 10;

// Returns the first heading whose stripped text is one of the words, or -1 when there is none.
int columnOf(const QStringList& headings, const QStringList& words) {
    for (int c = 0; c < headings.size(); ++c)
        if (words.contains(plain(headings[c])))
            return c;
    return -1;
}

// "2024年5月" in the sheet's name or a title above the headings.
QDate monthOf(const SheetFile::Sheet& sheet, int headingRow) {
    // Four-digit year, a separator, then a one- or two-digit month. The sheet name is tried first,
    // then every cell above the heading row. A match that is not a valid month, such as
    // "2024年13月", is passed over for the next text.
    static const QRegularExpression yearMonth(QStringLiteral("(\\d{4})\\s*[年\\-/.]\\s*(\\d{1,2})\\s*月?"));
    QStringList texts{sheet.name};
    for (int r = 0; r < headingRow; ++r)
        texts << sheet.rows[r];
    for (const QString& t : texts) {
        const QRegularExpressionMatch m = yearMonth.match(t);
        if (m.hasMatch() && QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1).isValid())
            return QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1);
    }
    return {};
}

// A day of a grid: a date, or within the month the sheet is about a day number or "5月3日".
QDate dayOf(const QString& cell, const QDate& month) {
    const QString text = cell.trimmed();
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    // A bare number is a day of the sheet's month. It gives an invalid date when no month was
    // found or the day does not exist, such as 31 in April.
    if (isNumber && number >= 1 && number <= 31)
        return month.isValid() ? QDate(month.year(), month.month(), number) : QDate();
    static const QRegularExpression monthDay(
        QStringLiteral("^(\\d{1,2})\\s*[月\\-/.]\\s*(\\d{1,2})\\s*日?$"));
    if (const QRegularExpressionMatch m = monthDay.match(text); m.hasMatch())
        return month.isValid() ? QDate(month.year(), m.captured(1).toInt(), m.captured(2).toInt()) : QDate();
    return SheetFile::dateOf(text);
}
} // namespace

namespace RotaImport {

SheetRead readSheet(const SheetFile::Sheet& sheet, const QList<Post>& posts) {
    SheetRead out;
    int headingRow = -1, dateColumn = -1;
    // At most the first ten rows are searched. The break leaves the row, and the set headingRow
    // then stops the outer loop.
    for (int r = 0; r < std::min<int>(int(sheet.rows.size()), kHeadingSearchRows) && headingRow < 0; ++r)
        for (int c = 0; c < sheet.rows[r].size(); ++c)
            if (plain(sheet.rows[r][c]) == QStringLiteral("日期")) {
                headingRow = r;
                dateColumn = c;
                break;
            }
    // Without a 日期 heading the sheet yields nothing and keeps the default layout.
    if (headingRow < 0)
        return out;
    QHash<QString, int> postIds;
    // Of two posts with the same trimmed name, the first one keeps the name.
    for (const Post& p : posts)
        if (!postIds.contains(p.name.trimmed()))
            postIds.insert(p.name.trimmed(), p.id);
    const QStringList& headings = sheet.rows[headingRow];
    const QDate month = monthOf(sheet, headingRow);
    // Row numbers in messages start at 1, as a spreadsheet shows them.
    const auto where = [&](int r) { return QStringLiteral("%1 第%2行").arg(sheet.name).arg(r + 1); };
    QSet<QString> unknown;

    const int postColumn = columnOf(headings, kPostHeadings);
    const int personColumn = columnOf(headings, kPersonHeadings);
    if (postColumn >= 0 && personColumn >= 0) {
        out.layout = SheetRead::List;
        for (int r = headingRow + 1; r < sheet.rows.size(); ++r) {
            const QString day = sheet.cell(r, dateColumn), post = sheet.cell(r, postColumn).trimmed(),
                          person = sheet.cell(r, personColumn).trimmed();
            // Fully blank rows are skipped without a problem being noted.
            if (day.trimmed().isEmpty() && post.isEmpty() && person.isEmpty())
                continue;
            const QDate date = dayOf(day, month);
            if (!date.isValid()) {
                out.problems << QStringLiteral("%1：日期“%2”无法识别").arg(where(r), day);
                continue;
            }
            // Each unknown post text, including an empty one, is listed once, and its rows are
            // skipped.
            if (!postIds.contains(post)) {
                if (!unknown.contains(post))
                    out.unknownPosts << post;
                unknown.insert(post);
                continue;
            }
            // A row with a known post but no person adds nothing and is not a problem.
            if (!person.isEmpty())
                out.entries.append({date, postIds.value(post), person, where(r)});
        }
        return out;
    }

    out.layout = SheetRead::Grid;
    QList<QPair<int, int>> postColumns; // column, post ID
    for (int c = 0; c < headings.size(); ++c) {
        const QString h = headings[c].trimmed();
        // The date column, blank headings and columns of day information are not posts.
        if (c == dateColumn || h.isEmpty() || kDayColumns.contains(plain(h)))
            continue;
        if (postIds.contains(h)) {
            postColumns.append({c, postIds.value(h)});
        } else if (!unknown.contains(h)) {
            out.unknownPosts << h;
            unknown.insert(h);
        }
    }
    // anyName is worked out before the date check, so a row with an unreadable date is reported
    // only when it names someone.
    for (int r = headingRow + 1; r < sheet.rows.size(); ++r) {
        bool anyName = false;
        for (const auto& [c, id] : postColumns)
            anyName = anyName || !sheet.cell(r, c).trimmed().isEmpty();
        const QString day = sheet.cell(r, dateColumn);
        const QDate date = dayOf(day, month);
        if (!date.isValid()) {
            // A footer line below the days ("制表：…") holds no names under the posts.
            if (anyName)
                out.problems << QStringLiteral("%1：日期“%2”无法识别").arg(where(r), day);
            continue;
        }
        for (const auto& [c, id] : postColumns)
            if (const QString person = sheet.cell(r, c).trimmed(); !person.isEmpty())
                out.entries.append({date, id, person, where(r)});
    }
    return out;
}

Match match(const QString& person, const QList<Person>& staff) {
    // Matches the form "name（ID n）" with full-width brackets.
    static const QRegularExpression withId(QStringLiteral("^(.*)（ID\\s*(\\d+)）$"));
    Match out;
    out.name = person.trimmed();
    if (const QRegularExpressionMatch m = withId.match(out.name); m.hasMatch()) {
        const int id = m.captured(2).toInt();
        // The ID counts only when it belongs to staff with that exact trimmed name. Otherwise the
        // name part alone goes on to the lookup by name.
        for (const Person& p : staff)
            if (p.id == id && p.name.trimmed() == m.captured(1).trimmed()) {
                out.kind = Match::Found;
                out.staffId = id;
                out.name = p.name;
                return out;
            }
        out.name = m.captured(1).trimmed();
    }
    for (const Person& p : staff)
        if (p.name.trimmed() == out.name)
            out.candidates << p.id;
    // Candidates are in ascending ID order. Exactly one makes a match, and several make a namesake
    // for the user to choose from.
    std::sort(out.candidates.begin(), out.candidates.end());
    if (out.candidates.size() == 1) {
        out.kind = Match::Found;
        out.staffId = out.candidates.first();
        out.candidates.clear();
    } else if (out.candidates.size() > 1) {
        out.kind = Match::Namesake;
    }
    return out;
}

QStringList clashes(const QList<Entry>& entries, const QHash<int, QString>& postNames) {
    QHash<QPair<int, QDate>, QString> first;
    QStringList out;
    for (const Entry& e : entries) {
        // The first person given for a post and day stands. A repeat with the same text is silent,
        // and a different text is reported.
        const auto key = qMakePair(e.postId, e.date);
        if (!first.contains(key))
            first.insert(key, e.person);
        else if (first.value(key) != e.person)
            out << QStringLiteral("%1：%2 %3 已有“%4”，“%5”不导入")
                       .arg(e.where, e.date.toString(Qt::ISODate), postNames.value(e.postId),
                            first.value(key), e.person);
    }
    return out;
}

Outcome plan(const QList<Entry>& entries, const QList<Person>& staff, const QHash<QString, int>& chosen,
             const QHash<QPair<int, QDate>, int>& saved) {
    Outcome out;
    QSet<QPair<int, QDate>> seen;
    QSet<QString> unknown;
    for (const Entry& e : entries) {
        const auto key = qMakePair(e.postId, e.date);
        // Only the first entry for each post and day is planned, consistent with what clashes
        // reports.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const Match m = match(e.person, staff);
        int id = m.staffId;
        if (m.kind == Match::Unknown) {
            if (!unknown.contains(m.name))
                out.unknownNames << m.name;
            unknown.insert(m.name);
            continue;
        }
        if (m.kind == Match::Namesake) {
            // A namesake is resolved by the ID chosen for that name; with no choice, or a choice
            // of 0, the entry is counted as not taken.
            id = chosen.value(m.name);
            if (id == 0) {
                ++out.notTaken;
                continue;
            }
        }
        // saved gives the person already on that post and day, or 0. For example, 5 against 5 is
        // the same, 5 against 0 is a new day, and 5 against 7 differs with 7 as the previous
        // person.
        const int before = saved.value(key);
        if (before == id)
            ++out.same;
        else if (before == 0)
            out.newDays.append({e.postId, e.date, id, 0});
        else
            out.differing.append({e.postId, e.date, id, before});
    }
    return out;
}

} // namespace RotaImport
