// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundDevice.h"

#include "DecodedSound.h"
#include "SoundMixer.h"

#include <QtDebug>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
using Clock = std::chrono::steady_clock;

// 256 frames (5.8 ms) keep a sound's start within a few milliseconds of the call.
constexpr int BufferFrames = 256;
// How often an open device is looked at: a sound server that went away leaves it stopped for good.
constexpr std::chrono::seconds CheckOpenDeviceEvery{1};
// After a failed open the device is tried again once it is wanted after this long, then after twice
// as long, and so on: a server restarted later brings sound back, and a machine without any sound
// device is not searched on every pointer move.
constexpr std::chrono::seconds FirstRetryAfter{2};
constexpr std::chrono::seconds LongestRetryAfter{120};
// The end of the program waits this long at most for the device to close.
constexpr std::chrono::milliseconds StopWaitsAtMost{1000};

void setHintsOnce()
{
    // Set before any thread of ours can read them; SDL's hints are not safe to change while read.
    static const bool set = [] {
        // Without this SDL installs its own signal handlers, and the program would ignore SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pipwick");
        // The sound server first: it shares the card with other programs, and Debian's PipeWire serves
        // its protocol too. ALSA alone after it, for machines without a server. Not the drivers that
        // SDL would try next (sndio, PipeWire's own, OSS): none serves a Debian desktop that the two
        // miss, and each would be tried, and print its failure, on every machine without a server.
        // The environment variable of the same name still wins.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,alsa");
        return true;
    }();
    Q_UNUSED(set);
}
} // namespace

// Shared by the owner and the thread, so that a thread held up by a hung server can outlive its owner.
struct SoundDevice::Worker
{
    explicit Worker(std::shared_ptr<SoundMixer> playing) : mixer(std::move(playing)) {}

    void run();
    void follow(bool wanted);
    void openAll();
    void closeAll();
    static void fill(void *worker, std::uint8_t *stream, int length);

    const std::shared_ptr<SoundMixer> mixer;
    std::atomic<State> state{State::Closed};

    // Guarded by mutex, which is never held across a call into SDL.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    bool wanted = false;
    bool changed = false;
    bool stop = false;
    bool done = false;
    Clock::time_point retryAt;

    // The thread's own.
    bool initialised = false;
    SDL_AudioDeviceID device = 0;
    bool failing = false;
    Clock::duration retryAfter = FirstRetryAfter;
};

SoundDevice::SoundDevice(std::shared_ptr<SoundMixer> mixer) : m_worker(std::make_shared<Worker>(std::move(mixer)))
{
    setHintsOnce();
    m_thread = std::thread([worker = m_worker] { worker->run(); });
}

SoundDevice::~SoundDevice()
{
    std::unique_lock lock(m_worker->mutex);
    m_worker->stop = true;
    m_worker->wake.notify_all();
    // A device that cannot close because its server hangs is left to its thread, which owns what it
    // uses; the program ends without it.
    const bool closed = m_worker->finished.wait_for(lock, StopWaitsAtMost, [this] { return m_worker->done; });
    lock.unlock();
    if (closed)
        m_thread.join();
    else
        m_thread.detach();
}

void SoundDevice::open()
{
    std::lock_guard lock(m_worker->mutex);
    // Failed and not yet due for another try: nothing to wake the thread for.
    const bool waiting = m_worker->state == State::Failed && Clock::now() < m_worker->retryAt;
    if ((m_worker->wanted && m_worker->state != State::Failed) || waiting) {
        m_worker->wanted = true;
        return;
    }
    m_worker->wanted = true;
    m_worker->changed = true;
    m_worker->wake.notify_all();
}

void SoundDevice::close()
{
    std::lock_guard lock(m_worker->mutex);
    if (!m_worker->wanted)
        return;
    m_worker->wanted = false;
    m_worker->changed = true;
    m_worker->wake.notify_all();
}

SoundDevice::State SoundDevice::state() const
{
    return m_worker->state;
}

void SoundDevice::Worker::run()
{
    std::unique_lock lock(mutex);
    while (!stop) {
        const auto due = [this] { return stop || changed; };
        if (device != 0)
            wake.wait_for(lock, CheckOpenDeviceEvery, due);
        else
            wake.wait(lock, due);
        if (stop)
            break;
        changed = false;
        const bool open = wanted;
        lock.unlock();
        follow(open);
        lock.lock();
    }
    lock.unlock();
    closeAll();
    lock.lock();
    done = true;
    finished.notify_all();
}

void SoundDevice::Worker::follow(bool open)
{
    if (device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
        // The server went away under the open device: start again from nothing.
        closeAll();
    }
    if (open)
        openAll();
    else
        closeAll();
}

void SoundDevice::Worker::openAll()
{
    if (device != 0)
        return;
    if (failing) {
        std::lock_guard lock(mutex);
        if (Clock::now() < retryAt)
            return;
    }
    state = State::Opening;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        initialised = true;
        SDL_AudioSpec want{};
        want.freq = DecodedSound::OutputRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = BufferFrames;
        want.callback = &Worker::fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the sound server wants, so the kept sounds always
        // match the device.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (device == 0) {
        // Said once for each run of failures; the plays meanwhile are silent without a word.
        if (!failing)
            qWarning("Pipwick: no sound: %s", SDL_GetError());
        const bool retried = failing;
        failing = true;
        closeAll();
        retryAfter = retried ? std::min<Clock::duration>(2 * retryAfter, LongestRetryAfter) : FirstRetryAfter;
        {
            std::lock_guard lock(mutex);
            retryAt = Clock::now() + retryAfter;
        }
        state = State::Failed;
        return;
    }
    failing = false;
    // It plays silence while nothing sounds; it is closed a few seconds into a silence.
    SDL_PauseAudioDevice(device, 0);
    state = State::Open;
}

void SoundDevice::Worker::closeAll()
{
    // Closing waits for SDL's audio thread, so nothing of the mixer runs on it afterwards.
    if (device != 0)
        SDL_CloseAudioDevice(device);
    device = 0;
    if (initialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised = false;
    if (!failing)
        state = State::Closed;
}

void SoundDevice::Worker::fill(void *worker, std::uint8_t *stream, int length)
{
    static_cast<Worker *>(worker)->mixer->mix(reinterpret_cast<std::int16_t *>(stream),
                                              length / int(sizeof(std::int16_t)));
}
