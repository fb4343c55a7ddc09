// SPDX-License-Identifier: GPL-3.0-or-later
#include "Question.h"

#include "Failure.h"
#include "modFunctions.h"

void Question::drawLetter(modFunctions &functions)
{
    QuestionLetter = functions.PickLetterIndex();
}

void Question::fillSlot(int slot, modFunctions &functions)
{
    if (slot < 0 || slot >= AnswerSlots::SlotCount)
        throw Failure::subscriptOutOfRange();
    // letterForSlot reads only the slots below this one, so slots must be filled from 0 up; a
    // higher slot still holds the previous question's letter until it is filled.
    AnswerLetters[std::size_t(slot)] = AnswerSlots::letterForSlot(slot, QuestionLetter, AnswerLetters, functions);
}

bool Question::isRight(int slot) const
{
    if (slot < 0 || slot >= AnswerSlots::SlotCount)
        throw Failure::subscriptOutOfRange();
    return AnswerLetters[std::size_t(slot)] == QuestionLetter;
}

bool Question::isWellFormed() const
{
    const auto isLetter = [](qint16 letter) { return letter >= 0 && letter <= 25; };
    if (!isLetter(QuestionLetter))
        return false;
    for (std::size_t i = 0; i < AnswerLetters.size(); ++i) {
        if (!isLetter(AnswerLetters[i]))
            return false;
        // Each pair is compared once, six pairs for four slots.
        for (std::size_t j = i + 1; j < AnswerLetters.size(); ++j)
            if (AnswerLetters[i] == AnswerLetters[j])
                return false;
    }
    // QuestionLetter was checked to be 0 to 25 above, so rightSlot cannot throw here; a question
    // letter A, for example, must stand in slot 0.
    return AnswerLetters[std::size_t(rightSlot())] == QuestionLetter;
}
