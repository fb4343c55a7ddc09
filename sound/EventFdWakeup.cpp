// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventFdWakeup.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// With a non-blocking counter, drain() returns at once when no wake is pending, instead of
// blocking.
EventFdWakeup::EventFdWakeup() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{}

EventFdWakeup::~EventFdWakeup()
{
    ::close(m_fd);
}

void EventFdWakeup::wake()
{
    eventfd_write(m_fd, 1);
}

bool EventFdWakeup::wait(std::chrono::milliseconds timeout)
{
    pollfd woken{m_fd, POLLIN, 0};
    // Returns false on timeout or a poll error; a negative timeout makes poll wait with no limit.
    if (::poll(&woken, 1, int(timeout.count())) <= 0)
        return false;
    drain();
    return true;
}

void EventFdWakeup::drain()
{
    eventfd_t count;
    // Reading returns the counter and resets it to zero, so many wakes are taken as one.
    eventfd_read(m_fd, &count);
}
