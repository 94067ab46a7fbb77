/*
 * Reads the post list and the saved rest rules in one retried read, then shows one spin box per
 * post for the rest after its duty, plus one box for the monthly cap and one for the minimum gap.
 * Saving rebuilds the rules from these boxes and writes them through the store. Rests of posts the
 * window does not list are kept from the values first read. The save button stays usable only when
 * both the database read and the rule load succeeded, and write access is allowed by the context.
 */
#include "RestRulesWindow.h"

#include "WishesWindow.h"
#include "core/masterdata/MasterDataStore.h"
#include "gui/widgets/Launcher.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ReadRetry.h"
#include "gui/widgets/ViewOnly.h"
#include "gui/widgets/Widgets.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("排班规则");
const QString kOff = QStringLiteral("不限制");
const QString kSaved = QStringLiteral("排班规则已保存。以后的“公平排班”和“保存全部”都按新的规则检查。");
const QString kSaveFailed = QStringLiteral("排班规则保存失败，规则没有改变：%1");
const QString kUnread = QStringLiteral("排班规则无法读取，不能修改：%1");
const QString kPriorities = QStringLiteral(
    "“公平排班”一定遵守：每个岗位每天一人；只排值班顺序中的人；不排请假和已停用的人；"
    "一人一天只排一个岗位；以及上面的休息规则（与上月已保存的值班连起来算）。\n\n"
    "在此之上，按下面的先后尽量做到：\n"
    "1. 能值同样岗位的人，今年的值班次数（已保存的加上本月）尽量相同，周末和节假日的次数也尽量相同；\n"
    "2. 因请假少值的班，以后补上；\n"
    "3. 每人的值班在月内尽量分散；\n"
    "4. 尽量满足个人“希望排”“希望不排”的日子（“个人意愿”中登记）；\n"
    "5. 不影响以上各项时，按值班顺序轮转（与“一键排全科室”接近）。");

// Each box runs from 0 to most, and 0 shows 不限制 instead of a number. A caller may replace the 天
// suffix afterwards, as the monthly cap does with 次.
QSpinBox* daysBox(QWidget* parent, const QString& name, const QString& accessible, int most) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    box->setRange(0, most);
    box->setSpecialValueText(kOff); // 0: the rule is off
    box->setSuffix(QStringLiteral(" 天"));
    return box;
}
} // namespace

RestRulesWindow::RestRulesWindow(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint), m_context(context) {
    setObjectName(QStringLiteral("RestRulesWindow"));
    setWindowTitle(kTitle);
    setWindowIcon(Widgets::appIcon());
    const Widgets::WindowFrame frame = Widgets::framedWindow(this, kTitle);

    QList<PostRecord> posts;
    FairRota::Rules rules;
    bool rulesRead = false;
    // The lambda assigns posts and rulesRead rather than appending to them, so a later run of it
    // replaces whatever an earlier run left.
    m_read = ReadRetry::run(m_db, m_context, kTitle, [&] {
        posts = MasterDataStore(m_db).posts(true);
        rulesRead = m_store.load(&rules);
    });
    // A database read can succeed while the rule load itself fails; either failure leaves m_read
    // false, and saving is then disabled below.
    m_read = m_read && rulesRead;
    m_loaded = rules;

    auto* restBox = new QGroupBox(QStringLiteral("值班后休息（该岗位值班后若干天内不再排任何值班）"), this);
    auto* restForm = new QFormLayout(restBox);
    // Each listed post gets a box ranging from 0 to 7 days. A post with no entry in the rules
    // reads as 0 (off), because QHash::value returns a default int for a missing key.
    for (const PostRecord& p : posts) {
        QSpinBox* box = daysBox(restBox, QStringLiteral("数字框_休息_%1").arg(p.id),
                                QStringLiteral("%1后休息").arg(p.name), 7);
        box->setValue(rules.freeDaysAfter.value(p.id));
        restForm->addRow(QStringLiteral("值%1后休息").arg(p.name), box);
        // Keyed by post ID, so that save can read each box back and tell listed posts from posts
        // kept only in m_loaded.
        m_after.insert(p.id, box);
    }
    frame.body->addWidget(restBox);

    auto* personBox = new QGroupBox(QStringLiteral("每个人"), this);
    auto* personForm = new QFormLayout(personBox);
    // The cap runs from 0 to 31 and the gap from 0 to 15. At 0 both show 不限制.
    m_max = daysBox(personBox, QStringLiteral("数字框_每月上限"), QStringLiteral("每月最多值班次数"), 31);
    m_max->setSuffix(QStringLiteral(" 次"));
    m_max->setValue(rules.maxPerMonth);
    personForm->addRow(QStringLiteral("每月最多值班"), m_max);
    m_gap = daysBox(personBox, QStringLiteral("数字框_间隔天数"), QStringLiteral("两次值班至少间隔天数"), 15);
    m_gap->setValue(rules.minFreeDays);
    personForm->addRow(QStringLiteral("两次值班之间至少间隔"), m_gap);
    frame.body->addWidget(personBox);

    auto* priorities = Widgets::label(this, QStringLiteral("标签_公平顺序"), kPriorities);
    priorities->setWordWrap(true);
    frame.body->addWidget(priorities);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* wishes = Widgets::button(this, QStringLiteral("按钮_个人意愿"), QStringLiteral("个人意愿…"));
    wishes->setToolTip(QStringLiteral("登记个人“希望不排”“希望排”的日子"));
    buttons->insertWidget(0, wishes);
    connect(wishes, &QPushButton::clicked, this,
            [this] { Launcher::showModal(new WishesWindow(m_context)); });
    auto* saveButton = Widgets::button(this, QStringLiteral("按钮_保存"), QStringLiteral("保存"));
    auto* quit = Widgets::button(this, QStringLiteral("按钮_退出"), QStringLiteral("退出"));
    buttons->addWidget(saveButton);
    buttons->addWidget(quit);
    frame.body->addLayout(buttons);
    ViewOnly::disableWrites(m_context.viewOnly, {saveButton});
    // Rules that could not be read are not offered for saving: zeros would turn every rule off.
    if (!m_read) {
        saveButton->setEnabled(false);
        // The message appears only when the rules themselves failed to load on an open database. A
        // failed database read shows nothing here.
        if (!rulesRead && m_db.isOpen())
            MessageBox::error(kUnread.arg(m_db.lastError()));
    }
    connect(saveButton, &QPushButton::clicked, this, &RestRulesWindow::save);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // Height grows by 30 pixels per listed post: 4 posts give 300 + 120 = 420.
    resize(560, 300 + 30 * int(posts.size()));
}

// Example: loaded rests {1: 2, 9: 3}, listed posts 1 and 2 set to 0 and 4 → saved rests {9: 3, 2:
// 4}. Post 9 is kept because it is unlisted, post 1 is dropped because its 0 means off, and zero
// entries are never stored.
void RestRulesWindow::save() {
    FairRota::Rules rules;
    for (auto it = m_loaded.freeDaysAfter.cbegin(); it != m_loaded.freeDaysAfter.cend(); ++it)
        if (!m_after.contains(it.key()))
            rules.freeDaysAfter.insert(it.key(), it.value());
    for (auto it = m_after.cbegin(); it != m_after.cend(); ++it)
        if (it.value()->value() > 0)
            rules.freeDaysAfter.insert(it.key(), it.value()->value());
    rules.maxPerMonth = m_max->value();
    rules.minFreeDays = m_gap->value();
    // Only on success does m_loaded become what was written, so a second save keeps the same
    // unlisted rests; a failed save leaves m_loaded as it was.
    if (m_store.save(rules)) {
        m_loaded = rules;
        MessageBox::information(kSaved);
    } else
        MessageBox::error(kSaveFailed.arg(m_store.lastError()));
}
