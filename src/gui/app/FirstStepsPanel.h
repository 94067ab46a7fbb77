#pragma once
#include "core/app/FirstSteps.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The main page's list of first steps: each step ticked when done, a click on it opens its window. The user
// may hide it for good; it hides itself once every step is done.
class FirstStepsPanel : public QFrame {
    Q_OBJECT
public:
    explicit FirstStepsPanel(QWidget* parent = nullptr);
    // Shows the steps as the facts have them; stays hidden once the user hid it or all are done.
    void update(const FirstSteps::Facts& facts);
    // Whether the user asked not to see the list again (kept in the settings file).
    static bool hiddenByUser();

signals:
    // The navigation entry of the step clicked.
    void stepChosen(const QString& entry);

private:
    void hideForGood();
    QVBoxLayout* m_steps;
    QList<QPushButton*> m_buttons;
};
