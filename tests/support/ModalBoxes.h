// SPDX-License-Identifier: GPL-3.0-or-later
// Answers real modal boxes and dialogs from inside their own event loops, as a person would, and checks
// that a test leaves no window behind.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QWidget;

// Waits until the active modal window is the one the next step names, then acts on it from a fresh
// event, as a click would come: the action may open the next box, whose loop it then watches too. A
// box left up for good would hang the test: after the timeout it is closed, and done() says so.
class ModalAnswerer : public QObject
{
public:
    struct Step
    {
        // The window title to wait for; empty for whichever modal window comes.
        QString title;
        std::function<void(QWidget *modal)> action;
    };

    explicit ModalAnswerer(QList<Step> steps, int timeoutMs = 10000);
    // Every step was played and no box was left up.
    bool done() const { return m_steps.isEmpty() && m_leftOver.isEmpty(); }
    // For a failure's message: the step still waited for, or what was left up.
    QString waitingFor() const;

private:
    void look();

    QList<Step> m_steps;
    QStringList m_leftOver;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_timeoutMs;
};

// Presses a standard button of a message box.
void press(QWidget *modal, QMessageBox::StandardButton which);

// The top-level windows still alive, for a failure's message.
QString windowsLeft();

// After each GUI test: every window the test made is freed, those deleted later once the event loop has
// run. A window kept alive by mistake, such as an unloaded form's, fails the test that left it.
#define PIPWICK_VERIFY_NO_WINDOW_LEFT()                                                                                \
    QTRY_VERIFY2(QApplication::topLevelWidgets().isEmpty(), qPrintable(windowsLeft()))
