// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtFontChooser.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QPointer>

void QtFontChooser::showFont(FontChoice &font, QWidget *parent)
{
    // On the heap and watched: should its window be destroyed while the dialog is up, the dialog goes
    // with it and must not be freed a second time here.
    QPointer<QFontDialog> dialog = new QFontDialog(parent);
    dialog->setObjectName(DialogName);
    // Qt's own dialog everywhere, so the effects can be taken out of it.
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    QFont start(font.name);
    start.setPointSizeF(static_cast<qreal>(font.size));
    start.setBold(font.bold);
    start.setItalic(font.italic);
    dialog->setCurrentFont(start);
    hideEffects(*dialog);
    const int result = dialog->exec();
    if (!dialog)
        return;
    const QFont chosen = dialog->selectedFont();
    delete dialog;
    if (result != QDialog::Accepted)
        return;
    font.name = chosen.family();
    // The dialog works in whole points: a size left as it was keeps its fraction (20.25 stays 20.25).
    if (chosen.pointSize() != qRound(font.size))
        font.size = static_cast<float>(chosen.pointSizeF());
    font.bold = chosen.bold();
    font.italic = chosen.italic();
}

void QtFontChooser::hideEffects(QFontDialog &dialog)
{
    // QFontDialog has no option for this: its underline and strikeout boxes sit in a group of their own.
    const auto groups = dialog.findChildren<QGroupBox *>();
    for (QGroupBox *group : groups) {
        if (!group->findChildren<QCheckBox *>().isEmpty())
            group->hide();
    }
}
