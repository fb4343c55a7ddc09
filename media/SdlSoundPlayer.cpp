// SPDX-License-Identifier: GPL-3.0-or-later
#include "SdlSoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QtDebug>
#include <QtEndian>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr int Frequency = 44100;
// 256 frames (5.8 ms) keep a sound's start within a few milliseconds of the call.
constexpr int BufferFrames = 256;
// A sound cut off by the next one fades out over this long, so the cut does not click.
constexpr int CutFadeMs = 6;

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

// A sound kept at a half or a quarter of the device's rate is filled in between its samples by a
// windowed sinc of this many taps, which keeps the mirror images of its sound well below hearing.
constexpr int InterpolationTaps = 16;
using Kernel = std::array<float, InterpolationTaps>;

// The taps for a point `offset` (0.25, 0.5 or 0.75) of the way from one kept sample to the next.
// Tap j weighs sample (this one - Taps/2 + 1 + j).
Kernel kernelAt(double offset)
{
    Kernel kernel{};
    double sum = 0;
    constexpr double Half = InterpolationTaps / 2.0;
    for (int j = 0; j < InterpolationTaps; ++j) {
        const double x = double(j - InterpolationTaps / 2 + 1) - offset;
        const double sinc = std::sin(M_PI * x) / (M_PI * x);
        // Blackman window over the kernel's width.
        const double w = 0.42 + 0.5 * std::cos(M_PI * x / Half) + 0.08 * std::cos(2 * M_PI * x / Half);
        kernel[std::size_t(j)] = float(sinc * w);
        sum += sinc * w;
    }
    // Unit gain for a steady level.
    for (float &tap : kernel)
        tap = float(tap / sum);
    return kernel;
}

// The kernels for the quarter points, a half in the middle.
const std::array<Kernel, 3> &quarterKernels()
{
    static const std::array<Kernel, 3> kernels{kernelAt(0.25), kernelAt(0.5), kernelAt(0.75)};
    return kernels;
}

// Decodes a WAV file's bytes to mono signed 16-bit samples at the device's rate, or at its own rate
// where that is a half or a quarter of the device's; empty when SDL cannot read them.
SdlSoundPlayer::Samples decodeWav(QByteArray wav)
{
    trimChunkSizes(wav);
    SDL_AudioSpec source{};
    Uint8 *data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.constData(), int(wav.size())), 1, &source, &data, &length))
        return {};
    SdlSoundPlayer::Samples sound;
    const bool fraction = source.freq == Frequency / 2 || source.freq == Frequency / 4;
    const int rate = fraction ? source.freq : Frequency;
    sound.step = Frequency / rate;
    auto &samples = sound.samples;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, AUDIO_S16SYS, 1, rate);
    if (length == 0) {
        // A header without samples: nothing to play.
    } else if (built == 0) {
        // Already in a format that is kept as it is, as every sound the game ships is.
        samples.resize(length / sizeof(std::int16_t));
        std::memcpy(samples.data(), data, samples.size() * sizeof(std::int16_t));
    } else if (built > 0 && cvt.len_mult > 0 && length <= Uint32(std::numeric_limits<int>::max() / cvt.len_mult)) {
        cvt.len = int(length);
        std::vector<Uint8> work(std::size_t(length) * std::size_t(cvt.len_mult));
        std::memcpy(work.data(), data, length);
        cvt.buf = work.data();
        if (SDL_ConvertAudio(&cvt) == 0) {
            samples.resize(std::size_t(cvt.len_cvt) / sizeof(std::int16_t));
            std::memcpy(samples.data(), work.data(), samples.size() * sizeof(std::int16_t));
        }
    }
    SDL_FreeWAV(data);
    return sound;
}
} // namespace

std::int32_t SdlSoundPlayer::Samples::frameAt(std::size_t frame) const
{
    const std::size_t kept = frame / std::size_t(step);
    const int phase = int(frame % std::size_t(step));
    if (phase == 0)
        return samples[kept];
    const Kernel &kernel = quarterKernels()[std::size_t(phase * (4 / step) - 1)];
    float sum = 0;
    const auto first = std::ptrdiff_t(kept) - InterpolationTaps / 2 + 1;
    for (int j = 0; j < InterpolationTaps; ++j) {
        const std::ptrdiff_t at = first + j;
        if (at >= 0 && at < std::ptrdiff_t(samples.size()))
            sum += kernel[std::size_t(j)] * float(samples[std::size_t(at)]);
    }
    return std::int32_t(std::lround(std::clamp(sum, float(INT16_MIN), float(INT16_MAX))));
}

SdlSoundPlayer::SdlSoundPlayer(QObject *parent)
    : QObject(parent)
{
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(CloseAfterSilenceMs);
    connect(&m_closeTimer, &QTimer::timeout, this, &SdlSoundPlayer::closeDevice);
}

SdlSoundPlayer::~SdlSoundPlayer()
{
    // Closing waits for the audio thread, so nothing of ours runs on it afterwards.
    if (m_open)
        SDL_CloseAudioDevice(m_device);
    if (m_initialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundPlayer::isOpen()
{
    return open();
}

bool SdlSoundPlayer::initAudio()
{
    if (!m_triedInit) {
        m_triedInit = true;
        // Without this SDL installs its own signal handlers, and the program would ignore SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pipwick");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            qWarning("Pipwick: no sound: %s", SDL_GetError());
            return false;
        }
        m_initialised = true;
    }
    return m_initialised;
}

bool SdlSoundPlayer::open()
{
    if (!initAudio() || m_deviceFailed)
        return false;
    // The device is opened by the first sound, and again after each silence that closed it.
    if (m_open)
        return true;
    if (openDevice())
        return true;
    if (!m_everOpened) {
        // No device on this machine: say so once, and play silence from now on.
        qWarning("Pipwick: no sound: %s", SDL_GetError());
        m_deviceFailed = true;
    }
    return false;
}

bool SdlSoundPlayer::openDevice()
{
    SDL_AudioSpec want{};
    want.freq = Frequency;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = BufferFrames;
    want.callback = &SdlSoundPlayer::mix;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the sound server wants, so the kept sounds always
    // match the device.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0)
        return false;
    m_everOpened = true;
    m_fadeFrames = std::max(Frequency * CutFadeMs / 1000, 1);
    m_mixBuffer.assign(std::size_t(std::max<int>(have.samples, BufferFrames)), 0);
    for (Voice &voice : m_voices)
        voice = Voice{};
    // An open device starts paused; it runs only while something plays.
    m_paused = true;
    m_open = true;
    m_closeTimer.start();
    return true;
}

void SdlSoundPlayer::closeDevice()
{
    // An open device wakes the audio thread about ninety times a second even while it is paused (SDL
    // feeds silence to the sound server). The kept sounds stay decoded; reopening takes a few ms.
    if (!m_open || soundsPlaying())
        return;
    SDL_CloseAudioDevice(m_device);
    m_open = false;
    m_device = 0;
    m_paused = false;
}

const SdlSoundPlayer::Samples *SdlSoundPlayer::decoded(const QString &fullPath)
{
    const auto found = m_sounds.constFind(fullPath);
    if (found != m_sounds.constEnd())
        return found->get();
    std::shared_ptr<const Samples> sound;
    // Only a regular file: opening a pipe or device of that name could wait for ever.
    const QFileInfo info(fullPath);
    QFile file(fullPath);
    if (info.isFile() && info.size() <= std::numeric_limits<int>::max() && file.open(QIODevice::ReadOnly)) {
        Samples samples = decodeWav(file.readAll());
        // A header that promises samples it does not have decodes to nothing: nothing to play.
        if (!samples.samples.empty())
            sound = std::make_shared<const Samples>(std::move(samples));
    }
    m_sounds.insert(fullPath, sound);
    return sound.get();
}

void SdlSoundPlayer::preload(const QString &soundsFolder)
{
    // The first open of a process is slow (about 80 ms to the first sound, against a few ms later
    // on): open it once now, and close it at once, as an open device that plays nothing costs CPU.
    if (!open())
        return;
    closeDevice();
    // Listed whole and picked by suffix: a name filter would build a regular expression engine for it.
    const QDir folder(soundsFolder);
    const QStringList files = folder.entryList(QDir::Files);
    for (const QString &name : files)
        if (name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
            decoded(folder.filePath(name));
}

void SdlSoundPlayer::play(const QString &fullPath)
{
    if (!open())
        return;
    const Samples *sound = decoded(fullPath);
    SDL_LockAudioDevice(m_device);
    // Any new call ends what is sounding, even when its own file cannot be played.
    for (Voice &voice : m_voices)
        if (voice.sound)
            voice.cutting = true;
    if (sound) {
        Voice &voice = freeVoice();
        voice = Voice{sound, 0, ++m_started, false, 0};
    }
    SDL_UnlockAudioDevice(m_device);
    if (sound) {
        m_closeTimer.stop();
        pauseDevice(false);
    }
}

SdlSoundPlayer::Voice &SdlSoundPlayer::freeVoice()
{
    Voice *oldest = &m_voices.front();
    for (Voice &voice : m_voices) {
        if (!voice.sound)
            return voice;
        if (voice.serial < oldest->serial)
            oldest = &voice;
    }
    // Only when sounds come faster than the fades end: the oldest was the first to be cut off.
    return *oldest;
}

bool SdlSoundPlayer::anyVoicePlaying() const
{
    return std::any_of(m_voices.begin(), m_voices.end(), [](const Voice &voice) { return voice.sound; });
}

bool SdlSoundPlayer::soundsPlaying() const
{
    SDL_LockAudioDevice(m_device);
    const bool playing = anyVoicePlaying();
    SDL_UnlockAudioDevice(m_device);
    return playing;
}

void SdlSoundPlayer::mix(void *player, std::uint8_t *stream, int length)
{
    // Runs on SDL's audio thread, with the device locked.
    auto &self = *static_cast<SdlSoundPlayer *>(player);
    auto *out = reinterpret_cast<std::int16_t *>(stream);
    int frames = length / int(sizeof(std::int16_t));
    while (frames > 0) {
        const int block = std::min(frames, int(self.m_mixBuffer.size()));
        self.mixInto(out, block);
        out += block;
        frames -= block;
    }
}

void SdlSoundPlayer::mixInto(std::int16_t *out, int frames)
{
    std::fill_n(m_mixBuffer.begin(), frames, 0);
    bool sounded = false;
    for (Voice &voice : m_voices) {
        if (!voice.sound)
            continue;
        sounded = true;
        const Samples &samples = *voice.sound;
        for (int frame = 0; frame < frames && voice.sound; ++frame) {
            std::int32_t sample = samples.frameAt(voice.position++);
            if (voice.cutting) {
                // A straight ramp down to nothing, sample by sample, so the cut-off ends without a jump.
                sample = sample * std::max(m_fadeFrames - 1 - voice.fadedFrames, 0) / m_fadeFrames;
                ++voice.fadedFrames;
            }
            m_mixBuffer[std::size_t(frame)] += sample;
            if (voice.position >= samples.frames() || voice.fadedFrames >= m_fadeFrames)
                voice.sound = nullptr;
        }
    }
    for (int frame = 0; frame < frames; ++frame)
        out[frame] = std::int16_t(std::clamp<std::int32_t>(m_mixBuffer[std::size_t(frame)], INT16_MIN, INT16_MAX));
    if (sounded && !anyVoicePlaying()) {
        // Pausing takes the device's lock, which this thread holds: the user-interface thread does it.
        QMetaObject::invokeMethod(this, &SdlSoundPlayer::onSilent, Qt::QueuedConnection);
    }
}

void SdlSoundPlayer::onSilent()
{
    if (!m_open || soundsPlaying())
        return;
    pauseDevice(true);
    m_closeTimer.start();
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
