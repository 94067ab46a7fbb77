/*
 * Shows the program's message boxes, or passes them to a handler installed with setHandler. Each
 * public call resolves its Title to a text and combines an icon and a button set into one flag.
 * show then sends the call to the handler if one is set, or to showReal otherwise. The answer
 * comes back as Yes, No, Ok or Cancel, and the bool calls turn it into true only for Yes or Ok.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
// While set, it replaces every real box; its return value is taken as the answer.
MessageBox::Handler g_handler;

int showReal(const QString& title, const QString& text, int flag) {
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    // The high nibble of the flag picks the icon; any other value shows no icon.
    switch (flag & 0xF0) {
    case 16:
        box.setIcon(QMessageBox::Critical);
        break;
    case 32:
        box.setIcon(QMessageBox::Question);
        break;
    case 48:
        box.setIcon(QMessageBox::Warning);
        break;
    case 64:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    // The low nibble picks the buttons: 1 gives OK and Cancel, 4 gives Yes and No, and anything
    // else gives a single OK. The first button added is the default.
    const int buttons = flag & 0x0F;
    QPushButton* first = nullptr;
    if (buttons == 1) {
        first = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    } else if (buttons == 4) {
        first = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    } else {
        first = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    }
    box.setDefaultButton(first);
    box.exec();
    // Any way of closing other than the first button, including closing the box without clicking,
    // counts as No or Cancel. A single-button box always answers Ok.
    const bool chosenFirst = box.clickedButton() == first;
    if (buttons == 4)
        return chosenFirst ? MessageBox::Yes : MessageBox::No;
    if (buttons == 1)
        return chosenFirst ? MessageBox::Ok : MessageBox::Cancel;
    return MessageBox::Ok;
}

int show(MessageBox::Title title, const QString& text, int flag) {
    const QString shownTitle = MessageBox::titleText(title);
    // A handler given an empty value makes show fall back to the real box.
    if (g_handler)
        return g_handler(shownTitle, text, flag);
    return showReal(shownTitle, text, flag);
}
} // namespace

namespace MessageBox {
QString titleText(Title title) {
    switch (title) {
    case Title::Wide:
        return QStringLiteral("朔岚软件友情提示：");
    case Title::Ascii:
        return QStringLiteral("朔岚软件友情提示:");
    case Title::Semicolon:
        return QStringLiteral("朔岚软件友情提示;");
    case Title::Studio:
        return QStringLiteral("朔岚软件工作室友情提示：");
    case Title::Platform:
        break;
    }
    // Title::Platform, and any value not listed above, uses the default title.
    return defaultTitle();
}
QString defaultTitle() {
    return QStringLiteral("信息：");
}
void information(const QString& text, Title title) {
    show(title, text, Information);
}
void warning(const QString& text, Title title) {
    show(title, text, Warning);
}
void error(const QString& text, Title title) {
    show(title, text, Error);
}
void plain(const QString& text, Title title) {
    show(title, text, Plain);
}
bool question(const QString& text, Title title) {
    // Only an explicit Yes returns true, so closing the box counts as refusing.
    return show(title, text, Question | YesNo) == Yes;
}
bool warningQuestion(const QString& text, Title title) {
    return show(title, text, Warning | YesNo) == Yes;
}
bool confirm(const QString& text, Title title) {
    return show(title, text, OkCancel) == Ok;
}
void setHandler(Handler handler) {
    g_handler = std::move(handler);
}
} // namespace MessageBox
