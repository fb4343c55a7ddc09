// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device, opened and closed on a thread of its own, so that a sound server that is slow or
// hangs holds up that thread and never the caller. On Linux it plays to the desktop's sound server
// directly, written well ahead (PulseOutput); without one, and on Windows, to SDL2's audio device
// (SdlOutput). A device that cannot open is tried again later, ever less often.
#pragma once

#include <memory>
#include <thread>

class SoundMixer;

class SoundDevice
{
public:
    enum class State { Closed, Opening, Open, Failed };

    // The device plays what `mixer` mixes.
    explicit SoundDevice(std::shared_ptr<SoundMixer> mixer);
    ~SoundDevice();

    // All three return at once; the device follows the last wish as soon as its thread can.
    void open();
    void close();
    // A sound was given to the mixer: an output that writes ahead starts it now.
    void soundAsked();
    State state() const;

private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
    std::thread m_thread;
};
