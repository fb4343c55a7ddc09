// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the faces that the program's labels name available everywhere, from free fonts built into the program.
#pragma once

#include <QString>

// For each face the program asks for by name (Times New Roman, Arial, Script MT Bold, Cooper Black,
// MS Sans Serif) that this computer lacks, loads a free stand-in from the resources and maps the name
// to it. Call once, after the QApplication exists and before the first window is shown.
void registerBundledFonts();

// The same from the font files in a folder (":/fonts" for the fonts built into the program). A file
// that is missing or holds no font is passed over; a face none of whose files loads is left to the
// computer's own choice of font.
void registerStandInFonts(const QString &folder);
