#pragma once

#include <QList>

class QCoreApplication;
class QTranslator;

// Qt's own texts in Chinese: the file dialogs, context menus, date boxes and message-box buttons.
namespace QtTexts {
// Before the application object exists: dates Qt writes in the system's language (the file dialogs'
// "modified" column) follow Chinese on systems set to another language, where the system has the Chinese
// locale installed; the program's own dates are Chinese everywhere (install).
void prepareEnvironment();
// Loads Qt's Chinese translations and fills in the few texts they lack; the translators installed, owned
// by app.
QList<QTranslator*> install(QCoreApplication& app);
} // namespace QtTexts
