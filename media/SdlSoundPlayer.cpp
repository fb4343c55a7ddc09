// SPDX-License-Identifier: GPL-3.0-or-later
#include "SdlSoundPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QtDebug>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>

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
} // namespace

SdlSoundPlayer::SdlSoundPlayer(QObject *parent)
    : QObject(parent)
{
    s_player = this;
}

SdlSoundPlayer::~SdlSoundPlayer()
{
    if (m_open) {
        Mix_ChannelFinished(nullptr);
        Mix_HaltChannel(-1);
        for (Mix_Chunk *c : std::as_const(m_chunks))
            if (c)
                Mix_FreeChunk(c);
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
    if (m_triedOpen)
        return m_open;
    m_triedOpen = true;

    // Without this SDL installs its own signal handlers, and the program would ignore SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pipwick");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        qWarning("Pipwick: no sound: %s", SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(Frequency, AUDIO_S16SYS, 2, ChunkFrames) != 0) {
        qWarning("Pipwick: no sound: %s", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Two mixer channels make one voice: the sound being cut off fades on one while the next starts.
    Mix_AllocateChannels(2);
    Mix_ChannelFinished(&SdlSoundPlayer::channelFinished);
    // An open device that plays nothing still costs CPU: keep it paused while silent.
    m_device = findOpenDevice();
    pauseDevice(true);
    m_open = true;
    return true;
}

Mix_Chunk *SdlSoundPlayer::chunk(const QString &fullPath)
{
    const auto found = m_chunks.constFind(fullPath);
    if (found != m_chunks.constEnd())
        return *found;
    Mix_Chunk *loaded = nullptr;
    const QFileInfo info(fullPath);
    if (info.isFile() && info.isReadable())
        loaded = Mix_LoadWAV(QFile::encodeName(fullPath).constData());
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
    if (Mix_Playing(m_channel))
        Mix_FadeOutChannel(m_channel, CutFadeMs);
    if (!sound)
        return;
    m_channel = 1 - m_channel;
    Mix_HaltChannel(m_channel);
    Mix_Volume(m_channel, MIX_MAX_VOLUME);
    if (Mix_PlayChannel(m_channel, sound, 0) < 0)
        return;
    pauseDevice(false);
}

void SdlSoundPlayer::channelFinished(int)
{
    // Runs on SDL's audio thread, which holds the audio lock: hand over to the user-interface thread.
    if (SdlSoundPlayer *player = s_player.load())
        QMetaObject::invokeMethod(player, &SdlSoundPlayer::onChannelFinished, Qt::QueuedConnection);
}

void SdlSoundPlayer::onChannelFinished()
{
    if (m_open && Mix_Playing(-1) == 0)
        pauseDevice(true);
}

void SdlSoundPlayer::pauseDevice(bool pause)
{
    if (m_device == 0 || m_paused == pause)
        return;
    m_paused = pause;
    SDL_PauseAudioDevice(m_device, pause ? 1 : 0);
}
