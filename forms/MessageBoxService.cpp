// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBoxService.h"

#include "Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

int QtMessageBoxService::show(const QString &text, MessageStyle style, const QString &title)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (style) {
    case MessageStyle::OkOnly:
        break;
    case MessageStyle::OkExclamation:
        icon = QMessageBox::Warning;
        break;
    case MessageStyle::YesNoExclamation:
        icon = QMessageBox::Warning;
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case MessageStyle::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case MessageStyle::OkCritical:
        icon = QMessageBox::Critical;
        break;
    }

    // Over the window whose handler asks, so that the box goes if that window is unloaded meanwhile;
    // else over whichever window is active.
    QWidget *parent = Form::handlerWindow();
    if (!parent)
        parent = QApplication::activeWindow();
    if (parent && !parent->isEnabled())
        parent = nullptr;
    // On the heap and watched: should its parent be destroyed while the box is up, the box goes with it
    // and must not be freed a second time here. A box that went that way counts as dismissed.
    QPointer<QMessageBox> box = new QMessageBox(icon, title, text, buttons, parent);
    box->setAccessibleName(title);
    box->setAccessibleDescription(text);
    if (buttons & QMessageBox::Yes)
        box->setDefaultButton(QMessageBox::Yes);
    // The style gives every new box new button icons, and each new icon leaves its drawn pixmap in the
    // toolkit's pixmap cache, about a kilobyte a box, until the cache is full: a long game's memory
    // would grow by megabytes. Shared icons are drawn from one cache entry.
    for (QAbstractButton *button : box->buttons()) {
        const int which = box->standardButton(button);
        auto shared = m_buttonIcons.constFind(which);
        if (shared == m_buttonIcons.constEnd())
            shared = m_buttonIcons.insert(which, button->icon());
        button->setIcon(*shared);
    }
    const int result = box->exec();
    // A box closed without an answer, or destroyed with its window, counts as dismissed.
    const int dismissed = (buttons & QMessageBox::No) ? MessageAnswer::No : MessageAnswer::Ok;
    if (!box)
        return dismissed;
    delete box;
    switch (result) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    default:
        return dismissed;
    }
}
