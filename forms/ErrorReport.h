// SPDX-License-Identifier: GPL-3.0-or-later
// Statement-level failure handling: each guarded step that fails is reported in one modal box,
// and the procedure carries on with its next step.
#pragma once

#include "Form.h"

#include <QString>
#include <exception>

class MessageBoxService;

class ErrorReport
{
public:
    explicit ErrorReport(MessageBoxService &messages) : m_messages(messages) {}
    // A procedure of a form's: once the form is unloaded (during a box of one of the steps, or of the
    // report itself), the steps left are skipped, for their controls are gone.
    ErrorReport(MessageBoxService &messages, const Form &owner)
        : m_messages(messages), m_owner(&owner), m_load(owner.loadNumber())
    {}

    // Runs one step; a failure is reported and swallowed, so the caller's next step runs.
    template <typename Step>
    void operator()(Step &&step) noexcept
    {
        if (m_owner && !m_owner->stillLoaded(m_load))
            return;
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
    const Form *m_owner = nullptr;
    quint64 m_load = 0;
};
