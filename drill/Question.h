// SPDX-License-Identifier: GPL-3.0-or-later
// One question of the game: the upper-case letter to match, the four lower-case answers in their slots,
// and which slot is right. The screens build it a step at a time, showing each letter as it is drawn,
// and judge every answer against it.
#pragma once

#include "AnswerSlots.h"

#include <QtGlobal>

class modFunctions;

struct Question
{
    // Letter indexes, 0 = A to 25 = Z.
    qint16 QuestionLetter = 0;
    AnswerSlots::Letters AnswerLetters{};

    // Draws the question letter; the answers are then filled slot by slot, from 0 up.
    void drawLetter(modFunctions &functions);
    // Fills one slot once the slots below it are filled: the question letter in its own slot, fresh
    // draws elsewhere until one differs from the question letter and from every slot below.
    void fillSlot(int slot, modFunctions &functions);

    // The slot, 0 to 3, that holds the right answer; not random.
    int rightSlot() const { return AnswerSlots::AnswerSlotTable(QuestionLetter); }
    // Whether the answer in a slot matches the question letter; a slot outside 0 to 3 fails.
    bool isRight(int slot) const;
    // What holds once a question is built: four different letters, the right one in its slot.
    bool isWellFormed() const;
};
