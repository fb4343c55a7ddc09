// SPDX-License-Identifier: GPL-3.0-or-later
// Wakes the sound device's thread from any other: the thread waits for it between its rounds, and an
// output that waits on something of its own (the sound server's main loop) is woken by it as well.
#pragma once

#include <chrono>

class Wakeup
{
public:
    static constexpr std::chrono::milliseconds Forever{-1};

    Wakeup() = default;
    virtual ~Wakeup() = default;
    Wakeup(const Wakeup &) = delete;
    Wakeup &operator=(const Wakeup &) = delete;

    // From any thread; wakes that come before the wait are not lost.
    virtual void wake() = 0;
    // Returns once woken, or once `timeout` is up, and takes every wake so far: true when woken.
    virtual bool wait(std::chrono::milliseconds timeout = Forever) = 0;
    // Takes every wake so far without waiting.
    virtual void drain() = 0;
};
