// SPDX-License-Identifier: GPL-3.0-or-later
#include "MixingSoundPlayer.h"

#include "SoundMixer.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

namespace {

// The whole of a regular file and its status at the time it was read; nothing for anything else.
// Never waits: a pipe or device of that name is opened without blocking and then turned down.
std::optional<QByteArray> readRegularFile(const QString &path, struct stat &status)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= std::numeric_limits<int>::max()) {
        QByteArray read(qsizetype(status.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < read.size()) {
            const ssize_t got = ::read(fd, read.data() + done, std::size_t(read.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        read.truncate(done);
        bytes = std::move(read);
    }
    ::close(fd);
    return bytes;
}

} // namespace

MixingSoundPlayer::FileStamp MixingSoundPlayer::stampOf(const struct stat &status)
{
    FileStamp stamp;
    stamp.size = qint64(status.st_size);
    stamp.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.changed = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    stamp.inode = quint64(status.st_ino);
    stamp.device = quint64(status.st_dev);
    return stamp;
}

MixingSoundPlayer::MixingSoundPlayer(QObject *parent)
    : QObject(parent), m_mixer(std::make_shared<SoundMixer>()), m_device(std::make_unique<SoundDevice>(m_mixer))
{
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(CloseAfterSilenceMs);
    connect(&m_closeTimer, &QTimer::timeout, this, &MixingSoundPlayer::onCloseTimer);
}

MixingSoundPlayer::~MixingSoundPlayer() = default;

std::shared_ptr<const DecodedSound> MixingSoundPlayer::sound(const QString &fullPath)
{
    // One stat for each play; the file is read again only when it has changed.
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(fullPath).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        m_kept.remove(fullPath);
        return nullptr;
    }
    const auto found = m_kept.constFind(fullPath);
    if (found != m_kept.constEnd() && found->stamp == stampOf(status))
        return found->sound;

    Kept kept;
    if (const std::optional<QByteArray> bytes = readRegularFile(fullPath, status)) {
        kept.stamp = stampOf(status);
        DecodedSound decoded = DecodedSound::fromWav(*bytes);
        // A header that promises samples it does not have decodes to nothing: nothing to play.
        if (!decoded.samples.empty())
            kept.sound = std::make_shared<const DecodedSound>(std::move(decoded));
    }
    m_kept.insert(fullPath, kept);
    return kept.sound;
}

void MixingSoundPlayer::preload(const QStringList &fullPaths)
{
    for (const QString &path : fullPaths)
        sound(path);
}

void MixingSoundPlayer::play(const QString &fullPath)
{
    std::shared_ptr<const DecodedSound> decoded = sound(fullPath);
    const bool sounds = decoded != nullptr;
    // Any new call ends what is sounding, even when its own file cannot be played.
    m_mixer->start(std::move(decoded));
    m_device->soundAsked();
    if (sounds)
        keepAwake();
}

void MixingSoundPlayer::warmUp()
{
    keepAwake();
}

bool MixingSoundPlayer::isSounding() const
{
    return m_mixer->isSounding();
}

void MixingSoundPlayer::keepAwake()
{
    m_device->open();
    closeAfterSilence();
}

void MixingSoundPlayer::closeAfterSilence()
{
    // Counted from the end of what still sounds, as far as the player can tell from here.
    const std::int64_t toGoMs = m_mixer->framesToGo() * 1000 / DecodedSound::OutputRate;
    m_closeTimer.start(int(std::min<std::int64_t>(toGoMs, std::numeric_limits<int>::max() - CloseAfterSilenceMs))
                       + CloseAfterSilenceMs);
}

void MixingSoundPlayer::onCloseTimer()
{
    // An open device keeps its thread waking many times a second even while it plays silence, so it
    // is closed a few seconds into every silence; the kept sounds stay decoded. A sound that started
    // late may still sound: the silence is counted again from its end.
    if (m_mixer->isSounding())
        closeAfterSilence();
    else
        m_device->close();
}
