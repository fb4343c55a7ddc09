// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemInfoLauncher.h"

#include "AppInfo.h"
#include "MessageBoxService.h"
#include "Registry.h"
#include "SessionBus.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

SystemInfoLauncher::SystemInfoLauncher(Registry &registry, FileExists fileExists, ProgramStarter start,
                                       QStringList counterparts, ProgramFinder find)
    : m_registry(registry), m_fileExists(std::move(fileExists)), m_start(std::move(start)),
      m_counterparts(std::move(counterparts)), m_find(std::move(find))
{}

void SystemInfoLauncher::StartSysInfo(MessageBoxService &messages)
{
    Outcome outcome = Outcome::NotNamed;
    try {
        outcome = startFromRegistry();
        if (outcome == Outcome::NotNamed && startCounterpart())
            outcome = Outcome::Started;
    } catch (...) {
        // Any failure on the way means the same to the user: there is no tool to show.
        outcome = Outcome::Failed;
    }
    if (outcome != Outcome::Started)
        messages.show(unavailableText(), MessageStyle::OkOnly, QString::fromLatin1(AppInfo::Title));
}

SystemInfoLauncher::Outcome SystemInfoLauncher::startFromRegistry()
{
    QString SysInfoPath;
    if (GetKeyValue(m_registry, RegistryRoot::LocalMachine, pathKey(), QStringLiteral("PATH"), SysInfoPath)) {
        // The registry's own path is used as it stands; if it names nothing the start fails, and the
        // location key is not asked, since the registry has spoken.
        return m_start(SysInfoPath) ? Outcome::Started : Outcome::Failed;
    }
    if (GetKeyValue(m_registry, RegistryRoot::LocalMachine, locationKey(), QStringLiteral("MSINFO"), SysInfoPath)) {
        SysInfoPath += QStringLiteral("\\MSINFO32.EXE");
        if (m_fileExists(SysInfoPath))
            return m_start(SysInfoPath) ? Outcome::Started : Outcome::Failed;
    }
    return Outcome::NotNamed;
}

bool SystemInfoLauncher::startCounterpart()
{
    if (!m_find)
        return false;
    for (const QString &name : std::as_const(m_counterparts)) {
        const QString program = m_find(name);
        if (!program.isEmpty() && m_start(program))
            return true;
    }
    return false;
}

PlatformSystemInfoLauncher::PlatformSystemInfoLauncher()
    : SystemInfoLauncher(
        platformRegistry(), [](const QString &path) { return QFileInfo(path).isFile(); },
        // One program path and no arguments, with no shell between: nothing in the text is interpreted.
        [](const QString &program) {
            if (program.isEmpty())
                return false;
            QProcess process;
            process.setProgram(program);
            process.setProcessEnvironment(SessionBus::environmentForPrograms());
            return process.startDetached();
        },
        counterparts(), [](const QString &name) { return QStandardPaths::findExecutable(name); })
{}

QStringList PlatformSystemInfoLauncher::counterparts()
{
#ifdef Q_OS_WIN
    return {};
#else
    return {QStringLiteral("hardinfo2"),
            QStringLiteral("hardinfo"),
            QStringLiteral("kinfocenter"),
            QStringLiteral("cpu-x"),
            QStringLiteral("gnome-system-monitor"),
            QStringLiteral("mate-system-monitor")};
#endif
}
