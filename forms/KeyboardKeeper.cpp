// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardKeeper.h"

#include "WindowHints.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

// The game's own windows: forms, boxes and dialogs; not its menus' pop-ups and tool tips, and not the
// ground, which never takes the keys.
bool takesKeys(const QObject *object)
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    if (!widget || !widget->isWindow() || widget->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

} // namespace

KeyboardKeeper::KeyboardKeeper(Activate activate, QObject *parent) : QObject(parent), m_activate(std::move(activate))
{
    if (!m_activate)
        m_activate = WindowHints::activate;
}

QWidget *KeyboardKeeper::topWindow() const
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    for (auto it = m_recent.crbegin(); it != m_recent.crend(); ++it)
        if (*it && (*it)->isVisible())
            return *it;
    return nullptr;
}

void KeyboardKeeper::groundOffered()
{
    returnKeys();
}

bool KeyboardKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowActivate:
        if (takesKeys(watched))
            noteInFront(static_cast<QWidget *>(watched));
        break;
    case QEvent::Hide:
        // The window that had the keys goes by the program's own doing (not minimised by the window
        // manager, which is undone anyway): the keys go back to the window under it.
        if (!event->spontaneous() && takesKeys(watched) && !m_recent.isEmpty() && m_recent.constLast() == watched)
            returnKeys();
        break;
    default:
        break;
    }
    return false;
}

void KeyboardKeeper::noteInFront(QWidget *window)
{
    m_recent.removeIf([window](const QPointer<QWidget> &w) { return w.isNull() || w == window; });
    m_recent.append(window);
}

void KeyboardKeeper::returnKeys()
{
    // Once what is under way has run: the handler that closed a box may show another window, and a
    // window manager's offer comes with the time the toolkit must quote when it asks for the focus.
    if (std::exchange(m_returnQueued, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_returnQueued = false;
        if (QWidget *top = topWindow())
            m_activate(top);
    });
}
