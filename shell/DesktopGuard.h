// SPDX-License-Identifier: GPL-3.0-or-later
// Started where there is no graphical desktop (over ssh, from a text console), the toolkit gives up
// with a fatal message that speaks of reinstalling the program, and aborts it. While the guard lives,
// which is while the toolkit starts, its messages are held back: a fatal one ends the program with
// one line that says what is missing and exit code 1; the rest are passed on when the guard goes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

class DesktopGuard
{
public:
    DesktopGuard();
    ~DesktopGuard();
    DesktopGuard(const DesktopGuard &) = delete;
    DesktopGuard &operator=(const DesktopGuard &) = delete;

    // The platform the toolkit is to open, where the user names none: on a Wayland desktop that has an
    // X server too (XWayland), the X server, where every window rule of the game holds (a window kept
    // below the others, the menu placed in the middle of the screen), then Wayland should it not answer.
    // Else nothing: the toolkit's own choice, or the user's.
    static QByteArray platformToOpen(const QByteArray &display, const QByteArray &waylandDisplay,
                                     const QByteArray &asked);

    // The line said when no desktop could be reached, from what the environment names.
    static QString noDesktopNote(const QByteArray &display, const QByteArray &waylandDisplay);

private:
    struct Held
    {
        QtMsgType type;
        QByteArray category;
        QString message;
    };
    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous;
    static QList<Held> s_held;
};
