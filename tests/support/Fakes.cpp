// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fakes.h"

// The box is recorded before whileShown runs, so the callback and later checks find it as
// shown.last().
int FakeMessageBox::show(const QString &text, MessageStyle style, const QString &title)
{
    shown.append({text, style, title});
    if (whileShown)
        whileShown(shown.last());
    // Scripted answers are spent one per box, in order, whatever the style.
    if (!answers.isEmpty())
        return answers.takeFirst();
    const bool yesNo = style == MessageStyle::YesNo || style == MessageStyle::YesNoExclamation;
    return yesNo ? defaultAnswer : MessageAnswer::Ok;
}

float ScriptedRandom::next()
{
    // draws counts before the lookup, so after three scripted values the fourth call returns
    // fallback[4], 0.19f.
    ++draws;
    if (!values.isEmpty())
        return values.takeFirst();
    exhausted = true;
    // A plain walk through [0, 1) that never lands on the redrawn ends.
    static const float fallback[] = {0.31f, 0.07f, 0.55f, 0.83f, 0.19f, 0.64f, 0.42f, 0.71f, 0.12f, 0.5f};
    return fallback[draws % 10];
}

void FakeFontChooser::showFont(FontChoice &font, QWidget *)
{
    openedWith.append(font);
    if (choice)
        font = *choice;
}

FakePlatform::FakePlatform(bool fillTables)
{
    if (fillTables)
        functions.LoadLetterTables();
}

Services FakePlatform::services()
{
    Services s;
    // Services holds pointers into this object, so it is usable only while the FakePlatform lives.
    s.messages = &messages;
    s.fontChooser = &fontChooser;
    s.functions = &functions;
    s.playback = &playback;
    s.beeper = &beeper;
    s.folder = &folder;
    s.forms = &forms;
    return s;
}
