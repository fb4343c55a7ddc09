// SPDX-License-Identifier: GPL-3.0-or-later
// Which window the keys go back to when one of the game's windows goes, and where the ground sends them
// when the window manager offers it the focus.

#include "KeyboardKeeper.h"
#include "ModalBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

class tst_keyboardkeeper : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void keysGoBackToTheWindowUnder_data();
    void keysGoBackToTheWindowUnder();
    void groundHandsTheKeysOn_data();
    void groundHandsTheKeysOn();
};

namespace {

// The backdrop, the menu and the About box, as plain windows, and a keeper that records whom it
// activates.
struct Desk
{
    // The keeper's callback records each window's object name before activating it, so rows can
    // compare names. The event filter is installed on the whole application, so the keeper sees
    // events from every window. The ground stays at the bottom and never accepts focus itself. The
    // menu is shown last and waited on, so every row starts with the menu holding the keys.
    Desk()
        : keeper([this](QWidget *window) {
              activated.append(window->objectName());
              window->activateWindow();
          })
    {
        qApp->installEventFilter(&keeper);
        ground.setObjectName(QStringLiteral("ground"));
        ground.setWindowFlags(Qt::Window | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus);
        menu.setObjectName(QStringLiteral("menu"));
        about.setObjectName(QStringLiteral("about"));
        ground.show();
        show(menu);
    }

    // A failed QVERIFY here returns only from this helper. The failure is still recorded against
    // the running test row.
    static void show(QWidget &window)
    {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    QMessageBox *boxOver(QWidget &window)
    {
        // Assigning a new box destroys any earlier one. The box is parented to the given window
        // and made application-modal, so it takes the keys from everything beneath it.
        box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Confirm Exit"),
                                            QStringLiteral("Are you sure you want to quit?"),
                                            QMessageBox::Yes | QMessageBox::No, &window);
        box->setObjectName(QStringLiteral("box"));
        box->setWindowModality(Qt::ApplicationModal);
        show(*box);
        return box.get();
    }

    // What the keeper did about everything that came before.
    QStringList activatedSoFar()
    {
        bool caughtUp = false;
        // A queued call runs only after the events already posted. Waiting for it therefore lets
        // the keeper react to everything earlier before the list is read.
        QMetaObject::invokeMethod(
            qApp, [&caughtUp] { caughtUp = true; }, Qt::QueuedConnection);
        // QTRY_VERIFY returns on failure, so it needs a function returning void. The immediately
        // called lambda supplies one inside this QStringList-returning method.
        [&] { QTRY_VERIFY(caughtUp); }();
        return activated;
    }

    // Members are destroyed in reverse order: the box and windows first, then the keeper, then
    // this list. The keeper's callback can therefore still append here while the windows go.
    QStringList activated;
    KeyboardKeeper keeper;
    QWidget ground;
    QWidget menu;
    QWidget about;
    std::unique_ptr<QMessageBox> box;
};

} // namespace

void tst_keyboardkeeper::cleanup()
{
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

void tst_keyboardkeeper::keysGoBackToTheWindowUnder_data()
{
    QTest::addColumn<bool>("aboutOpen");
    QTest::addColumn<bool>("menuClickedSince");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QStringList>("activated");
    QTest::newRow("Quit and No") << false << false << "box over menu" << QStringList{QStringLiteral("menu")};
    QTest::newRow("About box closed") << true << false << "about" << QStringList{QStringLiteral("menu")};
    // The About box is opened, then a box over it: hiding the box sends the keys back to the About
    // box, not the menu.
    QTest::newRow("box over the About box")
        << true << false << "box over about" << QStringList{QStringLiteral("about")};
    QTest::newRow("box over the menu, clicked after the About box")
        << true << true << "box over menu" << QStringList{QStringLiteral("menu")};
    // A window that goes without the keys leaves them where they are.
    QTest::newRow("About box behind the menu closed") << true << true << "about" << QStringList{};
}

void tst_keyboardkeeper::keysGoBackToTheWindowUnder()
{
    QFETCH(bool, aboutOpen);
    QFETCH(bool, menuClickedSince);
    QFETCH(QString, closing);
    QFETCH(QStringList, activated);
    Desk desk;
    if (aboutOpen)
        Desk::show(desk.about);
    if (menuClickedSince)
        Desk::show(desk.menu);
    // The About box closes unless the row names a box, which opens over the About box or the menu,
    // chosen by the row's suffix.
    QWidget *goes = &desk.about;
    if (closing.startsWith(QLatin1String("box")))
        goes = desk.boxOver(closing.endsWith(QLatin1String("about")) ? desk.about : desk.menu);
    // This drops the activations recorded while the desk was set up, so only the reaction to the
    // hide is compared.
    desk.activated.clear();

    goes->hide();
    QCOMPARE(desk.activatedSoFar(), activated);
}

void tst_keyboardkeeper::groundHandsTheKeysOn_data()
{
    QTest::addColumn<bool>("boxUp");
    QTest::addColumn<bool>("menuShown");
    QTest::addColumn<QStringList>("activated");
    QTest::newRow("the menu") << false << true << QStringList{QStringLiteral("menu")};
    QTest::newRow("a box over the menu") << true << true << QStringList{QStringLiteral("box")};
    QTest::newRow("nothing but the ground") << false << false << QStringList{};
}

void tst_keyboardkeeper::groundHandsTheKeysOn()
{
    QFETCH(bool, boxUp);
    QFETCH(bool, menuShown);
    QFETCH(QStringList, activated);
    Desk desk;
    if (boxUp)
        desk.boxOver(desk.menu);
    if (!menuShown)
        desk.menu.hide();
    // This flushes pending events first, so activations caused by the setup, such as the menu
    // being hidden, are recorded and then cleared. They are not counted against the ground.
    desk.activatedSoFar();
    desk.activated.clear();

    // Called directly, in place of the window manager offering the ground the focus. The rows
    // expect the keys to go to the menu, or to an open box, or nowhere when only the ground is
    // shown.
    desk.keeper.groundOffered();
    QCOMPARE(desk.activatedSoFar(), activated);
}

QTEST_MAIN(tst_keyboardkeeper)
#include "tst_keyboardkeeper.moc"
