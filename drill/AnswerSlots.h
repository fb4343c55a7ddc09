// SPDX-License-Identifier: GPL-3.0-or-later
// Where the right answer of a question stands, and how the other answer slots are drawn.
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

class modFunctions;

namespace AnswerSlots {

inline constexpr int SlotCount = 4;
using Letters = std::array<qint16, SlotCount>;

// The slot, 0 to 3, that holds the right answer for a question letter; not random.
int AnswerSlotTable(int letterIndex);

// "1)  " to "4)  ": the digit, a closing parenthesis and two blanks.
QString prefix(int slot);

// The letter for slot k of a question, once slots 0 to k-1 are filled: the question letter in its own
// slot; elsewhere fresh draws until one differs from the question letter and from every slot below k.
qint16 letterForSlot(int slot, qint16 questionLetter, const Letters &answers, modFunctions &functions);

} // namespace AnswerSlots
