// SPDX-License-Identifier: GPL-3.0-or-later
// The splash's timed introduction, the menu over the backdrop, Play and the quit confirmation.

#include "Fakes.h"
#include "MessageBoxService.h"
#include "ModalBoxes.h"
#include "PictureBox.h"
#include "StubForm.h"
#include "frmBackDrop.h"
#include "frmMenu.h"
#include "frmSplash.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The shell's windows over fake platform services, with stand-ins for the play screens.
struct Shell
{
    // fillTables goes to FakePlatform; playOpensTheChosenScreen passes false so the letter tables
    // start empty and it can see Play fill them.
    explicit Shell(bool fillTables = true) : platform(fillTables) {}

    // Declared first, the platform is built before the forms that take its services and destroyed
    // after them, by the C++ rule that members are built in declaration order.
    FakePlatform platform;
    frmSplash splash{platform.services()};
    frmBackDrop backDrop{platform.services()};
    frmMenu menu{platform.services()};
    StubForm single{QStringLiteral("frmMain"), platform.services()};
    StubForm teams{QStringLiteral("frmMultiPlayer"), platform.services()};
    // Counts each lastFormUnloaded from the registry; the tests read one emission as the program's
    // end and none as still running.
    QSignalSpy ended{&platform.forms, &FormRegistry::lastFormUnloaded};

    void showMenu()
    {
        // The backdrop comes first, so the menu is shown over it.
        backDrop.Show();
        menu.Show();
    }
};

bool shown(const QWidget *w)
{
    // A null pointer counts as not shown, so controls that were never created can be tested
    // without a separate null check.
    return w && w->isVisible();
}

} // namespace

class tst_startup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void splashTimeline();
    void splashTimersAreRunningAndPeriodic();
    void splashHandsOverToTheMenu();
    void menuStartsWithOnePlayerAndThePlayButton();
    void playOpensTheChosenScreen_data();
    void playOpensTheChosenScreen();
    void enterPlays();
    void quitConfirmation_data();
    void quitConfirmation();
    void quitGoesAheadWhenTheBoxFails();
    void quitWithAnotherWindowOpenRunsOn();
    void backdropTakesNoInputAndCannotBeClosed();
};

void tst_startup::splashTimeline()
{
    Shell shell;
    shell.splash.Show();
    frmSplash &s = shell.splash;
    QCOMPARE(s.window()->windowTitle(), QStringLiteral("Quillmoor"));
    // Until the first tick: only the logo in its frame.
    QVERIFY(shown(s.imgLogo));
    // Stretched smoothly to its control, its white ground stays clean white: no dots of a dithered
    // palette in the strip left of the oval.
    const QImage logo = s.imgLogo->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(logo.size(), s.imgLogo->size());
    // Only the leftmost twelfth of the columns is checked; a logo 120 pixels wide checks columns 0
    // to 9 on every row, and each pixel must be exactly white.
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width() / 12; ++x)
            QVERIFY2(logo.pixel(x, y) == qRgb(255, 255, 255), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    QVERIFY(!shown(s.lblPresents) && !shown(s.lblFileName) && !shown(s.imgSmile) && !shown(s.imgNoSmile));

    // The timer handlers are called directly, so each step of the introduction is checked without
    // waiting out the real intervals.
    s.Timer1_Timer();
    QVERIFY(shown(s.lblPresents) && shown(s.imgNoSmile));
    QVERIFY(!shown(s.lblFileName) && !shown(s.imgSmile));

    s.Timer2_Timer();
    QVERIFY(shown(s.lblFileName) && shown(s.imgSmile));
    QVERIFY(!shown(s.imgNoSmile));
    QCOMPARE(s.lblPresents->text(), QStringLiteral("Presents"));
    QCOMPARE(s.lblFileName->text(), QStringLiteral("Pipwick!"));
    QCOMPARE(s.lblFileName->palette().color(QPalette::WindowText), QColor(Qt::blue));

    // A second tick of the first timer brings the neutral face back over the smiling one.
    s.Timer1_Timer();
    // Only visibility is checked here; which face lies on top is not compared.
    QVERIFY(shown(s.imgNoSmile) && shown(s.imgSmile));
}

void tst_startup::splashTimersAreRunningAndPeriodic()
{
    Shell shell;
    shell.splash.Show();
    // Intervals in milliseconds; all three timers start together, so they fire in this order after
    // Show.
    const QList<std::pair<QTimer *, int>> timers = {
        {shell.splash.Timer1, 2200}, {shell.splash.Timer2, 3500}, {shell.splash.Timer3, 4300}};
    for (const auto &[timer, interval] : timers) {
        QVERIFY(timer->isActive());
        // Repeating timers tick again, which is why a second Timer1 tick has to be handled, as
        // splashTimeline does.
        QVERIFY(!timer->isSingleShot());
        QCOMPARE(timer->interval(), interval);
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    }
}

void tst_startup::splashHandsOverToTheMenu()
{
    Shell shell;
    shell.splash.Show();
    // Real timers run here, with up to 10 seconds for the splash to unload itself and hand over.
    QTRY_VERIFY_WITH_TIMEOUT(!shell.splash.isLoaded(), 10000);
    QVERIFY(shown(shell.backDrop.window()));
    QVERIFY(shown(shell.menu.window()));
    // The splash's unload does not end the program, since the backdrop and menu are loaded by
    // then.
    QCOMPARE(shell.ended.count(), 0);
}

void tst_startup::menuStartsWithOnePlayerAndThePlayButton()
{
    Shell shell;
    shell.showMenu();
    frmMenu &m = shell.menu;
    QCOMPARE(m.window()->windowTitle(), QStringLiteral("Pipwick"));
    QVERIFY(m.optSinglePlayer->isChecked());
    QVERIFY(!m.optMultiPlayers->isChecked());
    QCOMPARE(m.cmdPlay->text(), QStringLiteral("&Play"));
    QCOMPARE(m.cmdQuit->text(), QStringLiteral("&Quit"));
    QCOMPARE(m.optMultiPlayers->text(), QStringLiteral("&2 or Team Players"));
    QCOMPARE(m.AboutApp->text(), QStringLiteral("About..."));
    QVERIFY(m.AboutApp->menu() == nullptr);
    // Focus arrives through window activation events, so the comparison is retried until it holds
    // or times out.
    QTRY_COMPARE(QApplication::focusWidget(), m.cmdPlay);
    // Eleven decoration faces, beneath the controls.
    for (int i = 0; i < 11; ++i) {
        auto *face = m.window()->findChild<PictureBox *>(QStringLiteral("imgSmile_%1").arg(i));
        QVERIFY(face);
        // The faces are disabled, so they take no clicks or keys.
        QVERIFY(!face->isEnabled());
    }
}

void tst_startup::playOpensTheChosenScreen_data()
{
    QTest::addColumn<bool>("teams");
    QTest::newRow("one player") << false;
    QTest::newRow("teams") << true;
}

void tst_startup::playOpensTheChosenScreen()
{
    QFETCH(bool, teams);
    Shell shell(false);
    frmMenu &menu = shell.menu;
    shell.showMenu();
    // Shell(false) leaves the letter tables empty until Play fills them.
    QVERIFY(shell.platform.functions.UpperLetters(0).isEmpty());
    if (teams)
        menu.optMultiPlayers->setChecked(true);
    menu.cmdPlay->click();

    // Play filled the tables before opening the screen; the first upper-case letter is "A".
    QCOMPARE(shell.platform.functions.UpperLetters(0), QStringLiteral("A"));
    // The menu stays loaded and is only hidden, which is how it keeps the player choice for later.
    QVERIFY(menu.isLoaded());
    QVERIFY(!shown(menu.window()));
    StubForm &chosen = teams ? shell.teams : shell.single;
    StubForm &other = teams ? shell.single : shell.teams;
    QVERIFY(shown(chosen.window()));
    QVERIFY(!other.isLoaded());

    // The play screen hands back to the menu, which keeps its choice.
    chosen.Unload();
    // Reshowing the loaded menu does not reset its radio buttons, so the earlier choice is still
    // checked.
    menu.Show();
    QCOMPARE(menu.optMultiPlayers->isChecked(), teams);
    QCOMPARE(menu.optSinglePlayer->isChecked(), !teams);
}

void tst_startup::enterPlays()
{
    Shell shell;
    shell.showMenu();
    // Return presses the default button, Play, and with the default one-player choice the
    // one-player screen opens.
    QTest::keyClick(shell.menu.window(), Qt::Key_Return);
    QVERIFY(shown(shell.single.window()));
    QVERIFY(!shown(shell.menu.window()));
}

void tst_startup::quitConfirmation_data()
{
    QTest::addColumn<bool>("viaCloseBox");
    QTest::addColumn<int>("answer");
    QTest::newRow("Quit, No") << false << int(MessageAnswer::No);
    QTest::newRow("Quit, Yes") << false << int(MessageAnswer::Yes);
    QTest::newRow("close box, No") << true << int(MessageAnswer::No);
    QTest::newRow("close box, Yes") << true << int(MessageAnswer::Yes);
}

void tst_startup::quitConfirmation()
{
    QFETCH(bool, viaCloseBox);
    QFETCH(int, answer);
    Shell shell;
    shell.showMenu();
    // One answer is queued for the single question both ways of quitting must ask.
    shell.platform.messages.answers = {answer};
    if (viaCloseBox)
        shell.menu.window()->close();
    else
        shell.menu.cmdQuit->click();

    // Exactly one box whether Quit or the close box was used, so both share the same question.
    QCOMPARE(shell.platform.messages.shown.size(), 1);
    const ShownMessage &box = shell.platform.messages.shown.first();
    QCOMPARE(box.text, QStringLiteral("Are you sure you want to quit?"));
    QCOMPARE(box.title, QStringLiteral("Confirm Exit"));
    QCOMPARE(box.style, MessageStyle::YesNoExclamation);

    const bool quit = answer == MessageAnswer::Yes;
    QCOMPARE(shell.menu.isLoaded(), !quit);
    QCOMPARE(shell.backDrop.isLoaded(), !quit);
    // Only a Yes unloads both windows and ends the program; a No leaves both loaded and visible.
    QCOMPARE(shell.ended.count(), quit ? 1 : 0);
    if (!quit) {
        QVERIFY(shown(shell.menu.window()));
        QVERIFY(shown(shell.backDrop.window()));
    }
}

void tst_startup::quitGoesAheadWhenTheBoxFails()
{
    // Its show always throws, so the menu's quit path meets a message box that fails instead of
    // answering.
    class BrokenMessageBox : public MessageBoxService
    {
    public:
        int show(const QString &, MessageStyle, const QString &) override { throw std::runtime_error("no display"); }
    } broken;
    Shell shell;
    Services services = shell.platform.services();
    services.messages = &broken;
    // A registry of its own holds only these two forms, so the spy sees the end once both are
    // gone, unaffected by the forms Shell registered.
    FormRegistry forms;
    services.forms = &forms;
    frmBackDrop backDrop(services);
    frmMenu menu(services);
    QSignalSpy ended(&forms, &FormRegistry::lastFormUnloaded);
    backDrop.Show();
    menu.Show();
    menu.cmdQuit->click();
    QVERIFY(!menu.isLoaded());
    QVERIFY(!backDrop.isLoaded());
    // With no answer to be had, quitting goes ahead and unloads both windows.
    QCOMPARE(ended.count(), 1);
}

void tst_startup::quitWithAnotherWindowOpenRunsOn()
{
    Shell shell;
    StubForm about(QStringLiteral("frmAbout"), shell.platform.services());
    shell.showMenu();
    // Triggering the menu action opens the About form beside the menu, which stays shown.
    shell.menu.AboutApp->trigger();
    QVERIFY(shown(about.window()));
    QVERIFY(shown(shell.menu.window()));

    shell.menu.cmdQuit->click();
    QVERIFY(!shell.menu.isLoaded());
    QVERIFY(!shell.backDrop.isLoaded());
    // Menu and backdrop are gone but the About form is still loaded, so the program has not ended;
    // it ends only when that form unloads.
    QCOMPARE(shell.ended.count(), 0);
    about.Unload();
    QCOMPARE(shell.ended.count(), 1);
}

void tst_startup::backdropTakesNoInputAndCannotBeClosed()
{
    Shell shell;
    shell.showMenu();
    QWidget *backDrop = shell.backDrop.window();
    QCOMPARE(backDrop->windowTitle(), QStringLiteral("Pipwick"));
    // A disabled window takes no mouse or keyboard input.
    QVERIFY(!backDrop->isEnabled());
    QVERIFY(!(backDrop->windowFlags()
              & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                 | Qt::WindowSystemMenuHint)));
    // The close request is refused: the backdrop stays loaded and no question is shown.
    backDrop->close();
    QVERIFY(shell.backDrop.isLoaded());
    QVERIFY(shell.platform.messages.shown.isEmpty());
}

void tst_startup::cleanup()
{
    // Runs after every test function, so a window left behind fails the test that left it.
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
