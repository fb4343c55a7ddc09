// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form.h"

#include "FormRegistry.h"
#include "WindowHints.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

#include <utility>

Form::Form(const QString &name, const Services &services) : m_name(name), m_services(services)
{
    setObjectName(name);
    if (m_services.forms)
        m_services.forms->add(*this);
}

Form::~Form()
{
    delete m_window.data();
    for (const QPointer<QWidget> &window : std::as_const(m_retired))
        delete window.data();
}

Form::HandlerScope::HandlerScope(Form &form) : m_form(form), m_outer(std::exchange(s_innermost, &form))
{
    ++m_form.m_handlerDepth;
}

Form::HandlerScope::~HandlerScope()
{
    s_innermost = m_outer;
    if (--m_form.m_handlerDepth == 0)
        m_form.freeRetiredWindows();
}

QWidget *Form::handlerWindow()
{
    if (s_innermost && s_innermost->m_window && s_innermost->m_window->isVisible())
        return s_innermost->m_window;
    return nullptr;
}

WindowRole Form::windowRole() const
{
    WindowRole role;
    role.actions = WindowRole::Move | WindowRole::Resize | WindowRole::Maximise | WindowRole::Close;
    role.inTaskbar = true;
    return role;
}

QWidget *Form::createWindow()
{
    return new FormWindow(*this, windowRole().flags());
}

void Form::Load()
{
    if (isLoaded())
        return;
    QWidget *window = createWindow();
    window->setObjectName(m_name);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window = window;
    ++m_loadNumber;
    m_shownSinceLoad = false;
    if (m_services.forms)
        m_services.forms->noteLoaded();
    HandlerScope scope(*this);
    buildControls(window);
    Form_Load();
}

void Form::Show()
{
    Load();
    // Form_Load may have unloaded the window again.
    if (!isLoaded())
        return;
    if (!m_shownSinceLoad) {
        m_shownSinceLoad = true;
        // The window manager is told what the window is before it is placed: its frame depends on it.
        m_window->winId();
        WindowHints::announce(m_window, windowRole());
        m_announced = true;
        showFirstTime(m_window);
        m_announced = false;
    } else if (m_window->isHidden()) {
        m_window->show();
    }
    // Shown again while minimised, it comes back in front.
    if (m_window->windowState() & Qt::WindowMinimized)
        WindowHints::bringBack(m_window);
    m_window->raise();
    if (!windowRole().ground)
        m_window->activateWindow();
}

void Form::Hide()
{
    if (isLoaded())
        m_window->hide();
}

bool Form::Unload()
{
    if (!isLoaded())
        return true;
    if (m_unloading)
        return false;
    HandlerScope scope(*this);
    m_unloading = true;
    bool cancel = false;
    try {
        Form_Unload(cancel);
    } catch (...) {
        m_unloading = false;
        throw;
    }
    m_unloading = false;
    if (cancel || !isLoaded())
        return !isLoaded();
    destroyWindow();
    return true;
}

void Form::unloadWithoutAsking()
{
    if (!isLoaded())
        return;
    HandlerScope scope(*this);
    destroyWindow();
}

void Form::destroyWindow()
{
    QWidget *window = m_window;
    releaseControls();
    m_window = nullptr;
    // Nothing of the old widgets may reach this form's handlers any more, such as a button's delayed
    // click from an access key pressed just before.
    for (QObject *child : window->findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
    QObject::disconnect(window, nullptr, this, nullptr);
    window->setEnabled(false);
    window->hide();
    // A handler of this form may be waiting in a box or dialog over the window: the box goes, and the
    // handler, back from it, finds the form unloaded and stops.
    const auto dialogs = window->findChildren<QDialog *>();
    for (QDialog *dialog : dialogs)
        if (dialog->isVisible())
            dialog->reject();
    // Unload runs inside a HandlerScope of its own, so the window is freed when that scope, or the
    // outermost handler around it, ends.
    m_retired.append(window);
    if (m_services.forms)
        m_services.forms->noteUnloaded();
}

void Form::freeRetiredWindows()
{
    // The handler that ends here may have been called by one of the window's own widgets, which is
    // still on the stack: the toolkit frees the window once that widget's event is over. The list
    // keeps it until then, so a form destroyed first (at the program's end) takes it along.
    m_retired.removeIf([](const QPointer<QWidget> &window) { return window.isNull(); });
    for (const QPointer<QWidget> &window : std::as_const(m_retired))
        window->deleteLater();
}

FormWindow::FormWindow(Form &form, Qt::WindowFlags flags) : QWidget(nullptr, flags), m_form(form)
{}

bool FormWindow::event(QEvent *event)
{
    Form::HandlerScope scope(m_form);
    // Sent just before the window is mapped, every time it is shown: the window manager forgets a
    // window's states whenever it is hidden.
    if (event->type() == QEvent::Show && !event->spontaneous() && !m_form.m_announced)
        WindowHints::announce(this, m_form.windowRole());
    return QWidget::event(event);
}

void FormWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange)
        WindowHints::comeBackIfMinimised(this);
    QWidget::changeEvent(event);
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    // The form decides: it raises its Unload and destroys this window itself when that goes through.
    event->ignore();
    // While a modal box or dialog is up, the windows behind it cannot be closed: unloading one would
    // destroy the box's parent under its feet.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        return;
    if (m_form.windowRole().actions & WindowRole::Close)
        m_form.Unload();
}

void FormWindow::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        // A focused command button takes Enter itself; elsewhere Enter means the default button.
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        QAbstractButton *target = focused ? focused : m_defaultButton.data();
        if (target && target->isEnabled() && target->isVisible()) {
            target->click();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_cancelButton
        && m_cancelButton->isEnabled()) {
        m_cancelButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
