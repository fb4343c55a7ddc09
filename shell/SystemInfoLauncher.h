// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the operating system's System Information tool for the About box, or tells the user that
// there is none. The registry, the file test, the program starter and the search for a counterpart
// tool are all handed in, so every path can be exercised on any machine.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class MessageBoxService;
class Registry;

class SystemInfoLauncher
{
public:
    // Whether a file (not a folder) exists at a path.
    using FileExists = std::function<bool(const QString &path)>;
    // Starts one program by its path, with no arguments and no shell; false when it did not start.
    using ProgramStarter = std::function<bool(const QString &program)>;
    // The full path of an installed program found by its name, or an empty text.
    using ProgramFinder = std::function<QString(const QString &name)>;

    SystemInfoLauncher(Registry &registry, FileExists fileExists, ProgramStarter start, QStringList counterparts = {},
                       ProgramFinder find = {});
    virtual ~SystemInfoLauncher() = default;

    // The registry's tool first; then, where the platform has one, a counterpart program; otherwise
    // the message.
    void StartSysInfo(MessageBoxService &messages);

    static QString unavailableText() { return QStringLiteral("System Information Is Unavailable At This Time"); }

    // Where the registry names the tool.
    static QString pathKey() { return QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"); }
    static QString locationKey() { return QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"); }

private:
    // NotNamed: the registry names no tool, so a counterpart may be looked for.
    enum class Outcome { Started, Failed, NotNamed };

    Outcome startFromRegistry();
    bool startCounterpart();

    Registry &m_registry;
    FileExists m_fileExists;
    ProgramStarter m_start;
    QStringList m_counterparts;
    ProgramFinder m_find;
};

// The launcher of the machine the program runs on: the real registry and MSINFO32 on Windows;
// elsewhere the first of a few well-known system-information programs found on the PATH.
class PlatformSystemInfoLauncher : public SystemInfoLauncher
{
public:
    PlatformSystemInfoLauncher();

    // The counterpart programs looked for, in order; none on Windows.
    static QStringList counterparts();
};
