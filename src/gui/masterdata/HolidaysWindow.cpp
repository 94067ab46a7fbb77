/*
 * Shows one year as twelve Sunday-first month grids, lets the user pick one day and mark it 休 or 班
 * or clear it, and moves a whole year in or out as CSV through HolidayStore. showYear reads the
 * year into m_calendar and m_year, and fillMonth builds every cell from those two. dayClicked sets
 * m_chosen, and showChosen updates the edit panel from it. markDay and clearDay send the mark the
 * window shows, so the store can refuse a day that changed since the read. After a successful
 * write showYear runs again, so the grids always reflect the stored calendar rather than an edited
 * copy.
 */
#include "HolidaysWindow.h"

#include "core/storage/HolidayFile.h"
#include "core/storage/SafeFile.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/Widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kWindowTitle = QStringLiteral("节假日设置");
const QString kNotRead = QStringLiteral("未能读取节假日，日历中没有显示节假日。请关闭窗口，稍后再打开。");
const QString kYearSet = QStringLiteral("%1年：%2。单击一天可以修改。");
const QString kYearUnset =
    QStringLiteral("%1年的法定节假日尚未设置：可逐日设置，或导入按国务院办公厅通知整理的"
                   "CSV文件。");
const QString kLegend = QStringLiteral("<span style='background:#f9d3cc;color:#b03a2e'>&nbsp;休&nbsp;</span> "
                                       "放假&nbsp;&nbsp;<span style='background:#d3e2f4;color:#1f4e8c'>"
                                       "&nbsp;班&nbsp;</span> 调休上班");
const QString kNoDay = QStringLiteral("单击日历中的一天，再设置为休或班");
const QString kDayLine = QStringLiteral("%1 %2：%3");
const QString kOrdinary = QStringLiteral("普通日子");
const QString kMarked = QStringLiteral("已设置：%1 %2");
const QString kCleared = QStringLiteral("已清除：%1 恢复为普通日子");
const QString kMarkFailed = QStringLiteral("%1 设置失败，没有改动：%2");
const QString kClearFailed = QStringLiteral("%1 清除失败，没有改动：%2");
const QString kAskReplace = QStringLiteral("导入将替换%1年已设置的全部节假日（%2），要继续吗？");
const QString kImported = QStringLiteral("%1年节假日导入成功：%2。");
const QString kImportFailed = QStringLiteral("导入失败，%1年的节假日没有改变：\n%2");
const QString kUnreadable = QStringLiteral("无法读取文件“%1”：%2");
const QString kExported = QStringLiteral("%1年节假日已导出到：%2");
const QString kExportFailed = QStringLiteral("导出失败：%1");
const QString kCsvFilter = QStringLiteral("CSV 文件 (*.csv);;所有文件 (*)");
const QString kExportName = QStringLiteral("%1年节假日.csv");
// Indexed by QDate::dayOfWeek() - 1, so Monday comes first here, unlike the Sunday-first
// kHeadings.
const char* const kWeekdays[7] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
// Sunday-first to match the column offset that fillMonth computes.
const char* const kHeadings[7] = {"日", "一", "二", "三", "四", "五", "六"};
// Offered in the name combo; the combo is editable, so any other name of up to
// HolidayFile::kNameMaxLength characters can also be typed.
const char* const kNames[7] = {"元旦", "春节", "清明", "劳动节", "端午", "中秋", "国庆"};
// The year list runs from kFirstYear to the current year plus kYearsAhead, stretched to include a
// requested year that falls outside that range.
constexpr int kFirstYear = 2004;
constexpr int kYearsAhead = 5;
// The date already sits in Qt::UserRole, so the 休/班 text needs a role of its own for DayDelegate
// to read.
constexpr int kMarkRole = Qt::UserRole + 1;

// These are the same colours as the spans in kLegend (#f9d3cc is 249,211,204), so the legend
// matches the grid.
const QColor kOffBack(249, 211, 204);
const QColor kOffText(176, 58, 46);
const QColor kWorkBack(211, 226, 244);
const QColor kWorkText(31, 78, 140);
const QColor kWeekendText(176, 58, 46);

QString weekday(const QDate& d) {
    return QString::fromUtf8(kWeekdays[d.dayOfWeek() - 1]);
}

// An ordinary day gives kOrdinary; any other kind gives its kind text, followed by a space and the
// name when the day has one.
QString markText(const HolidayCalendar& calendar, const QDate& d) {
    const DayKind kind = calendar.kind(d);
    if (kind == DayKind::Ordinary)
        return kOrdinary;
    const QString name = calendar.name(d);
    return HolidayStore::kindText(kind) + (name.isEmpty() ? QString() : u' ' + name);
}

// The day number in the middle of its cell, the mark (休 or 班) small in the top right corner.
class DayDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base paint draws the background, selection and centred day number; the mark is then
    // drawn over it, and only on cells whose kMarkRole text is non-empty.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QString mark = index.data(kMarkRole).toString();
        if (mark.isEmpty())
            return;
        // save and restore keep this cell's font and pen from carrying over to the next cell drawn
        // with the same painter.
        painter->save();
        QFont f = option.font;
        // Two fifths of the row height, never below 9 px: a 22 px row gives 8, raised to 9; a 40
        // px row gives 16.
        f.setPixelSize(std::max(9, option.rect.height() * 2 / 5));
        f.setBold(true);
        painter->setFont(f);
        // On a selected cell the mark takes the palette's highlighted-text colour, so it stays
        // readable on the selection background.
        painter->setPen(option.state & QStyle::State_Selected
                            ? option.palette.highlightedText().color()
                            : index.data(Qt::ForegroundRole).value<QColor>());
        // Inset 1 px from the top and 3 px from the right so the mark clears the grid lines.
        painter->drawText(option.rect.adjusted(0, 1, -3, 0), Qt::AlignTop | Qt::AlignRight, mark);
        painter->restore();
    }
};

// Six rows of seven cells are enough for any month: a 31-day month starting on Saturday fills
// cells 6 to 36 of the 42.
QTableWidget* newMonthTable(QWidget* parent, int month) {
    auto* t = new QTableWidget(6, 7, parent);
    t->setObjectName(QStringLiteral("表格_%1月").arg(month));
    t->setAccessibleName(QStringLiteral("%1月").arg(month));
    QStringList headings;
    for (const char* h : kHeadings)
        headings << QString::fromUtf8(h);
    t->setHorizontalHeaderLabels(headings);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    t->horizontalHeader()->setMinimumSectionSize(30);
    t->verticalHeader()->setMinimumSectionSize(22);
    t->horizontalHeader()->setSectionsClickable(false);
    t->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section{background:#dbe8f5;color:#1f3f60;border:none;padding:1px;}"));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate is parented to the table, so it is deleted along with the table.
    t->setItemDelegate(new DayDelegate(t));
    // These are the minimum section sizes times the seven columns and six rows, plus room for the
    // frame and the header.
    t->setMinimumSize(7 * 30 + 4, 6 * 22 + 26);
    t->setStyleSheet(QStringLiteral("QTableWidget{gridline-color:#d5dfea;}"
                                    "QTableWidget::item:selected{background:#2a6cad;color:white;}"));
    return t;
}

// Makes the label the named buddy of its field, so the label's shortcut moves focus to that field.
QLabel* fieldLabel(QWidget* parent, const QString& name, const QString& text, QWidget* buddy) {
    auto* l = Widgets::label(parent, name, text, QRect());
    l->setBuddy(buddy);
    return l;
}
} // namespace

HolidaysWindow::HolidaysWindow(const AppContext& context, int year, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_context(context) {
    setObjectName(QStringLiteral("HolidaysWindow"));
    setWindowTitle(kWindowTitle);
    setWindowIcon(Widgets::appIcon());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(6);
    auto* title = Widgets::titleBar(this, kWindowTitle, 0);
    title->setMinimumHeight(34);
    layout->addWidget(title);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 0, 12, 0);
    m_yearBox = Widgets::combo(this, QStringLiteral("组合框_年份"), QStringLiteral("年份"), QRect());
    const int thisYear = context.today().year();
    // A year of 0 or below means the current year.
    const int shown = year > 0 ? year : thisYear;
    for (int y = std::min(kFirstYear, shown); y <= std::max(thisYear + kYearsAhead, shown); ++y)
        m_yearBox->addItem(QStringLiteral("%1年").arg(y), y);
    m_yearBox->setMinimumWidth(90);
    m_summary = Widgets::label(this, QStringLiteral("标签_年度概况"), QString(), QRect());
    m_summary->setStyleSheet(QStringLiteral("color:#1f5a94;font-weight:bold;"));
    m_summary->setWordWrap(true);
    auto* legend = Widgets::label(this, QStringLiteral("标签_图例"), kLegend, QRect());
    m_import = Widgets::button(this, QStringLiteral("按钮_导入CSV"), QStringLiteral("导入CSV"), QRect());
    m_export = Widgets::button(this, QStringLiteral("按钮_导出CSV"), QStringLiteral("导出CSV"), QRect());
    m_import->setToolTip(QStringLiteral("用CSV文件（日期,类别,名称）替换所选年份的全部节假日"));
    m_export->setToolTip(QStringLiteral("把所选年份的节假日保存为CSV文件，可用Excel编辑后再导入"));
    top->addWidget(fieldLabel(this, QStringLiteral("标签_年份"), QStringLiteral("年份："), m_yearBox));
    top->addWidget(m_yearBox);
    top->addSpacing(12);
    top->addWidget(m_summary, 1);
    top->addSpacing(12);
    top->addWidget(legend);
    top->addSpacing(12);
    top->addWidget(m_import);
    top->addWidget(m_export);
    layout->addLayout(top);

    // Twelve months in four columns; below their smallest readable size the area scrolls.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("滚动区_月历"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* monthsBox = new QWidget(scroll);
    auto* grid = new QGridLayout(monthsBox);
    grid->setContentsMargins(12, 0, 12, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    for (int m = 1; m <= 12; ++m) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        auto* name = Widgets::label(monthsBox, QStringLiteral("标签_%1月").arg(m),
                                    QStringLiteral("%1月").arg(m), QRect());
        name->setAlignment(Qt::AlignCenter);
        name->setStyleSheet(QStringLiteral("font-weight:bold;color:#1f3f60;"));
        QTableWidget* table = newMonthTable(monthsBox, m);
        // The month is captured because every table reports only a row and a column; dayClicked
        // needs the month to find the table again.
        connect(table, &QTableWidget::cellClicked, this, [this, m](int r, int c) { dayClicked(m, r, c); });
        cell->addWidget(name);
        cell->addWidget(table, 1);
        // Three rows of four: month 6 goes to row (6-1)/4 = 1, column (6-1)%4 = 1.
        grid->addLayout(cell, (m - 1) / 4, (m - 1) % 4);
        m_months << table;
    }
    scroll->setWidget(monthsBox);
    layout->addWidget(scroll, 1);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("外形框_设置日期"));
    panel->setStyleSheet(QStringLiteral("#外形框_设置日期{background:#eef4fa;border-top:1px solid #9fc3e6;"
                                        "border-bottom:1px solid #9fc3e6;}"));
    auto* edit = new QHBoxLayout(panel);
    edit->setContentsMargins(12, 6, 12, 6);
    m_dayText = Widgets::label(panel, QStringLiteral("标签_所选日期"), kNoDay, QRect());
    m_dayText->setMinimumWidth(260);
    m_kind = Widgets::combo(panel, QStringLiteral("组合框_类别"), QStringLiteral("类别"), QRect());
    m_kind->addItem(QStringLiteral("休（放假）"), int(DayKind::DayOff));
    m_kind->addItem(QStringLiteral("班（调休上班）"), int(DayKind::MakeUpWorkday));
    m_name = Widgets::combo(panel, QStringLiteral("组合框_名称"), QStringLiteral("名称"), QRect());
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    for (const char* n : kNames)
        m_name->addItem(QString::fromUtf8(n));
    // The name field starts empty, so no preset name is attached to a mark until one is picked or
    // typed.
    m_name->setCurrentIndex(-1);
    m_name->lineEdit()->setMaxLength(HolidayFile::kNameMaxLength);
    m_name->lineEdit()->setAccessibleName(QStringLiteral("名称"));
    m_name->setMinimumWidth(110);
    m_mark = Widgets::button(panel, QStringLiteral("按钮_设置"), QStringLiteral("设置"), QRect());
    m_clear = Widgets::button(panel, QStringLiteral("按钮_清除"), QStringLiteral("清除"), QRect());
    m_clear->setToolTip(QStringLiteral("把所选日期恢复为普通日子"));
    edit->addWidget(m_dayText);
    edit->addSpacing(12);
    edit->addWidget(fieldLabel(panel, QStringLiteral("标签_类别"), QStringLiteral("类别："), m_kind));
    edit->addWidget(m_kind);
    edit->addSpacing(8);
    edit->addWidget(fieldLabel(panel, QStringLiteral("标签_名称"), QStringLiteral("名称："), m_name));
    edit->addWidget(m_name);
    edit->addSpacing(8);
    edit->addWidget(m_mark);
    edit->addWidget(m_clear);
    edit->addStretch(1);
    layout->addWidget(panel);
    for (QPushButton* b : {m_import, m_export, m_mark, m_clear})
        b->setMinimumSize(86, 28);

    // activated fires only when the user picks a year, so the setCurrentIndex calls inside
    // showYear do not re-enter it.
    connect(m_yearBox, &QComboBox::activated, this, [this] { showYear(m_yearBox->currentData().toInt()); });
    connect(m_mark, &QPushButton::clicked, this, &HolidaysWindow::markDay);
    connect(m_clear, &QPushButton::clicked, this, &HolidaysWindow::clearDay);
    connect(m_import, &QPushButton::clicked, this, &HolidaysWindow::importFile);
    connect(m_export, &QPushButton::clicked, this, &HolidaysWindow::exportFile);

    // In view-only mode every control that writes is disabled; export stays available because it
    // only reads.
    if (m_context.viewOnly)
        for (QWidget* w : QList<QWidget*>{m_kind, m_name, m_mark, m_clear, m_import}) {
            w->setEnabled(false);
            w->setToolTip(Database::kViewOnlyText);
        }

    // As large as the screen allows, up to the size at which the months read comfortably.
    QSize size(1240, 820);
    // Without a primary screen the full preferred size is used; otherwise the window leaves 24 by
    // 48 px of the available area for the frame and title bar.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(24, 48));
    resize(size);
    // Called last because it fills the month tables and the panel built above.
    showYear(shown);
}

// ReadRetry decides whether a failed read is retried; only a completed read replaces m_calendar.
void HolidaysWindow::showYear(int year) {
    HolidayCalendar calendar;
    if (!ReadRetry::run(m_db, m_context, QStringLiteral("节假日"),
                        [&] { calendar = m_store.calendar(QDate(year, 1, 1), QDate(year, 12, 31)); })) {
        // An unread year would look like a year without holidays, and a mark set on it would be blind.
        m_year = year;
        // The year box still follows the requested year, so the user can see which year failed to
        // read.
        m_yearBox->setCurrentIndex(m_yearBox->findData(year));
        m_calendar = HolidayCalendar();
        for (int m = 1; m <= 12; ++m)
            m_months[m - 1]->clearContents();
        m_chosen = QDate();
        m_summary->setText(kNotRead);
        for (QWidget* w : QList<QWidget*>{m_kind, m_name, m_mark, m_clear, m_import, m_export})
            w->setEnabled(false);
        return;
    }
    m_year = year;
    m_yearBox->setCurrentIndex(m_yearBox->findData(year));
    m_calendar = calendar;
    // hasYear tells a year that has been set apart from one with no marks at all; only an unset
    // year gets the text inviting a day-by-day setting or a CSV import.
    m_summary->setText(m_calendar.hasYear(year) ? kYearSet.arg(year).arg(holidayCountsText(m_calendar))
                                                : kYearUnset.arg(year));
    for (int m = 1; m <= 12; ++m)
        fillMonth(m);
    // A chosen day from another year is dropped; one in the same year stays chosen across reloads,
    // and fillMonth has already reselected its cell.
    if (m_chosen.isValid() && m_chosen.year() != year)
        m_chosen = QDate();
    showChosen();
}

// Needs m_year and m_calendar to be set first, as showYear does.
void HolidaysWindow::fillMonth(int month) {
    QTableWidget* t = m_months[month - 1];
    t->clearContents();
    const QDate first(m_year, month, 1);
    // Maps Qt's Monday=1 … Sunday=7 to a Sunday-first column: a month starting on Wednesday gives
    // offset 3, so cells 0–2 belong to the previous month and cell 3 holds day 1.
    const int offset = first.dayOfWeek() % 7; // Sunday first
    for (int i = 0; i < 42; ++i) {
        auto* item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        const QDate d = first.addDays(i - offset);
        // Cells outside the month stay blank and get no flags, so they cannot be selected, and
        // with no date stored dayClicked ignores them.
        if (d.month() != month) {
            item->setFlags(Qt::NoItemFlags);
            t->setItem(i / 7, i % 7, item);
            continue;
        }
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setText(QString::number(d.day()));
        // dayClicked reads this date, and so do users of monthTable.
        item->setData(Qt::UserRole, d);
        const DayKind kind = m_calendar.kind(d);
        const QString mark = HolidayStore::kindText(kind);
        item->setData(kMarkRole, mark);
        const QString name = m_calendar.name(d);
        item->setToolTip(kDayLine.arg(d.toString(Qt::ISODate), weekday(d), markText(m_calendar, d)));
        item->setData(Qt::AccessibleTextRole,
                      QStringLiteral("%1月%2日 %3").arg(month).arg(d.day()).arg(markText(m_calendar, d)));
        if (kind == DayKind::DayOff) {
            item->setBackground(kOffBack);
            item->setForeground(kOffText);
        } else if (kind == DayKind::MakeUpWorkday) {
            item->setBackground(kWorkBack);
            item->setForeground(kWorkText);
        } else {
            // Unmarked Saturdays and Sundays get the weekend colour; a weekend 班 day shows in the
            // work colours above instead.
            item->setForeground(d.dayOfWeek() >= 6 ? kWeekendText : QColor(Qt::black));
        }
        QFont f = item->font();
        f.setBold(kind != DayKind::Ordinary);
        item->setFont(f);
        t->setItem(i / 7, i % 7, item);
        // Restores the chosen day's selection after a reload, since clearContents dropped it.
        if (d == m_chosen)
            t->setCurrentCell(i / 7, i % 7);
    }
}

// Each month table keeps its own single selection, so the other eleven are cleared here to leave
// only one highlighted day in the year.
void HolidaysWindow::dayClicked(int month, int row, int col) {
    const QTableWidgetItem* item = m_months[month - 1]->item(row, col);
    const QDate d = item ? item->data(Qt::UserRole).toDate() : QDate();
    if (!d.isValid())
        return;
    m_chosen = d;
    for (QTableWidget* t : m_months)
        if (t != m_months[month - 1])
            t->clearSelection();
    showChosen();
}

// The name is only filled in from a marked day; clicking an ordinary day leaves the last name in
// place, so a holiday spanning several days can be marked one day at a time.
void HolidaysWindow::showChosen() {
    const bool chosen = m_chosen.isValid();
    if (!chosen) {
        m_dayText->setText(kNoDay);
    } else {
        m_dayText->setText(
            kDayLine.arg(m_chosen.toString(Qt::ISODate), weekday(m_chosen), markText(m_calendar, m_chosen)));
        // The kind stays what the user last chose: a holiday runs over weekends as well, and a kind that
        // changed by itself with the day clicked would set them as 班.
        if (m_calendar.kind(m_chosen) != DayKind::Ordinary)
            m_name->setEditText(m_calendar.name(m_chosen));
    }
    // In view-only mode the buttons stay disabled as the constructor left them.
    if (m_context.viewOnly)
        return;
    m_mark->setEnabled(chosen);
    // Clearing is offered only for a day that already carries a mark.
    m_clear->setEnabled(chosen && m_calendar.kind(m_chosen) != DayKind::Ordinary);
}

// Built from the calendar as last read, so after another change to the stored day the store sees a
// mismatch.
HolidayMark HolidaysWindow::shownMark(const QDate& day) const {
    return {day, m_calendar.kind(day), m_calendar.name(day)};
}

// The day comes from m_chosen; the Set button is enabled only while a day is chosen.
void HolidaysWindow::markDay() {
    const QDate day = m_chosen;
    const auto kind = static_cast<DayKind>(m_kind->currentData().toInt());
    if (!m_store.markDay(day, kind, m_name->currentText(), shownMark(day))) {
        MessageBox::warning(kMarkFailed.arg(day.toString(Qt::ISODate), m_store.lastError()));
        // After a refused write the view is reloaded only when the store reports a change made
        // elsewhere; otherwise it still matches what is stored.
        if (m_store.changedElsewhere())
            showYear(m_year);
        return;
    }
    showYear(m_year);
    // Set after showYear, because showYear's call to showChosen would otherwise overwrite this
    // confirmation with the plain day line.
    m_dayText->setText(kMarked.arg(day.toString(Qt::ISODate), markText(m_calendar, day)));
}

void HolidaysWindow::clearDay() {
    const QDate day = m_chosen;
    if (!m_store.clearDay(day, shownMark(day))) {
        MessageBox::warning(kClearFailed.arg(day.toString(Qt::ISODate), m_store.lastError()));
        if (m_store.changedElsewhere())
            showYear(m_year);
        return;
    }
    showYear(m_year);
    m_dayText->setText(kCleared.arg(day.toString(Qt::ISODate)));
}

// The year is taken when the dialog opens, and the file is read before the replace question, so a
// file that cannot be read never asks that question.
void HolidaysWindow::importFile() {
    const int year = m_year;
    const QString path =
        FileDialogs::openFile(this, QStringLiteral("导入%1年节假日").arg(year), {kCsvFilter});
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MessageBox::warning(kUnreadable.arg(path, file.errorString()));
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    // Confirmation is asked for only when the year already has marks; an unset year is imported
    // straight away.
    if (m_calendar.hasYear(year) &&
        !MessageBox::question(kAskReplace.arg(year).arg(holidayCountsText(m_calendar))))
        return;
    if (!m_store.importYear(year, text)) {
        MessageBox::warning(kImportFailed.arg(year).arg(m_store.lastError()));
        return;
    }
    // Reloading first lets the success message count the marks just imported rather than the old
    // ones.
    showYear(year);
    MessageBox::information(kImported.arg(year).arg(holidayCountsText(m_calendar)));
}

void HolidaysWindow::exportFile() {
    const int year = m_year;
    const QString chosen = FileDialogs::saveFile(this, QStringLiteral("导出%1年节假日").arg(year),
                                                 kExportName.arg(year), {kCsvFilter});
    if (chosen.isEmpty())
        return;
    // A name without a suffix gets .csv added, so a name given as 节假日 is saved as 节假日.csv; a name
    // with any suffix is kept as typed.
    const QString path = QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".csv") : chosen;
    // With the byte-order mark, Excel on Windows reads the Chinese names as UTF-8.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + m_store.exportYear(year).toUtf8();
    QString error;
    // Any result other than Written counts as failure and is reported with SafeFile's error text.
    if (SafeFile::write(path, bytes, &error) != SafeFile::Result::Written) {
        MessageBox::warning(kExportFailed.arg(error));
        return;
    }
    // The path is shown with the platform's separators, so on Windows it reads with backslashes.
    MessageBox::information(kExported.arg(year).arg(QDir::toNativeSeparators(path)));
}
