// SPDX-License-Identifier: GPL-3.0-or-later
// The single-player screen: its layout and load, questions, judging and the tally, keys 1 to 4,
// closing, the presentation options and hover-to-hear.

#include "AnimatedPicture.h"
#include "ErrorReport.h"
#include "Failure.h"
#include "ModalBoxes.h"
#include "PictureBox.h"
#include "PlayScreenTesting.h"
#include "frmMain.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

using namespace PlayScreenTesting;

namespace {

// The question E with the answers b, c, e, d: the right one is 3), slot 2.
constexpr int QuestionE = 4;
// Index of the slot that holds the right answer for question E, so pressing key '3' (slot plus
// one) or clicking lblAnswer[2] answers correctly.
constexpr int SlotOfE = 2;

// Fixture that scripts question E before the screen loads, because Show draws the first question.
// ApplauseDraw is queued after the question's draws for the cheer a right answer takes when sound
// is on.
struct SinglePlayer : Game<frmMain>
{
    // Passing false lets a test replace or extend the scripted draws before calling Show itself.
    explicit SinglePlayer(bool show = true)
    {
        scriptQuestion(platform.random, QuestionE, {1, 2, 3});
        // This value stays queued if no right answer is given with sound on, as soundOff checks.
        platform.random.values << ApplauseDraw;
        if (show)
            screen.Show();
    }
};

// A generator that fails on chosen draws (counted from 1) and otherwise follows its script.
class FailingRandom : public ScriptedRandom
{
public:
    // Draws are numbered from 1, so draws + 1 is the number of the draw being made now. For failAt
    // {1, 3}, the first and third draws throw and the second draw follows the script.
    float next() override
    {
        if (failAt.contains(draws + 1)) {
            // The failed draw is counted before the throw, so the number of every later draw moves
            // on past it.
            ++draws;
            throw Failure(QStringLiteral("Device unavailable"));
        }
        return ScriptedRandom::next();
    }
    // One-based numbers of the draws that throw. An empty list never throws.
    QList<int> failAt;
};

// letterColours gives one letter per label, question first and then the four answers. Searching
// from index 1 skips the question, and subtracting 1 turns a position into a slot. For "KKKRK",
// 'R' is found at 3, giving slot 2. With no red answer the result is -2.
int redAnswer(const PlayScreen &screen)
{
    return int(letterColours(screen).indexOf(QLatin1Char('R'), 1)) - 1;
}

} // namespace

// Each slot below is run by QTest in turn. cleanup runs after each one and fails if any window is
// left open.
class tst_frmMain : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void opensInItsDesignState();
    void layout_data();
    void layout();
    void questionFromScriptedDraws();
    void newQuestionRecoversOnce_data();
    void newQuestionRecoversOnce();
    void rightPick();
    void wrongPick();
    void sameWrongAnswerTwiceThenRight();
    void soundOff();
    void counterOverflow_data();
    void counterOverflow();
    void keys_data();
    void keys();
    void digitsAfterARightAnswerDoNothing();
    void closing_data();
    void closing();
    void closingWithoutABoxReturnsToTheMenu();
    void secondVisitStartsAfresh();
    void letterTypeKeepsSizeBoldItalic();
    void optionTakesClickAcrossItsPlace();
    void fontChooser_data();
    void fontChooser();
    void hover_data();
    void hover();
    void hoverFollowsThePointer();
};

// Checks the screen as it first loads: window flags, restored size and centring, default options,
// an empty tally, hidden pictures, tab order, and no sound or box.
void tst_frmMain::opensInItsDesignState()
{
    SinglePlayer game;
    frmMain &s = game.screen;
    QWidget *window = s.window();
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("frmMain"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Pipwick - Single Player"));
    QVERIFY(window->windowState() & Qt::WindowMaximized);
    QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!window->windowIcon().isNull());
    const QRect restored = window->normalGeometry();
    // The window opens maximized, so its restored size is read from normalGeometry. twipsSize
    // converts the design size in twips to pixels.
    QCOMPARE(restored.size(), twipsSize(10650, 6585));
    const QPoint centre = window->screen()->availableGeometry().center();
    // The restored rectangle is centred on the available screen area. A Manhattan distance of up
    // to 2 pixels is allowed for rounding.
    QVERIFY((restored.center() - centre).manhattanLength() <= 2);

    QVERIFY(s.optPrint->isChecked());
    QVERIFY(!s.optScript->isChecked());
    QVERIFY(s.optSoundOn->isChecked());
    QVERIFY(!s.cmdNewQuestion->isEnabled());
    QCOMPARE(s.lblCorrect->text(), QStringLiteral("0"));
    QCOMPARE(s.lblWrong->text(), QStringLiteral("0"));
    QCOMPARE(s.lblPercentCorrect->text(), QStringLiteral("Win Rate: 0%"));
    QVERIFY(s.dxgDancingSmiley->isHidden() && s.dxgSmileyLine->isHidden());
    QVERIFY(s.imgCorrect->isHidden() && s.imgWrong->isHidden());
    QVERIFY(!s.imgCorrect->isEnabled());
    QCOMPARE(s.dxgDancingSmiley->file(), game.soundPath(QStringLiteral("\\Sounds\\DancingSmiley.gif")));
    QCOMPARE(s.dxgSmileyLine->file(), game.soundPath(QStringLiteral("\\Sounds\\SmileyLine.gif")));
    // Focus starts on Exit even though Next Question comes first in the tab chain, because Next
    // Question is disabled until a right answer.
    QCOMPARE(window->focusWidget(), s.cmdExit);
    QCOMPARE(focusChain(s.cmdNewQuestion),
             QStringLiteral("cmdNewQuestion cmdExit optPrint optScript cmdFontLetter cmdFontAnswer optSoundOn "
                            "optSoundOff")
                 .split(QLatin1Char(' ')));
    QVERIFY(game.platform.messages.shown.isEmpty());
    QVERIFY(game.platform.player.played.isEmpty());
    // Hover-to-hear starts disarmed, so the pointer must cross the background before any letter
    // speaks.
    QVERIFY(!s.HoverArmed);
}

// One row per control: object name, parent, caption, rectangle in twips as left, top, width,
// height, font family, point size, bold, and colour. Captions and answer texts assume the scripted
// question E.
void tst_frmMain::layout_data()
{
    layoutColumns();
    const QString arial = QStringLiteral("Arial");
    const QString times = QStringLiteral("Times New Roman");
    // -1 marks rows that carry no colour value. The other two values are the Controls enum values
    // cast to int for the column.
    const int none = -1, blue = int(Controls::Blue), black = int(Controls::Black);
    layoutRow("cmdNewQuestion", "frmMain", "&Next Question", {8760, 5280, 1695, 495}, arial, 12, false, none);
    layoutRow("cmdExit", "frmMain", "E&xit", {8760, 6000, 1695, 495}, arial, 12, false, none);
    layoutRow("fraLetterType", "frmMain", "Letter Type", {5640, 840, 2655, 1815}, arial, 12, true, none);
    layoutRow("optPrint", "fraLetterType", "Print", {600, 480, 1815, 375}, arial, 12, true, none);
    layoutRow("optScript", "fraLetterType", "Script", {600, 1080, 1455, 495}, QStringLiteral("Script MT Bold"), 15.75,
              true, none);
    layoutRow("Frame2", "frmMain", "Set Font", {5640, 2760, 2655, 1575}, arial, 12, true, none);
    layoutRow("cmdFontLetter", "Frame2", "&Question", {480, 360, 1815, 495}, arial, 12, false, none);
    layoutRow("cmdFontAnswer", "Frame2", "&Answers", {480, 960, 1815, 495}, arial, 12, false, none);
    layoutRow("Frame1", "frmMain", "Sound", {8760, 2040, 1695, 1215}, arial, 12, true, none);
    layoutRow("optSoundOn", "Frame1", "On", {360, 360, 975, 255}, arial, 12, true, none);
    layoutRow("optSoundOff", "Frame1", "Off", {360, 720, 1095, 375}, arial, 12, true, none);
    layoutRow("lblWhatLetter", "frmMain", "Match This Letter:", {360, 240, 2295, 495}, arial, 12, true, blue);
    // The letters size themselves to their text: only their places are fixed.
    layoutRow("lblLetter", "frmMain", "E", {2760, 120, 0, 0}, times, 20.25, true, black);
    // Each answer caption is the slot prefix, such as "1)  " with two spaces, followed by the
    // lower-case letter. Slot 2 shows "e", the match for "E".
    layoutRow("lblAnswer_0", "frmMain", "1)  b", {360, 1320, 0, 0}, times, 20.25, true, black);
    layoutRow("lblAnswer_1", "frmMain", "2)  c", {360, 2160, 0, 0}, times, 20.25, true, black);
    layoutRow("lblAnswer_2", "frmMain", "3)  e", {360, 3000, 0, 0}, times, 20.25, true, black);
    layoutRow("lblAnswer_3", "frmMain", "4)  d", {360, 3840, 0, 0}, times, 20.25, true, black);
    layoutRow("fraRightWrong", "frmMain", "", {5640, 5160, 2655, 1335}, arial, 12, false, blue);
    layoutRow("Label1", "fraRightWrong", "Correct:", {240, 240, 975, 375}, arial, 12, false, blue);
    layoutRow("Label2", "fraRightWrong", "Incorrect:", {1440, 240, 1095, 375}, arial, 12, false, blue);
    layoutRow("lblCorrect", "fraRightWrong", "0", {360, 480, 615, 375}, arial, 12, false, blue);
    layoutRow("lblWrong", "fraRightWrong", "0", {1680, 480, 615, 375}, arial, 12, false, blue);
    layoutRow("lblPercentCorrect", "fraRightWrong", "Win Rate: 0%", {120, 840, 2415, 375}, arial, 12, false, blue);
    // The animations and pictures have no text, so their family is empty and their size is 0.
    layoutRow("dxgSmileyLine", "frmMain", "", {240, 4440, 10455, 495}, QString(), 0, false, none);
    layoutRow("dxgDancingSmiley", "frmMain", "", {9240, 840, 855, 855}, QString(), 0, false, none);
    // The two pictures share one place, and the tests below only ever see one of them shown at a
    // time.
    layoutRow("imgCorrect", "frmMain", "", {1680, 4920, 1995, 1995}, QString(), 0, false, none);
    layoutRow("imgWrong", "frmMain", "", {1680, 4920, 1995, 1995}, QString(), 0, false, none);
}

void tst_frmMain::layout()
{
    // The scripted question E is what makes the caption column match, for example "E" on
    // lblLetter.
    SinglePlayer game;
    verifyLayoutRow(game.screen.window());
}

void tst_frmMain::questionFromScriptedDraws()
{
    // The screen is built unshown so the whole draw script, ApplauseDraw included, can be replaced
    // before Show draws the question.
    SinglePlayer game(false);
    // Trace: the first drawOf(4) gives the question letter 4 ("E"). Of the next six draws, 4
    // matches the question and the repeated 1 and 2 are duplicates. The three kept values 1, 2 and
    // 3 become the wrong answers, with 4 itself in slot 2.
    game.platform.random.values = {drawOf(4), drawOf(4), drawOf(1), drawOf(1), drawOf(2), drawOf(2), drawOf(3)};
    game.screen.Show();
    frmMain &s = game.screen;

    QCOMPARE(s.question.QuestionLetter, qint16(4));
    QCOMPARE(s.lblLetter()->text(), QStringLiteral("E"));
    // Slot 2 holds letter 4, the question letter, which is why SlotOfE is 2.
    QCOMPARE(s.question.AnswerLetters, (AnswerSlots::Letters{1, 2, 4, 3}));
    QCOMPARE(s.lblAnswer[0]->text(), QStringLiteral("1)  b"));
    QCOMPARE(s.lblAnswer[1]->text(), QStringLiteral("2)  c"));
    QCOMPARE(s.lblAnswer[2]->text(), QStringLiteral("3)  e"));
    QCOMPARE(s.lblAnswer[3]->text(), QStringLiteral("4)  d"));
    // Every draw, the rejected ones included, is a PickLetterIndex of its own with its own reseed.
    QCOMPARE(game.platform.random.draws, 7);
    QCOMPARE(game.platform.random.reseeds, 7);
}

// failAt lists the draws that throw. reported says whether the load is expected to show one
// critical error box.
void tst_frmMain::newQuestionRecoversOnce_data()
{
    QTest::addColumn<QList<int>>("failAt");
    QTest::addColumn<bool>("reported");
    QTest::newRow("a failure draws the question again") << QList<int>{1} << false;
    QTest::newRow("a failure in the answers draws again") << QList<int>{3} << false;
    // Draw 1 fails and the retry's third draw fails too: a second failure is not retried, so the
    // error reaches the load's report.
    QTest::newRow("a second failure goes to the load") << QList<int>{1, 3} << true;
}

void tst_frmMain::newQuestionRecoversOnce()
{
    QFETCH(QList<int>, failAt);
    QFETCH(bool, reported);

    // The screen is assembled by hand because the failing generator has to sit inside
    // modFunctions, which the fixture does not allow.
    FakePlatform platform;
    FailingRandom random;
    random.failAt = failAt;
    modFunctions functions(random);
    // The letter tables are loaded before Show, because the checks below read letters through
    // UpperLetters and LowerLetters.
    functions.LoadLetterTables();
    Services services = platform.services();
    services.functions = &functions;
    // The menu form exists alongside the screen under the name frmMenu.
    StubForm menu(QStringLiteral("frmMenu"), services);
    frmMain screen(services);
    // Two questions are scripted so a retry has fresh draws to take. Where the failure falls
    // decides which values the retry lands on.
    scriptQuestion(random, QuestionE, {1, 2, 3});
    scriptQuestion(random, 7, {8, 9, 10});
    screen.Show();

    if (reported) {
        QCOMPARE(platform.messages.shown.size(), 1);
        QCOMPARE(platform.messages.shown[0].style, MessageStyle::OkCritical);
        // The box text is whatever ErrorReport builds from the thrown message, so it is compared
        // through the same function rather than as a fixed string.
        QCOMPARE(platform.messages.shown[0].text, ErrorReport::text(QStringLiteral("Device unavailable")));
    } else {
        // Letters are read back from the screen rather than named, because the retried question
        // depends on where the failure fell.
        QVERIFY(platform.messages.shown.isEmpty());
        // All four slots were filled again from the new letter.
        QCOMPARE(screen.lblLetter()->text(), functions.UpperLetters(screen.question.QuestionLetter));
        const int slot = rightSlot(screen);
        QCOMPARE(screen.question.AnswerLetters[std::size_t(slot)], screen.question.QuestionLetter);
        for (int k = 0; k < 4; ++k) {
            // For example, slot 2 with letter 4 gives "3)  " followed by "e".
            QCOMPARE(screen.lblAnswer[std::size_t(k)]->text(),
                     AnswerSlots::prefix(k) + functions.LowerLetters(screen.question.AnswerLetters[std::size_t(k)]));
        }
    }
    // The load goes on with the tally either way.
    QCOMPARE(screen.lblPercentCorrect->text(), QStringLiteral("Win Rate: 0%"));
}

// A right pick counts once, cheers and beeps nothing, shows the smileys and the right picture,
// closes all four answers, and moves focus to Next Question. Next Question then restores an open
// question.
void tst_frmMain::rightPick()
{
    SinglePlayer game;
    frmMain &s = game.screen;
    QTest::mouseClick(s.lblAnswer[SlotOfE], Qt::LeftButton);

    QCOMPARE(s.lblCorrect->text(), QStringLiteral("1"));
    QCOMPARE(s.lblWrong->text(), QStringLiteral("0"));
    QCOMPARE(s.lblPercentCorrect->text(), QStringLiteral("Win Rate: 100%"));
    QCOMPARE(game.platform.player.played, QStringList{game.soundPath(QStringLiteral("\\Sounds\\Applause.wav"))});
    QCOMPARE(game.platform.beeper.beeps, 0);
    QVERIFY(game.platform.messages.shown.isEmpty());
    QVERIFY(!s.dxgDancingSmiley->isHidden() && !s.dxgSmileyLine->isHidden());
    QVERIFY(!s.imgCorrect->isHidden());
    QVERIFY(s.imgWrong->isHidden());
    for (LetterLabel *answer : s.lblAnswer)
        QVERIFY(!answer->isEnabled());
    // The question stays black and only the chosen slot 2 is red.
    QCOMPARE(letterColours(s), QStringLiteral("KKKRK"));
    QVERIFY(s.cmdNewQuestion->isEnabled());
    // Focus is moved onto Next Question, which is why key presses after a right answer go to that
    // button.
    QCOMPARE(s.window()->focusWidget(), s.cmdNewQuestion);

    // Next Question: a fresh question, open and black, the pictures gone.
    scriptQuestion(game.platform.random, 0, {5, 6, 7});
    QTest::mouseClick(s.cmdNewQuestion, Qt::LeftButton);
    QCOMPARE(s.lblLetter()->text(), QStringLiteral("A"));
    QCOMPARE(s.lblAnswer[0]->text(), QStringLiteral("1)  a"));
    for (LetterLabel *answer : s.lblAnswer)
        QVERIFY(answer->isEnabled());
    QCOMPARE(letterColours(s), QStringLiteral("KKKKK"));
    QVERIFY(s.dxgDancingSmiley->isHidden() && s.dxgSmileyLine->isHidden());
    QVERIFY(s.imgCorrect->isHidden() && s.imgWrong->isHidden());
    QVERIFY(!s.cmdNewQuestion->isEnabled());
    // Next Question clears the question but keeps the tally.
    QCOMPARE(s.lblCorrect->text(), QStringLiteral("1"));
}

// A wrong pick shows the try-again box, plays the wrong-answer sound and counts once. The answers
// stay open, so another pick can follow.
void tst_frmMain::wrongPick()
{
    SinglePlayer game;
    frmMain &s = game.screen;
    QString coloursDuringBox;
    // The colours are captured while the box is up, because the red mark on the picked answer is
    // gone once the box is closed.
    game.platform.messages.whileShown = [&](const ShownMessage &) { coloursDuringBox = letterColours(s); };
    QTest::mouseClick(s.lblAnswer[0], Qt::LeftButton);

    QCOMPARE(game.platform.messages.shown.size(), 1);
    const ShownMessage &box = game.platform.messages.shown[0];
    QCOMPARE(box.text, QStringLiteral("Incorrect.  Please Try Again."));
    QCOMPARE(box.title, QStringLiteral("Incorrect Answer"));
    QCOMPARE(box.style, MessageStyle::OkExclamation);
    QCOMPARE(coloursDuringBox, QStringLiteral("KRKKK"));
    QCOMPARE(game.platform.player.played, QStringList{game.soundPath(QStringLiteral("\\Sounds\\peeeooop.wav"))});
    QCOMPARE(s.lblCorrect->text(), QStringLiteral("0"));
    QCOMPARE(s.lblWrong->text(), QStringLiteral("1"));
    QCOMPARE(s.lblPercentCorrect->text(), QStringLiteral("Win Rate: 0%"));
    QCOMPARE(letterColours(s), QStringLiteral("KKKKK"));
    for (LetterLabel *answer : s.lblAnswer)
        QVERIFY(answer->isEnabled());
    QVERIFY(!s.imgWrong->isHidden());
    QVERIFY(s.imgCorrect->isHidden());
    QVERIFY(s.dxgDancingSmiley->isHidden() && s.dxgSmileyLine->isHidden());
    QVERIFY(!s.cmdNewQuestion->isEnabled());
}

// Each wrong pick counts, even the same one repeated. Then one right pick out of three answers
// gives a win rate of 33%.
void tst_frmMain::sameWrongAnswerTwiceThenRight()
{
    SinglePlayer game;
    frmMain &s = game.screen;
    QTest::mouseClick(s.lblAnswer[3], Qt::LeftButton);
    QTest::mouseClick(s.lblAnswer[3], Qt::LeftButton);
    QCOMPARE(s.lblWrong->text(), QStringLiteral("2"));
    QTest::mouseClick(s.lblAnswer[SlotOfE], Qt::LeftButton);

    QCOMPARE(game.platform.messages.shown.size(), 2);
    QCOMPARE(s.lblCorrect->text(), QStringLiteral("1"));
    QCOMPARE(s.lblWrong->text(), QStringLiteral("2"));
    QCOMPARE(s.lblPercentCorrect->text(), QStringLiteral("Win Rate: 33%"));
    QVERIFY(!s.imgCorrect->isHidden());
    QVERIFY(s.imgWrong->isHidden());
}

// With sound off, a wrong pick is silent and a right pick gives one beep instead of the applause
// file.
void tst_frmMain::soundOff()
{
    SinglePlayer game;
    frmMain &s = game.screen;
    QTest::mouseClick(s.optSoundOff, Qt::LeftButton);
    QVERIFY(s.optSoundOff->isChecked());
    QVERIFY(!s.optSoundOn->isChecked());

    QTest::mouseClick(s.lblAnswer[0], Qt::LeftButton);
    QVERIFY(game.platform.player.played.isEmpty());
    QCOMPARE(game.platform.beeper.beeps, 0);
    QTest::mouseClick(s.lblAnswer[SlotOfE], Qt::LeftButton);
    QVERIFY(game.platform.player.played.isEmpty());
    QCOMPARE(game.platform.beeper.beeps, 1);
    // No cheer is drawn while sound is off.
    QCOMPARE(game.platform.random.values, QList<float>{ApplauseDraw});

    // Switching back on is read at the next answer.
    QTest::mouseClick(s.optSoundOn, Qt::LeftButton);
    // Next Question is clicked so the question is open again. wrongSlot then finds a slot that is
    // not the match.
    QTest::mouseClick(s.cmdNewQuestion, Qt::LeftButton);
    QTest::mouseClick(s.lblAnswer[std::size_t(wrongSlot(s))], Qt::LeftButton);
    QCOMPARE(game.platform.player.played, QStringList{game.soundPath(QStringLiteral("\\Sounds\\peeeooop.wav"))});
}

// One row for the correct counter and one for the wrong counter, each starting at 32767, the
// largest qint16.
void tst_frmMain::counterOverflow_data()
{
    QTest::addColumn<bool>("right");
    QTest::newRow("correct at 32767") << true;
    QTest::newRow("wrong at 32767") << false;
}

void tst_frmMain::counterOverflow()
{
    QFETCH(bool, right);
    SinglePlayer game;
    frmMain &s = game.screen;
    const AnswerTally::Entry entry = right ? AnswerTally::Correct : AnswerTally::Wrong;
    QLabel *label = right ? s.lblCorrect : s.lblWrong;
    // The tally and its label are both set so the screen starts in step at the limit.
    s.Tally.set(entry, 32767);
    label->setText(QStringLiteral("32767"));

    QTest::mouseClick(s.lblAnswer[std::size_t(right ? SlotOfE : 0)], Qt::LeftButton);

    QList<ShownMessage> critical;
    // Only critical boxes are kept, since a wrong pick also shows the exclamation try-again box.
    for (const ShownMessage &box : std::as_const(game.platform.messages.shown)) {
        if (box.style == MessageStyle::OkCritical)
            critical << box;
    }
    QCOMPARE(critical.size(), 1);
    QCOMPARE(critical[0].text, ErrorReport::text(QStringLiteral("Overflow")));
    // The overflowing count is left at 32767 rather than wrapping, and the label is not rewritten.
    QCOMPARE(s.Tally[entry], qint16(32767));
    QCOMPARE(label->text(), QStringLiteral("32767"));
    // The answer's other steps still ran.
    QCOMPARE(s.cmdNewQuestion->isEnabled(), right);
    QCOMPARE(s.lblPercentCorrect->text(), right ? QStringLiteral("Win Rate: 100%") : QStringLiteral("Win Rate: 0%"));
    // A wrong pick shows two boxes: the overflow report and the try-again box.
    if (!right)
        QCOMPARE(game.platform.messages.shown.size(), 2);
}

// control is the widget that gets the key press. judged is the slot the key should answer, where
// '1' to '4' map to slots 0 to 3, or -1 when the key must be ignored.
void tst_frmMain::keys_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<char>("key");
    QTest::addColumn<int>("judged");
    QTest::newRow("2 on Exit") << QStringLiteral("cmdExit") << '2' << 1;
    QTest::newRow("3 on Print") << QStringLiteral("optPrint") << '3' << 2;
    QTest::newRow("1 on Script") << QStringLiteral("optScript") << '1' << 0;
    QTest::newRow("4 on Question") << QStringLiteral("cmdFontLetter") << '4' << 3;
    QTest::newRow("3 on Answers") << QStringLiteral("cmdFontAnswer") << '3' << 2;
    QTest::newRow("1 on On") << QStringLiteral("optSoundOn") << '1' << 0;
    QTest::newRow("4 on Off") << QStringLiteral("optSoundOff") << '4' << 3;
    QTest::newRow("5 does nothing") << QStringLiteral("optPrint") << '5' << -1;
    QTest::newRow("0 does nothing") << QStringLiteral("cmdExit") << '0' << -1;
    QTest::newRow("a letter does nothing") << QStringLiteral("optPrint") << 'a' << -1;
}

void tst_frmMain::keys()
{
    QFETCH(QString, control);
    QFETCH(char, key);
    QFETCH(int, judged);

    SinglePlayer game;
    frmMain &s = game.screen;
    // -1 stays if no box is shown. A wrong pick's red mark is only visible inside the box
    // callback.
    int picked = -1;
    game.platform.messages.whileShown = [&](const ShownMessage &) { picked = redAnswer(s); };
    auto *target = s.window()->findChild<QWidget *>(control);
    QVERIFY(target);
    QTest::keyClick(target, key);

    // A right pick shows no box, so its red mark is read after the key, when it is still shown.
    if (judged == SlotOfE) {
        QCOMPARE(redAnswer(s), SlotOfE);
        QCOMPARE(s.lblCorrect->text(), QStringLiteral("1"));
    } else if (judged >= 0) {
        QCOMPARE(picked, judged);
        QCOMPARE(s.lblWrong->text(), QStringLiteral("1"));
    } else {
        QVERIFY(game.platform.messages.shown.isEmpty());
        QCOMPARE(s.lblCorrect->text(), QStringLiteral("0"));
        QCOMPARE(s.lblWrong->text(), QStringLiteral("0"));
    }
}

// Key '3' answers slot 2, the right answer, from any focused control. Once answered, digits no
// longer count, whether sent to Next Question or to other controls.
void tst_frmMain::digitsAfterARightAnswerDoNothing()
{
    SinglePlayer game;
    frmMain &s = game.screen;
    QTest::keyClick(s.cmdExit, '3');
    QCOMPARE(s.lblCorrect->text(), QStringLiteral("1"));
    QCOMPARE(s.window()->focusWidget(), s.cmdNewQuestion);

    // Next Question passes no keys on.
    QTest::keyClick(s.cmdNewQuestion, '3');
    QTest::keyClick(s.cmdNewQuestion, '1');
    // The answered question is closed to keys as it is to clicks, so it is not counted again.
    QTest::keyClick(s.cmdExit, '3');
    QTest::keyClick(s.optPrint, '1');
    QVERIFY(game.platform.messages.shown.isEmpty());
    QCOMPARE(s.lblCorrect->text(), QStringLiteral("1"));
    QCOMPARE(s.lblWrong->text(), QStringLiteral("0"));
    QCOMPARE(s.lblPercentCorrect->text(), QStringLiteral("Win Rate: 100%"));
    // Only the single applause sound was played, so none of the later digits was judged.
    QCOMPARE(game.platform.player.played.size(), 1);

    // The next question takes keys again.
    QTest::mouseClick(s.cmdNewQuestion, Qt::LeftButton);
    // '1' + wrongSlot turns a slot into its key, for example slot 1 becomes '2'.
    QTest::keyClick(s.cmdExit, char('1' + wrongSlot(s)));
    QCOMPARE(s.lblWrong->text(), QStringLiteral("1"));
}

// closeBox picks the window's close box or the Exit button. answer is the reply queued for the
// quit box.
void tst_frmMain::closing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<int>("answer");
    QTest::newRow("Exit, No") << false << MessageAnswer::No;
    QTest::newRow("Exit, Yes") << false << MessageAnswer::Yes;
    QTest::newRow("close box, No") << true << MessageAnswer::No;
    QTest::newRow("close box, Yes") << true << MessageAnswer::Yes;
}

void tst_frmMain::closing()
{
    QFETCH(bool, closeBox);
    QFETCH(int, answer);

    SinglePlayer game;
    frmMain &s = game.screen;
    // A wrong pick leaves state behind, a count and a picture, so a No reply can be shown to keep
    // it.
    QTest::mouseClick(s.lblAnswer[0], Qt::LeftButton);
    const QString question = s.lblLetter()->text();
    // Earlier boxes are cleared so only the quit box is counted, and the reply is queued before it
    // appears.
    game.platform.messages.shown.clear();
    game.platform.messages.answers = {answer};

    if (closeBox)
        s.window()->close();
    else
        QTest::mouseClick(s.cmdExit, Qt::LeftButton);

    QCOMPARE(game.platform.messages.shown.size(), 1);
    const ShownMessage &box = game.platform.messages.shown[0];
    QCOMPARE(box.text, QStringLiteral("Are you sure you want to quit this game?"));
    QCOMPARE(box.title, QStringLiteral("Quit This Game?"));
    QCOMPARE(box.style, MessageStyle::YesNoExclamation);
    // No keeps the screen loaded with the same question, tally and picture, and the menu is not
    // loaded.
    if (answer == MessageAnswer::No) {
        QVERIFY(s.isLoaded());
        QVERIFY(s.window()->isVisible());
        QCOMPARE(s.lblLetter()->text(), question);
        QCOMPARE(s.lblWrong->text(), QStringLiteral("1"));
        QVERIFY(!s.imgWrong->isHidden());
        QVERIFY(!game.menu.isLoaded());
    } else {
        QVERIFY(!s.isLoaded());
        QVERIFY(game.menu.isLoaded());
        QVERIFY(game.menu.window()->isVisible());
    }
}

// With FailingQuitBox as the message service, Exit still unloads the screen and brings back the
// menu, and no box is recorded as shown.
void tst_frmMain::closingWithoutABoxReturnsToTheMenu()
{
    FakePlatform platform;
    FailingQuitBox messages;
    Services services = platform.services();
    services.messages = &messages;
    StubForm menu(QStringLiteral("frmMenu"), services);
    frmMain screen(services);
    screen.Show();
    QTest::mouseClick(screen.cmdExit, Qt::LeftButton);

    QVERIFY(!screen.isLoaded());
    QVERIFY(menu.isLoaded());
    QVERIFY(menu.window()->isVisible());
    QVERIFY(messages.shown.isEmpty());
}

// Every setting is changed and hover is armed before leaving with Yes. Showing the screen again
// restores the tally, options and fonts to the design state, while HoverArmed keeps its value.
void tst_frmMain::secondVisitStartsAfresh()
{
    SinglePlayer game;
    frmMain &s = game.screen;
    QTest::mouseClick(s.lblAnswer[SlotOfE], Qt::LeftButton);
    QTest::mouseClick(s.cmdNewQuestion, Qt::LeftButton);
    QTest::mouseClick(s.lblAnswer[std::size_t(wrongSlot(s))], Qt::LeftButton);
    QTest::mouseClick(s.optScript, Qt::LeftButton);
    QTest::mouseClick(s.optSoundOff, Qt::LeftButton);
    // The chooser is primed so the Answers button has a changed font to apply.
    game.platform.fontChooser.choice = FontChoice{QStringLiteral("Arial"), 30, false, true};
    QTest::mouseClick(s.cmdFontAnswer, Qt::LeftButton);
    s.Form_MouseMove();
    QVERIFY(s.HoverArmed);

    game.platform.messages.answers = {MessageAnswer::Yes};
    QTest::mouseClick(s.cmdExit, Qt::LeftButton);
    QVERIFY(!s.isLoaded());

    game.platform.messages.shown.clear();
    s.Show();
    QCOMPARE(s.lblCorrect->text(), QStringLiteral("0"));
    QCOMPARE(s.lblWrong->text(), QStringLiteral("0"));
    QCOMPARE(s.lblPercentCorrect->text(), QStringLiteral("Win Rate: 0%"));
    QVERIFY(s.optPrint->isChecked());
    QVERIFY(s.optSoundOn->isChecked());
    QVERIFY(!s.cmdNewQuestion->isEnabled());
    QList<QWidget *> letters{s.lblLetter()};
    letters.append(QList<QWidget *>(s.lblAnswer.begin(), s.lblAnswer.end()));
    for (QWidget *letter : letters) {
        QCOMPARE(letter->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(letter->font().pointSizeF(), 20.25);
        QVERIFY(letter->font().bold());
        QVERIFY(!letter->font().italic());
    }
    // The hover flag is the window's own: a load leaves it as it was.
    QVERIFY(s.HoverArmed);

    // rightSlot is used because the second visit draws a new question from the script.
    QTest::mouseClick(s.lblAnswer[std::size_t(rightSlot(s))], Qt::LeftButton);
    QCOMPARE(s.lblCorrect->text(), QStringLiteral("1"));
    QCOMPARE(s.lblPercentCorrect->text(), QStringLiteral("Win Rate: 100%"));
}

// Clicks near the right edge of each option button, past its caption, still check it. Script is
// checked before Print, so the question ends in Times New Roman.
void tst_frmMain::optionTakesClickAcrossItsPlace()
{
    SinglePlayer game;
    frmMain &s = game.screen;
    // Beside the caption, at the far end of the control's place: what is caption there depends on
    // the font the desktop gives for Arial.
    for (QRadioButton *option : {s.optScript, s.optPrint, s.optSoundOff, s.optSoundOn}) {
        // The point is 2 pixels in from the right edge at half the height, inside the button's own
        // rectangle.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(option->width() - 2, option->height() / 2));
        QVERIFY2(option->isChecked(), qPrintable(option->objectName()));
    }
    QCOMPARE(s.lblLetter()->font().family(), QStringLiteral("Times New Roman"));
}

// The question font is first set to Times New Roman 36, italic and not bold. The letter type
// option then swaps only the family: size, bold and italic stay as they were for the question and
// for each answer.
void tst_frmMain::letterTypeKeepsSizeBoldItalic()
{
    SinglePlayer game;
    frmMain &s = game.screen;
    game.platform.fontChooser.choice = FontChoice{QStringLiteral("Times New Roman"), 36, false, true};
    QTest::mouseClick(s.cmdFontLetter, Qt::LeftButton);

    QTest::mouseClick(s.optScript, Qt::LeftButton);
    QVERIFY(s.optScript->isChecked());
    QCOMPARE(s.lblLetter()->font().family(), QStringLiteral("Script MT Bold"));
    QCOMPARE(s.lblLetter()->font().pointSizeF(), 36.0);
    QVERIFY(s.lblLetter()->font().italic());
    QVERIFY(!s.lblLetter()->font().bold());
    for (LetterLabel *answer : s.lblAnswer) {
        QCOMPARE(answer->font().family(), QStringLiteral("Script MT Bold"));
        QCOMPARE(answer->font().pointSizeF(), 20.25);
        QVERIFY(answer->font().bold());
        QVERIFY(!answer->font().italic());
    }

    QTest::mouseClick(s.optPrint, Qt::LeftButton);
    QCOMPARE(s.lblLetter()->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(s.lblLetter()->font().pointSizeF(), 36.0);
    QVERIFY(s.lblLetter()->font().italic());
    for (LetterLabel *answer : s.lblAnswer) {
        QCOMPARE(answer->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(answer->font().pointSizeF(), 20.25);
    }
    QVERIFY(game.platform.messages.shown.isEmpty());
}

// answers picks the Answers button or the Question button. ok says whether the chooser returns a
// font or leaves its choice unset, as a Cancel would.
void tst_frmMain::fontChooser_data()
{
    QTest::addColumn<bool>("answers");
    QTest::addColumn<bool>("ok");
    QTest::newRow("question, OK") << false << true;
    QTest::newRow("question, Cancel") << false << false;
    QTest::newRow("answers, OK") << true << true;
    QTest::newRow("answers, Cancel") << true << false;
}

void tst_frmMain::fontChooser()
{
    QFETCH(bool, answers);
    QFETCH(bool, ok);

    SinglePlayer game;
    frmMain &s = game.screen;
    // The chosen values differ from the design font in each field, so any field left unapplied
    // would show in the comparison.
    const FontChoice chosen{QStringLiteral("Liberation Sans"), 28.5f, false, true};
    if (ok)
        game.platform.fontChooser.choice = chosen;
    QTest::mouseClick(answers ? s.cmdFontAnswer : s.cmdFontLetter, Qt::LeftButton);

    // FontChoice fields in order: family, point size, bold, italic. The design font is Times New
    // Roman 20.25, bold and not italic.
    const FontChoice design{QStringLiteral("Times New Roman"), 20.25f, true, false};
    // Either button opens the chooser once, starting from the design font.
    QCOMPARE(game.platform.fontChooser.openedWith, QList<FontChoice>{design});
    const auto fontOf = [](const QWidget *w) {
        return FontChoice{w->font().family(), float(w->font().pointSizeF()), w->font().bold(), w->font().italic()};
    };
    // Only the target of an OK changes. The other labels, and every label after a Cancel, keep the
    // design font.
    QCOMPARE(fontOf(s.lblLetter()), ok && !answers ? chosen : design);
    for (LetterLabel *answer : s.lblAnswer)
        QCOMPARE(fontOf(answer), ok && answers ? chosen : design);
}

void tst_frmMain::hover_data()
{
    // Events: B background, Q the question, A0 to A3 the answers. Colours: the question, then the
    // answers; K black, R red.
    QTest::addColumn<QString>("events");
    // sound selects On or Off. spoken lists the targets whose letter sounds should play, in order.
    // colours is the expected letterColours string. armed is the expected HoverArmed after all
    // events.
    QTest::addColumn<bool>("sound");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<QString>("colours");
    QTest::addColumn<bool>("armed");
    const auto row = [](const char *name, const char *events, bool sound, const char *spoken, const char *colours,
                        bool armed) {
        QTest::newRow(name) << QString::fromLatin1(events) << sound << QString::fromLatin1(spoken)
                            << QString::fromLatin1(colours) << armed;
    };
    row("starts disarmed", "Q A1", true, "", "KKKKK", false);
    row("background arms, the question speaks", "B Q", true, "Q", "RKKKK", false);
    row("moving on the letter speaks once", "B Q Q Q", true, "Q", "RKKKK", false);
    row("background in between speaks again", "B Q B Q", true, "Q Q", "RKKKK", false);
    row("two letters in a row: only the first", "B A1 A2", true, "A1", "KKRKK", false);
    // Trace: B arms, A1 speaks letter 2, turns slot 1 red and disarms, and the second B re-arms
    // and paints everything black.
    row("background paints all black", "B A1 B", true, "A1", "KKKKK", true);
    // With sound off, B still arms, but the letters neither speak nor turn red, so the flag stays
    // set.
    row("sound off: nothing", "B Q A0", false, "", "KKKKK", true);
}

// Each event name calls the matching mouse-move handler directly, with no pointer involved.
void tst_frmMain::hover()
{
    QFETCH(QString, events);
    QFETCH(bool, sound);
    QFETCH(QString, spoken);
    QFETCH(QString, colours);
    QFETCH(bool, armed);

    SinglePlayer game;
    frmMain &s = game.screen;
    (sound ? s.optSoundOn : s.optSoundOff)->setChecked(true);
    // Maps "Q" to the question letter and "A<n>" to the letter in answer slot n, for building the
    // expected sound paths.
    const auto letterOf = [&](const QString &target) {
        return target == QLatin1String("Q") ? int(s.question.QuestionLetter)
                                            : int(s.question.AnswerLetters[target.mid(1).toUInt()]);
    };
    for (const QString &event : events.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (event == QLatin1String("B"))
            s.Form_MouseMove();
        else if (event == QLatin1String("Q"))
            s.QuestionLabel_MouseMove();
        else
            s.lblAnswer_MouseMove(int(event.mid(1).toUInt()));
    }
    QStringList expected;
    for (const QString &target : spoken.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        expected << game.letterSound(letterOf(target));
    QCOMPARE(game.platform.player.played, expected);
    QCOMPARE(letterColours(s), colours);
    QCOMPARE(s.HoverArmed, armed);
}

// Sends real pointer moves through the window handle, so hover depends on which widget lies under
// the pointer rather than on direct handler calls.
void tst_frmMain::hoverFollowsThePointer()
{
    SinglePlayer game;
    frmMain &s = game.screen;
    QWidget *window = s.window();
    // The window has to be exposed before moves through its handle reach the widgets.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QWindow *handle = window->windowHandle();
    const auto centreOf = [&](QWidget *w) { return w->mapTo(window, w->rect().center()); };
    // A point in twips with no child widget, checked just below, that serves as bare background.
    const QPoint background = twipsRect(4000, 600, 0, 0).topLeft();
    QVERIFY(!window->childAt(background));

    // Moves over other controls neither arm nor speak.
    for (QWidget *control :
         {static_cast<QWidget *>(s.cmdExit), static_cast<QWidget *>(s.optSoundOn), static_cast<QWidget *>(s.Frame2),
          static_cast<QWidget *>(s.lblWhatLetter), static_cast<QWidget *>(s.lblPercentCorrect)}) {
        QTest::mouseMove(handle, centreOf(control));
        QVERIFY2(!s.HoverArmed, qPrintable(control->objectName()));
    }
    // Moving over the question before any background move does not speak, since hover is still
    // disarmed.
    QTest::mouseMove(handle, centreOf(s.lblLetter()));
    QVERIFY(game.platform.player.played.isEmpty());

    QTest::mouseMove(handle, background);
    QVERIFY(s.HoverArmed);
    // Crossing a button after the background keeps hover armed: only a spoken letter disarms it.
    QTest::mouseMove(handle, centreOf(s.cmdFontLetter));
    QVERIFY(s.HoverArmed);
    QTest::mouseMove(handle, centreOf(s.lblAnswer[1]));
    // Slot 1 holds letter 2 in question E, so its sound is what plays.
    QCOMPARE(game.platform.player.played, QStringList{game.letterSound(2)});
    QCOMPARE(letterColours(s), QStringLiteral("KKRKK"));
    QVERIFY(!s.HoverArmed);
    // The offset point is still bare background. It re-arms hover and turns the red answer black.
    QTest::mouseMove(handle, background + QPoint(5, 5));
    QCOMPARE(letterColours(s), QStringLiteral("KKKKK"));
    QTest::mouseMove(handle, centreOf(s.lblLetter()));
    QCOMPARE(game.platform.player.played.size(), 2);
    QCOMPARE(game.platform.player.played.last(), game.letterSound(QuestionE));

    // Disabled answers, after a right answer, are neither letters nor background.
    QTest::mouseClick(s.lblAnswer[SlotOfE], Qt::LeftButton);
    // The question stays red from the last hover, and slot 2 is red from the right answer.
    QCOMPARE(letterColours(s), QStringLiteral("RKKRK"));
    game.platform.player.played.clear();
    QTest::mouseMove(handle, centreOf(s.lblAnswer[0]));
    // Moving over a disabled answer does not arm hover and does not repaint the letters.
    QVERIFY(!s.HoverArmed);
    QCOMPARE(letterColours(s), QStringLiteral("RKKRK"));
    QTest::mouseMove(handle, background);
    QTest::mouseMove(handle, centreOf(s.lblAnswer[1]));
    QVERIFY(game.platform.player.played.isEmpty());
    // The background move re-armed hover and turned the letters black. The disabled answer then
    // neither spoke nor disarmed.
    QCOMPARE(letterColours(s), QStringLiteral("KKKKK"));
    QVERIFY(s.HoverArmed);
}

void tst_frmMain::cleanup()
{
    // Fails the test just run if it left any window open, so later tests start without stray
    // windows.
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

// Builds the application object and runs every private slot as a test. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_frmMain)
#include "tst_frmmain.moc"
