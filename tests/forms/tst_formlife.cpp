// SPDX-License-Identifier: GPL-3.0-or-later
// How a window loads, unloads and keeps its own variables, and when the program ends.

#include "Fakes.h"
#include "ModalBoxes.h"
#include "StubForm.h"
#include "WindowHints.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class tst_formlife : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void showingLoadsOnce();
    void unloadCanBeCancelled();
    void unloadDestroysWidgetsButKeepsVariables();
    void closeBoxRaisesUnload();
    void windowOutlivesTheHandlerInItsBox_data();
    void windowOutlivesTheHandlerInItsBox();
    void programEndsWithTheLastLoadedWindow();
    void noWindowStaysMinimised_data();
    void noWindowStaysMinimised();
    void showingBringsAMinimisedWindowBack();
    void wiringMistakeStops_data();
    void wiringMistakeStops();
};

void tst_formlife::showingLoadsOnce()
{
    FakePlatform platform;
    // Constructing a form registers it under its name without loading it.
    StubForm form(QStringLiteral("frmStub"), platform.services());
    QVERIFY(!form.isLoaded());
    // The registry's entry is the form itself.
    QCOMPARE(&platform.forms[QStringLiteral("frmStub")], &form);

    form.Show();
    QVERIFY(form.isLoaded());
    QVERIFY(form.window()->isVisible());
    // The window takes the form's name as its object name.
    QCOMPARE(form.window()->objectName(), QStringLiteral("frmStub"));
    form.Hide();
    // Hiding keeps the form loaded, so showing it again loads nothing.
    QVERIFY(form.isLoaded());
    form.Show();
    QCOMPARE(form.loads, 1);
}

void tst_formlife::unloadCanBeCancelled()
{
    FakePlatform platform;
    StubForm form(QStringLiteral("frmStub"), platform.services());
    form.Show();
    // The stub refuses its next unload request when this is set.
    form.cancelUnload = true;
    QVERIFY(!form.Unload());
    QVERIFY(form.isLoaded());
    QVERIFY(form.window()->isVisible());
    // The request is still counted, though it was refused.
    QCOMPARE(form.unloadRequests, 1);
}

void tst_formlife::unloadDestroysWidgetsButKeepsVariables()
{
    FakePlatform platform;
    StubForm form(QStringLiteral("frmStub"), platform.services());
    form.Show();
    QPointer<QWidget> first = form.window();
    // Set on the form object, which outlives its window.
    form.variable = 42;
    QVERIFY(form.Unload());
    QVERIFY(!form.isLoaded());
    QVERIFY(form.window() == nullptr);
    // The old window is freed later, so the check lets events run until it goes.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(form.variable, 42);

    form.Show();
    // Showing again loads a second time, and the variable survives that too.
    QCOMPARE(form.loads, 2);
    QVERIFY(form.window() != first);
    QCOMPARE(form.variable, 42);
}

void tst_formlife::closeBoxRaisesUnload()
{
    FakePlatform platform;
    StubForm form(QStringLiteral("frmStub"), platform.services());
    form.Show();
    form.cancelUnload = true;
    // Closing the window becomes an unload request, here refused, so the form stays loaded.
    form.window()->close();
    QCOMPARE(form.unloadRequests, 1);
    QVERIFY(form.isLoaded());

    form.cancelUnload = false;
    // Not refused this time, the same close unloads the form.
    form.window()->close();
    QCOMPARE(form.unloadRequests, 2);
    QVERIFY(!form.isLoaded());
}

void tst_formlife::windowOutlivesTheHandlerInItsBox_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("unloads");
    // The window manager's close box is refused while a box is up over the window.
    QTest::newRow("close box") << QStringLiteral("close") << false;
    // An access key's click lands a moment later, when the key that opened the box has run.
    QTest::newRow("delayed click unloading it") << QStringLiteral("unload") << true;
    QTest::newRow("delayed click, another box above") << QStringLiteral("unload under box") << true;
}

void tst_formlife::windowOutlivesTheHandlerInItsBox()
{
    QFETCH(QString, how);
    QFETCH(bool, unloads);
    FakePlatform platform;
    StubForm form(QStringLiteral("frmStub"), platform.services());
    form.Show();
    QPointer<QWidget> window = form.window();
    bool windowAliveAfterBox = false;
    bool loadedAfterBox = false;
    // How the form is unloaded depends on the row: by its window's close, or by calling Unload
    // directly.
    const auto unload = [&] {
        if (how == QLatin1String("close"))
            form.window()->close();
        else
            form.Unload();
    };
    // An unloaded window's box is closed with it; any other is closed here.
    const auto closeWhatIsLeft = [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    };
    QList<ModalAnswerer::Step> steps;
    if (how == QLatin1String("unload under box")) {
        // Here the form is unloaded from under a second box, while both boxes are still open.
        steps << ModalAnswerer::Step{QStringLiteral("Incorrect Answer"), [&](QWidget *) {
                                         // A box of no window's, such as an error report, comes up over the
                                         // window's own.
                                         QMessageBox top(QMessageBox::Critical, QStringLiteral("Pipwick"),
                                                         QStringLiteral("Overflow"));
                                         top.exec();
                                         closeWhatIsLeft();
                                     }};
        steps << ModalAnswerer::Step{QStringLiteral("Pipwick"), [&](QWidget *top) {
                                         unload();
                                         // Closing the top box ends its exec, and closeWhatIsLeft
                                         // then runs back in the first step.
                                         top->close();
                                     }};
    } else {
        steps << ModalAnswerer::Step{QStringLiteral("Incorrect Answer"), [&](QWidget *) {
                                         unload();
                                         closeWhatIsLeft();
                                     }};
    }
    ModalAnswerer answerer(steps);
    form.onGo = [&] {
        // Taken before the box, so that stillLoaded can tell afterwards whether this same load
        // still stands.
        const quint64 load = form.loadNumber();
        // As the game's own boxes are: on the heap, over the window.
        QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Incorrect Answer"),
                                                    QStringLiteral("Incorrect."), QMessageBox::Ok, form.window());
        box->exec();
        // If the box has gone by now, the QPointer reads null, and deleting null does nothing.
        delete box.data();
        // Back from the box, the handler may still look at its window, and learns whether to go on.
        windowAliveAfterBox = !window.isNull();
        loadedAfterBox = form.stillLoaded(load);
    };
    // The click runs onGo at once, and the answerer's steps run inside the box's exec.
    form.cmdGo->click();

    QVERIFY2(answerer.done(), qPrintable(answerer.waitingFor()));
    QVERIFY(windowAliveAfterBox);
    QCOMPARE(loadedAfterBox, !unloads);
    // The refused close box is not even counted as an unload request.
    QCOMPARE(form.unloadRequests, unloads ? 1 : 0);
    QCOMPARE(form.isLoaded(), !unloads);
    if (unloads) {
        // Freed once the handler is over.
        QTRY_VERIFY(window.isNull());
    } else {
        // The close box was refused, so the form is unloaded here to leave no window behind.
        QVERIFY(form.Unload());
    }
}

void tst_formlife::programEndsWithTheLastLoadedWindow()
{
    FakePlatform platform;
    StubForm a(QStringLiteral("frmA"), platform.services());
    StubForm b(QStringLiteral("frmB"), platform.services());
    // Records each time the registry reports that no loaded form is left.
    QSignalSpy ended(&platform.forms, &FormRegistry::lastFormUnloaded);

    a.Show();
    b.Show();
    // A hidden window is still loaded and keeps the program running.
    b.Hide();
    QVERIFY(a.Unload());
    QCOMPARE(ended.count(), 0);
    // Only the hidden b is still loaded, so nothing has ended yet.
    QCOMPARE(platform.forms.loadedCount(), 1);
    QVERIFY(b.Unload());
    QCOMPARE(ended.count(), 1);
}

void tst_formlife::cleanup()
{
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

QTEST_MAIN(tst_formlife)
void tst_formlife::noWindowStaysMinimised_data()
{
    QTest::addColumn<bool>("box");
    QTest::newRow("a form's window") << false;
    QTest::newRow("a message box over it") << true;
}

void tst_formlife::noWindowStaysMinimised()
{
    QFETCH(bool, box);
    FakePlatform platform;
    StubForm form(QStringLiteral("frmStub"), platform.services());
    WindowHints::DialogHints hints;
    // Installed on the whole application, the filter sees the state changes of every window, the
    // message box's too.
    qApp->installEventFilter(&hints);
    form.Show();
    QWidget *window = form.window();
    QPointer<QMessageBox> message;
    if (box) {
        message = new QMessageBox(QMessageBox::Warning, QStringLiteral("Incorrect Answer"), QStringLiteral("Try again"),
                                  QMessageBox::Ok, form.window());
        // Closing it at the end then frees it as well.
        message->setAttribute(Qt::WA_DeleteOnClose);
        message->show();
        // From here on the minimise is asked of the message box rather than the form's window.
        window = message;
    }
    // As the window manager tells of a minimise asked for from a taskbar or a command.
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
    // The window comes back through events, so the check waits for them.
    QTRY_VERIFY(!(window->windowState() & Qt::WindowMinimized));
    QVERIFY(window->isVisible());
    if (message)
        message->close();
}

void tst_formlife::showingBringsAMinimisedWindowBack()
{
    FakePlatform platform;
    StubForm form(QStringLiteral("frmStub"), platform.services());
    form.Show();
    form.window()->setWindowState(Qt::WindowMinimized);
    // At once, not only once the window's own return has run.
    form.Show();
    QVERIFY(!(form.window()->windowState() & Qt::WindowMinimized));
    // Bringing the window back is not a new load.
    QCOMPARE(form.loads, 1);
}

void tst_formlife::wiringMistakeStops_data()
{
    QTest::addColumn<QString>("mistake");
    QTest::addColumn<QString>("message");
    QTest::newRow("a name misspelt") << QStringLiteral("misspelt") << QStringLiteral("no window is named frmMian");
    QTest::newRow("a name taken twice") << QStringLiteral("twice") << QStringLiteral("two windows named frmMain");
}

void tst_formlife::wiringMistakeStops()
{
    QFETCH(QString, mistake);
    QFETCH(QString, message);
    // In a process of its own, which the check ends.
    if (qEnvironmentVariable("PIPWICK_WIRING_MISTAKE") == mistake) {
        // Only in the child process: here the mistake is made, and the check is expected to end
        // the process.
        FakePlatform platform;
        StubForm form(QStringLiteral("frmMain"), platform.services());
        // frmMian is looked up though no form of that name was constructed.
        if (mistake == QLatin1String("misspelt"))
            platform.forms[QStringLiteral("frmMian")].Show();
        else
            StubForm again(QStringLiteral("frmMain"), platform.services());
        // Reached only if the check did not stop the process; the parent then sees a normal exit,
        // and the test fails.
        return;
    }
#ifndef PIPWICK_CHECK_INVARIANTS
    // Without the checks nothing would stop the child, so the row is skipped.
    QSKIP("this build compiles the checks away");
#endif
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PIPWICK_WIRING_MISTAKE"), mistake);
    child.setProcessEnvironment(environment);
    // The argument of function name and data tag makes the child rerun only this function and this
    // row.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("wiringMistakeStops:") + QString::fromLatin1(QTest::currentDataTag())});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardError());
    // The check ends the child abnormally, and its message goes to standard error.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(output.contains(message), qPrintable(output));
}

#include "tst_formlife.moc"
