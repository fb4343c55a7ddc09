// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionBus.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace {
constexpr char AddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
bool s_wentWithout = false;
} // namespace

void SessionBus::goWithoutIfNone()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (!qEnvironmentVariableIsEmpty(AddressVariable))
        return;
    // Where libdbus looks next: the bus of the user's service manager.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus"))))
        return;
    // An address of no known kind: every connection fails at once, and nothing is launched.
    qputenv(AddressVariable, "disabled:");
    s_wentWithout = true;
#endif
}

QProcessEnvironment SessionBus::environmentForPrograms()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (s_wentWithout)
        environment.remove(QString::fromLatin1(AddressVariable));
    return environment;
}
