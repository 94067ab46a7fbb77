#pragma once
#include <QPixmap>
#include <QPushButton>

// A push button drawn as a picture stretched over it, with its text in white bold 14-pixel letters centred
// on it; while pressed the text sits lower. Drawn by itself rather than by a style sheet, so that the first
// window does not wait for Qt's style sheet machinery.
class PictureButton : public QPushButton {
public:
    PictureButton(const QString& picture, const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};
