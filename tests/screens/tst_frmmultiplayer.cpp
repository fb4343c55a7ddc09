// SPDX-License-Identifier: GPL-3.0-or-later
// The team screen: its layout and load, a whole match with steals, the win and the offer to play
// again, the close rule, the sound switch and hover-to-hear in the turn colours.

#include "AnimatedPicture.h"
#include "ModalBoxes.h"
#include "PictureBox.h"
#include "PlayScreenTesting.h"
#include "frmMultiPlayer.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

using namespace PlayScreenTesting;

namespace {

// The exact text of the first box of every match. It is compared once after Show and again after
// New Game in win, so both ways into a match must produce it word for word.
const QString Introduction = QStringLiteral(
    "BLUE TEAM, you're up first.  If you're right, you get 2 points.  But if you're wrong, the RED TEAM has the "
    "chance to steal for 1 point.  Good Luck!");

// Each scripted question: its letter, three other letters, and the cheer drawn if it is answered right.
void scriptTeamQuestion(ScriptedRandom &random, int letter)
{
    scriptQuestion(random, letter);
    // The cheer value goes after the question's own values, so each letter in Teams' list takes
    // one block of the script, in order.
    random.values << ApplauseDraw;
}

// Game supplies platform and screen. Teams scripts one question per letter, shows the screen, and
// adds helpers that answer, read the score labels, drain the recorded boxes and read the turn
// colours.
struct Teams : Game<frmMultiPlayer>
{
    // Letter 4 shows as E and letter 0 as A, which is what the tests expect for the first two
    // questions. The list must outlast every question a test plays, since several tests end by
    // checking that the script is not exhausted.
    explicit Teams(QList<int> letters = {4, 0, 12, 25, 7, 19, 9})
    {
        for (int letter : letters)
            scriptTeamQuestion(platform.random, letter);
        // Show raises the opening box before the constructor returns, so tests that look at later
        // boxes call boxes() first to drop it.
        screen.Show();
    }

    void answer(bool right)
    {
        // The slot helpers return an int index into lblAnswer. Clicking that label takes the same
        // path a player's mouse would.
        const int slot = right ? rightSlot(screen) : wrongSlot(screen);
        QTest::mouseClick(screen.lblAnswer[std::size_t(slot)], Qt::LeftButton);
    }

    // Reads the labels, not Match.Scores, as "blue:red", e.g. "2:0" after Blue's first right
    // answer. In win the labels and Match.Scores are set separately and can differ.
    QString scores() const { return screen.lblBlueScore->text() + QLatin1Char(':') + screen.lblRedScore->text(); }

    // The text of every box shown since the last call.
    QStringList boxes()
    {
        QStringList texts;
        for (const ShownMessage &box : std::as_const(platform.messages.shown))
            texts << box.text;
        // Clearing after copying makes each call return only the boxes raised since the previous
        // call, so a test can check its steps one at a time.
        platform.messages.shown.clear();
        return texts;
    }

    // What lblWhatLetter and the four answers are coloured: all "B" blue or all "R" red.
    QString turnColours() const
    {
        // lblWhatLetter comes first, then the four answers in slot order, giving five characters.
        // lblHebrewLetter is left out because it shows black in either turn, as
        // opensInItsDesignState checks.
        QString codes(QChar::fromLatin1(colourCode(screen.lblWhatLetter)));
        for (const LetterLabel *answer : screen.lblAnswer)
            codes += QChar::fromLatin1(colourCode(answer));
        return codes;
    }
};

// Five characters, matching turnColours: one for lblWhatLetter, then one for each of the four
// answers.
const QString AllBlue = QStringLiteral("BBBBB");
const QString AllRed = QStringLiteral("RRRRR");

} // namespace

class tst_frmMultiPlayer : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs a slot named cleanup after every test function, so each test must unload every
    // window it shows.
    void cleanup();
    void opensInItsDesignState();
    void layout_data();
    void layout();
    void wholeMatch();
    void win_data();
    void win();
    void closeRule_data();
    void closeRule();
    void closingWithoutABoxReturnsToTheMenu();
    void soundOffIsSilent();
    void keys();
    void hover_data();
    void hover();
};

// Builds the platform, menu and screen by hand instead of with Teams, so the box callback is in
// place before Show runs.
void tst_frmMultiPlayer::opensInItsDesignState()
{
    FakePlatform platform;
    StubForm menu(QStringLiteral("frmMenu"), platform.services());
    frmMultiPlayer s(platform.services());
    // One letter is enough because nothing is answered here; letter 4 gives the E checked below.
    scriptTeamQuestion(platform.random, 4);
    // Starts true, so the check after Show also fails if the box never calls whileShown.
    bool shownBehindTheBox = true;
    // Runs while the opening box is up and records whether the window is already visible. At that
    // moment both scores must read 0 and New Game must be disabled.
    platform.messages.whileShown = [&](const ShownMessage &) {
        shownBehindTheBox = s.window()->isVisible();
        QCOMPARE(s.lblBlueScore->text(), QStringLiteral("0"));
        QCOMPARE(s.lblRedScore->text(), QStringLiteral("0"));
        QVERIFY(!s.cmdNewGame->isEnabled());
    };
    s.Show();

    QCOMPARE(platform.messages.shown.size(), 1);
    QCOMPARE(platform.messages.shown[0].text, Introduction);
    QCOMPARE(platform.messages.shown[0].title, QStringLiteral("BLUE TEAM'S TURN"));
    QCOMPARE(platform.messages.shown[0].style, MessageStyle::OkOnly);
    // The introduction box comes before the window is shown.
    QVERIFY(!shownBehindTheBox);

    QWidget *window = s.window();
    QCOMPARE(window->objectName(), QStringLiteral("frmMultiPlayer"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Pipwick - Multi Players"));
    QVERIFY(window->isVisible());
    QVERIFY(window->windowState() & Qt::WindowMaximized);
    QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(!window->windowIcon().isNull());
    // normalGeometry is the restored size, which is not the maximised one. Its centre may sit up
    // to 2 pixels (Manhattan distance) from the centre of the available screen area, which allows
    // for rounding.
    const QRect restored = window->normalGeometry();
    QCOMPARE(restored.size(), twipsSize(10920, 6840));
    QVERIFY((restored.center() - window->screen()->availableGeometry().center()).manhattanLength() <= 2);
    // Focus starts on Menu, although New Game is first in the tab chain, because New Game is
    // disabled until a match ends.
    QCOMPARE(window->focusWidget(), s.cmdMenu);
    QCOMPARE(focusChain(s.cmdNewGame),
             QStringLiteral("cmdNewGame cmdMenu optPrint optScript cmdFontLetter cmdFontAnswer optSoundOn optSoundOff")
                 .split(QLatin1Char(' ')));

    QVERIFY(s.optPrint->isChecked());
    QVERIFY(s.optSoundOn->isChecked());
    QVERIFY(!s.cmdNewGame->isEnabled());
    // At the start Blue both holds the turn and asks next, and no steal is open.
    QVERIFY(s.Match.BlueTurn);
    QVERIFY(s.Match.BlueAsksNext);
    QVERIFY(!s.Match.StealTurn);
    QCOMPARE(s.lblHebrewLetter()->text(), QStringLiteral("E"));
    // The third answer is the right one for E, which the keys test relies on.
    QCOMPARE(s.lblAnswer[2]->text(), QStringLiteral("3)  e"));
    QCOMPARE(int(Controls::textColor(s.lblHebrewLetter())), int(Controls::Black));
    QCOMPARE(int(Controls::textColor(s.lblWhatLetter)), int(Controls::Blue));
    for (LetterLabel *answer : s.lblAnswer)
        QCOMPARE(int(Controls::textColor(answer)), int(Controls::Blue));
    QCOMPARE(s.dxgDancingSmiley->file(), platform.folder.fullPath(QStringLiteral("\\Sounds\\DancingSmiley.gif")));
    QCOMPARE(s.dxgSmileyLine->file(), platform.folder.fullPath(QStringLiteral("\\Sounds\\SmileyLine.gif")));
    QVERIFY(s.dxgDancingSmiley->isHidden() && s.imgCorrect->isHidden() && s.imgWrong->isHidden());
}

// Each row names a control, its parent, its caption, four geometry numbers, a font family and
// size, a flag, and an expected text colour. The colour is -1 (none) where no colour is expected.
// verifyLayoutRow compares the current row against the live window.
void tst_frmMultiPlayer::layout_data()
{
    layoutColumns();
    const QString arial = QStringLiteral("Arial");
    const QString times = QStringLiteral("Times New Roman");
    // Colours travel as ints cast from Controls values, so the rows can hold them as plain
    // numbers.
    const int none = -1, blue = int(Controls::Blue), red = int(Controls::Red), black = int(Controls::Black);
    layoutRow("cmdNewGame", "frmMultiPlayer", "&New Game", {8880, 5640, 1695, 495}, arial, 12, false, none);
    layoutRow("cmdMenu", "frmMultiPlayer", "&Menu", {8880, 6240, 1695, 495}, arial, 12, false, none);
    layoutRow("fraLetterType", "frmMultiPlayer", "Letter Type", {5640, 1200, 2655, 1575}, arial, 12, true, none);
    layoutRow("optPrint", "fraLetterType", "&Print", {480, 480, 1815, 375}, arial, 12, true, none);
    layoutRow("optScript", "fraLetterType", "&Script", {480, 960, 1455, 495}, QStringLiteral("Script MT Bold"), 15.75,
              true, none);
    layoutRow("Frame2", "frmMultiPlayer", "Set Font", {5640, 2880, 2655, 1575}, arial, 12, true, none);
    layoutRow("cmdFontLetter", "Frame2", "&Question", {480, 360, 1815, 495}, arial, 12, false, none);
    layoutRow("cmdFontAnswer", "Frame2", "&Answers", {480, 960, 1815, 495}, arial, 12, false, none);
    layoutRow("Frame1", "frmMultiPlayer", "Sound", {8640, 2280, 1695, 1215}, arial, 12, true, none);
    layoutRow("optSoundOn", "Frame1", "&On", {360, 360, 975, 255}, arial, 12, true, none);
    layoutRow("optSoundOff", "Frame1", "O&ff", {360, 720, 1095, 375}, arial, 12, true, none);
    layoutRow("lblWhatLetter", "frmMultiPlayer", "Match This Letter:", {360, 240, 2415, 495}, arial, 12, true, blue);
    // The caption E comes from the first scripted letter, 4.
    layoutRow("lblHebrewLetter", "frmMultiPlayer", "E", {2760, 120, 0, 0}, times, 20.25, true, black);
    layoutRow("lblAnswer_0", "frmMultiPlayer", "1)  f", {360, 1320, 0, 0}, times, 20.25, true, blue);
    layoutRow("lblAnswer_3", "frmMultiPlayer", "4)  h", {360, 3840, 0, 0}, times, 20.25, true, blue);
    layoutRow("fraRightWrong", "frmMultiPlayer", "", {5400, 5520, 3135, 1215}, arial, 12, true, blue);
    layoutRow("Label1", "fraRightWrong", "Blue Team:", {120, 240, 1335, 375}, arial, 12, true, blue);
    layoutRow("Label2", "fraRightWrong", "Red Team:", {1680, 240, 1335, 375}, arial, 12, true, red);
    layoutRow("lblBlueScore", "fraRightWrong", "0", {480, 720, 615, 255}, arial, 12, true, blue);
    layoutRow("lblRedScore", "fraRightWrong", "0", {1920, 720, 615, 255}, arial, 12, true, red);
    layoutRow("dxgSmileyLine", "frmMultiPlayer", "", {360, 4680, 10455, 495}, QString(), 0, false, none);
    layoutRow("dxgDancingSmiley", "frmMultiPlayer", "", {9120, 360, 855, 855}, QString(), 0, false, none);
    layoutRow("imgCorrect", "frmMultiPlayer", "", {1680, 5040, 1995, 1995}, QString(), 0, false, none);
    layoutRow("imgWrong", "frmMultiPlayer", "", {1680, 5040, 1995, 1995}, QString(), 0, false, none);
}

void tst_frmMultiPlayer::layout()
{
    // Teams shows the screen with its first question loaded, so captions such as "E" and "1)  f"
    // match the rows.
    Teams game;
    verifyLayoutRow(game.screen.window());
}

void tst_frmMultiPlayer::wholeMatch()
{
    Teams game;
    frmMultiPlayer &s = game.screen;
    // Drops the introduction box so that shown[0] below is the scoring box.
    game.boxes();

    // Blue right on the first try: the box comes while the label still shows the old score.
    QString blueLabelDuringBox;
    bool smilingDuringBox = false;
    game.platform.messages.whileShown = [&](const ShownMessage &) {
        blueLabelDuringBox = s.lblBlueScore->text();
        smilingDuringBox = !s.imgCorrect->isHidden() && !s.dxgDancingSmiley->isHidden();
    };
    game.answer(true);
    QCOMPARE(game.platform.messages.shown[0].title, QStringLiteral("BLUE TEAM SCORES"));
    QCOMPARE(game.platform.messages.shown[0].style, MessageStyle::OkOnly);
    QCOMPARE(game.boxes(), QStringList{QStringLiteral("BLUE TEAM scores 2 points!")});
    // The label still shows the old score while the box is up; it changes only once the box is
    // dismissed.
    QCOMPARE(blueLabelDuringBox, QStringLiteral("0"));
    QVERIFY(smilingDuringBox);
    // Cleared so that later boxes do not overwrite what was captured.
    game.platform.messages.whileShown = nullptr;
    QCOMPARE(game.scores(), QStringLiteral("2:0"));
    // A right answer plays only the applause sound.
    QCOMPARE(game.platform.player.played, QStringList{game.soundPath(QStringLiteral("\\Sounds\\Applause.wav"))});
    // The next question is Red's, open, in red, with the pictures gone.
    QVERIFY(!s.Match.BlueTurn);
    QCOMPARE(game.turnColours(), AllRed);
    QCOMPARE(s.lblHebrewLetter()->text(), QStringLiteral("A"));
    for (LetterLabel *answer : s.lblAnswer)
        QVERIFY(answer->isEnabled());
    QVERIFY(s.imgCorrect->isHidden() && s.dxgDancingSmiley->isHidden() && s.dxgSmileyLine->isHidden());

    // Red's own first try also scores 2, and the turn passes back to Blue.
    game.answer(true);
    QCOMPARE(game.boxes(), QStringList{QStringLiteral("RED TEAM scores 2 points!")});
    QCOMPARE(game.scores(), QStringLiteral("2:2"));
    QVERIFY(s.Match.BlueTurn);
    QCOMPARE(game.turnColours(), AllBlue);

    // Blue misses: the buzz, the frown, the box naming Red, and the question turns red.
    game.platform.player.played.clear();
    QString coloursDuringBox;
    game.platform.messages.whileShown = [&](const ShownMessage &) { coloursDuringBox = game.turnColours(); };
    game.answer(false);
    game.platform.messages.whileShown = nullptr;
    QCOMPARE(game.platform.messages.shown[0].title, QStringLiteral("Incorrect Answer"));
    QCOMPARE(game.platform.messages.shown[0].style, MessageStyle::OkExclamation);
    QCOMPARE(game.boxes(), QStringList{QStringLiteral("Incorrect.  The RED TEAM gets a chance to steal.")});
    QCOMPARE(game.platform.player.played, QStringList{game.soundPath(QStringLiteral("\\Sounds\\Buzzer.wav"))});
    // Index 0 of the colour string is lblWhatLetter, so the clicked wrong answer sits at 1 + its
    // slot. It shows black (K) while the box is up.
    QCOMPARE(coloursDuringBox.at(1 + wrongSlot(s)), QLatin1Char('K'));
    QVERIFY(!s.imgWrong->isHidden());
    QVERIFY(s.imgCorrect->isHidden());
    QVERIFY(!s.Match.BlueTurn);
    QVERIFY(s.Match.StealTurn);
    QCOMPARE(game.turnColours(), AllRed);
    // A miss scores nothing: the labels stay at 2:2.
    QCOMPARE(game.scores(), QStringLiteral("2:2"));

    // Red steals for 1 point; the next question is still Red's own first try.
    game.answer(true);
    QCOMPARE(game.boxes(), QStringList{QStringLiteral("RED TEAM scores 1 point!")});
    // A steal adds 1 to the stealing team: 2 + 1 = 3 for Red.
    QCOMPARE(game.scores(), QStringLiteral("2:3"));
    QVERIFY(!s.Match.BlueTurn);
    QVERIFY(!s.Match.StealTurn);
    QCOMPARE(game.turnColours(), AllRed);

    game.answer(true);
    QCOMPARE(game.boxes(), QStringList{QStringLiteral("RED TEAM scores 2 points!")});
    // Red's own question adds 2: 3 + 2 = 5.
    QCOMPARE(game.scores(), QStringLiteral("2:5"));
    QCOMPARE(game.turnColours(), AllBlue);

    // Blue misses, Red misses too, Blue takes it back for 1 point.
    game.answer(false);
    // Two misses in a row. Each box names the other team as the one that may steal.
    game.answer(false);
    QCOMPARE(game.boxes(),
             QStringList({QStringLiteral("Incorrect.  The RED TEAM gets a chance to steal."),
                          QStringLiteral("Incorrect.  The BLUE TEAM gets a chance to steal.")}));
    // After Red's failed steal the question comes back to Blue, shown in blue.
    QCOMPARE(game.turnColours(), AllBlue);
    game.answer(true);
    QCOMPARE(game.boxes(), QStringList{QStringLiteral("BLUE TEAM scores 1 point!")});
    // Blue's steal adds 1: 2 + 1 = 3.
    QCOMPARE(game.scores(), QStringLiteral("3:5"));
    QCOMPARE(game.turnColours(), AllRed);
    // The scripted letters outlasted every draw this match made.
    QVERIFY(!game.platform.random.exhausted);
}

void tst_frmMultiPlayer::win_data()
{
    // Columns: the starting scores, whether the winning answer is a steal, the winner's name, the
    // labels at the win, and the answer given to the play-again box.
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("red");
    QTest::addColumn<bool>("steal");
    QTest::addColumn<QString>("winner");
    QTest::addColumn<QString>("final");
    QTest::addColumn<int>("answer");
    // 19 + 2 = 21 and 20 + 2 = 22 both win, and in the steal rows 20 + 1 = 21 wins for Red.
    QTest::newRow("Blue 19 reaches 21, No")
        << 19 << 7 << false << QStringLiteral("BLUE TEAM") << QStringLiteral("21:7") << MessageAnswer::No;
    QTest::newRow("Blue 20 reaches 22, Yes")
        << 20 << 18 << false << QStringLiteral("BLUE TEAM") << QStringLiteral("22:18") << MessageAnswer::Yes;
    QTest::newRow("Red 20 steals to 21, No")
        << 15 << 20 << true << QStringLiteral("RED TEAM") << QStringLiteral("15:21") << MessageAnswer::No;
    QTest::newRow("Red 20 steals to 21, Yes")
        << 15 << 20 << true << QStringLiteral("RED TEAM") << QStringLiteral("15:21") << MessageAnswer::Yes;
}

void tst_frmMultiPlayer::win()
{
    QFETCH(int, blue);
    QFETCH(int, red);
    QFETCH(bool, steal);
    QFETCH(QString, winner);
    QFETCH(QString, final);
    QFETCH(int, answer);

    Teams game;
    frmMultiPlayer &s = game.screen;
    // Both the counted scores and the labels are set, so the screen starts from the same score in
    // both places.
    s.Match.Scores = {qint16(blue), qint16(red)};
    s.lblBlueScore->setText(QString::number(blue));
    s.lblRedScore->setText(QString::number(red));
    // In a steal row Blue misses first, so Red's right answer below is a 1-point steal.
    if (steal)
        game.answer(false);
    game.boxes();
    // The scoring box gets Ok and the winner box gets the row's answer. The third box takes
    // whatever answer the queue gives it after those two.
    game.platform.messages.answers = {MessageAnswer::Ok, answer};
    QString scoresAtTheWin;
    // Unlike the scoring box in wholeMatch, the winner box comes after the labels show the final
    // score.
    game.platform.messages.whileShown = [&](const ShownMessage &box) {
        if (box.title == QLatin1String("WE HAVE A WINNER!"))
            scoresAtTheWin = game.scores();
    };
    game.answer(true);
    game.platform.messages.whileShown = nullptr;

    QCOMPARE(scoresAtTheWin, final);
    const QList<ShownMessage> shown = game.platform.messages.shown;
    // Three boxes: the score, the winner, and then either the new match's opening box or the
    // game-over box.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[1].text, QStringLiteral("The ") + winner + QStringLiteral(" wins!\r\nDo you want to play again?"));
    QCOMPARE(shown[1].title, QStringLiteral("WE HAVE A WINNER!"));
    QCOMPARE(shown[1].style, MessageStyle::YesNo);

    if (answer == MessageAnswer::Yes) {
        // A new match: the labels at 0 and the scores counted from 0, whatever the last match left.
        QCOMPARE(shown[2].title, QStringLiteral("BLUE TEAM'S TURN"));
        QCOMPARE(game.scores(), QStringLiteral("0:0"));
        QVERIFY(s.Match.BlueTurn);
        QCOMPARE(game.turnColours(), AllBlue);
        for (LetterLabel *answerLabel : s.lblAnswer)
            QVERIFY(answerLabel->isEnabled());
        // After Yes, Match.Scores still holds the last match's counts even though the labels read
        // 0:0.
        QVERIFY(s.Match.Scores[TeamMatch::Blue] > 0 || s.Match.Scores[TeamMatch::Red] > 0);
        // The first right answer of the new match gives 2:0 and leaves Red at 0, so no leftover
        // count is added on.
        game.answer(true);
        QCOMPARE(game.scores(), QStringLiteral("2:0"));
        QCOMPARE(s.Match.Scores[TeamMatch::Red], qint16(0));
        return;
    }

    QCOMPARE(shown[2].text, QStringLiteral("GAME OVER"));
    QCOMPARE(shown[2].title, QStringLiteral("THE END"));
    QCOMPARE(shown[2].style, MessageStyle::OkOnly);
    QCOMPARE(game.scores(), final);
    // After No, New Game is the way back into play, and every answer is disabled.
    QVERIFY(s.cmdNewGame->isEnabled());
    for (LetterLabel *answerLabel : s.lblAnswer)
        QVERIFY(!answerLabel->isEnabled());

    // The match is over: digits typed on a forwarding control add nothing to it.
    game.boxes();
    // cmdMenu passes digit keys on as answers, as the keys test shows. Here, with the match over,
    // they raise no box and change no score.
    for (char key : {'1', '2', '3', '4'})
        QTest::keyClick(s.cmdMenu, key);
    QVERIFY(game.platform.messages.shown.isEmpty());
    QCOMPARE(game.scores(), final);

    // New Game starts again with Blue, though the last question was the other team's.
    QTest::mouseClick(s.cmdNewGame, Qt::LeftButton);
    // Exactly one box, the introduction, as at the first Show.
    QCOMPARE(game.boxes(), QStringList{Introduction});
    QCOMPARE(game.scores(), QStringLiteral("0:0"));
    QVERIFY(!s.cmdNewGame->isEnabled());
    QVERIFY(s.Match.BlueTurn);
    QVERIFY(!s.Match.StealTurn);
    QCOMPARE(game.turnColours(), AllBlue);
}

void tst_frmMultiPlayer::closeRule_data()
{
    // Columns: the label texts, whether the window's close box is used instead of Menu, the answer
    // to the quit box, whether that box appears, and whether the screen closes.
    QTest::addColumn<QString>("blue");
    QTest::addColumn<QString>("red");
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("closes");
    QTest::newRow("0:0, Yes") << QStringLiteral("0") << QStringLiteral("0") << false << MessageAnswer::Yes << true
                              << true;
    QTest::newRow("0:0, No") << QStringLiteral("0") << QStringLiteral("0") << false << MessageAnswer::No << true
                             << false;
    QTest::newRow("20:19, Yes") << QStringLiteral("20") << QStringLiteral("19") << false << MessageAnswer::Yes << true
                                << true;
    QTest::newRow("20:19, close box, No")
        << QStringLiteral("20") << QStringLiteral("19") << true << MessageAnswer::No << true << false;
    // In these rows a score of 21 or more closes the screen without the question, while 0:0 and
    // 20:19 ask first.
    QTest::newRow("21:0") << QStringLiteral("21") << QStringLiteral("0") << false << MessageAnswer::No << false << true;
    QTest::newRow("22:18, close box") << QStringLiteral("22") << QStringLiteral("18") << true << MessageAnswer::No
                                      << false << true;
}

void tst_frmMultiPlayer::closeRule()
{
    QFETCH(QString, blue);
    QFETCH(QString, red);
    QFETCH(bool, closeBox);
    QFETCH(int, answer);
    QFETCH(bool, asks);
    QFETCH(bool, closes);

    Teams game;
    frmMultiPlayer &s = game.screen;
    // Only the labels are set and Match.Scores is left at its start, so the rule is decided from
    // the labels.
    s.lblBlueScore->setText(blue);
    s.lblRedScore->setText(red);
    game.boxes();
    // One answer is queued; it goes unused in the rows that close without asking.
    game.platform.messages.answers = {answer};
    if (closeBox)
        s.window()->close();
    else
        QTest::mouseClick(s.cmdMenu, Qt::LeftButton);

    if (asks) {
        QCOMPARE(game.platform.messages.shown.size(), 1);
        QCOMPARE(game.platform.messages.shown[0].text, QStringLiteral("Are you sure you want to quit this game?"));
        QCOMPARE(game.platform.messages.shown[0].title, QStringLiteral("Quit This Game?"));
        QCOMPARE(game.platform.messages.shown[0].style, MessageStyle::YesNoExclamation);
    } else {
        QVERIFY(game.platform.messages.shown.isEmpty());
    }
    // Closing unloads the screen and loads the menu; answering No keeps the screen and leaves the
    // menu unloaded.
    QCOMPARE(s.isLoaded(), !closes);
    QCOMPARE(game.menu.isLoaded(), closes);
    // Declining to quit leaves the labels as they were set.
    if (!closes)
        QCOMPARE(game.scores(), blue + QLatin1Char(':') + red);
}

void tst_frmMultiPlayer::closingWithoutABoxReturnsToTheMenu()
{
    FakePlatform platform;
    // With FailingQuitBox standing in for the message service, Menu still unloads the screen and
    // loads the menu, and no box is recorded.
    FailingQuitBox messages;
    Services services = platform.services();
    services.messages = &messages;
    StubForm menu(QStringLiteral("frmMenu"), services);
    frmMultiPlayer screen(services);
    screen.Show();
    // Drops the record of the opening box so the check at the end sees only what Menu raised.
    messages.shown.clear();
    QTest::mouseClick(screen.cmdMenu, Qt::LeftButton);

    QVERIFY(!screen.isLoaded());
    QVERIFY(menu.isLoaded());
    QVERIFY(messages.shown.isEmpty());
}

void tst_frmMultiPlayer::soundOffIsSilent()
{
    Teams game;
    frmMultiPlayer &s = game.screen;
    QTest::mouseClick(s.optSoundOff, Qt::LeftButton);
    QVERIFY(s.optSoundOff->isChecked());
    // Blue misses and Red steals, scoring 0:1, yet no sound plays and no beep sounds.
    game.answer(false);
    game.answer(true);
    QVERIFY(game.platform.player.played.isEmpty());
    QCOMPARE(game.platform.beeper.beeps, 0);
    QCOMPARE(game.scores(), QStringLiteral("0:1"));
    // The cheer is drawn all the same, so the next question's letters come from the script as planned.
    QCOMPARE(s.lblHebrewLetter()->text(), QStringLiteral("A"));
    QVERIFY(!game.platform.random.exhausted);
}

void tst_frmMultiPlayer::keys()
{
    Teams game;
    frmMultiPlayer &s = game.screen;
    game.boxes();
    // A digit typed on a control is taken as the answer in that slot, so 4 is a wrong answer for
    // E.
    QTest::keyClick(s.cmdMenu, '4');
    // E's right answer is 3): 4 is a miss, which hands the question to Red.
    QCOMPARE(game.boxes(), QStringList{QStringLiteral("Incorrect.  The RED TEAM gets a chance to steal.")});
    // The question is still E, now Red's to steal. 3 is right, giving Red 1 point: 0:1.
    QTest::keyClick(s.optSoundOff, '3');
    QCOMPARE(game.scores(), QStringLiteral("0:1"));
}

void tst_frmMultiPlayer::hover_data()
{
    // Colours: lblWhatLetter, the question, then the four answers; B blue, R red, K black.
    QTest::addColumn<bool>("blueTurn");
    // Events are space-separated: B is the form background, Q the question label, and An the
    // answer in slot n. Spoken names the targets whose letter sounds should have played, in order.
    QTest::addColumn<bool>("sound");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<QString>("colours");
    const auto row = [](const char *name, bool blueTurn, bool sound, const char *events, const char *spoken,
                        const char *colours) {
        QTest::newRow(name) << blueTurn << sound << QString::fromLatin1(events) << QString::fromLatin1(spoken)
                            << QString::fromLatin1(colours);
    };
    row("blue: background", true, true, "B", "", "BKBBBB");
    row("blue: the question turns blue", true, true, "B Q", "Q", "BBBBBB");
    row("blue: an answer turns black", true, true, "B A2", "A2", "BKBBKB");
    row("red: background", false, true, "B", "", "RKRRRR");
    row("red: the question turns red", false, true, "B Q", "Q", "RRRRRR");
    row("red: an answer turns black", false, true, "B A0", "A0", "RKKRRR");
    // Moving back to the background restores the turn colours but plays nothing more.
    row("red: back to the background", false, true, "B A0 B", "A0", "RKRRRR");
    // With sound off, hovering neither plays a sound nor changes any colour.
    row("sound off: nothing", false, false, "B Q A1", "", "RKRRRR");
}

void tst_frmMultiPlayer::hover()
{
    QFETCH(bool, blueTurn);
    QFETCH(bool, sound);
    QFETCH(QString, events);
    QFETCH(QString, spoken);
    QFETCH(QString, colours);

    Teams game;
    frmMultiPlayer &s = game.screen;
    // Sets the turn directly, without playing a question, so the turn colours can be chosen per
    // row.
    s.Match.BlueTurn = blueTurn;
    (sound ? s.optSoundOn : s.optSoundOff)->setChecked(true);
    // Maps Q to the question letter and An to the letter in answer slot n, so the expected sound
    // paths can be built from the same targets as the events.
    const auto letterOf = [&](const QString &target) {
        return target == QLatin1String("Q") ? int(s.question.QuestionLetter)
                                            : int(s.question.AnswerLetters[target.mid(1).toUInt()]);
    };
    // Calls the handlers directly instead of sending real mouse moves, so the test does not depend
    // on cursor position or layout.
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
    // lblWhatLetter's code comes first, then letterColours, giving six characters per row as
    // listed in hover_data.
    QCOMPARE(QString(QChar::fromLatin1(colourCode(s.lblWhatLetter))) + letterColours(s), colours);
}

void tst_frmMultiPlayer::cleanup()
{
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

// QTEST_MAIN creates the application and runs each private slot, feeding rows from the matching
// _data slot.
QTEST_MAIN(tst_frmMultiPlayer)
#include "tst_frmmultiplayer.moc"
