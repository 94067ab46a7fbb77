#pragma once
#include <QString>
#include <functional>

// Every message the program shows goes through here. The flag picks icon and buttons the way the
// department's users know them: 64 information, 48 warning, 16 error, 32 question; +1 OK/Cancel, +4 Yes/No.
namespace MessageBox {
enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
// The flags, named; add a button set to an icon (Question + YesNo is the exit question's 36).
enum Flag {
    Plain = 0,
    OkCancel = 1,
    YesNo = 4,
    Error = 16,
    Question = 32,
    Warning = 48,
    Information = 64,
};
using Handler = std::function<int(const QString& title, const QString& text, int flag)>;

int show(const QString& title, const QString& text, int flag);
// Tests replace the real box; an empty handler brings it back.
void setHandler(Handler handler);
QString defaultTitle();
} // namespace MessageBox
