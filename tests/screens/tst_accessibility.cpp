// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told: every letter, button, option and score has a name and a description,
// the letters are named by what they show, and message boxes are alerts.

#include "Fakes.h"
#include "LetterLabel.h"
#include "MessageBoxService.h"
#include "ModalBoxes.h"
#include "PlayScreenTesting.h"
#include "StubForm.h"
#include "frmMain.h"
#include "frmMenu.h"
#include "frmMultiPlayer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// Returns empty text when a widget has no accessible interface, so the checks below treat that
// widget as having no name.
QString accessibleText(QWidget *widget, QAccessible::Text kind)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(kind) : QString();
}

// Every control a player acts on or reads must be spoken with a name and what it is for.
void checkEveryControlIsDescribed(QWidget *window, const QStringList &scoreLabels)
{
    // Only buttons visible within the window are checked, while every letter label is checked
    // whether shown or not; each named score label must exist, and a missing one fails with its
    // name.
    QList<QWidget *> controls;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(window))
            controls << b;
    for (LetterLabel *l : window->findChildren<LetterLabel *>())
        controls << l;
    for (const QString &name : scoreLabels) {
        auto *label = window->findChild<QLabel *>(name);
        QVERIFY2(label, qPrintable(name));
        controls << label;
    }
    // Stops the loop below from passing with nothing to check.
    QVERIFY(!controls.isEmpty());
    for (QWidget *w : controls) {
        const QString name = accessibleText(w, QAccessible::Name);
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(w->objectName()));
        // A caption's & shortcut marker must not reach the name that is spoken.
        QVERIFY2(!name.contains(QLatin1Char('&')), qPrintable(w->objectName() + QStringLiteral(": ") + name));
        QVERIFY2(!accessibleText(w, QAccessible::Description).trimmed().isEmpty(), qPrintable(w->objectName()));
    }
}

} // namespace

// cleanup runs after each test slot and checks that no window is left open.
class tst_accessibility : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void playScreens_data();
    void playScreens();
    void menu();
    void messageBoxesAreAlerts();
};

void tst_accessibility::playScreens_data()
{
    QTest::addColumn<bool>("teams");
    QTest::newRow("one player") << false;
    QTest::newRow("teams") << true;
}

void tst_accessibility::playScreens()
{
    QFETCH(bool, teams);
    PlayScreenTesting::Game<frmMain> single;
    PlayScreenTesting::Game<frmMultiPlayer> match;
    // Both games are built in every row and only the chosen one is shown; the cast gives both
    // branches the PlayScreen base type.
    PlayScreen &screen = teams ? static_cast<PlayScreen &>(match.screen) : single.screen;
    screen.Show();

    // Single play shows right, wrong and percent scores, while the team game shows one score per
    // team.
    const QStringList scores = teams
        ? QStringList{QStringLiteral("lblBlueScore"), QStringLiteral("lblRedScore")}
        : QStringList{QStringLiteral("lblCorrect"), QStringLiteral("lblWrong"), QStringLiteral("lblPercentCorrect")};
    checkEveryControlIsDescribed(screen.window(), scores);

    // The letters are named by what they show, so the name follows each new question.
    QCOMPARE(accessibleText(screen.questionLabel(), QAccessible::Name), screen.questionLabel()->text());
    QCOMPARE(accessibleText(screen.questionLabel(), QAccessible::Description), QStringLiteral("the letter to match"));
    // Each of the four answers is named by its own text and begins with its slot number, so k = 0
    // expects "1)  " and the description "answer 1".
    for (int k = 0; k < 4; ++k) {
        LetterLabel *answer = screen.lblAnswer[std::size_t(k)];
        QCOMPARE(accessibleText(answer, QAccessible::Name), answer->text());
        QVERIFY(answer->text().startsWith(QStringLiteral("%1)  ").arg(k + 1)));
        QCOMPARE(accessibleText(answer, QAccessible::Description), QStringLiteral("answer %1").arg(k + 1));
    }
    // After a new question the first answer's name must still equal its new text, so the name
    // cannot be fixed when the screen opens.
    screen.NewQuestion();
    QCOMPARE(accessibleText(screen.lblAnswer[0], QAccessible::Name), screen.lblAnswer[0]->text());
}

void tst_accessibility::menu()
{
    FakePlatform platform;
    frmMenu menu(platform.services());
    menu.Show();
    checkEveryControlIsDescribed(menu.window(), {});
    QCOMPARE(accessibleText(menu.optMultiPlayers, QAccessible::Name), QStringLiteral("2 or Team Players"));
}

void tst_accessibility::messageBoxesAreAlerts()
{
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    // The handler runs when a box titled "Incorrect Answer" opens. It records the box's role and
    // name before pressing Ok, which closes the box so that show below can return.
    ModalAnswerer answerer({{QStringLiteral("Incorrect Answer"), [&](QWidget *box) {
                                 QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
                                 QVERIFY(iface);
                                 role = iface->role();
                                 name = iface->text(QAccessible::Name);
                                 press(box, QMessageBox::Ok);
                             }}});
    QtMessageBoxService service;
    service.show(QStringLiteral("Incorrect.  Please Try Again."), MessageStyle::OkExclamation,
                 QStringLiteral("Incorrect Answer"));
    // If the box never opened, the failure message names the title still awaited.
    QVERIFY2(answerer.done(), qPrintable(answerer.waitingFor()));
    QCOMPARE(role, QAccessible::AlertMessage);
    QCOMPARE(name, QStringLiteral("Incorrect Answer"));
}

void tst_accessibility::cleanup()
{
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

QTEST_MAIN(tst_accessibility)
#include "tst_accessibility.moc"
