/*
 * Declares the picture-based about box and its click-closing filter.
 */
#pragma once
#include <QWidget>

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
