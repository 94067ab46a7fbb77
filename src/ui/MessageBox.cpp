/*
 * Routes every message either to a handler installed by setHandler or to a real QMessageBox. The
 * flag's high bits (flag & 0xF0) pick the icon and its low bits (flag & 0x0F) pick the buttons.
 * The click is turned into an Answer value, so callers see the same result from either path.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
// An empty handler means the real box is shown; setHandler replaces it.
MessageBox::Handler g_handler;

int showReal(const QString& title, const QString& text, int flag) {
    QMessageBox box;
    box.setWindowTitle(title.isEmpty() ? MessageBox::defaultTitle() : title);
    box.setText(text);
    // For example, flag 36 gives 36 & 0xF0 = 32, the question icon, and 36 & 0x0F = 4, Yes/No. Any
    // other high value, such as 80, shows no icon.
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
    // A low value other than 1 or 4 shows a single button and always returns Ok.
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
    // Any way of closing other than the first button counts as the second answer (Cancel or No).
    const bool chosenFirst = box.clickedButton() == first;
    if (buttons == 4)
        return chosenFirst ? MessageBox::Yes : MessageBox::No;
    if (buttons == 1)
        return chosenFirst ? MessageBox::Ok : MessageBox::Cancel;
    return MessageBox::Ok;
}
} // namespace

namespace MessageBox {
// The handler gets the defaulted title, so a test sees the same title the real box would show.
int show(const QString& title, const QString& text, int flag) {
    if (g_handler)
        return g_handler(title.isEmpty() ? defaultTitle() : title, text, flag);
    return showReal(title, text, flag);
}
void setHandler(Handler handler) {
    g_handler = std::move(handler);
}
QString defaultTitle() {
    return QStringLiteral("信息：");
}
} // namespace MessageBox
