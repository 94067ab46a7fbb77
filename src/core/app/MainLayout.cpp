/*
 * Computes, in pixels, where each part of the main window and some of its pages go for a given
 * client size. It also places the records group, today's table and dragged controls, and writes
 * the date line. Every rectangle passes through rect(), which clamps width and height at zero.
 */
#include "MainLayout.h"

#include <algorithm>
#include <cmath>

namespace {
// Only sizes are clamped; left and top may be negative, as the frames at x = -1 are.
QRect rect(int left, int top, int width, int height) {
    return QRect(left, top, std::max(0, width), std::max(0, height));
}
constexpr int kMenuWidth = 170;
} // namespace

MainLayout computeMainLayout(int cw, int ch, int printStripHeight) {
    cw = std::max(0, cw);
    ch = std::max(0, ch);
    MainLayout l;
    l.topStrip = rect(0, 0, cw, 50);
    l.leftFrame = rect(-1, 50, 10, ch - 80);
    l.bottomStrip = rect(0, ch - 30, cw, 30);
    l.rightFrame = rect(cw - 9, 50, 10, l.leftFrame.height());
    // The work area starts at the left frame's right edge, 9. With cw = 1000 it is 1000 - 10 - 10
    // + 2 = 982 wide and ends at 991, where the right frame begins.
    l.workArea = rect(l.leftFrame.left() + l.leftFrame.width(), 50,
                      cw - l.leftFrame.width() - l.rightFrame.width() + 2, ch - 50 - 30);
    l.menu = rect(0, 0, kMenuWidth, l.workArea.height());
    l.tabs = rect(kMenuWidth, 0, l.workArea.width() - 3, l.workArea.height());
    l.topLeft = rect(-1, 0, 298, 80);
    l.topMiddle = rect(297, 0, cw - 399, 80);
    l.topRight = rect(cw - 102, 0, 102, 80);
    l.bottomLeft = rect(-1, 0, 100, 30);
    l.bottomMiddle = rect(99, 0, cw - 198, 30);
    l.bottomRight = rect(cw - 99, 0, 100, 30);
    l.closeButton = rect(cw - 39, 0, 38, 23);
    l.restoreButton = rect(cw - 62, -1, 23, 23);
    l.minimiseButton = rect(cw - 85, 0, 23, 23);
    l.dragLabel = rect(0, 0, cw - 90, 48);
    l.versionLabel = rect(0, 0, 200, 30);
    l.contactLabel = rect(201, 0, cw - 400, 30);
    l.dateLabel = rect(cw - 200, 0, 200, 30);
    // With cw = 1000 the tabs are 979 wide and the page is 979 - 170 = 809.
    l.pageWidth = std::max(0, l.tabs.width() - l.menu.width());
    l.pageHeight = l.tabs.height();
    l.dutyTitle = rect(0, l.menu.top(), l.pageWidth, 30);
    l.dutyGrid = rect(0, l.dutyTitle.top() + l.dutyTitle.height(), l.dutyTitle.width(),
                      l.pageHeight - l.dutyTitle.height() - printStripHeight);
    l.printStrip = rect(0, l.dutyGrid.top() + l.dutyGrid.height(), l.dutyGrid.width(), 40);
    l.picture = rect(0, 0, l.pageWidth, l.pageHeight);
    return l;
}

QRect recordsTreeRect(int bodyHeight) {
    return rect(2, 1, 167, bodyHeight - 2);
}

RecordsGroupRects recordsGroupRects(int bodyHeight, int listRows) {
    constexpr int kRowHeight = 30; // one navigation entry with its spacing
    // With bodyHeight 400 and 3 rows the list is 96 high. The tree gets 300 and ends at 300, and
    // the list starts three pixels lower, at 303.
    const int listHeight = std::max(0, listRows) * kRowHeight + 6;
    const QRect tree = recordsTreeRect(std::max(2, bodyHeight - listHeight - 2));
    return {tree, rect(2, tree.bottom() + 3, 167, std::min(listHeight, std::max(0, bodyHeight - 3)))};
}

QRect todayTableRect(const QRect& unitLabel, const QSize& picture, const QSize& wanted) {
    constexpr int kGap = 12;
    const int width = std::min(wanted.width(), std::max(0, picture.width() - 2 * kGap));
    const int height = std::min(wanted.height(), std::max(0, picture.height() - 2 * kGap));
    // The upper bound is at least kGap, so clamp keeps its low-before-high precondition even when
    // the table fills the picture.
    const int x = std::clamp(unitLabel.left(), kGap, std::max(kGap, picture.width() - width - kGap));
    int y = unitLabel.bottom() + 1 + kGap;
    // Take a picture 300 high, a table 200 high and a label bottom of 99. y = 112 would end at
    // 312, past 288, so the table moves up to 88.
    if (y + height > picture.height() - kGap)
        y = std::max(kGap, picture.height() - height - kGap);
    return QRect(x, y, width, height);
}

int savedPositionInside(double stored, int extent) {
    if (!std::isfinite(stored))
        return 0;
    // Clamped while still a double: a stored 1e12 has no int to be converted to.
    const double highest = std::max(0, extent - kGripInside);
    // Extent 100 gives highest 80: 123.9 becomes 80, and -5.7 truncates to -5 and becomes 0.
    return static_cast<int>(std::clamp(std::trunc(stored), 0.0, highest));
}

QString weekdayName(const QDate& date) {
    static const char* const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, giving indexes 0 to 6. An invalid date
    // gives an empty string without indexing.
    return date.isValid() ? QString::fromUtf8(names[date.dayOfWeek() - 1]) : QString();
}

QString dateLine(const QDate& date) {
    return QStringLiteral("%1年%2月%3日  %4  ")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(weekdayName(date));
}
