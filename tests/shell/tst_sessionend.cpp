// SPDX-License-Identifier: GPL-3.0-or-later
// Logging out or shutting down while the game runs: the windows close as their close boxes would close
// them, a No stops the logout, and where nobody may be asked they go without a question.

#include "Fakes.h"
#include "ModalBoxes.h"
#include "SessionEnd.h"
#include "StubForm.h"
#include "frmBackDrop.h"
#include "frmMain.h"
#include "frmMenu.h"
#include "frmSplash.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The session manager's side: whether it lets the program ask, and whether the program stopped it.
class FakeSessionEnd : public SessionEndRequest
{
public:
    explicit FakeSessionEnd(bool interaction) : m_interaction(interaction) {}
    bool allowsInteraction() override { return m_interaction; }
    void cancel() override { ++cancels; }

    int cancels = 0;

private:
    bool m_interaction;
};

// The program's windows over fake platform services; the About box is a stand-in.
struct Program
{
    FakePlatform platform;
    frmSplash splash{platform.services()};
    frmBackDrop backDrop{platform.services()};
    frmMenu menu{platform.services()};
    frmMain single{platform.services()};
    StubForm about{QStringLiteral("frmAbout"), platform.services()};
    QSignalSpy ended{&platform.forms, &FormRegistry::lastFormUnloaded};

    // "splash", "menu", "game" (the one-player screen over the hidden menu), "about" (the menu with the
    // About box beside it).
    void reach(const QString &state)
    {
        if (state == QLatin1String("splash")) {
            splash.Show();
            return;
        }
        backDrop.Show();
        menu.Show();
        if (state == QLatin1String("game")) {
            menu.Hide();
            single.Show();
        } else if (state == QLatin1String("about")) {
            about.Show();
        }
    }

    QStringList shownWindows() const
    {
        QStringList names;
        for (const Form *form :
             {static_cast<const Form *>(&splash), static_cast<const Form *>(&backDrop),
              static_cast<const Form *>(&menu), static_cast<const Form *>(&single), static_cast<const Form *>(&about)})
            if (form->isLoaded() && form->window()->isVisible())
                names << form->formName();
        return names;
    }

    QStringList askedTitles() const
    {
        QStringList titles;
        for (const ShownMessage &box : platform.messages.shown)
            titles << box.title;
        return titles;
    }
};

} // namespace

class tst_SessionEnd : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void closings_data();
    void closings();
    void boxAlreadyUpStopsTheLogout();
    // Last: it ends every event loop of the test program for good.
    void boxAlreadyUpWithoutAskingStillEnds();
};

void tst_SessionEnd::closings_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("interaction");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QStringList>("shown");

    const int yes = MessageAnswer::Yes;
    const int no = MessageAnswer::No;
    const QString quitGame = QStringLiteral("Quit This Game?");
    const QString confirmExit = QStringLiteral("Confirm Exit");
    const QString backDrop = QStringLiteral("frmBackDrop");
    const QString menu = QStringLiteral("frmMenu");

    QTest::newRow("menu, Yes") << "menu" << true << QList<int>{yes} << QStringList{confirmExit} << false
                               << QStringList{};
    QTest::newRow("menu, No") << "menu" << true << QList<int>{no} << QStringList{confirmExit} << true
                              << QStringList{backDrop, menu};
    QTest::newRow("game, Yes, Yes") << "game" << true << QList<int>{yes, yes} << QStringList{quitGame, confirmExit}
                                    << false << QStringList{};
    QTest::newRow("game, No") << "game" << true << QList<int>{no} << QStringList{quitGame} << true
                              << QStringList{backDrop, QStringLiteral("frmMain")};
    QTest::newRow("game, Yes, No") << "game" << true << QList<int>{yes, no} << QStringList{quitGame, confirmExit}
                                   << true << QStringList{backDrop, menu};
    QTest::newRow("About box open, Yes") << "about" << true << QList<int>{yes} << QStringList{confirmExit} << false
                                         << QStringList{};
    QTest::newRow("About box open, No") << "about" << true << QList<int>{no} << QStringList{confirmExit} << true
                                        << QStringList{backDrop, menu, QStringLiteral("frmAbout")};
    QTest::newRow("introduction") << "splash" << true << QList<int>{} << QStringList{} << false << QStringList{};
    QTest::newRow("game, nobody may be asked")
        << "game" << false << QList<int>{} << QStringList{} << false << QStringList{};
    QTest::newRow("menu, nobody may be asked")
        << "menu" << false << QList<int>{} << QStringList{} << false << QStringList{};
}

void tst_SessionEnd::closings()
{
    QFETCH(QString, state);
    QFETCH(bool, interaction);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, cancelled);
    QFETCH(QStringList, shown);

    Program program;
    program.reach(state);
    // The introduction's timers, which would bring up the menu a few seconds on.
    QList<QPointer<QTimer>> introduction;
    if (program.splash.isLoaded())
        introduction = {program.splash.Timer1, program.splash.Timer2, program.splash.Timer3};
    program.platform.messages.shown.clear();
    program.platform.messages.answers = answers;
    // An unscripted question would be answered; none may come.
    program.platform.messages.defaultAnswer = MessageAnswer::No;
    FakeSessionEnd session(interaction);
    closeForSessionEnd(program.platform.forms, session);

    QCOMPARE(program.askedTitles(), asked);
    QCOMPARE(session.cancels, cancelled ? 1 : 0);
    QCOMPARE(program.shownWindows(), shown);
    QCOMPARE(program.platform.forms.loadedCount() == 0, !cancelled);
    QCOMPARE(program.ended.count(), cancelled ? 0 : 1);
    // Ended during the introduction, the splash's timers bring up nothing more: none is left to tick,
    // and nothing the session's end queued brings a window back.
    for (const QPointer<QTimer> &timer : std::as_const(introduction))
        QVERIFY2(timer.isNull() || !timer->isActive(), qPrintable(timer->objectName()));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(program.platform.forms.loadedCount() == 0, !cancelled);
}

void tst_SessionEnd::boxAlreadyUpStopsTheLogout()
{
    // A question already waits with its handler beneath it: closing its window would pull the window
    // from under that handler. The logout stops; the user answers first.
    Program program;
    program.reach(QStringLiteral("menu"));
    FakeSessionEnd session(true);
    QDialog waiting(program.menu.window());
    waiting.setModal(true);
    QTimer::singleShot(0, &waiting, [&] {
        closeForSessionEnd(program.platform.forms, session);
        waiting.reject();
    });
    waiting.exec();

    QCOMPARE(session.cancels, 1);
    QVERIFY(program.platform.messages.shown.isEmpty());
    QCOMPARE(program.shownWindows(), (QStringList{QStringLiteral("frmBackDrop"), QStringLiteral("frmMenu")}));
}

void tst_SessionEnd::boxAlreadyUpWithoutAskingStillEnds()
{
    Program program;
    program.reach(QStringLiteral("game"));
    FakeSessionEnd session(false);
    QPointer<QWidget> screen = program.single.window();
    bool handlerSawItsWindow = false;
    {
        // A handler of the screen's waits in a box over it when the session ends.
        Form::HandlerScope handler(program.single);
        QPointer<QDialog> waiting = new QDialog(screen);
        waiting->setModal(true);
        QTimer::singleShot(0, waiting, [&] { closeForSessionEnd(program.platform.forms, session); });
        waiting->exec();
        // The box went with the screen; its window is still there for the handler to return to.
        handlerSawItsWindow = !screen.isNull();
        delete waiting.data();
    }
    QVERIFY(handlerSawItsWindow);
    QCOMPARE(session.cancels, 0);
    QVERIFY(program.platform.messages.shown.isEmpty());
    QCOMPARE(program.platform.forms.loadedCount(), 0);
    QCOMPARE(program.ended.count(), 1);
    QTRY_VERIFY(screen.isNull());
}

void tst_SessionEnd::cleanup()
{
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

QTEST_MAIN(tst_SessionEnd)
#include "tst_sessionend.moc"
