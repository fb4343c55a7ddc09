// SPDX-License-Identifier: GPL-3.0-or-later
// What a sound file was when it was read: a file that differs in any of these has changed, and is read
// again. The player's one look at files. On Linux it looks through the system's own calls (POSIX),
// which tell the time of a change to the nanosecond and the file's inode, and open a pipe without
// waiting for a writer; elsewhere (Windows, whose files are never pipes) through Qt's, which tell the
// times to the millisecond and no inode.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct FileStamp
{
    qint64 size = -1;
    qint64 modified = 0;
    qint64 changed = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileStamp &) const = default;

    // The stamp of a regular file as it is now; nothing for anything else, or no file.
    static std::optional<FileStamp> of(const QString &path);
    // The whole of a regular file, and its stamp as it was read; nothing, and the stamp left as it
    // was, for anything else. Never waits: a pipe or device of that name is opened without blocking
    // and then turned down.
    static std::optional<QByteArray> read(const QString &path, FileStamp &stamp);

    // The same through Qt alone, which of() and read() are away from Linux; built everywhere, so that
    // it is tested on Linux too. A pipe or device is turned down by its kind before it is opened: the
    // look and the opening are two steps, and only where files are never pipes can nothing come
    // between them that waits.
    static std::optional<FileStamp> portableOf(const QString &path);
    static std::optional<QByteArray> portableRead(const QString &path, FileStamp &stamp);
};
