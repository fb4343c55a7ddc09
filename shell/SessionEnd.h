// SPDX-License-Identifier: GPL-3.0-or-later
// Logging out or shutting down closes the program's windows as their close boxes would: each asks its
// question where the desktop's session manager lets the program ask, and a No stops the logout.
#pragma once

class FormRegistry;
class QGuiApplication;

// What the session manager allows while the session ends; tests hand in their own.
class SessionEndRequest
{
public:
    virtual ~SessionEndRequest() = default;
    // Whether the user may be asked now; false means the windows go without a question.
    virtual bool allowsInteraction() = 0;
    // Stops the logout.
    virtual void cancel() = 0;
};

// Closes every loaded window for the end of the session.
void closeForSessionEnd(FormRegistry &forms, SessionEndRequest &request);

// Closes the windows whenever the session manager asks the program to be ready for the session's end.
void closeWhenTheSessionEnds(QGuiApplication &app, FormRegistry &forms);
