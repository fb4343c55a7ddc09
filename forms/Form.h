// SPDX-License-Identifier: GPL-3.0-or-later
// One of the program's windows. The Form object lives for the whole run and keeps the window's own
// variables; its widgets exist only while it is loaded. Showing an unloaded form loads it (controls in
// their design state, then Form_Load); unloading raises Form_Unload, which may cancel, and then
// destroys the widgets.
//
// A form is never destroyed while one of its own handlers is on the stack. Its handlers (a control's
// signal, a window event, its Load and Unload) run inside a HandlerScope; an unload asked for meanwhile,
// from a modal box's loop say, hides the window, closes the boxes over it and runs Form_Unload at once,
// but the widgets are freed only once the outermost handler has returned. A handler that waited in a
// box and finds its form unloaded (or loaded anew) must stop: stillLoaded() tells it, and ErrorReport
// skips the rest of a guarded procedure by itself. Deleting later is not enough on its own: a deferred
// delete asked for inside a box's loop runs in that loop, before the box returns to its handler.
#pragma once

#include "Invariant.h"
#include "Services.h"
#include "WindowRole.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <type_traits>
#include <utility>

class Form : public QObject
{
    Q_OBJECT

public:
    Form(const QString &name, const Services &services);
    ~Form() override;

    const QString &formName() const { return m_name; }
    bool isLoaded() const { return m_window != nullptr; }
    // The window while loaded, else nullptr.
    QWidget *window() const { return m_window; }

    void Load();
    // Loads if needed, then shows the window (or brings it to the front).
    void Show();
    void Hide();
    // Raises Form_Unload; returns false when it cancelled, true once the form is unloaded.
    bool Unload();
    // Unloads without raising Form_Unload: the session is ending and nobody may be asked.
    void unloadWithoutAsking();

    // Counts the loads: a handler notes it on entry and asks stillLoaded() after any modal box.
    quint64 loadNumber() const { return m_loadNumber; }
    bool stillLoaded(quint64 load) const { return isLoaded() && m_loadNumber == load; }

    // Marks one of the form's handlers as running, for as long as it lives.
    class HandlerScope
    {
    public:
        explicit HandlerScope(Form &form);
        ~HandlerScope();
        HandlerScope(const HandlerScope &) = delete;
        HandlerScope &operator=(const HandlerScope &) = delete;

    private:
        Form &m_form;
        Form *m_outer;
    };

    // The window of the form whose handler runs innermost, where it is on screen: a box asked for by
    // that handler belongs over it, and goes with it. Else nullptr.
    static QWidget *handlerWindow();

protected:
    // Creates the controls in their design state on a new window.
    virtual void buildControls(QWidget *window) = 0;
    // The widgets are about to be destroyed: forget any pointers to them.
    virtual void releaseControls() {}
    virtual void Form_Load() {}
    virtual void Form_Unload(bool &cancel) { Q_UNUSED(cancel); }
    // How the window appears the first time after a load (maximised, centred, ...).
    virtual void showFirstTime(QWidget *window) { window->show(); }
    // What the window offers the user through the window manager: a plain sizable window unless the
    // form says otherwise. Without Close it ignores a close request from the window manager.
    virtual WindowRole windowRole() const;
    // The window class; forms that need their own event handling override it.
    virtual QWidget *createWindow();

    const Services &services() const { return m_services; }

    // Within a form, connect() ties a signal to a handler of this form and runs it inside a
    // HandlerScope. It hides QObject::connect on purpose, so no handler can be connected without one.
    template <typename Sender, typename Signal, typename Handler>
    QMetaObject::Connection connect(const Sender *sender, Signal signal, Form *receiver, Handler handler)
    {
        PIPWICK_INVARIANT_BECAUSE(receiver == this, "a form's handler connected to another form");
        return QObject::connect(sender, signal, receiver, [this, handler = std::move(handler)](auto &&...args) {
            HandlerScope scope(*this);
            if constexpr (std::is_invocable_v<Handler &, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        });
    }

private:
    friend class FormWindow;
    void destroyWindow();
    void freeRetiredWindows();

    QString m_name;
    Services m_services;
    QPointer<QWidget> m_window;
    // Unloaded windows waiting for the form's handlers to return before they are freed.
    QList<QPointer<QWidget>> m_retired;
    int m_handlerDepth = 0;
    static inline Form *s_innermost = nullptr;
    quint64 m_loadNumber = 0;
    bool m_shownSinceLoad = false;
    // Told to the window manager already for the mapping to come (the first, which is placed by it).
    bool m_announced = false;
    bool m_unloading = false;
};

#include <QAbstractButton>

// The top-level widget of a form: its close box raises the form's Unload instead of just closing,
// and Enter and Esc reach the form's default and cancel buttons.
class FormWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FormWindow(Form &form, Qt::WindowFlags flags = {});

    void setDefaultButton(QAbstractButton *button) { m_defaultButton = button; }
    void setCancelButton(QAbstractButton *button) { m_cancelButton = button; }

protected:
    // Every event of the window itself is one of its form's handlers.
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Form &m_form;
    QPointer<QAbstractButton> m_defaultButton;
    QPointer<QAbstractButton> m_cancelButton;
};
