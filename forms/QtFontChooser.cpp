// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtFontChooser.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QFontInfo>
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
    // The letters' names are design faces ("Times New Roman"), often only a substitution for another
    // face here. The dialog lists real families alone and, not finding the name, would open on a
    // default of its own: it opens on the face the letters really show.
    start.setFamily(QFontInfo(start).family());
    dialog->setCurrentFont(start);
    hideEffects(*dialog);
    // What the dialog made of the start, where its lists could not show it exactly (whole points, a
    // face without a bold or italic of its own): what still reads the same was left alone by the user.
    const QFont opened = dialog->currentFont();
    const int result = dialog->exec();
    if (!dialog)
        return;
    const QFont chosen = dialog->selectedFont();
    delete dialog;
    if (result != QDialog::Accepted)
        return;
    // A family left as it was keeps the design name, so Print and Script still find it by that name.
    if (chosen.family() != opened.family())
        font.name = chosen.family();
    // A size left as it was keeps its fraction (20.25 stays 20.25).
    if (chosen.pointSize() != opened.pointSize())
        font.size = static_cast<float>(chosen.pointSizeF());
    if (chosen.weight() != opened.weight() || chosen.style() != opened.style()) {
        font.bold = chosen.bold();
        font.italic = chosen.italic();
    }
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
