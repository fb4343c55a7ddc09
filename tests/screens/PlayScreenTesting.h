// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the play screens' tests: scripting questions, a game with a stand-in menu, and
// reading the letters' colours at a glance.
#pragma once

#include "Controls.h"
#include "Failure.h"
#include "Fakes.h"
#include "LetterLabel.h"
#include "PlayScreen.h"
#include "StubForm.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>

namespace PlayScreenTesting {

// A generator value that PickLetterIndex turns into this letter index.
inline float drawOf(int index)
{
    return float(index) / 26.0f;
}

// The draws of one question: the question letter, then one letter for each of the three other slots.
inline void scriptQuestion(ScriptedRandom &random, int letter, QList<int> others = {})
{
    if (others.isEmpty())
        others = {(letter + 1) % 26, (letter + 2) % 26, (letter + 3) % 26};
    random.values << drawOf(letter);
    for (int other : others)
        random.values << drawOf(other);
}

// A cheer draw that PickCheerSound turns into "\Sounds\Applause.wav".
inline constexpr float ApplauseDraw = 0.1f;

template <typename Screen>
struct Game
{
    FakePlatform platform;
    StubForm menu{QStringLiteral("frmMenu"), platform.services()};
    Screen screen{platform.services()};

    QString soundPath(const QString &relative) const { return platform.folder.fullPath(relative); }
    QString letterSound(int letter) const { return soundPath(platform.functions.LetterSounds(letter)); }
};

inline char colourCode(const QWidget *widget)
{
    switch (Controls::textColor(widget)) {
    case Controls::Black:
        return 'K';
    case Controls::Red:
        return 'R';
    case Controls::Blue:
        return 'B';
    default:
        return '?';
    }
}

// The question's colour, then the four answers': "K" black, "R" red, "B" blue.
inline QString letterColours(const PlayScreen &screen)
{
    QString codes(QChar::fromLatin1(colourCode(screen.questionLabel())));
    for (const LetterLabel *answer : screen.lblAnswer)
        codes += QChar::fromLatin1(colourCode(answer));
    return codes;
}

inline int rightSlot(const PlayScreen &screen)
{
    return AnswerSlots::AnswerSlotTable(screen.question.QuestionLetter);
}

inline int wrongSlot(const PlayScreen &screen)
{
    return (rightSlot(screen) + 1) % AnswerSlots::SlotCount;
}

// Fails the closing question, as a box that cannot be shown would.
class FailingQuitBox : public FakeMessageBox
{
public:
    int show(const QString &text, MessageStyle style, const QString &title) override
    {
        if (title == QLatin1String("Quit This Game?"))
            throw Failure(QStringLiteral("Out of memory"));
        return FakeMessageBox::show(text, style, title);
    }
};

// The names of the controls that Tab visits, in order, starting from first.
inline QStringList focusChain(QWidget *first)
{
    QStringList names;
    QWidget *w = first;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            names << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first);
    return names;
}

// A layout table: one row a control, with its place in twips (a width of 0 for letters, which size
// themselves), its font and its text colour (-1 where none is set).
inline void layoutColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("colour");
}

inline void layoutRow(const char *name, const char *parent, const char *caption, QRect twips, const QString &family,
                      double points, bool bold, int colour)
{
    QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << QString::fromLatin1(caption)
                        << twips << family << points << bold << colour;
}

inline void verifyLayoutRow(QWidget *window)
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(int, colour);

    auto *w = window->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->pos(), twipsRect(twips.x(), twips.y(), 0, 0).topLeft());
    if (twips.width() > 0)
        QCOMPARE(w->size(), twipsSize(twips.width(), twips.height()));

    QString text;
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<QLabel *>(w))
        text = l->text();
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        text = g->title();
    QCOMPARE(text, caption);
    if (!family.isEmpty()) {
        QCOMPARE(w->font().family(), family);
        QCOMPARE(w->font().pointSizeF(), points);
        QCOMPARE(w->font().bold(), bold);
    }
    if (colour >= 0)
        QCOMPARE(int(Controls::textColor(w)), colour);
}

} // namespace PlayScreenTesting
