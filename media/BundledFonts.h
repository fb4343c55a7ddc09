// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the faces that the program's labels name available everywhere, from free fonts built into the program.
#pragma once

// For each face the program asks for by name (Times New Roman, Arial, Script MT Bold, Cooper Black,
// MS Sans Serif) that this computer lacks, loads a free stand-in from the resources and maps the name
// to it. Call once, after the QApplication exists and before the first window is shown.
void registerBundledFonts();
