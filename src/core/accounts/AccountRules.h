#pragma once
#include <QDateTime>
#include <QString>

// The rules a password and a run of wrong passwords follow; no database here.
namespace AccountRules {
// The password every new database starts with; nobody may choose it again.
extern const QString kInitialPassword;
constexpr int kMinimumLength = 6;

// Why a new password cannot be used, or an empty text when it can.
QString newPasswordProblem(const QString& password, const QString& repeated);

// A user name as it is stored and compared: characters nobody sees (zero-width and other format
// characters, control characters, variation selectors) dropped, any kind of blank made one plain blank,
// blanks at either end trimmed. Two names that look alike on the login window are then one name.
QString cleanUserName(const QString& typed);

// Wrong passwords in a row before the login starts to wait, the first wait and the longest.
constexpr int kFreeTries = 5;
constexpr int kLongestWaitSeconds = 30;
// How long the login waits after this many wrong passwords in a row: nothing below kFreeTries, then one
// second, doubling with every further wrong password up to kLongestWaitSeconds.
int waitSeconds(int wrongInARow);
// Seconds still to wait at now, rounded up; 0 when the next try may go ahead. A clock set back is not
// allowed to stretch the wait beyond its length.
int secondsLeft(int wrongInARow, const QDateTime& lastWrong, const QDateTime& now);
QString waitText(int seconds);
} // namespace AccountRules
