// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers that create a window's controls at their places in twips, with their names and fonts.
#pragma once

#include "Twips.h"

#include <QColor>
#include <QFont>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace Controls {

QFont font(const QString &family, qreal points, bool bold = false);
QFont arial(qreal points, bool bold = false);

// Colours are kept as 0x00BBGGRR values, as the game's texts give them.
QColor fromBgr(unsigned int bgr);
inline constexpr unsigned int Black = 0x00000000;
inline constexpr unsigned int Red = 0x000000FF;
inline constexpr unsigned int Blue = 0x00FF0000;

void setTextColor(QWidget *widget, unsigned int bgr);
unsigned int textColor(const QWidget *widget);

// What a screen reader says a control is for, beside its name.
void describe(QWidget *widget, const QString &description);

// Places a widget by its left, top, width and height in twips.
void place(QWidget *widget, int left, int top, int width, int height);

QLabel *label(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width, int height,
              const QFont &font);
QPushButton *button(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width,
                    int height, const QFont &font);
QRadioButton *option(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width,
                     int height, const QFont &font);
// A frame; an empty caption gives a plain border.
QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width, int height,
                 const QFont &font);

// Moves a window, at its present size, so that its frame is centred on its screen, with the frame known
// so far and again once the window manager tells the window's own. The window manager must know what the
// window is first (WindowHints::announce): the frame depends on it.
void centreWindow(QWidget *window);
// Sets a window's client area, with its frame centred on its screen.
void centreClientArea(QWidget *window, int widthTwips, int heightTwips);

} // namespace Controls
