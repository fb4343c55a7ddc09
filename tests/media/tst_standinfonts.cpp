// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in fonts when their files fail to load: only the faces whose files loaded are mapped, and
// every named face still draws the letters with some real font.
#include "BundledFonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QStringList Faces = {QStringLiteral("Times New Roman"), QStringLiteral("Arial"), QStringLiteral("MS Sans Serif"),
                           QStringLiteral("Script MT Bold"), QStringLiteral("Cooper Black")};
const QStringList Files = {QStringLiteral("LiberationSerif-Regular.ttf"), QStringLiteral("LiberationSerif-Bold.ttf"),
                           QStringLiteral("LiberationSans-Regular.ttf"),  QStringLiteral("LiberationSans-Bold.ttf"),
                           QStringLiteral("DancingScript-Bold.otf"),      QStringLiteral("AveriaSerifGWF-Bold.ttf")};
} // namespace

class tst_StandInFonts : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void failingFiles_data();
    void failingFiles();
};

void tst_StandInFonts::init()
{
    QFontDatabase::removeAllApplicationFonts();
    for (const QString &face : Faces)
        QFont::removeSubstitutions(face);
}

void tst_StandInFonts::failingFiles_data()
{
    // What the folder holds (a file name, with "junk" or "empty" for a damaged copy), and the faces
    // then mapped to their stand-ins.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("mapped");
    QTest::newRow("no files") << QStringList() << QString() << QStringList();
    QTest::newRow("files that are no fonts") << Files << QStringLiteral("junk") << QStringList();
    QTest::newRow("empty files") << Files << QStringLiteral("empty") << QStringList();
    QTest::newRow("only the bold serif") << QStringList{QStringLiteral("LiberationSerif-Bold.ttf")} << QString()
                                         << QStringList{QStringLiteral("Times New Roman")};
    QTest::newRow("every file") << Files << QString() << Faces;
}

void tst_StandInFonts::failingFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QString, content);
    QFETCH(QStringList, mapped);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const QString &name : files) {
        const QString target = folder.filePath(name);
        if (content.isEmpty()) {
            QVERIFY(QFile::copy(QStringLiteral(PIPWICK_SOURCE_DIR "/assets/fonts/") + name, target));
            continue;
        }
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (content == QStringLiteral("junk"))
            file.write(QByteArray(4096, '\x5a'));
    }
    const QStringList installed = QFontDatabase::families();

    registerStandInFonts(folder.path());

    for (const QString &face : Faces) {
        // A face this computer has is never mapped; the others only where a file of theirs loaded.
        const bool expected = mapped.contains(face) && !installed.contains(face, Qt::CaseInsensitive);
        QVERIFY2(QFont::substitutes(face).isEmpty() != expected, qPrintable(face));
        const QFontMetrics metrics(QFont(face, 24));
        for (char16_t c = u'A'; c <= u'Z'; ++c) {
            QVERIFY2(metrics.inFont(QChar(c)), qPrintable(face));
            QVERIFY2(metrics.inFont(QChar(c + 32)), qPrintable(face));
        }
    }
}

QTEST_MAIN(tst_StandInFonts)
#include "tst_standinfonts.moc"
