// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form.h"

#include "FormRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

Form::Form(const QString &name, const Services &services)
    : m_name(name), m_services(services)
{
    setObjectName(name);
    if (m_services.forms)
        m_services.forms->add(*this);
}

Form::~Form()
{
    delete m_window.data();
}

QWidget *Form::createWindow()
{
    return new FormWindow(*this);
}

void Form::Load()
{
    if (isLoaded())
        return;
    QWidget *window = createWindow();
    window->setObjectName(m_name);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window = window;
    m_shownSinceLoad = false;
    if (m_services.forms)
        m_services.forms->noteLoaded();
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
        showFirstTime(m_window);
    } else if (m_window->isHidden()) {
        m_window->show();
    }
    m_window->raise();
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
    // A modal box or dialog of this window's own is running its loop further down the stack: the
    // window must outlive it. A button's delayed click (from an access key) can still ask for this.
    // It may be under another box by now, so every dialog of the window counts, not the top one alone.
    const auto dialogs = m_window->findChildren<QDialog *>();
    for (const QDialog *dialog : dialogs)
        if (dialog->isVisible() && dialog->isModal())
            return false;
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
    if (isLoaded())
        destroyWindow();
}

void Form::destroyWindow()
{
    QWidget *window = m_window;
    releaseControls();
    m_window = nullptr;
    // The widgets live on until the event loop deletes them: nothing of theirs may reach this form's
    // handlers meanwhile, such as a button's delayed click from an access key pressed just before.
    for (QObject *child : window->findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
    QObject::disconnect(window, nullptr, this, nullptr);
    window->setEnabled(false);
    window->hide();
    // Unloading often starts in a handler of one of the window's own controls.
    window->deleteLater();
    if (m_services.forms)
        m_services.forms->noteUnloaded();
}

FormWindow::FormWindow(Form &form, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), m_form(form)
{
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
    if (m_form.hasCloseBox())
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
