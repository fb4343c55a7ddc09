// SPDX-License-Identifier: GPL-3.0-or-later
// The real font chooser: it opens on the given font, offers no effects, and gives back the choice on
// OK and the starting font on Cancel.

#include "BundledFonts.h"
#include "ModalBoxes.h"
#include "QtFontChooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QTest>
#include <QTimer>

class tst_QtFontChooser : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    // The faces the program ships, so the chooser opens on the same font on every machine.
    void initTestCase() { registerBundledFonts(); }
    void okAndCancel_data();
    void okAndCancel();
    void okWithoutAChangeKeepsTheFont();
    void windowDestroyedUnderTheDialogKeepsTheFont();
};

void tst_QtFontChooser::okAndCancel_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void tst_QtFontChooser::okAndCancel()
{
    QFETCH(bool, ok);
    const FontChoice start{QStringLiteral("Liberation Serif"), 20.25f, true, false};
    FontChoice font = start;

    bool seen = false;
    QFont opened;
    bool effectsOffered = true;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QtFontChooser::DialogName)
            return;
        poll.stop();
        seen = true;
        opened = dialog->currentFont();
        effectsOffered = false;
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
            effectsOffered = effectsOffered || box->isVisibleTo(dialog);
        if (ok) {
            // As the user picks them in the dialog's lists: a style by its name, and a size.
            QFont chosen = dialog->currentFont();
            chosen.setStyleName(QStringLiteral("Regular"));
            chosen.setPointSize(28);
            dialog->setCurrentFont(chosen);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    poll.start();
    QtFontChooser chooser;
    chooser.showFont(font, nullptr);

    QVERIFY(seen);
    QCOMPARE(opened.family(), start.name);
    // The dialog itself shows whole points.
    QCOMPARE(opened.pointSize(), 20);
    QVERIFY(opened.bold());
    QVERIFY(!effectsOffered);
    if (ok) {
        QCOMPARE(font.name, start.name);
        QCOMPARE(font.size, 28.0f);
        QVERIFY(!font.bold);
    } else {
        QCOMPARE(font, start);
    }
}

void tst_QtFontChooser::okWithoutAChangeKeepsTheFont()
{
    const FontChoice start{QStringLiteral("Liberation Serif"), 20.25f, true, false};
    FontChoice font = start;
    QTimer::singleShot(0, this, [] {
        if (auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    QtFontChooser().showFont(font, nullptr);
    QCOMPARE(font, start);
}

void tst_QtFontChooser::windowDestroyedUnderTheDialogKeepsTheFont()
{
    // The dialog's window goes while the dialog is up: the dialog goes with it, must not be freed a
    // second time, and the font stays as it was.
    const FontChoice start{QStringLiteral("Liberation Serif"), 20.25f, true, false};
    FontChoice font = start;
    auto *window = new QWidget;
    window->show();
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seen = dialog->parentWidget() == window;
        delete window;
    });
    QtFontChooser().showFont(font, window);
    QVERIFY(seen);
    QCOMPARE(font, start);
}

void tst_QtFontChooser::cleanup()
{
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

QTEST_MAIN(tst_QtFontChooser)
#include "tst_qtfontchooser.moc"
