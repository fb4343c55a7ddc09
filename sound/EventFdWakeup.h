// SPDX-License-Identifier: GPL-3.0-or-later
// The device thread's wake-up as a Linux eventfd: a descriptor that the sound server's main loop watches
// among its own, so that a wake interrupts the loop's polling as it does the thread's waiting.
#pragma once

#include "Wakeup.h"

class EventFdWakeup : public Wakeup
{
public:
    EventFdWakeup();
    ~EventFdWakeup() override;

    void wake() override;
    bool wait(std::chrono::milliseconds timeout = Forever) override;
    void drain() override;
    // Readable while a wake waits to be taken.
    int descriptor() const { return m_fd; }

private:
    const int m_fd;
};
