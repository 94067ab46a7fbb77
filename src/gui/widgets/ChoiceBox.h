#pragma once
#include <QComboBox>

// A drop-down whose choice is made only in its opened list: a click on an item, or keys inside the open
// list and then Enter. Where choosing writes at once (a day's person), a wheel notch or an arrow key on the
// closed box must not pick the next entry, as a plain QComboBox does and reports as `activated`.
// The wheel over the closed box passes on to what lies beneath it (a grid scrolls); the keys that step
// through the entries, and typed letters, open the list instead.
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

signals:
    // The user took the entry `index` from the opened list.
    void picked(int index);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Qt closes the list before it reports the entry taken from it; the list counts as open until the
    // events of that close are done.
    bool m_listOpen = false;
};
