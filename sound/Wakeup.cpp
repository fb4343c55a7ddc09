// SPDX-License-Identifier: GPL-3.0-or-later
#include "Wakeup.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

Wakeup::Wakeup() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{}

Wakeup::~Wakeup()
{
    ::close(m_fd);
}

void Wakeup::wake()
{
    // The eventfd adds the one to its counter and keeps it until read, which is how a wake made
    // before the wait survives.
    eventfd_write(m_fd, 1);
}

void Wakeup::wait(std::chrono::milliseconds timeout)
{
    pollfd woken{m_fd, POLLIN, 0};
    // poll waits with no limit when given a negative timeout, as Forever is.
    if (::poll(&woken, 1, int(timeout.count())) > 0)
        drain();
}

void Wakeup::drain()
{
    eventfd_t count;
    // One read takes the whole count and zeroes it; being nonblocking, it returns at once when
    // there is none.
    eventfd_read(m_fd, &count);
}
