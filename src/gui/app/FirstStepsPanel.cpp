#include "FirstStepsPanel.h"

#include "core/storage/IniFile.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("首次使用");
const QString kHiddenKey = QStringLiteral("隐藏开始步骤");
const QString kTitle = QStringLiteral("开始使用：按顺序完成以下步骤（点击步骤打开相应窗口）");
const QString kHideFailed = QStringLiteral("无法记住这个选择：%1");
} // namespace

FirstStepsPanel::FirstStepsPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("外形框_开始步骤"));
    setAutoFillBackground(true);
    setStyleSheet(
        QStringLiteral("#外形框_开始步骤{background:#f4f9ff;border:1px solid #9fc3e6;border-radius:4px;}"));
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* title = Widgets::label(this, QStringLiteral("标签_开始步骤"), kTitle);
    title->setStyleSheet(QStringLiteral("font-weight:bold;color:#1f5a94;"));
    head->addWidget(title, 1);
    auto* hide = Widgets::button(this, QStringLiteral("按钮_隐藏开始步骤"), QStringLiteral("不再显示"));
    head->addWidget(hide);
    layout->addLayout(head);
    m_steps = new QVBoxLayout;
    m_steps->setSpacing(2);
    layout->addLayout(m_steps);
    const QList<FirstSteps::Step> none = FirstSteps::steps({});
    for (int i = 0; i < none.size(); ++i) {
        auto* b = Widgets::button(this, QStringLiteral("按钮_开始步骤_%1").arg(i + 1), QString());
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("text-align:left;padding:2px 6px;"));
        const QString entry = none[i].entry;
        connect(b, &QPushButton::clicked, this, [this, entry] { emit stepChosen(entry); });
        m_steps->addWidget(b);
        m_buttons << b;
    }
    connect(hide, &QPushButton::clicked, this, &FirstStepsPanel::hideForGood);
    adjustSize();
}

bool FirstStepsPanel::hiddenByUser() {
    return readSetting(kSection, kHiddenKey) == QStringLiteral("1");
}

void FirstStepsPanel::update(const FirstSteps::Facts& facts) {
    const QList<FirstSteps::Step> steps = FirstSteps::steps(facts);
    for (int i = 0; i < steps.size(); ++i) {
        m_buttons[i]->setText(QStringLiteral("%1  %2. %3")
                                  .arg(steps[i].done ? QStringLiteral("☑") : QStringLiteral("☐"))
                                  .arg(i + 1)
                                  .arg(steps[i].text));
        m_buttons[i]->setAccessibleDescription(steps[i].done ? QStringLiteral("已完成")
                                                             : QStringLiteral("未完成"));
        m_buttons[i]->setProperty("done", steps[i].done);
    }
    adjustSize();
    setVisible(!hiddenByUser() && !FirstSteps::allDone(steps));
}

void FirstStepsPanel::hideForGood() {
    if (!writeSetting(kSection, kHiddenKey, QStringLiteral("1")))
        MessageBox::warning(kHideFailed.arg(QStringLiteral("设置文件无法写入")));
    hide();
}
