// SPDX-License-Identifier: GPL-3.0-or-later
// The letter tables and the two random draws.

#include "Failure.h"
#include "Fakes.h"
#include "RandomSource.h"
#include "modFunctions.h"

#include <QSet>
#include <QTest>

class tst_modFunctions : public QObject
{
    Q_OBJECT

private slots:
    void tablesAreEmptyUntilFilled();
    void tablesAfterFill();
    void readOutsideTheTablesFails_data();
    void readOutsideTheTablesFails();
    void letterDraw_data();
    void letterDraw();
    void cheerDraw_data();
    void cheerDraw();
    void drawsFollowTheirWeights();
    void reseedWithinOneClockTickCarriesOn();
};

void tst_modFunctions::tablesAreEmptyUntilFilled()
{
    ScriptedRandom random;
    modFunctions functions(random);
    // Before LoadLetterTables, any index in range reads as an empty string rather than failing.
    QVERIFY(functions.UpperLetters(0).isEmpty());
    QVERIFY(functions.LowerLetters(25).isEmpty());
    QVERIFY(functions.LetterSounds(12).isEmpty());
}

void tst_modFunctions::tablesAfterFill()
{
    ScriptedRandom random;
    modFunctions functions(random);
    functions.LoadLetterTables();
    QCOMPARE(functions.UpperLetters(0), QStringLiteral("A"));
    QCOMPARE(functions.LowerLetters(25), QStringLiteral("z"));
    // Sound paths use backslashes and the upper-case letter, so index 12 gives M.
    QCOMPARE(functions.LetterSounds(12), QStringLiteral("\\Sounds\\M.wav"));

    QStringList before;
    for (int i = 0; i < 26; ++i) {
        QCOMPARE(functions.UpperLetters(i), QString(QChar(u'A' + i)));
        QCOMPARE(functions.LowerLetters(i), QString(QChar(u'a' + i)));
        QCOMPARE(functions.LetterSounds(i), QStringLiteral("\\Sounds\\%1.wav").arg(QChar(u'A' + i)));
        before << functions.UpperLetters(i) << functions.LowerLetters(i) << functions.LetterSounds(i);
    }
    // Filling again must leave all 78 entries as they were, neither added to nor changed.
    functions.LoadLetterTables();
    QStringList after;
    for (int i = 0; i < 26; ++i)
        after << functions.UpperLetters(i) << functions.LowerLetters(i) << functions.LetterSounds(i);
    QCOMPARE(after, before);
}

void tst_modFunctions::readOutsideTheTablesFails_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("26") << 26;
    // 32767 is the largest qint16 index; like -1 and 26, it must throw from each of the three
    // tables.
    QTest::newRow("32767") << 32767;
}

void tst_modFunctions::readOutsideTheTablesFails()
{
    QFETCH(int, index);
    ScriptedRandom random;
    modFunctions functions(random);
    functions.LoadLetterTables();
    QVERIFY_THROWS_EXCEPTION(Failure, functions.UpperLetters(index));
    QVERIFY_THROWS_EXCEPTION(Failure, functions.LowerLetters(index));
    QVERIFY_THROWS_EXCEPTION(Failure, functions.LetterSounds(index));
}

void tst_modFunctions::letterDraw_data()
{
    QTest::addColumn<QList<float>>("values");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("draws");

    // Each row's name gives v*26 for its value v, rounded to nearest with halves to even; a result
    // of 26 is drawn again.
    QTest::newRow("0 gives A") << QList<float>{0.0f} << 0 << 1;
    QTest::newRow("0.494 rounds down to A") << QList<float>{0.019f} << 0 << 1;
    QTest::newRow("0.52 rounds up, no truncation") << QList<float>{0.02f} << 1 << 1;
    // 0.25 gives 6.5, which goes down to the even 6, while 0.75 gives 19.5, which goes up to 20.
    QTest::newRow("6.5 goes to the even 6") << QList<float>{0.25f} << 6 << 1;
    QTest::newRow("13 exactly") << QList<float>{0.5f} << 13 << 1;
    QTest::newRow("19.5 goes to the even 20") << QList<float>{0.75f} << 20 << 1;
    QTest::newRow("25.48 gives Z") << QList<float>{0.98f} << 25 << 1;
    // 0.99 gives 25.74, which rounds to 26, past Z, so the next value, 0.5, decides: 13 after two
    // draws.
    QTest::newRow("26 is drawn again") << QList<float>{0.99f, 0.5f} << 13 << 2;
    QTest::newRow("26 twice, then A") << QList<float>{0.99f, 0.999f, 0.01f} << 0 << 3;
}

void tst_modFunctions::letterDraw()
{
    QFETCH(QList<float>, values);
    QFETCH(int, expected);
    QFETCH(int, draws);

    ScriptedRandom random;
    random.values = values;
    modFunctions functions(random);
    QCOMPARE(int(functions.PickLetterIndex()), expected);
    // Every redraw takes a value of its own, so draws counts the tries.
    QCOMPARE(random.draws, draws);
    // One reseed a call, however many redraws it takes.
    QCOMPARE(random.reseeds, 1);
}

void tst_modFunctions::cheerDraw_data()
{
    QTest::addColumn<QList<float>>("values");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("draws");

    const QString applause = QStringLiteral("\\Sounds\\Applause.wav");
    const QString applause2 = QStringLiteral("\\Sounds\\Applause2.wav");
    const QString fanfare = QStringLiteral("\\Sounds\\Fanfare.wav");
    const QString yay = QStringLiteral("\\Sounds\\Yay.wav");
    // As the names show, v becomes v*4+1, rounded with halves to even: 1 is Applause, 2 Applause2,
    // 3 Fanfare, 4 Yay, and 5 is drawn again; 0.1 gives 1.4, so Applause.
    QTest::newRow("0.1") << QList<float>{0.1f} << applause << 1;
    QTest::newRow("1.5 goes to 2") << QList<float>{0.125f} << applause2 << 1;
    QTest::newRow("2.5 goes to 2") << QList<float>{0.375f} << applause2 << 1;
    QTest::newRow("0.5") << QList<float>{0.5f} << fanfare << 1;
    QTest::newRow("3.5 goes to 4") << QList<float>{0.625f} << yay << 1;
    // 0.875 gives 4.5, which goes down to the even 4 and so is accepted rather than redrawn as 5.
    QTest::newRow("4.5 goes to 4, accepted") << QList<float>{0.875f} << yay << 1;
    QTest::newRow("5 is drawn again") << QList<float>{0.9f, 0.3f} << applause2 << 2;
}

void tst_modFunctions::cheerDraw()
{
    QFETCH(QList<float>, values);
    QFETCH(QString, expected);
    QFETCH(int, draws);

    ScriptedRandom random;
    random.values = values;
    modFunctions functions(random);
    QCOMPARE(functions.PickCheerSound(), expected);
    QCOMPARE(random.draws, draws);
    // A cheer draw makes no reseed at all, unlike the letter draw's one.
    QCOMPARE(random.reseeds, 0);
}

void tst_modFunctions::drawsFollowTheirWeights()
{
    // The real clock-seeded source, so the shares below are statistical and checked within
    // tolerances.
    ClockRandomSource random;
    modFunctions functions(random);

    // A comes with probability 1/51, every other letter with 2/51.
    constexpr int letterCalls = 102000;
    // 102000 is 51 × 2000, so A is expected 2000 times and every other letter 4000 times.
    int counts[26] = {};
    for (int i = 0; i < letterCalls; ++i) {
        const int x = functions.PickLetterIndex();
        QVERIFY(x >= 0 && x <= 25);
        ++counts[x];
    }
    // Rounding gives A only the values below 0.5, and anything from 25.5 up is redrawn, so A holds
    // half a unit of the 25.5 accepted: 1/51.
    const double a = double(counts[0]) / letterCalls;
    QVERIFY2(qAbs(a - 1.0 / 51) < 0.003, qPrintable(QString::number(a)));
    for (int i = 1; i < 26; ++i) {
        const double share = double(counts[i]) / letterCalls;
        QVERIFY2(qAbs(share - 2.0 / 51) < 0.004, qPrintable(QStringLiteral("%1: %2").arg(i).arg(share)));
    }

    // Applause comes with 1/7, the other three cheers with 2/7 each.
    constexpr int cheerCalls = 70000;
    QHash<QString, int> cheers;
    for (int i = 0; i < cheerCalls; ++i)
        ++cheers[functions.PickCheerSound()];
    // All four cheers must come up, and nothing else.
    QCOMPARE(cheers.size(), 4);
    // 70000 is 7 × 10000: Applause gets the values from 1 to 1.5, half a unit of the 3.5 accepted,
    // so about 10000.
    const double applause = double(cheers.value(QStringLiteral("\\Sounds\\Applause.wav"))) / cheerCalls;
    QVERIFY2(qAbs(applause - 1.0 / 7) < 0.01, qPrintable(QString::number(applause)));
    for (const char *name : {"Applause2", "Fanfare", "Yay"}) {
        const double share =
            double(cheers.value(QStringLiteral("\\Sounds\\%1.wav").arg(QLatin1String(name)))) / cheerCalls;
        QVERIFY2(qAbs(share - 2.0 / 7) < 0.01,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(share)));
    }
}

void tst_modFunctions::reseedWithinOneClockTickCarriesOn()
{
    // The question builder draws back to back until a different letter comes out, often within one
    // clock tick: a reseed from the same reading must not restart the same sequence.
    ClockRandomSource random;
    QSet<float> seen;
    for (int i = 0; i < 200; ++i) {
        random.reseedFromClock();
        seen.insert(random.next());
    }
    // A few repeats may come by chance, but a reseed that restarted the sequence would give the
    // same value again and again.
    QVERIFY2(seen.size() > 190, qPrintable(QString::number(seen.size())));
}

QTEST_MAIN(tst_modFunctions)
#include "tst_modFunctions.moc"
