// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConditionWakeup.h"

void ConditionWakeup::wake()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the lock so that a waiter between its check and its sleep cannot
        // miss it.
        m_pending = true;
    }
    m_woken.notify_one();
}

bool ConditionWakeup::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    const auto woken = [this] { return m_pending; };
    // A negative timeout waits with no limit.
    if (timeout < std::chrono::milliseconds::zero())
        m_woken.wait(lock, woken);
    else if (!m_woken.wait_for(lock, timeout, woken))
        return false;
    // Each wait takes the wake, so several wakes before one wait count as one.
    m_pending = false;
    return true;
}

void ConditionWakeup::drain()
{
    std::lock_guard lock(m_mutex);
    m_pending = false;
}
