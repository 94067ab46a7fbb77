/*
 * Flattens a fee table into fixed per-post columns and writes them as CSV. rows folds each
 * person's lines into slots by post ID, header and fields produce matching columns, and csv joins
 * the header line with every row's fields.
 */
#include "Payroll.h"

#include "core/storage/CsvText.h"
#include "core/storage/NumberText.h"

namespace Payroll {
QList<Row> rows(const FeeTable& table) {
    QList<Row> out;
    out.reserve(table.persons.size());
    for (const FeePerson& p : table.persons) {
        Row r;
        r.personId = p.personId;
        r.name = p.name;
        for (const FeeLine& line : p.lines) {
            // Duties of a post outside 1–9 (a damaged record) still count in the total.
            if (line.postId >= 1 && line.postId <= kPosts) {
                // Several lines of one post add up in a single slot.
                r.days[line.postId - 1] += line.days;
                r.amounts[line.postId - 1] += line.amount;
            }
        }
        // The total is the table's own, so it still includes lines that fall outside the columns.
        r.total = p.total;
        out.append(r);
    }
    return out;
}

QStringList header(const QHash<int, QString>& postNames) {
    QStringList out{QStringLiteral("ID"), QStringLiteral("姓名")};
    for (int id = 1; id <= kPosts; ++id) {
        // A post without a name still gets both of its columns.
        const QString name = postNames.value(id, QStringLiteral("岗位%1").arg(id));
        out << name + QStringLiteral("天数") << name + QStringLiteral("金额");
    }
    out << QStringLiteral("合计");
    return out;
}

QStringList fields(const Row& row) {
    QStringList out{QString::number(row.personId), row.name};
    for (int i = 0; i < kPosts; ++i)
        out << QString::number(row.days[i]) << NumberText::fenTextFixed(row.amounts[i]);
    out << NumberText::fenTextFixed(row.total);
    return out;
}

QString csv(const QStringList& header, const QList<Row>& rows) {
    const auto line = [](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted << CsvText::field(f);
        // Every line, the last one included, ends with CR LF.
        return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    QString out = line(header);
    for (const Row& r : rows)
        out += line(fields(r));
    return out;
}
} // namespace Payroll
