// SPDX-License-Identifier: GPL-3.0-or-later
// The font chooser the play screens run with: a modal font dialog over the screen fonts, without the
// effects (underline, strikeout), which the game never reads.
#pragma once

#include "FontChooser.h"

class QFontDialog;

class QtFontChooser : public FontChooser
{
public:
    void showFont(FontChoice &font, QWidget *parent) override;

    // Lets a test look at the dialog and close it while it is up.
    static inline const QString DialogName = QStringLiteral("dlgCommon");

private:
    static void hideEffects(QFontDialog &dialog);
};
