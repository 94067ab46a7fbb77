#pragma once
#include "core/money/FairnessCounts.h"

#include <QString>

// The fairness counts as an Excel workbook: a title row naming the unit, the period and the post, the
// rule of the mean, the headings, one row per person with the counts as numbers, and the mean. The file is
// replaced as a whole or not at all; on failure `error` receives a Chinese text for the user.
namespace FairnessExport {
struct Heading {
    QString title; // "{单位}值班次数统计"
    QString scope; // "统计时间：…　值班岗位：…"
    QString rule;  // how the mean is taken
};
bool toXlsx(const FairnessTable& table, const Heading& heading, const QString& path, QString* error);
} // namespace FairnessExport
