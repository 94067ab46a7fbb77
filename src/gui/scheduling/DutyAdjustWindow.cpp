/*
 * Lets the user replace the person on duty at one post on one day. The constructor builds the form
 * and then reads, in one retried block, the staff recorded for the day, who is on duty now, the
 * post's stored rotation and the staff list; the rotation fills the choice list, labelled through
 * PersonNames so people sharing a name can be told apart. Double-clicking the new-person label
 * opens the list over it, and picking an entry runs personChosen, which writes at once through
 * updateDayPerson with m_recorded as the expected state. A success emits adjusted and closes the
 * window, a change made elsewhere is reported and read again.
 */
#include "DutyAdjustWindow.h"

#include "core/masterdata/MasterDataStore.h"
#include "core/masterdata/PersonNames.h"
#include "core/scheduling/Rotation.h"
#include "gui/widgets/ChoiceBox.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/ViewOnly.h"
#include "gui/widgets/Widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
const QString kChoose = QStringLiteral("请选择调整后的值班人员！");
const QString kDone = QStringLiteral("你成功调整了〖%1→%2〗值班记录！");
const QString kFailed = QStringLiteral("〖%1→%2〗调整失败！");
const QString kChangedElsewhere = QStringLiteral(
    "〖%1→%2〗的值班记录刚刚已在其它窗口或其它计算机上调整，现在的值班人员是“%3”，本次没有修改。"
    "如仍要调整，请重新选择调整后的值班人员。");
const QString kReason = QStringLiteral("调班原因");
const QString kReasonLabel = QStringLiteral("调 班 原 因：");
const QString kGone = QStringLiteral(
    "〖%1〗没有对应的人员信息（可能已删除），不能调整为此人，请到〖值班顺序设置〗窗口重新设置值班顺序！");

QString dateText(const QDate& d) {
    // No zero padding: the seventh of March reads as month 3, day 7.
    return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

} // namespace

DutyAdjustWindow::DutyAdjustWindow(const AppContext& context, int postId, const QString& postName,
                                   const QDate& day, const QString& currentPerson, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint), m_postId(postId), m_post(postName),
      m_day(day) {
    setObjectName(QStringLiteral("DutyAdjustWindow"));
    setWindowTitle(QStringLiteral("值班调整窗口"));
    setWindowIcon(Widgets::appIcon());
    const Widgets::WindowFrame frame = Widgets::framedWindow(this, QStringLiteral("值班人员值班调整"));
    frame.body->setContentsMargins(20, 10, 20, 8);
    auto* what = Widgets::label(this, QStringLiteral("标签_正在调整的值班岗位"),
                                QStringLiteral("正在修改〖%1→%2〗值班记录").arg(postName, dateText(m_day)));
    what->setStyleSheet(QStringLiteral("font-weight:bold;color:#1f5a94;"));
    what->setWordWrap(true);
    frame.body->addWidget(what);
    auto* rows = new QGridLayout;
    rows->setContentsMargins(20, 6, 20, 0);
    rows->setVerticalSpacing(14);
    rows->setColumnMinimumWidth(1, 200);
    rows->setColumnStretch(1, 1);
    frame.body->addLayout(rows);
    frame.body->addStretch(1);
    rows->addWidget(
        Widgets::label(this, QStringLiteral("标签_原值班人员提示"), QStringLiteral("原 值 班 人 员：")), 0,
        0);
    m_oldPerson = Widgets::label(this, QStringLiteral("标签_原值班人员"), currentPerson);
    m_oldPerson->setStyleSheet(QStringLiteral("font-size:16px;"));
    rows->addWidget(m_oldPerson, 0, 1);
    // Asked before the person: choosing the person saves the change, and the reason goes with it.
    auto* reasonLabel = Widgets::label(this, QStringLiteral("标签_调班原因"), kReasonLabel);
    m_reason = Widgets::edit(this, QStringLiteral("编辑框_调班原因"), kReason);
    m_reason->setPlaceholderText(QStringLiteral("可不填"));
    // The reason may stay empty and is cut off at 200 characters.
    m_reason->setMaxLength(200);
    m_reason->setMinimumHeight(28);
    reasonLabel->setBuddy(m_reason);
    rows->addWidget(reasonLabel, 1, 0);
    rows->addWidget(m_reason, 1, 1);
    rows->addWidget(
        Widgets::label(this, QStringLiteral("标签_调整后值班人员提示"), QStringLiteral("调整后值班人员：")),
        2, 0);
    m_newPerson = Widgets::label(this, QStringLiteral("标签_调整后值班人员"), QString());
    m_newPerson->setMinimumHeight(28);
    rows->addWidget(m_newPerson, 2, 1);
    m_newPerson->setStyleSheet(QStringLiteral("font-size:16px;background:#ffffff;border:1px solid #9fc3e6;"));
    m_newPerson->setToolTip(QStringLiteral("双击这里修改值班人员"));
    // The window watches the label for double clicks, handled in eventFilter.
    m_newPerson->installEventFilter(this);
    m_list = new ChoiceBox(this);
    m_list->setObjectName(QStringLiteral("组合框_调整后值班人员"));
    m_list->setAccessibleName(QStringLiteral("调整后值班人员"));
    m_list->setMinimumHeight(28);
    rows->addWidget(m_list, 2, 1); // over the label, shown in its place
    m_list->hide();
    // Choosing saves at once, so only an entry taken from the opened list counts: a wheel notch or an arrow
    // key on the closed box, a list closed by Esc, a click outside or the window's closing choose nothing.
    connect(m_list, &ChoiceBox::picked, this, &DutyAdjustWindow::personChosen);
    resize(400, 272);

    RotationRecord stored;
    // What the day holds now, which another computer may have changed since the calendar was read.
    RotationEntry now;
    QList<StaffRecord> staff;
    // If this read gives up, the window stays open but nothing can be chosen or written.
    const bool read = ReadRetry::run(m_db, context, QStringLiteral("这一天的值班记录和值班顺序"), [&] {
        m_recorded = m_store.recordedStaff(m_postId, m_day);
        now = m_store.personOnDay(m_postId, m_day);
        MasterDataStore master(m_db);
        stored = master.rotation(m_postId);
        staff = master.staff(StaffFilter::All);
    });
    // Applied before the read check, so view-only mode holds on both paths.
    ViewOnly::disableWrites(context.viewOnly, {m_newPerson, m_list});
    if (!read) {
        // Nothing to choose from, and no change written against a day that was not read.
        m_newPerson->setEnabled(false);
        return;
    }
    // Only a stored rotation with IDs fills the list; otherwise the list is empty and a double
    // click shows the message asking for a person.
    const QList<RotationEntry> order = stored.isSet() && !stored.ids.isEmpty()
                                           ? Rotation::fromStored(stored.names, stored.ids)
                                           : QList<RotationEntry>();
    // The order may still name someone deleted since, who shares a name with a person of the department.
    QList<PersonNames::Person> everyone;
    for (const StaffRecord& s : staff)
        everyone.append({s.id, s.name});
    for (const RotationEntry& e : order)
        everyone.append({e.staffId, e.name});
    // Names are compared across current staff and rotation entries together, so a deleted person
    // in the rotation who shares a name with current staff still gets a distinct label.
    m_sharedNames = PersonNames::shared(everyone);
    // With nobody on the day, the label keeps the name the caller passed in.
    if (!now.name.isEmpty())
        m_oldPerson->setText(PersonNames::label(now.name, now.staffId, m_sharedNames));
    for (const RotationEntry& e : order)
        m_list->addItem(PersonNames::label(e.name, e.staffId, m_sharedNames), e.staffId);
    // No entry is selected, so nothing looks chosen before the user picks.
    m_list->setCurrentIndex(-1);
}

bool DutyAdjustWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_newPerson && event->type() == QEvent::MouseButtonDblClick) {
        if (m_list->count() == 0)
            MessageBox::information(kChoose);
        m_list->show();
        m_list->raise();
        m_list->setFocus();
        // The double click is consumed and goes no further.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DutyAdjustWindow::personChosen(int index) {
    // A cleared selection, or any pick after a successful write, does nothing.
    if (index < 0 || m_done)
        return;
    const QString name = m_list->itemText(index);
    const int staffId = m_list->itemData(index).toInt();
    // Staff IDs are read again at choice time, so someone deleted since the window opened is
    // refused and the list stays open.
    if (!m_store.staffIds().contains(staffId))
        return void(MessageBox::information(kGone.arg(name)));
    m_newPerson->setText(name);
    m_list->hide();
    bool changedElsewhere = false;
    // m_recorded tells the store what the day held when it was read; if the day differs now,
    // nothing is written and changedElsewhere is set.
    if (m_store.updateDayPerson(m_postId, m_day, staffId, m_reason->text(), m_recorded, &changedElsewhere)) {
        m_done = true;
        MessageBox::information(kDone.arg(m_post, dateText(m_day)));
        emit adjusted(name);
        close();
    } else if (changedElsewhere) {
        // Both values are read again so the next choice is compared with the day as it is now; the
        // window stays open.
        m_recorded = m_store.recordedStaff(m_postId, m_day);
        const RotationEntry onDay = m_store.personOnDay(m_postId, m_day);
        const QString now =
            onDay.name.isEmpty() ? QString() : PersonNames::label(onDay.name, onDay.staffId, m_sharedNames);
        m_oldPerson->setText(now);
        m_newPerson->clear();
        m_list->setCurrentIndex(-1);
        MessageBox::warning(kChangedElsewhere.arg(m_post, dateText(m_day), now));
    } else {
        // Any other failure leaves the form as it is, with the chosen name still shown.
        MessageBox::information(kFailed.arg(m_post, dateText(m_day)));
    }
}
