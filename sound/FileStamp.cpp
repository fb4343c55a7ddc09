// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileStamp.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <limits>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {
// DecodedSound hands a file's bytes to SDL with an int for their size.
constexpr qint64 LargestFile = std::numeric_limits<int>::max();

qint64 nanoseconds(const QDateTime &time)
{
    // Qt's milliseconds are turned into nanoseconds, so these fields hold the same unit as on
    // Linux; for example, 1500 ms becomes 1500000000.
    return time.toMSecsSinceEpoch() * 1000000;
}

#ifdef Q_OS_LINUX
FileStamp stampOf(const struct stat &status)
{
    FileStamp stamp;
    stamp.size = qint64(status.st_size);
    // Seconds and nanoseconds are joined into one count: 2 s and 5 ns give 2000000005.
    stamp.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.changed = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    stamp.inode = quint64(status.st_ino);
    stamp.device = quint64(status.st_dev);
    return stamp;
}
#endif
} // namespace

std::optional<FileStamp> FileStamp::portableOf(const QString &path)
{
    const QFileInfo info(path);
    // A missing path, or anything that is not a file, gives nothing; inode and device stay 0 on
    // this path.
    if (!info.isFile())
        return std::nullopt;
    FileStamp stamp;
    stamp.size = info.size();
    stamp.modified = nanoseconds(info.fileTime(QFileDevice::FileModificationTime));
    stamp.changed = nanoseconds(info.fileTime(QFileDevice::FileMetadataChangeTime));
    return stamp;
}

std::optional<QByteArray> FileStamp::portableRead(const QString &path, FileStamp &stamp)
{
    // Stamped before it is read: a file changed in between is read again at the next look, where
    // stamped after, its old bytes would be kept under the new stamp.
    const std::optional<FileStamp> before = portableOf(path);
    if (!before || before->size > LargestFile)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // The stamp is written only once the read has succeeded, so a failure leaves the caller's
    // stamp as it was.
    stamp = *before;
    return bytes;
}

#ifdef Q_OS_LINUX

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    struct stat status
    {
    };
    // stat follows symbolic links, so a link is stamped as the file it points at.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return stampOf(status);
}

std::optional<QByteArray> FileStamp::read(const QString &path, FileStamp &stamp)
{
    // O_NONBLOCK lets a pipe with no writer open at once, for fstat to turn down; O_CLOEXEC keeps
    // the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    struct stat status
    {
    };
    // The kind and size are checked on the open descriptor, so the stamp and the bytes come from
    // the same file even if the name is replaced in between.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= LargestFile) {
        QByteArray read(qsizetype(status.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < read.size()) {
            const ssize_t got = ::read(fd, read.data() + done, std::size_t(read.size() - done));
            // An interrupted read is tried again; an end of file or an error stops the loop.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        // A file that shrank while it was read keeps only what came: 600 bytes read of 1000 stated
        // leaves 600.
        read.truncate(done);
        bytes = std::move(read);
        stamp = stampOf(status);
    }
    ::close(fd);
    // Nothing is returned, and the stamp is left alone, when fstat fails or the file is not a
    // regular one within the size limit.
    return bytes;
}

#else

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    return portableOf(path);
}

std::optional<QByteArray> FileStamp::read(const QString &path, FileStamp &stamp)
{
    return portableRead(path, stamp);
}

#endif
