// SPDX-License-Identifier: GPL-3.0-or-later
// Checks that every face the labels name draws with a real font, in regular and bold, once the
// bundled stand-ins are registered.
#include "BundledFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

class tst_Fonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void bundledFilesLoad_data();
    void bundledFilesLoad();

    void namedFaceResolves_data();
    void namedFaceResolves();
};

void tst_Fonts::initTestCase()
{
    registerBundledFonts();
}

void tst_Fonts::bundledFilesLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("family");
    QTest::newRow("serif") << QStringLiteral(":/fonts/LiberationSerif-Regular.ttf")
                           << QStringLiteral("Liberation Serif");
    QTest::newRow("serif bold") << QStringLiteral(":/fonts/LiberationSerif-Bold.ttf")
                                << QStringLiteral("Liberation Serif");
    QTest::newRow("sans") << QStringLiteral(":/fonts/LiberationSans-Regular.ttf") << QStringLiteral("Liberation Sans");
    QTest::newRow("sans bold") << QStringLiteral(":/fonts/LiberationSans-Bold.ttf")
                               << QStringLiteral("Liberation Sans");
    QTest::newRow("script") << QStringLiteral(":/fonts/DancingScript-Bold.otf") << QStringLiteral("Dancing Script");
    QTest::newRow("display") << QStringLiteral(":/fonts/AveriaSerifGWF-Bold.ttf") << QStringLiteral("Averia Serif GWF");
}

// Every font file in the resources is a font Qt can load, whether or not this computer needed it.
void tst_Fonts::bundledFilesLoad()
{
    QFETCH(QString, file);
    QFETCH(QString, family);
    const int id = QFontDatabase::addApplicationFont(file);
    QVERIFY2(id >= 0, qPrintable(file));
    QCOMPARE(QFontDatabase::applicationFontFamilies(id).value(0), family);
}

void tst_Fonts::namedFaceResolves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("standIn");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("hasRegularFace");
    const struct
    {
        const char *name;
        const char *standIn;
        bool hasRegularFace;
    } faces[] = {
        {"Times New Roman", "Liberation Serif", true}, {"Arial", "Liberation Sans", true},
        {"MS Sans Serif", "Liberation Sans", true},    {"Script MT Bold", "Dancing Script", false},
        {"Cooper Black", "Averia Serif GWF", false},
    };
    for (const auto &face : faces) {
        for (bool bold : {false, true}) {
            QTest::addRow("%s%s", face.name, bold ? " bold" : "")
                << QString::fromLatin1(face.name) << QString::fromLatin1(face.standIn) << bold << face.hasRegularFace;
        }
    }
}

void tst_Fonts::namedFaceResolves()
{
    QFETCH(QString, name);
    QFETCH(QString, standIn);
    QFETCH(bool, bold);
    QFETCH(bool, hasRegularFace);

    QFont font(name, 24);
    font.setBold(bold);
    const QFontInfo info(font);

    // Drawn with the face itself where the computer has it, otherwise with its stand-in, never with
    // whatever default the font matcher falls back to.
    const bool installed = QFontDatabase::families().contains(name, Qt::CaseInsensitive);
    QCOMPARE(info.family(), installed ? name : standIn);
    if (installed) {
        QVERIFY(info.bold() == bold || !hasRegularFace);
    } else if (bold)
        QVERIFY2(info.bold() && info.weight() >= QFont::Bold, qPrintable(QString::number(info.weight())));
    else if (hasRegularFace)
        QVERIFY2(!info.bold(), qPrintable(QString::number(info.weight())));

    // It can draw every letter the game shows.
    const QFontMetrics metrics(font);
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        QVERIFY(metrics.inFont(QChar(c)));
        QVERIFY(metrics.inFont(QChar(c + 32)));
    }
}

QTEST_MAIN(tst_Fonts)
#include "tst_fonts.moc"
