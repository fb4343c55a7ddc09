// SPDX-License-Identifier: GPL-3.0-or-later
// Wakes the sound device's thread from any other: the thread waits for it between its rounds, and the
// sound server's main loop watches it among its descriptors. The one place where that thread's waiting
// rests on the system's own calls (Linux's eventfd).
#pragma once

#include <chrono>

class Wakeup
{
public:
    static constexpr std::chrono::milliseconds Forever{-1};

    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup &) = delete;
    Wakeup &operator=(const Wakeup &) = delete;

    // From any thread; wakes that come before the wait are not lost.
    void wake();
    // Returns once woken, or once `timeout` is up, and takes every wake so far.
    void wait(std::chrono::milliseconds timeout = Forever);
    // Takes every wake so far without waiting.
    void drain();
    // Readable while a wake waits to be taken.
    int descriptor() const { return m_fd; }

private:
    const int m_fd;
};
