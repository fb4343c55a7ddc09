// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString ProgramFolder::join(const QString &folder, const QString &relativePath)
{
    // Only the game's own relative paths are written with backslashes. The folder is already in this
    // platform's form, and on Linux a backslash is an ordinary character of a folder's name.
    QString relative = relativePath;
#ifndef Q_OS_WIN
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    return folder + relative;
}

QString ApplicationProgramFolder::path() const
{
    QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // The root folder is the one case where Qt keeps a trailing separator.
    while (folder.size() > 1 && folder.endsWith(QDir::separator()))
        folder.chop(1);
    if (folder == QDir::separator())
        folder.clear();
    return folder;
}
