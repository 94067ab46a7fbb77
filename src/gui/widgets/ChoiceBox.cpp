/*
 * Shows a drop-down whose choice is reported through picked only when it was made in the opened
 * list. showPopup sets m_listOpen, and the activated handler emits picked only while that flag is
 * set. hidePopup clears the flag one event-loop turn later, after Qt has reported the entry taken.
 * On the closed box the wheel is passed on, and stepping keys or typed text open the list rather
 * than changing the entry.
 */
#include "ChoiceBox.h"

#include <QAbstractItemView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {
    // Without the flag, an entry stepped to on the closed box would be reported as a pick as well;
    // index -1 means nothing was taken.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_listOpen && index >= 0)
            emit picked(index);
    });
}

void ChoiceBox::showPopup() {
    m_listOpen = true;
    QComboBox::showPopup();
}

void ChoiceBox::hidePopup() {
    QComboBox::hidePopup();
    // Deferred so that the activated signal Qt sends after closing still finds the list open; if
    // the list was reopened meanwhile, the flag stays set.
    QTimer::singleShot(0, this, [this] {
        if (!view()->isVisible())
            m_listOpen = false;
    });
}

void ChoiceBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void ChoiceBox::keyPressEvent(QKeyEvent* event) {
    if (isEditable())
        return QComboBox::keyPressEvent(event);
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Alt+Down and Alt+Up open the list in Qt's own way; Ctrl with an arrow is not a step either.
        if (mods != Qt::NoModifier)
            return QComboBox::keyPressEvent(event);
        [[fallthrough]];
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        showPopup();
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Space and Ctrl or Alt chords are left to QComboBox; any other printable text opens the list
    // and searches it.
    if (!text.isEmpty() && text.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier)) &&
        text != QStringLiteral(" ")) {
        // A letter looks for the entry in the opened list; Enter there takes it.
        showPopup();
        view()->keyboardSearch(text);
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ChoiceBox::inputMethodEvent(QInputMethodEvent* event) {
    if (isEditable() || event->commitString().isEmpty())
        return QComboBox::inputMethodEvent(event);
    showPopup();
    view()->keyboardSearch(event->commitString());
    event->accept();
}
