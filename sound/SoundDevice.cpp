// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundDevice.h"

#include "DecodedSound.h"
#include "PulseOutput.h"
#include "SoundMixer.h"

#include <QtDebug>

#include <SDL.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;

// SDL's device (ALSA, where there is no sound server) has 256 frames (5.8 ms) of buffer: a sound's
// start within a few milliseconds of the call.
constexpr int BufferFrames = 256;
// How often an open device is looked at: a sound server that went away leaves it stopped for good.
constexpr std::chrono::seconds CheckOpenDeviceEvery{1};
// How often the stream to the sound server is fed while nothing wakes its thread: well within the
// quarter of a second it is written ahead.
constexpr std::chrono::milliseconds FeedEvery{50};
// After a failed open the device is tried again once it is wanted after this long, then after twice
// as long, and so on: a server restarted later brings sound back, and a machine without any sound
// device is not searched on every pointer move.
constexpr std::chrono::seconds FirstRetryAfter{2};
constexpr std::chrono::seconds LongestRetryAfter{120};
// The end of the program waits this long at most for the device to close.
constexpr std::chrono::milliseconds StopWaitsAtMost{1000};

// The sound server is played to directly unless SDL_AUDIODRIVER, which chooses SDL's driver, leaves
// PulseAudio out.
bool serverWanted()
{
    const char *driver = std::getenv("SDL_AUDIODRIVER");
    return !driver || !*driver || std::strstr(driver, "pulseaudio");
}

void setHintsOnce()
{
    // Set before any thread of ours can read them; SDL's hints are not safe to change while read.
    static const bool set = [] {
        // Without this SDL installs its own signal handlers, and the program would ignore SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pipwick");
        // The sound server is played to without SDL; ALSA alone serves machines without a server. Not
        // the drivers that SDL would try next (sndio, PipeWire's own, OSS): none serves a Debian desktop
        // that the two miss, and each would be tried, and print its failure, on every machine without a
        // server. The environment variable of the same name still wins.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "alsa");
        return true;
    }();
    Q_UNUSED(set);
}
} // namespace

// Shared by the owner and the thread, so that a thread held up by a hung server can outlive its owner.
struct SoundDevice::Worker
{
    explicit Worker(std::shared_ptr<SoundMixer> playing) : mixer(std::move(playing)) {}
    ~Worker() { ::close(wakeFd); }

    void run();
    void wake() const { eventfd_write(wakeFd, 1); }
    void waitForWake(int timeoutMs) const;
    void follow(bool open);
    void openAll();
    bool openServer(std::string &why);
    bool openSdl(std::string &why);
    void closeAll();
    bool givingUp();
    static void fill(void *worker, std::uint8_t *stream, int length);

    const std::shared_ptr<SoundMixer> mixer;
    std::atomic<State> state{State::Closed};
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    // Guarded by mutex, which is never held across a call into SDL or the sound server.
    std::mutex mutex;
    std::condition_variable finished;
    bool wanted = false;
    bool stop = false;
    bool done = false;
    Clock::time_point retryAt;

    // The thread's own.
    std::unique_ptr<PulseOutput> server;
    bool initialised = false;
    SDL_AudioDeviceID device = 0;
    bool failing = false;
    Clock::duration retryAfter = FirstRetryAfter;
    // SDL's audio thread's own while the device is open: the next frame it mixes.
    std::int64_t next = 0;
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
    m_worker->wake();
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
    const bool wasWanted = m_worker->wanted;
    m_worker->wanted = true;
    // Failed and not yet due for another try: nothing to wake the thread for.
    if (m_worker->state == State::Failed && Clock::now() < m_worker->retryAt)
        return;
    if (!wasWanted || m_worker->state == State::Failed)
        m_worker->wake();
}

void SoundDevice::close()
{
    std::lock_guard lock(m_worker->mutex);
    if (!m_worker->wanted)
        return;
    m_worker->wanted = false;
    m_worker->wake();
}

void SoundDevice::soundAsked()
{
    m_worker->wake();
}

SoundDevice::State SoundDevice::state() const
{
    return m_worker->state;
}

void SoundDevice::Worker::waitForWake(int timeoutMs) const
{
    pollfd woken{wakeFd, POLLIN, 0};
    if (::poll(&woken, 1, timeoutMs) > 0) {
        eventfd_t count;
        eventfd_read(wakeFd, &count);
    }
}

bool SoundDevice::Worker::givingUp()
{
    std::lock_guard lock(mutex);
    return stop || !wanted;
}

void SoundDevice::Worker::run()
{
    for (;;) {
        bool open = false;
        {
            std::lock_guard lock(mutex);
            if (stop)
                break;
            open = wanted;
        }
        follow(open);
        if (server) {
            if (!server->serve(FeedEvery)) {
                // The server went away under the open stream: start again from nothing when the device
                // is next wanted, by which time a server that was restarted is there again.
                closeAll();
                std::lock_guard lock(mutex);
                wanted = false;
            }
        } else if (device != 0) {
            waitForWake(int(std::chrono::milliseconds(CheckOpenDeviceEvery).count()));
        } else {
            waitForWake(-1);
        }
    }
    closeAll();
    std::lock_guard lock(mutex);
    done = true;
    finished.notify_all();
}

void SoundDevice::Worker::follow(bool open)
{
    if (device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
        // The server went away under SDL's open device: start again from nothing.
        closeAll();
    }
    if (open)
        openAll();
    else if (server || device != 0 || initialised)
        closeAll();
}

bool SoundDevice::Worker::openServer(std::string &why)
{
    server = std::make_unique<PulseOutput>(*mixer, wakeFd);
    if (server->open([this] { return givingUp(); }, why))
        return true;
    server.reset();
    return false;
}

bool SoundDevice::Worker::openSdl(std::string &why)
{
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
        next = 0;
        // No changes allowed: SDL converts to whatever the device wants, so the kept sounds always
        // match it.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (device != 0)
        return true;
    why = SDL_GetError();
    return false;
}

void SoundDevice::Worker::openAll()
{
    if (server || device != 0)
        return;
    if (failing) {
        std::lock_guard lock(mutex);
        if (Clock::now() < retryAt)
            return;
    }
    state = State::Opening;
    std::string why;
    if (serverWanted() && openServer(why)) {
        failing = false;
        state = State::Open;
        return;
    }
    if (givingUp()) {
        // Closed, or the program ends, while a server that does not answer was waited for.
        state = State::Closed;
        return;
    }
    std::string sdlWhy;
    if (openSdl(sdlWhy)) {
        failing = false;
        // It plays silence while nothing sounds; it is closed a few seconds into a silence.
        SDL_PauseAudioDevice(device, 0);
        state = State::Open;
        return;
    }
    // Said once for each run of failures; the plays meanwhile are silent without a word.
    if (!failing)
        qWarning("Pipwick: no sound: %s%s%s", why.c_str(), why.empty() ? "" : "; ", sdlWhy.c_str());
    const bool retried = failing;
    failing = true;
    closeAll();
    retryAfter = retried ? std::min<Clock::duration>(2 * retryAfter, LongestRetryAfter) : FirstRetryAfter;
    {
        std::lock_guard lock(mutex);
        retryAt = Clock::now() + retryAfter;
    }
    state = State::Failed;
}

void SoundDevice::Worker::closeAll()
{
    server.reset();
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

void SoundDevice::Worker::fill(void *userdata, std::uint8_t *stream, int length)
{
    auto *worker = static_cast<Worker *>(userdata);
    const int frames = length / int(sizeof(std::int16_t));
    // What SDL asks for now is heard a buffer later: a new sound starts right here.
    worker->mixer->take(Clock::now(), worker->next);
    worker->mixer->mix(worker->next, reinterpret_cast<std::int16_t *>(stream), frames);
    worker->next += frames;
    worker->mixer->played(worker->next);
}
