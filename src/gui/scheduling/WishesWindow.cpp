/*
 * Lists the personal wishes of one chosen month and lets them be added or removed. Choosing a year
 * or month refills the day chooser (fillDays) and re-reads that month's wishes from the first to
 * the last day (refresh). m_shown holds the read wishes in table-row order, and removeWish relies
 * on that to map the selected row back to a staff id and date. Each add or removal writes through
 * m_store and then re-reads the month. In view-only mode the add and remove buttons are disabled,
 * but browsing still works.
 */
#include "WishesWindow.h"

#include "core/masterdata/MasterDataStore.h"
#include "core/masterdata/PersonNames.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/ViewOnly.h"
#include "gui/widgets/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("个人意愿");
// Indexed by dayOfWeek() - 1, Monday first.
const QString kWeekdays = QStringLiteral("一二三四五六日");
const QString kChoosePerson = QStringLiteral("请选择人员。");
const QString kChooseRow = QStringLiteral("请先在列表中选择要删除的意愿。");
const QString kSaveFailed = QStringLiteral("个人意愿保存失败，没有改变：%1");
const QString kRemoveFailed = QStringLiteral("个人意愿删除失败，没有改变：%1");
const QString kUnread = QStringLiteral("个人意愿无法读取：%1");

QString dayText(const QDate& d) {
    // A Wednesday the 5th reads "5日（三）".
    return QStringLiteral("%1日（%2）").arg(d.day()).arg(kWeekdays.at(d.dayOfWeek() - 1));
}
} // namespace

WishesWindow::WishesWindow(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint), m_context(context) {
    setObjectName(QStringLiteral("WishesWindow"));
    setWindowTitle(kTitle);
    setWindowIcon(Widgets::appIcon());
    const Widgets::WindowFrame frame = Widgets::framedWindow(this, kTitle);

    auto* monthRow = new QHBoxLayout;
    m_year = Widgets::combo(this, QStringLiteral("组合框_年份"), QStringLiteral("年份"));
    m_month = Widgets::combo(this, QStringLiteral("组合框_月份"), QStringLiteral("月份"));
    const QDate today = m_context.today();
    // The year chooser offers four years, from the year before today's through two years after.
    // Today's year is therefore always present for findData.
    for (int y = today.year() - 1; y <= today.year() + 2; ++y)
        m_year->addItem(QString::number(y), y);
    m_year->setCurrentIndex(m_year->findData(today.year()));
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(QString::number(m), m);
    // The months were added 1 to 12 in order, so month m sits at index m − 1.
    m_month->setCurrentIndex(today.month() - 1);
    monthRow->addWidget(Widgets::label(this, QStringLiteral("标签_年份"), QStringLiteral("年份")));
    monthRow->addWidget(m_year);
    monthRow->addWidget(Widgets::label(this, QStringLiteral("标签_月份"), QStringLiteral("月份")));
    monthRow->addWidget(m_month);
    monthRow->addStretch();
    frame.body->addLayout(monthRow);

    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("表格_个人意愿"));
    m_list->setAccessibleName(kTitle);
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("人员"), QStringLiteral("日期"), QStringLiteral("意愿")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    frame.body->addWidget(m_list);

    auto* entryRow = new QHBoxLayout;
    m_person = Widgets::combo(this, QStringLiteral("组合框_人员"), QStringLiteral("人员"));
    m_day = Widgets::combo(this, QStringLiteral("组合框_日期"), QStringLiteral("日期"));
    m_kind = Widgets::combo(this, QStringLiteral("组合框_意愿"), QStringLiteral("意愿"));
    m_kind->addItem(WishStore::kindText(false), false);
    m_kind->addItem(WishStore::kindText(true), true);
    auto* add = Widgets::button(this, QStringLiteral("按钮_添加"), QStringLiteral("添加"));
    auto* remove = Widgets::button(this, QStringLiteral("按钮_删除"), QStringLiteral("删除"));
    auto* quit = Widgets::button(this, QStringLiteral("按钮_退出"), QStringLiteral("退出"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_person, m_day, m_kind, add, remove, quit})
        entryRow->addWidget(w);
    frame.body->addLayout(entryRow);
    ViewOnly::disableWrites(m_context.viewOnly, QList<QWidget*>{add, remove});

    QList<StaffRecord> active;
    QList<StaffRecord> everybody;
    // Shared names are derived only when the read succeeds, and from all staff. The person chooser
    // lists only those read as on duty.
    if (ReadRetry::run(m_db, m_context, kTitle, [&] {
            everybody = MasterDataStore(m_db).staff(StaffFilter::All);
            active = MasterDataStore(m_db).staff(StaffFilter::OnDuty);
        })) {
        QList<PersonNames::Person> people;
        for (const StaffRecord& s : everybody)
            people.append({s.id, s.name});
        m_sharedNames = PersonNames::shared(people);
    }
    for (const StaffRecord& s : active)
        m_person->addItem(PersonNames::label(s.name, s.id, m_sharedNames), s.id);
    // No one starts selected, so addWish asks for a deliberate choice.
    m_person->setCurrentIndex(-1);

    // activated fires only on a user's choice, not on the constructor's setCurrentIndex calls. The
    // constructor therefore fills the days and the list itself below.
    connect(m_year, &QComboBox::activated, this, &WishesWindow::monthChosen);
    connect(m_month, &QComboBox::activated, this, &WishesWindow::monthChosen);
    connect(add, &QPushButton::clicked, this, &WishesWindow::addWish);
    connect(remove, &QPushButton::clicked, this, &WishesWindow::removeWish);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    fillDays();
    refresh();
    resize(520, 420);
}

void WishesWindow::monthChosen() {
    fillDays();
    refresh();
}

void WishesWindow::fillDays() {
    // The loop stops once addDays crosses into the next month, so the chooser holds exactly that
    // month's dates, for example 29 for a leap-year February.
    const QDate first(m_year->currentData().toInt(), m_month->currentData().toInt(), 1);
    m_day->clear();
    for (QDate d = first; d.month() == first.month(); d = d.addDays(1))
        m_day->addItem(dayText(d), d);
}

bool WishesWindow::refresh() {
    // The range runs from the first day to first + daysInMonth − 1: day 1 to day 30 in a 30-day
    // month, both ends included.
    const QDate first(m_year->currentData().toInt(), m_month->currentData().toInt(), 1);
    QList<WishEntry> wishes;
    bool read = false;
    // A failed retry or a failed store read returns early, leaving the table and m_shown as they
    // were.
    if (!ReadRetry::run(m_db, m_context, kTitle, [&] {
            read = m_store.wishes(first, first.addDays(first.daysInMonth() - 1), &wishes);
        }))
        return false;
    if (!read) {
        MessageBox::error(kUnread.arg(m_store.lastError()));
        return false;
    }
    // m_shown is replaced only after a successful read, and rows are inserted in the same order,
    // so row r always matches m_shown[r].
    m_shown = wishes;
    m_list->setRowCount(0);
    for (const WishEntry& w : std::as_const(m_shown)) {
        const int r = m_list->rowCount();
        m_list->insertRow(r);
        // A wish whose person no longer has a name is labelled with the stored staff id.
        const QString who = w.name.isEmpty() ? QStringLiteral("已删除人员%1").arg(w.staffId)
                                             : PersonNames::label(w.name, w.staffId, m_sharedNames);
        m_list->setItem(r, 0, new QTableWidgetItem(who));
        m_list->setItem(r, 1, new QTableWidgetItem(w.date.toString(QStringLiteral("M月")) + dayText(w.date)));
        m_list->setItem(r, 2, new QTableWidgetItem(WishStore::kindText(w.wanted)));
    }
    return true;
}

void WishesWindow::addWish() {
    if (m_person->currentIndex() < 0)
        return void(MessageBox::information(kChoosePerson));
    WishEntry w;
    w.staffId = m_person->currentData().toInt();
    // The stored name is the chooser's label text, not the bare staff name.
    w.name = m_person->currentText();
    w.date = m_day->currentData().toDate();
    w.wanted = m_kind->currentData().toBool();
    // On a failed write the list is not re-read, and the message says nothing changed.
    if (!m_store.put(w))
        return void(MessageBox::error(kSaveFailed.arg(m_store.lastError())));
    refresh();
}

void WishesWindow::removeWish() {
    const int row = m_list->currentRow();
    // The current row alone is not enough because it can stay set without a selection. The bound
    // against m_shown keeps the index inside the shown wishes.
    if (row < 0 || row >= m_shown.size() || !m_list->selectionModel()->hasSelection())
        return void(MessageBox::information(kChooseRow));
    // The removal is keyed by the staff id and date of the shown row.
    if (!m_store.remove(m_shown[row].staffId, m_shown[row].date))
        return void(MessageBox::error(kRemoveFailed.arg(m_store.lastError())));
    refresh();
}
