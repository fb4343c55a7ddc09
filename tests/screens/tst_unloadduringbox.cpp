// SPDX-License-Identifier: GPL-3.0-or-later
// A play screen unloaded while one of its own handlers waits in a real modal box or the real font
// dialog, as a delayed click on Exit or Menu does: the handler must come back to a live window, stop,
// and leave the menu up, with no error box on the way. The sanitizer build turns any use of a freed
// control into a failure.

#include "MessageBoxService.h"
#include "ModalBoxes.h"
#include "PlayScreenTesting.h"
#include "QtFontChooser.h"
#include "frmMain.h"
#include "frmMultiPlayer.h"

#include <QApplication>
#include <QFontDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace PlayScreenTesting;

namespace {

// The real boxes, with a record of their titles.
class RecordedBoxes : public MessageBoxService
{
public:
    int show(const QString &text, MessageStyle style, const QString &title) override
    {
        titles << title;
        return m_real.show(text, style, title);
    }
    QStringList titles;

private:
    QtMessageBoxService m_real;
};

struct Setting
{
    FakePlatform platform;
    RecordedBoxes boxes;
    QtFontChooser fontChooser;
    Services services = withRealDialogs();
    StubForm menu{QStringLiteral("frmMenu"), services};

    // The menu hidden behind the screen, as after Play; the first question asks for H.
    void play(PlayScreen &screen)
    {
        scriptQuestion(platform.random, 7);
        menu.Show();
        menu.Hide();
        screen.Show();
    }

    Services withRealDialogs()
    {
        Services s = platform.services();
        s.messages = &boxes;
        s.fontChooser = &fontChooser;
        return s;
    }
};

// The quit question, answered Yes.
const ModalAnswerer::Step yesToQuit{QStringLiteral("Quit This Game?"),
                                    [](QWidget *modal) { press(modal, QMessageBox::Yes); }};

} // namespace

class tst_unloadDuringBox : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void singlePlayer_data();
    void singlePlayer();
    void teams_data();
    void teams();

private:
    void verifyBackAtMenu(Setting &setting, PlayScreen &screen, QPointer<QWidget> window, const ModalAnswerer &child);
};

void tst_unloadDuringBox::verifyBackAtMenu(Setting &setting, PlayScreen &screen, QPointer<QWidget> window,
                                           const ModalAnswerer &child)
{
    QVERIFY2(child.done(), qPrintable(child.waitingFor()));
    QVERIFY(!screen.isLoaded());
    QVERIFY(setting.menu.window()->isVisible());
    QVERIFY(!setting.boxes.titles.contains(QStringLiteral("Pipwick")));
    QTRY_VERIFY(window.isNull());
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_unloadDuringBox::singlePlayer_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("wrong-answer box") << QStringLiteral("Incorrect Answer");
    QTest::newRow("font chooser, question") << QStringLiteral("question font");
    QTest::newRow("font chooser, answers") << QStringLiteral("answer font");
}

void tst_unloadDuringBox::singlePlayer()
{
    QFETCH(QString, what);
    Setting setting;
    frmMain screen(setting.services);
    setting.play(screen);
    QPointer<QWidget> window = screen.window();

    // Exit's click lands while the box or dialog is up; the quit question is answered Yes.
    const auto exitNow = [&screen](QWidget *) { screen.cmdExit->click(); };
    const QString boxTitle = what == QLatin1String("Incorrect Answer") ? what : QStringLiteral("Select Font");
    ModalAnswerer child({{boxTitle, exitNow}, yesToQuit});
    if (what == QLatin1String("Incorrect Answer"))
        QTest::mouseClick(screen.lblAnswer[std::size_t(wrongSlot(screen))], Qt::LeftButton);
    else if (what == QLatin1String("question font"))
        screen.cmdFontLetter->click();
    else
        screen.cmdFontAnswer->click();

    verifyBackAtMenu(setting, screen, window, child);
}

void tst_unloadDuringBox::teams_data()
{
    QTest::addColumn<bool>("right");
    QTest::newRow("score box") << true;
    QTest::newRow("steal box") << false;
}

void tst_unloadDuringBox::teams()
{
    QFETCH(bool, right);
    Setting setting;
    frmMultiPlayer screen(setting.services);
    const auto ok = [](QWidget *modal) { press(modal, QMessageBox::Ok); };
    ModalAnswerer opening({{QStringLiteral("BLUE TEAM'S TURN"), ok}});
    setting.play(screen);
    QVERIFY2(opening.done(), qPrintable(opening.waitingFor()));
    QPointer<QWidget> window = screen.window();

    const QString boxTitle = right ? QStringLiteral("BLUE TEAM SCORES") : QStringLiteral("Incorrect Answer");
    ModalAnswerer child({{boxTitle, [&screen](QWidget *) { screen.cmdMenu->click(); }}, yesToQuit});
    const int slot = right ? rightSlot(screen) : wrongSlot(screen);
    QTest::mouseClick(screen.lblAnswer[std::size_t(slot)], Qt::LeftButton);

    verifyBackAtMenu(setting, screen, window, child);
}

void tst_unloadDuringBox::cleanup()
{
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

QTEST_MAIN(tst_unloadDuringBox)
#include "tst_unloadduringbox.moc"
