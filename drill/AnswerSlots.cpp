// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnswerSlots.h"

#include "Failure.h"
#include "modFunctions.h"

namespace AnswerSlots {

int AnswerSlotTable(int letterIndex)
{
    static constexpr int rightSlot[26] = {
        // A  B  C  D  E  F  G  H  I  J  K  L  M  N  O  P  Q  R  S  T  U  V  W  X  Y  Z
        0, 1, 1, 0, 2, 3, 2, 0, 0, 1, 2, 2, 3, 1, 3, 0, 1, 2, 3, 3, 0, 2, 3, 1, 3, 1,
    };
    if (letterIndex < 0 || letterIndex >= 26)
        throw Failure::subscriptOutOfRange();
    return rightSlot[letterIndex];
}

QString prefix(int slot)
{
    if (slot < 0 || slot >= SlotCount)
        throw Failure::subscriptOutOfRange();
    return QString::number(slot + 1) + QStringLiteral(")  ");
}

qint16 letterForSlot(int slot, qint16 questionLetter, const Letters &answers, modFunctions &functions)
{
    if (slot == AnswerSlotTable(questionLetter))
        return questionLetter;
    const auto taken = [&](qint16 letter) {
        if (letter == questionLetter)
            return true;
        for (int below = 0; below < slot; ++below) {
            if (answers[std::size_t(below)] == letter)
                return true;
        }
        return false;
    };
    // Every attempt is a fresh PickLetterIndex, reseed included.
    qint16 letter = functions.PickLetterIndex();
    while (taken(letter))
        letter = functions.PickLetterIndex();
    return letter;
}

} // namespace AnswerSlots
