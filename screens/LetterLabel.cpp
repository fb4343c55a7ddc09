// SPDX-License-Identifier: GPL-3.0-or-later
#include "LetterLabel.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

LetterLabel::LetterLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Pointing at a letter speaks it, so moves matter without a button held.
    setMouseTracking(true);
}

void LetterLabel::setCaption(const QString &caption)
{
    setText(caption);
    setAccessibleName(caption);
    adjustSize();
}

void LetterLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        adjustSize();
}

void LetterLabel::paintEvent(QPaintEvent *event)
{
    if (isEnabled()) {
        QLabel::paintEvent(event);
        return;
    }
    // The game's colour is set for every colour group, so a closed question would keep its red and
    // black; the greyed text is how a child sees that these answers are closed.
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(QApplication::palette(this).color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(contentsRect(), int(alignment()), text());
}

void LetterLabel::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    emit pointerMoved();
}

void LetterLabel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_pressed = event->button() == Qt::LeftButton;
}

void LetterLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A click is a press and a release on the same label.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}
