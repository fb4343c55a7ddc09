// SPDX-License-Identifier: GPL-3.0-or-later
// The failure box, and the one message-box service with its five button and icon sets.

#include "ErrorReport.h"
#include "Failure.h"
#include "Fakes.h"
#include "MessageBoxService.h"
#include "ModalBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class tst_errorreport : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void reportText();
    void failingStepIsReportedAndTheNextRuns();
    void messageBoxSets_data();
    void messageBoxSets();
    void boxWhoseWindowIsDestroyedCountsAsDismissed_data();
    void boxWhoseWindowIsDestroyedCountsAsDismissed();
};

void tst_errorreport::reportText()
{
    // The report is the description, then two spaces, then a fixed sentence saying whom to
    // contact.
    QCOMPARE(ErrorReport::text(QStringLiteral("Overflow")),
             QStringLiteral("Overflow  If this problem persists, please contact Quillmoor Computer Services at "
                            "(503) 555-0142."));
}

void tst_errorreport::failingStepIsReportedAndTheNextRuns()
{
    FakeMessageBox messages;
    ErrorReport guarded(messages);
    QStringList ran;
    // Each call runs one step and catches what it throws, so a failing step ends early and the
    // next still runs.
    guarded([&] { ran << QStringLiteral("one"); });
    guarded([&] {
        // A Failure is shown by its description, here Overflow.
        throw Failure::overflow();
        ran << QStringLiteral("never");
    });
    // A standard exception is reported too, by its what() text.
    guarded([&] { throw std::runtime_error("Disk full"); });
    guarded([&] { ran << QStringLiteral("three"); });

    QCOMPARE(ran, (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
    // Two failures give two boxes, each with the program's title and the OK-and-critical style.
    QCOMPARE(messages.shown.size(), 2);
    for (const ShownMessage &m : messages.shown) {
        QCOMPARE(m.title, QStringLiteral("Pipwick"));
        QCOMPARE(m.style, MessageStyle::OkCritical);
    }
    QVERIFY(messages.shown[0].text.startsWith(QStringLiteral("Overflow  If this problem persists")));
    QVERIFY(messages.shown[1].text.startsWith(QStringLiteral("Disk full  If this problem persists")));
}

void tst_errorreport::messageBoxSets_data()
{
    QTest::addColumn<MessageStyle>("style");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("press");
    QTest::addColumn<int>("answer");

    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    // OK answers 1; in the rows below, Yes answers 6 and No answers 7, whatever the style.
    QTest::newRow("OK alone") << MessageStyle::OkOnly << QMessageBox::NoIcon
                              << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok << 1;
    // An exclamation style shows the warning icon; a style naming no icon shows none.
    QTest::newRow("OK, exclamation") << MessageStyle::OkExclamation << QMessageBox::Warning
                                     << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok << 1;
    QTest::newRow("Yes/No, exclamation, Yes")
        << MessageStyle::YesNoExclamation << QMessageBox::Warning << yesNo << QMessageBox::Yes << 6;
    QTest::newRow("Yes/No, exclamation, No")
        << MessageStyle::YesNoExclamation << QMessageBox::Warning << yesNo << QMessageBox::No << 7;
    QTest::newRow("Yes/No alone, No") << MessageStyle::YesNo << QMessageBox::NoIcon << yesNo << QMessageBox::No << 7;
    QTest::newRow("OK, critical") << MessageStyle::OkCritical << QMessageBox::Critical
                                  << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok << 1;
}

void tst_errorreport::messageBoxSets()
{
    QFETCH(MessageStyle, style);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QMessageBox::StandardButton, press);
    QFETCH(int, answer);

    QString seenTitle, seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons seenButtons;
    bool seen = false;
    // The answerer acts on the modal box once it comes up, records what the box shows and presses
    // the row's button.
    ModalAnswerer answerer({{QString(), [&](QWidget *modal) {
                                 auto *box = qobject_cast<QMessageBox *>(modal);
                                 QVERIFY(box);
                                 seen = true;
                                 seenTitle = box->windowTitle();
                                 seenText = box->text();
                                 seenIcon = box->icon();
                                 seenButtons = box->standardButtons();
                                 ::press(box, press);
                             }}});
    QtMessageBoxService service;
    // show returns only after the answerer has pressed a button, and gives that button back as a
    // number.
    const int result = service.show(QStringLiteral("Are you sure?"), style, QStringLiteral("Title"));
    // done fails the test if the box never came up, naming the step still awaited.
    QVERIFY2(answerer.done(), qPrintable(answerer.waitingFor()));
    QVERIFY(seen);
    QCOMPARE(seenTitle, QStringLiteral("Title"));
    QCOMPARE(seenText, QStringLiteral("Are you sure?"));
    QCOMPARE(seenIcon, icon);
    QCOMPARE(seenButtons, buttons);
    QCOMPARE(result, answer);
}

void tst_errorreport::boxWhoseWindowIsDestroyedCountsAsDismissed_data()
{
    QTest::addColumn<MessageStyle>("style");
    QTest::addColumn<int>("answer");
    // Losing the box with its window answers No for Yes/No, and OK where OK is the only button.
    QTest::newRow("Yes/No") << MessageStyle::YesNoExclamation << 7;
    QTest::newRow("OK") << MessageStyle::OkOnly << 1;
}

void tst_errorreport::boxWhoseWindowIsDestroyedCountsAsDismissed()
{
    QFETCH(MessageStyle, style);
    QFETCH(int, answer);
    // The box takes the active window as its parent; that window goes while the box is up, as when a
    // screen is torn down under it. Its child box goes with it, and must not be freed twice.
    auto *window = new QWidget;
    window->show();
    QApplication::setActiveWindow(window);
    // qWaitForWindowActive makes sure the window really is active before the box comes up.
    QVERIFY(QTest::qWaitForWindowActive(window));
    bool seen = false;
    ModalAnswerer answerer({{QString(), [&](QWidget *modal) {
                                 // Recorded before the delete, since the box is gone once its
                                 // parent is.
                                 seen = modal->parentWidget() == window;
                                 // Deleting the window deletes the box with it while the box is
                                 // still running.
                                 delete window;
                             }}});
    QtMessageBoxService service;
    // show must return the dismissed answer even though its box was freed under it.
    QCOMPARE(service.show(QStringLiteral("Still there?"), style, QStringLiteral("Title")), answer);
    QVERIFY2(answerer.done(), qPrintable(answerer.waitingFor()));
    QVERIFY(seen);
}

void tst_errorreport::cleanup()
{
    // QtTest calls cleanup after every test function, so this check is made once per test.
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

QTEST_MAIN(tst_errorreport)
#include "tst_errorreport.moc"
