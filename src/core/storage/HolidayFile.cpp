/*
 * Reads, checks and writes holiday files, and loads the built-in list into the 节假日 table. parse
 * splits each line with splitFields, reads its date with readDate and checks the mark with
 * checkMark, the same check any single mark goes through; write produces text that parse reads
 * back. seed takes its rows from shipped(), which parses the file compiled into the program.
 */
#include "HolidayFile.h"

#include "CsvText.h"

#include <QFile>
#include <QSet>
#include <QStringList>

namespace {
const char* const kShippedFile = ":/holidays/holidays-cn.csv";
const char* const kHeading = "日期,类别,名称";
const char* const kWeekdays[7] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};

// One line's fields: commas separate them, a field in double quotes may hold commas and doubled quotes.
// False on an unclosed quote.
bool splitFields(const QString& line, QStringList* fields) {
    // A quote opens or closes quoting anywhere in a field, and each field is trimmed once split;
    // 2025-01-28,休,"春节,除夕" gives three fields, the last being 春节,除夕. A line without a comma gives
    // one field.
    fields->clear();
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote, and the second is skipped.
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields->append(field.trimmed());
            field.clear();
        } else {
            field += c;
        }
    }
    fields->append(field.trimmed());
    return !quoted;
}

// Spreadsheet programs rewrite 2025-01-28 as 2025/1/28 when they save a file again; both are read.
QDate readDate(const QString& text) {
    // The first format that gives a valid date wins; none gives an invalid QDate, which parse
    // reports.
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

namespace HolidayFile {
// dayOfWeek runs from 1 (Monday) to 7 (Sunday), so below 6 means a working day, and kWeekdays is
// indexed by dayOfWeek - 1: a 班 on a Tuesday (2) is refused with 星期二. Only the first failing check
// is reported.
QString checkMark(const QDate& date, const QString& kind, const QString& name) {
    if (!date.isValid())
        return QStringLiteral("日期无效。");
    if (kind != QStringLiteral("休") && kind != QStringLiteral("班"))
        return QStringLiteral("类别应为“休”或“班”。");
    if (kind == QStringLiteral("班") && date.dayOfWeek() < 6)
        return QStringLiteral("%1是%2，调休上班日（班）只能是星期六或星期日。")
            .arg(date.toString(Qt::ISODate), QString::fromUtf8(kWeekdays[date.dayOfWeek() - 1]));
    if (kind == QStringLiteral("休") && name.trimmed().isEmpty())
        return QStringLiteral("%1是休息日，请写明节日名称。").arg(date.toString(Qt::ISODate));
    // The length counts UTF-16 units; each common Chinese character is one.
    if (name.size() > kNameMaxLength)
        return QStringLiteral("节日名称最多 %1 个字。").arg(kNameMaxLength);
    if (name.contains(u'\n') || name.contains(u'\r'))
        return QStringLiteral("节日名称不能换行。");
    return {};
}

bool parse(const QString& text, QList<HolidayFileRow>* rows, QString* error, int year) {
    // rows is cleared first and assigned only after the last line passes, so any failure leaves it
    // empty.
    rows->clear();
    QList<HolidayFileRow> out;
    QSet<QDate> seen;
    QString body = text;
    // A byte-order mark at the start is dropped; splitting on \n and then trimming also removes
    // the \r of CR LF lines.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    const QStringList lines = body.split(u'\n');
    // The heading is recognized only as the first line that is neither blank nor a comment, with
    // spaces ignored; a heading further down is read as data and fails as a bad date.
    bool headingAllowed = true;
    QStringList fields;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const auto fail = [&](const QString& why) {
            *error = QStringLiteral("第 %1 行：%2").arg(i + 1).arg(why);
            return false;
        };
        if (headingAllowed && QString(line).remove(u' ') == QString::fromUtf8(kHeading)) {
            headingAllowed = false;
            continue;
        }
        headingAllowed = false;
        if (!splitFields(line, &fields))
            return fail(QStringLiteral("引号没有配对。"));
        // Two fields are allowed: the name is then empty, which checkMark accepts only for 班.
        if (fields.size() < 2 || fields.size() > 3)
            return fail(QStringLiteral("应为“日期,类别,名称”三项，如 2025-01-28,休,春节。"));
        const QDate date = readDate(fields.at(0));
        if (!date.isValid())
            return fail(QStringLiteral("“%1”不是有效的日期，应写作 2025-01-28。").arg(fields.at(0)));
        if (year != 0 && date.year() != year)
            return fail(QStringLiteral("%1 不在 %2 年内。").arg(date.toString(Qt::ISODate)).arg(year));
        const QString kind = fields.at(1);
        const QString name = fields.size() > 2 ? CsvText::unprotect(fields.at(2)) : QString();
        const QString why = checkMark(date, kind, name);
        if (!why.isEmpty())
            return fail(why);
        // A date may appear once per file, whatever its kind.
        if (seen.contains(date))
            return fail(QStringLiteral("%1 在文件中出现了两次。").arg(date.toString(Qt::ISODate)));
        seen.insert(date);
        out.append({date, kind, name});
    }
    *rows = out;
    return true;
}

QString write(const QList<HolidayFileRow>& rows, const QStringList& comments) {
    QString out;
    for (const QString& c : comments)
        out += QStringLiteral("# ") + c + u'\n';
    out += QString::fromUtf8(kHeading) + u'\n';
    for (const HolidayFileRow& r : rows)
        out += r.date.toString(Qt::ISODate) + u',' + r.kind + u',' + CsvText::field(r.name) + u'\n';
    return out;
}

QList<HolidayFileRow> shipped() {
    // If the resource cannot be opened or does not parse, the result is an empty list, which seed
    // reports.
    QFile file(QString::fromLatin1(kShippedFile));
    QList<HolidayFileRow> rows;
    QString error;
    if (file.open(QIODevice::ReadOnly))
        parse(QString::fromUtf8(file.readAll()), &rows, &error);
    return rows;
}

// Each row is a statement of its own and the first failure stops the loop; rows inserted before it
// stay unless the caller runs this inside Database::transaction. ON CONFLICT keeps any date the
// table already holds, so seeding again only adds the missing days.
bool seed(Database& db, QString* error) {
    const QList<HolidayFileRow> rows = shipped();
    if (rows.isEmpty()) {
        *error = QStringLiteral("程序自带的节假日数据无法读取。");
        return false;
    }
    for (const HolidayFileRow& r : rows) {
        if (!db.exec(QStringLiteral(
                         "INSERT INTO 节假日 (日期,类别,名称) VALUES (?,?,?) ON CONFLICT (日期) DO NOTHING"),
                     {r.date.toString(Qt::ISODate), r.kind, r.name})) {
            *error = db.lastError();
            return false;
        }
    }
    return true;
}
} // namespace HolidayFile
