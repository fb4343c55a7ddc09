// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString ProgramFolder::join(const QString &folder, const QString &relativePath)
{
    QString full = folder + relativePath;
#ifndef Q_OS_WIN
    full.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    return full;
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
