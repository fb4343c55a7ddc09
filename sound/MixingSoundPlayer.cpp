// SPDX-License-Identifier: GPL-3.0-or-later
#include "MixingSoundPlayer.h"

#include "SoundMixer.h"

#include <algorithm>
#include <limits>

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
    // One look at the file for each play; it is read again only when it has changed.
    const std::optional<FileStamp> stamp = FileStamp::of(fullPath);
    if (!stamp) {
        m_kept.remove(fullPath);
        return nullptr;
    }
    const auto found = m_kept.constFind(fullPath);
    if (found != m_kept.constEnd() && found->stamp == *stamp)
        return found->sound;

    Kept kept;
    if (const std::optional<QByteArray> bytes = FileStamp::read(fullPath, kept.stamp)) {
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
