#pragma once
#include <QDate>
#include <QRect>
#include <QString>

// Where every part of the main window goes for a given client size. Rectangles are relative to the
// part's container. No size is ever negative, so a minimised window (client size 0) lays out harmlessly.
struct MainLayout {
    QRect topStrip, leftFrame, bottomStrip, workArea, menu, tabs, rightFrame;
    QRect topLeft, topMiddle, topRight, bottomLeft, bottomMiddle, bottomRight;
    QRect closeButton, restoreButton, minimiseButton, dragLabel;
    QRect versionLabel, contactLabel, dateLabel;
    QRect dutyTitle, dutyGrid, printStrip, picture;
    int pageWidth = 0;  // the tab pages' usable width: the tab control's width less the menu's
    int pageHeight = 0; // the tab control's height
};

MainLayout computeMainLayout(int clientWidth, int clientHeight, int printStripHeight = 40);
// The tree's place inside the body of the "值班记录" group.
QRect recordsTreeRect(int bodyHeight);
// The "值班记录" group's body holds the tree and, under it, a short list of the group's further pages.
struct RecordsGroupRects {
    QRect tree, list;
};
RecordsGroupRects recordsGroupRects(int bodyHeight, int listRows);
// The main page's table of today's duties: under the unit name, as wide as it likes up to the picture, and
// moved up or left where the picture has no room for it below the name.
QRect todayTableRect(const QRect& unitLabel, const QSize& picture, const QSize& wanted);
// How much of a dragged control must stay inside its container so the user can still take hold of it.
constexpr int kGripInside = 20;
// One coordinate of a control whose position comes from the settings file: the integer part of the stored
// number (truncated toward zero; not a finite number counts as 0), kept between 0 and extent - kGripInside so
// the control stays within reach inside a container of that extent. A drag can drop nothing outside that
// range.
int savedPositionInside(double stored, int extent);
// "2011年5月1日  星期日  "
QString dateLine(const QDate& date);
QString weekdayName(const QDate& date);
