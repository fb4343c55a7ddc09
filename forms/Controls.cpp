// SPDX-License-Identifier: GPL-3.0-or-later
#include "Controls.h"

#include "WindowHints.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWidget>

namespace Controls {

QFont font(const QString &family, qreal points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QFont arial(qreal points, bool bold)
{
    return font(QStringLiteral("Arial"), points, bold);
}

QColor fromBgr(unsigned int bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void setTextColor(QWidget *widget, unsigned int bgr)
{
    QPalette palette = widget->palette();
    const QColor colour = fromBgr(bgr);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

unsigned int textColor(const QWidget *widget)
{
    const QColor c = widget->palette().color(QPalette::WindowText);
    return unsigned(c.red()) | (unsigned(c.green()) << 8) | (unsigned(c.blue()) << 16);
}

void describe(QWidget *widget, const QString &description)
{
    widget->setAccessibleDescription(description);
}

void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsRect(left, top, width, height));
}

template <typename W>
static W *make(QWidget *parent, const QString &name, int left, int top, int width, int height, const QFont &font)
{
    auto *widget = new W(parent);
    widget->setObjectName(name);
    widget->setFont(font);
    place(widget, left, top, width, height);
    return widget;
}

QLabel *label(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width, int height,
              const QFont &font)
{
    auto *l = make<QLabel>(parent, name, left, top, width, height, font);
    l->setText(caption);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width,
                    int height, const QFont &font)
{
    auto *b = make<QPushButton>(parent, name, left, top, width, height, font);
    b->setText(caption);
    b->setAutoDefault(false);
    return b;
}

namespace {
// An option button answers a click anywhere on its place, as the design draws it, not only on its
// circle and caption: which part of it that is depends on the font the desktop substitutes, and a
// child's click beside a short caption would do nothing.
class OptionButton : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};
} // namespace

QRadioButton *option(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width,
                     int height, const QFont &font)
{
    QRadioButton *o = make<OptionButton>(parent, name, left, top, width, height, font);
    o->setText(caption);
    return o;
}

QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width, int height,
                 const QFont &font)
{
    auto *f = make<QGroupBox>(parent, name, left, top, width, height, font);
    f->setTitle(caption);
    // A frame is opaque: it covers whatever lies beneath it on the window.
    f->setAutoFillBackground(true);
    return f;
}

// Where a window's client area of that size goes so that its frame, title bar included, is centred.
static QRect centredOnScreen(QWidget *window, QSize size, const QMargins &frame)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    QRect outer(QPoint(0, 0), size.grownBy(frame));
    outer.moveCenter(area.center());
    return outer.marginsRemoved(frame);
}

// Centred with the frame known so far, and again once the window manager tells the window's own, unless
// it is maximised. Not whether the window moved meanwhile: as the window manager maps it, the toolkit
// takes its position for a while for the frame's corner; and a window manager tells within moments of
// the mapping, before a child could move it.
static void centre(QWidget *window, QSize size)
{
    const QMargins guess = WindowHints::frameMargins(window);
    window->setGeometry(centredOnScreen(window, size, guess));
    WindowHints::whenFrameKnown(window, [window, size, used = guess](const QMargins &frame) mutable {
        // A window shown maximised keeps its restored place: a new geometry would take it out of its
        // maximised state.
        if (frame == used || (window->windowState() & Qt::WindowMaximized) || WindowHints::placedByManager(window))
            return;
        used = frame;
        window->setGeometry(centredOnScreen(window, size, frame));
    });
}

void centreWindow(QWidget *window)
{
    centre(window, window->size());
}

void centreClientArea(QWidget *window, int widthTwips, int heightTwips)
{
    centre(window, twipsSize(widthTwips, heightTwips));
}

} // namespace Controls
