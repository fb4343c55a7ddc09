// SPDX-License-Identifier: GPL-3.0-or-later
// One of the program's windows. The Form object lives for the whole run and keeps the window's own
// variables; its widgets exist only while it is loaded. Showing an unloaded form loads it (controls in
// their design state, then Form_Load); unloading raises Form_Unload, which may cancel, and then
// destroys the widgets.
#pragma once

#include "Services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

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

protected:
    // Creates the controls in their design state on a new window.
    virtual void buildControls(QWidget *window) = 0;
    // The widgets are about to be destroyed: forget any pointers to them.
    virtual void releaseControls() {}
    virtual void Form_Load() {}
    virtual void Form_Unload(bool &cancel) { Q_UNUSED(cancel); }
    // How the window appears the first time after a load (maximised, centred, ...).
    virtual void showFirstTime(QWidget *window) { window->show(); }
    // Windows without a close box ignore a close request from the window manager.
    virtual bool hasCloseBox() const { return true; }
    // The window class; forms that need their own event handling override it.
    virtual QWidget *createWindow();

    const Services &services() const { return m_services; }

private:
    friend class FormWindow;
    void destroyWindow();

    QString m_name;
    Services m_services;
    QPointer<QWidget> m_window;
    bool m_shownSinceLoad = false;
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
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Form &m_form;
    QPointer<QAbstractButton> m_defaultButton;
    QPointer<QAbstractButton> m_cancelButton;
};
