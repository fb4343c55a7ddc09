// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameFiles.h"

#include "ProgramFolder.h"

namespace GameFiles {

const QList<Entry> &all()
{
    // Built once, on the first call, from the entries the build includes, and kept in the list's
    // order for every later caller.
    static const QList<Entry> entries = {
#include "GameFiles.inc"
    };
    return entries;
}

QStringList names(const QString &kind)
{
    QStringList found;
    // The kind must match exactly, case included; an unknown kind gives an empty list.
    for (const Entry &entry : all())
        if (entry.kind == kind)
            found << entry.name;
    return found;
}

QStringList sounds()
{
    QStringList found;
    // Any kind other than "animation" counts as a sound, including a kind not yet named in Entry.
    for (const Entry &entry : all())
        if (entry.kind != QLatin1String("animation"))
            found << entry.name;
    return found;
}

QStringList soundPaths(const ProgramFolder &folder)
{
    QStringList paths;
    for (const QString &name : sounds())
        paths << folder.fullPath(QStringLiteral("\\Sounds\\") + name);
    return paths;
}

} // namespace GameFiles
