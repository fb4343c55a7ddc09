// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundDevice.h"

#include "SdlOutput.h"
#include "SoundMixer.h"

#ifdef PIPWICK_HAVE_PULSE
#include "EventFdWakeup.h"
#include "PulseOutput.h"
#else
#include "ConditionWakeup.h"
#endif

#include <QtDebug>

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

// After a failed open the device is tried again once it is wanted after this long, then after twice
// as long, and so on: a server restarted later brings sound back, and a machine without any sound
// device is not searched on every pointer move.
constexpr std::chrono::seconds FirstRetryAfter{2};
constexpr std::chrono::seconds LongestRetryAfter{120};
// The end of the program waits this long at most for the device to close.
constexpr std::chrono::milliseconds StopWaitsAtMost{1000};

#ifdef PIPWICK_HAVE_PULSE
// The sound server's main loop watches the thread's wake-up among its descriptors.
using ThreadWakeup = EventFdWakeup;

// The sound server is played to directly unless SDL_AUDIODRIVER, which chooses SDL's driver, leaves
// PulseAudio out.
bool serverWanted()
{
    const char *driver = std::getenv("SDL_AUDIODRIVER");
    return !driver || !*driver || std::strstr(driver, "pulseaudio");
}
#else
using ThreadWakeup = ConditionWakeup;
#endif
} // namespace

// Shared by the owner and the thread, so that a thread held up by a hung server can outlive its owner.
struct SoundDevice::Worker
{
    explicit Worker(std::shared_ptr<SoundMixer> playing) : mixer(std::move(playing)) {}

    void run();
    void follow(bool open);
    void openOutput();
    bool tryOutput(std::unique_ptr<SoundOutput> candidate, std::string &why);
    void closeOutput();
    bool givingUp();

    const std::shared_ptr<SoundMixer> mixer;
    std::atomic<State> state{State::Closed};
    ThreadWakeup wakeup;

    // Guarded by mutex, which is never held across a call into an output.
    std::mutex mutex;
    std::condition_variable finished;
    bool wanted = false;
    bool stop = false;
    bool done = false;
    Clock::time_point retryAt;

    // The thread's own.
    std::unique_ptr<SoundOutput> output;
    bool failing = false;
    Clock::duration retryAfter = FirstRetryAfter;
};

SoundDevice::SoundDevice(std::shared_ptr<SoundMixer> mixer) : m_worker(std::make_shared<Worker>(std::move(mixer)))
{
    SdlOutput::setHintsOnce();
    m_thread = std::thread([worker = m_worker] { worker->run(); });
}

SoundDevice::~SoundDevice()
{
    std::unique_lock lock(m_worker->mutex);
    m_worker->stop = true;
    m_worker->wakeup.wake();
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
        m_worker->wakeup.wake();
}

void SoundDevice::close()
{
    std::lock_guard lock(m_worker->mutex);
    if (!m_worker->wanted)
        return;
    m_worker->wanted = false;
    m_worker->wakeup.wake();
}

void SoundDevice::soundAsked()
{
    m_worker->wakeup.wake();
}

SoundDevice::State SoundDevice::state() const
{
    return m_worker->state;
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
        if (!output) {
            wakeup.wait();
        } else if (!output->serve()) {
            // The server or the device went away under the open output: start again from nothing when
            // the device is next wanted, by which time a server that was restarted is there again.
            closeOutput();
            std::lock_guard lock(mutex);
            wanted = false;
        }
    }
    closeOutput();
    std::lock_guard lock(mutex);
    done = true;
    finished.notify_all();
}

void SoundDevice::Worker::follow(bool open)
{
    if (open && !output)
        openOutput();
    else if (!open && output)
        closeOutput();
}

bool SoundDevice::Worker::tryOutput(std::unique_ptr<SoundOutput> candidate, std::string &why)
{
    std::string failed;
    if (candidate->open([this] { return givingUp(); }, failed)) {
        output = std::move(candidate);
        return true;
    }
    why += (why.empty() ? "" : "; ") + failed;
    return false;
}

void SoundDevice::Worker::openOutput()
{
    if (failing) {
        std::lock_guard lock(mutex);
        if (Clock::now() < retryAt)
            return;
    }
    state = State::Opening;
    std::string why;
    bool opened = false;
#ifdef PIPWICK_HAVE_PULSE
    opened = serverWanted() && tryOutput(std::make_unique<PulseOutput>(*mixer, wakeup), why);
#endif
    if (!opened && givingUp()) {
        // Closed, or the program ends, while a server that does not answer was waited for.
        state = State::Closed;
        return;
    }
    opened = opened || tryOutput(std::make_unique<SdlOutput>(*mixer, wakeup), why);
    if (opened) {
        failing = false;
        state = State::Open;
        return;
    }
    // Said once for each run of failures; the plays meanwhile are silent without a word.
    if (!failing)
        qWarning("Pipwick: no sound: %s", why.c_str());
    retryAfter = failing ? std::min<Clock::duration>(2 * retryAfter, LongestRetryAfter) : FirstRetryAfter;
    failing = true;
    {
        std::lock_guard lock(mutex);
        retryAt = Clock::now() + retryAfter;
    }
    state = State::Failed;
}

void SoundDevice::Worker::closeOutput()
{
    if (!output)
        return;
    output.reset();
    // A sound cut short by a server that went away must not sound again, out of place, once a new
    // output's timeline reaches the frames where it stood on the old one.
    mixer->stopped();
    state = State::Closed;
}
