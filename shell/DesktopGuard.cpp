// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopGuard.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

// Static because the installed handler is a plain function with no object to reach; non-fatal
// messages collect here while a guard is installed and are replayed by its destructor.
QList<DesktopGuard::Held> DesktopGuard::s_held;

// Installing the handler returns the one in place before, kept so the destructor can put it back.
DesktopGuard::DesktopGuard() : m_previous(qInstallMessageHandler(&DesktopGuard::hold))
{}

DesktopGuard::~DesktopGuard()
{
    qInstallMessageHandler(m_previous);
    // The previous handler is restored first, so the replayed messages reach it; only the category
    // survives, as file, line and function were not kept.
    const QList<Held> held = std::exchange(s_held, {});
    for (const Held &message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.message);
    }
}

QByteArray DesktopGuard::platformToOpen(const QByteArray &display, const QByteArray &waylandDisplay,
                                        const QByteArray &asked)
{
    // Both displays set and nothing asked gives "xcb;wayland"; a platform the user asked for, or
    // either display unset, gives empty, leaving the choice alone.
    if (!asked.isEmpty() || display.isEmpty() || waylandDisplay.isEmpty())
        return {};
    return QByteArrayLiteral("xcb;wayland");
}

QString DesktopGuard::noDesktopNote(const QByteArray &display, const QByteArray &waylandDisplay)
{
    QString where;
    if (!display.isEmpty())
        where = QStringLiteral("the display %1 does not answer").arg(QString::fromLocal8Bit(display));
    else if (!waylandDisplay.isEmpty())
        where = QStringLiteral("the Wayland display %1 does not answer").arg(QString::fromLocal8Bit(waylandDisplay));
    else
        where = QStringLiteral("no X11 or Wayland display is set");
    return QStringLiteral("pipwick: needs a graphical desktop to show its windows, and found none (%1)").arg(where);
}

void DesktopGuard::hold(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        // The category is copied, since the context's pointer is only good during this call.
        s_held.append({type, QByteArray(context.category), message});
        return;
    }
    // The only fatal message while the toolkit starts is that no platform could be opened: what the
    // toolkit said on the way there (each plugin it tried) is left out, as is its advice.
    const QString note = noDesktopNote(qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"));
    std::fputs(note.toLocal8Bit().append('\n').constData(), stderr);
    std::fflush(stderr);
    // _Exit skips destructors and exit handlers, so the held messages are never printed and the
    // toolkit's own abort never happens.
    std::_Exit(1);
}
