// SPDX-License-Identifier: GPL-3.0-or-later
// The device thread's wake-up in standard C++ alone, a flag under a condition variable: for a system
// whose outputs wait on nothing but the thread itself (SDL2's audio device, on Windows).
#pragma once

#include "Wakeup.h"

#include <condition_variable>
#include <mutex>

class ConditionWakeup : public Wakeup
{
public:
    void wake() override;
    bool wait(std::chrono::milliseconds timeout = Forever) override;
    void drain() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_pending = false;
};
