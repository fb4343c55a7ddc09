// SPDX-License-Identifier: GPL-3.0-or-later
#include "SdlSoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QtDebug>
#include <QtEndian>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <limits>

namespace {
constexpr int Frequency = 44100;
// 512 frames keep a sound's start within about 12 ms of the call.
constexpr int ChunkFrames = 512;
// A sound cut off by the next one fades out over this long, so the cut does not click.
constexpr int CutFadeMs = 6;

std::atomic<SdlSoundPlayer *> s_player{nullptr};

// SDL_mixer does not say which device it opened; it is the one open playback device.
SDL_AudioDeviceID findOpenDevice()
{
    for (SDL_AudioDeviceID id = 1; id < 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED)
            return id;
    return 0;
}

// SDL reserves as much memory as a WAV's data chunk declares, however little the file holds, so a
// damaged header could have it reserve gigabytes for a sound of a few kilobytes. Every chunk size is
// cut to what the file really has before SDL reads it.
void trimChunkSizes(QByteArray &wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return;
    const auto sizeAt = [&wav](qsizetype at) { return quint64(qFromLittleEndian<quint32>(wav.constData() + at)); };
    const auto trim = [&wav, &sizeAt](qsizetype at, quint64 available) {
        if (sizeAt(at) > available)
            qToLittleEndian(quint32(available), wav.data() + at);
    };
    trim(4, quint64(wav.size() - 8));
    for (qsizetype at = 12; at + 8 <= wav.size();) {
        trim(at + 4, quint64(wav.size() - at - 8));
        const quint64 length = sizeAt(at + 4);
        at += 8 + qsizetype(length + (length & 1));
    }
}
} // namespace

SdlSoundPlayer::SdlSoundPlayer(QObject *parent)
    : QObject(parent)
{
    s_player = this;
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(CloseAfterSilenceMs);
    connect(&m_closeTimer, &QTimer::timeout, this, &SdlSoundPlayer::closeDevice);
}

SdlSoundPlayer::~SdlSoundPlayer()
{
    if (m_available) {
        // After these the audio thread calls nothing of ours, so no message can outlive the player.
        if (m_open) {
            Mix_ChannelFinished(nullptr);
            Mix_HaltChannel(-1);
            for (const Channel &channel : m_channels)
                Mix_UnregisterAllEffects(channel.index);
        }
        for (Mix_Chunk *c : std::as_const(m_chunks))
            if (c)
                Mix_FreeChunk(c);
        if (m_open)
            Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlSoundPlayer *self = this;
    s_player.compare_exchange_strong(self, nullptr);
}

bool SdlSoundPlayer::isOpen()
{
    return open();
}

bool SdlSoundPlayer::open()
{
    if (!m_triedOpen) {
        m_triedOpen = true;
        // Without this SDL installs its own signal handlers, and the program would ignore SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pipwick");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            qWarning("Pipwick: no sound: %s", SDL_GetError());
            return false;
        }
        if (!openDevice()) {
            qWarning("Pipwick: no sound: %s", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        m_available = true;
        return true;
    }
    // Closed after a silence: open it again for the sound that wants it.
    return m_available && (m_open || openDevice());
}

bool SdlSoundPlayer::openDevice()
{
    if (Mix_OpenAudio(Frequency, AUDIO_S16SYS, 2, ChunkFrames) != 0)
        return false;
    int frequency = Frequency;
    Uint16 format = AUDIO_S16SYS;
    int samplesPerFrame = 2;
    Mix_QuerySpec(&frequency, &format, &samplesPerFrame);
    if (m_frequency != 0 && (frequency != m_frequency || format != m_format || samplesPerFrame != m_channelsOut)) {
        // The kept sounds were decoded for another format: decode them again as they are asked for.
        for (Mix_Chunk *c : std::as_const(m_chunks))
            if (c)
                Mix_FreeChunk(c);
        m_chunks.clear();
    }
    m_frequency = frequency;
    m_format = format;
    m_channelsOut = samplesPerFrame;
    m_frameSamples = std::max(samplesPerFrame, 1);
    m_fadeFrames = std::max(frequency * CutFadeMs / 1000, 1);
    m_canFade = format == AUDIO_S16SYS;

    Mix_AllocateChannels(int(m_channels.size()));
    for (int i = 0; i < int(m_channels.size()); ++i) {
        m_channels[std::size_t(i)].owner = this;
        m_channels[std::size_t(i)].index = i;
    }
    Mix_ChannelFinished(&SdlSoundPlayer::channelFinished);
    // While paused SDL skips the mixing, but it still feeds silence to the sound server: the device
    // costs CPU until it is closed, a few seconds into a silence (see closeDevice).
    m_device = findOpenDevice();
    m_paused = false;
    pauseDevice(true);
    m_open = true;
    m_closeTimer.start();
    return true;
}

void SdlSoundPlayer::closeDevice()
{
    // An open device wakes the audio thread about ninety times a second even while it is silent.
    // The kept sounds stay decoded, and reopening takes a few milliseconds.
    if (!m_open || Mix_Playing(-1) != 0)
        return;
    Mix_ChannelFinished(nullptr);
    for (const Channel &channel : m_channels)
        Mix_UnregisterAllEffects(channel.index);
    Mix_CloseAudio();
    m_open = false;
    m_device = 0;
    m_paused = false;
}

Mix_Chunk *SdlSoundPlayer::chunk(const QString &fullPath)
{
    const auto found = m_chunks.constFind(fullPath);
    if (found != m_chunks.constEnd())
        return *found;
    Mix_Chunk *loaded = nullptr;
    // Only a regular file: opening a pipe or device of that name could wait for ever.
    const QFileInfo info(fullPath);
    QFile file(fullPath);
    if (info.isFile() && info.size() <= std::numeric_limits<int>::max() && file.open(QIODevice::ReadOnly)) {
        QByteArray wav = file.readAll();
        trimChunkSizes(wav);
        loaded = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.constData(), int(wav.size())), 1);
    }
    // A header that promises samples it does not have loads as an empty sound: nothing to play.
    if (loaded && loaded->alen == 0) {
        Mix_FreeChunk(loaded);
        loaded = nullptr;
    }
    // Unplayable files are remembered too, so they are not read again on every pointer move.
    m_chunks.insert(fullPath, loaded);
    return loaded;
}

void SdlSoundPlayer::preload(const QString &soundsFolder)
{
    if (!open())
        return;
    const QDir folder(soundsFolder);
    const QStringList files = folder.entryList({QStringLiteral("*.wav")}, QDir::Files);
    for (const QString &name : files)
        chunk(folder.filePath(name));
}

void SdlSoundPlayer::play(const QString &fullPath)
{
    if (!open())
        return;
    Mix_Chunk *sound = chunk(fullPath);
    // Any new call ends what is sounding, even when its own file cannot be played.
    for (Channel &channel : m_channels)
        if (Mix_Playing(channel.index))
            channel.cutting.store(true, std::memory_order_release);
    if (!sound)
        return;
    start(freeChannel(), sound);
}

SdlSoundPlayer::Channel &SdlSoundPlayer::freeChannel()
{
    Channel *oldest = &m_channels.front();
    for (Channel &channel : m_channels) {
        if (!Mix_Playing(channel.index))
            return channel;
        if (channel.serial < oldest->serial)
            oldest = &channel;
    }
    // Only when sounds come faster than the fades end: the oldest was the first to be cut off.
    return *oldest;
}

void SdlSoundPlayer::start(Channel &channel, Mix_Chunk *sound)
{
    // With the channel stopped the audio thread leaves it alone, so its fields can be reset here.
    Mix_HaltChannel(channel.index);
    Mix_UnregisterAllEffects(channel.index);
    channel.serial = ++m_started;
    channel.cutting.store(false, std::memory_order_relaxed);
    channel.fadedFrames = 0;
    channel.haltAsked = false;
    Mix_RegisterEffect(channel.index, &SdlSoundPlayer::fadeEffect, nullptr, &channel);
    if (Mix_PlayChannel(channel.index, sound, 0) < 0) {
        Mix_UnregisterAllEffects(channel.index);
        return;
    }
    m_closeTimer.stop();
    pauseDevice(false);
}

void SdlSoundPlayer::fadeEffect(int, void *stream, int length, void *data)
{
    // Runs on SDL's audio thread, on this channel's samples before they are mixed.
    auto &channel = *static_cast<Channel *>(data);
    if (!channel.cutting.load(std::memory_order_acquire))
        return;
    SdlSoundPlayer &player = *channel.owner;
    const int fadeFrames = player.m_fadeFrames;
    if (player.m_canFade) {
        // A straight ramp down to nothing, sample by sample: SDL_mixer's own fade changes the volume
        // only once a buffer, which still ends the sound with a jump.
        auto *samples = static_cast<Sint16 *>(stream);
        const int frames = length / int(sizeof(Sint16)) / player.m_frameSamples;
        for (int frame = 0; frame < frames; ++frame) {
            const int gain = std::max(fadeFrames - 1 - channel.fadedFrames, 0);
            for (int s = 0; s < player.m_frameSamples; ++s) {
                Sint16 &sample = samples[frame * player.m_frameSamples + s];
                sample = Sint16(sample * gain / fadeFrames);
            }
            channel.fadedFrames = std::min(channel.fadedFrames + 1, fadeFrames);
        }
    } else {
        SDL_memset(stream, 0, std::size_t(length));
        channel.fadedFrames = fadeFrames;
    }
    if (channel.fadedFrames >= fadeFrames && !channel.haltAsked) {
        channel.haltAsked = true;
        // The channel cannot be stopped from inside the mixing: the user-interface thread does it.
        QMetaObject::invokeMethod(
            &player, [&player, index = channel.index, serial = channel.serial] { player.onFaded(index, serial); },
            Qt::QueuedConnection);
    }
}

void SdlSoundPlayer::onFaded(int index, quint64 serial)
{
    const Channel &channel = m_channels[std::size_t(index)];
    if (channel.serial == serial && channel.cutting.load(std::memory_order_relaxed))
        Mix_HaltChannel(index);
}

void SdlSoundPlayer::channelFinished(int)
{
    // Runs on SDL's audio thread, which holds the audio lock: hand over to the user-interface thread.
    if (SdlSoundPlayer *player = s_player.load())
        QMetaObject::invokeMethod(player, &SdlSoundPlayer::onChannelFinished, Qt::QueuedConnection);
}

void SdlSoundPlayer::onChannelFinished()
{
    if (m_open && Mix_Playing(-1) == 0) {
        pauseDevice(true);
        m_closeTimer.start();
    }
}

bool SdlSoundPlayer::isDevicePaused() const
{
    return m_open && m_device != 0 && SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_PAUSED;
}

void SdlSoundPlayer::pauseDevice(bool pause)
{
    if (m_device == 0 || m_paused == pause)
        return;
    m_paused = pause;
    SDL_PauseAudioDevice(m_device, pause ? 1 : 0);
}
