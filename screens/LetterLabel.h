// SPDX-License-Identifier: GPL-3.0-or-later
// A letter on a play screen (the question or one answer): sizes itself to its text, reports pointer
// moves and clicks, carries its text as the name a screen reader speaks, and shows greyed while
// disabled whatever colour the game gave it.
#pragma once

#include <QLabel>

class LetterLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LetterLabel(QWidget *parent = nullptr);

    // Use this rather than setText, so the label keeps fitting its text.
    void setCaption(const QString &caption);

signals:
    void pointerMoved();
    void clicked();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
