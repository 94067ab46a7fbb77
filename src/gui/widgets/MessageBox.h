#pragma once
#include <QString>
#include <functional>

// Every message the program shows goes through here, by what it says: information, a warning, an error, a
// question. Each box carries the department's usual title; the few boxes the users know under another one
// name it. The icon and buttons follow the numbers the department's users know (64 information, 48 warning,
// 16 error, 32 question; +1 OK/Cancel, +4 Yes/No), which the test double records.
namespace MessageBox {
enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
enum Flag {
    Plain = 0,
    OkCancel = 1,
    YesNo = 4,
    Error = 16,
    Question = 32,
    Warning = 48,
    Information = 64,
};
enum class Title {
    Wide,      // 朔岚软件友情提示： (full-width colon), the usual one
    Ascii,     // 朔岚软件友情提示: (ASCII colon)
    Semicolon, // 朔岚软件友情提示;
    Studio,    // 朔岚软件工作室友情提示：
    Platform,  // no title of its own: the box's default title
};
QString titleText(Title title);
// The box's default title, for a box without a title of its own.
QString defaultTitle();

void information(const QString& text, Title title = Title::Wide);
void warning(const QString& text, Title title = Title::Wide);
void error(const QString& text, Title title = Title::Wide);
// No icon, an OK button only.
void plain(const QString& text, Title title = Title::Wide);
// Yes and No with the question icon; true when the user answered Yes.
bool question(const QString& text, Title title = Title::Wide);
// Yes and No with the warning icon; true when the user answered Yes.
bool warningQuestion(const QString& text, Title title = Title::Wide);
// OK and Cancel without an icon; true when the user chose OK.
bool confirm(const QString& text, Title title = Title::Wide);

// Tests replace the real box: the handler gets the title, the text and the box's number, and returns the
// Answer. An empty handler brings the real box back.
using Handler = std::function<int(const QString& title, const QString& text, int flag)>;
void setHandler(Handler handler);
} // namespace MessageBox
