// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBoxService.h"

#include <QApplication>
#include <QMessageBox>

int QtMessageBoxService::show(const QString &text, MessageStyle style, const QString &title)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // OkOnly keeps the starting values: no icon and an Ok button alone.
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

    QWidget *parent = QApplication::activeWindow();
    // A disabled active window, as behind another modal box, is not taken as parent, and the box
    // then has none.
    if (parent && !parent->isEnabled())
        parent = nullptr;
    QMessageBox box(icon, title, text, buttons, parent);
    box.setAccessibleName(title);
    box.setAccessibleDescription(text);
    // In both Yes/No styles Enter answers Yes.
    if (buttons & QMessageBox::Yes)
        box.setDefaultButton(QMessageBox::Yes);
    // Any result other than Yes or No comes back as Ok.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Ok;
    }
}
