// SPDX-License-Identifier: GPL-3.0-or-later
// A modal font chooser: starts from a given font and gives back the user's choice on OK,
// or the starting font unchanged on Cancel.
#pragma once

#include <QString>

class QWidget;

struct FontChoice
{
    QString name;
    float size = 0;
    bool bold = false;
    bool italic = false;

    bool operator==(const FontChoice &) const = default;
};

class FontChooser
{
public:
    virtual ~FontChooser() = default;
    // Opens the chooser over parent and waits; on Cancel, font is left as it was.
    virtual void showFont(FontChoice &font, QWidget *parent) = 0;
};
