// SPDX-License-Identifier: GPL-3.0-or-later
// Statement-level failure handling: each guarded step that fails is reported in one modal box,
// and the procedure carries on with its next step.
#pragma once

#include <QString>
#include <exception>

class MessageBoxService;

class ErrorReport
{
public:
    explicit ErrorReport(MessageBoxService &messages) : m_messages(messages) {}

    // Runs one step; a failure is reported and swallowed, so the caller's next step runs.
    template <typename Step>
    void operator()(Step &&step) noexcept
    {
        try {
            step();
        } catch (...) {
            report(describe(std::current_exception()));
        }
    }

    void report(const QString &description);

    // The box's text for a failure's description.
    static QString text(const QString &description);
    static QString describe(std::exception_ptr failure);

private:
    MessageBoxService &m_messages;
};
