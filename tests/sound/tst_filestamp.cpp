// SPDX-License-Identifier: GPL-3.0-or-later
// FileStamp in both its forms, the system's (POSIX's calls, on Linux) and the portable one through Qt
// that Windows uses: a file left alone keeps its stamp, and read() gives its bytes with that stamp; a
// change is seen though the file keeps its size and the second of its last change; and what is no
// regular file is turned down, a pipe without waiting for a writer.

#include "FileStamp.h"
#include "WavFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cstdio>

namespace {

// One form of the look at a file.
struct Look
{
    std::optional<FileStamp> (*of)(const QString &);
    std::optional<QByteArray> (*read)(const QString &, FileStamp &);
};

Look lookOf(const QString &form)
{
    if (form == QLatin1String("system"))
        return {&FileStamp::of, &FileStamp::read};
    return {&FileStamp::portableOf, &FileStamp::portableRead};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(time, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(path));
}

const QStringList Forms{QStringLiteral("system"), QStringLiteral("portable")};

// A whole second, long past: any change the test makes is later than it.
const QDateTime WholeSecond = QDateTime::fromMSecsSinceEpoch(1577880000000);

} // namespace

class tst_FileStamp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void untouchedFileKeepsItsStamp_data();
    void untouchedFileKeepsItsStamp();
    void changeIsSeen_data();
    void changeIsSeen();
    void noRegularFileIsTurnedDown_data();
    void noRegularFileIsTurnedDown();

private:
    QString path(const QString &what) const
    {
        return m_dir.filePath(QStringLiteral("%1 %2.wav").arg(what, QString::fromLatin1(QTest::currentDataTag())));
    }

    QTemporaryDir m_dir;
};

void tst_FileStamp::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void tst_FileStamp::untouchedFileKeepsItsStamp_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("bytes");
    for (const QString &form : Forms) {
        QTest::addRow("%s: a sound", qPrintable(form)) << form << WavFiles::tone(440, 0.1);
        // Still a file, and read as no bytes at all.
        QTest::addRow("%s: an empty file", qPrintable(form)) << form << QByteArray("");
    }
}

void tst_FileStamp::untouchedFileKeepsItsStamp()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, bytes);
    const Look look = lookOf(form);
    const QString file = path(QStringLiteral("Untouched"));
    writeFile(file, bytes);

    // Looked at on every play: a stamp that moved by itself would have the file read every time.
    const std::optional<FileStamp> first = look.of(file);
    QVERIFY(first);
    QCOMPARE(first->size, bytes.size());
    QVERIFY(look.of(file) == first);

    FileStamp stamp;
    const std::optional<QByteArray> read = look.read(file, stamp);
    QVERIFY(read);
    QCOMPARE(*read, bytes);
    QVERIFY(stamp == *first);
}

void tst_FileStamp::changeIsSeen_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("change");
    for (const QString &form : Forms) {
        // A file written again within a second: a look that told only whole seconds would keep the
        // old sound.
        QTest::addRow("%s: written again, same size, same second", qPrintable(form))
            << form << QStringLiteral("rewrite");
        QTest::addRow("%s: grown, same time", qPrintable(form)) << form << QStringLiteral("grow");
    }
    // Another file put in its place, of the same size and time: only the system's look, which knows the
    // file by its inode, can tell; the portable one promises no more than its times tell.
    QTest::addRow("system: replaced, same size and time") << QStringLiteral("system") << QStringLiteral("replace");
}

void tst_FileStamp::changeIsSeen()
{
    QFETCH(QString, form);
    QFETCH(QString, change);
    const Look look = lookOf(form);
    const QString file = path(QStringLiteral("Changing"));
    const QByteArray before = WavFiles::tone(440, 0.1);
    QByteArray after = WavFiles::tone(880, 0.1);
    writeFile(file, before);
    setModified(file, WholeSecond);
    const std::optional<FileStamp> stampBefore = look.of(file);
    QVERIFY(stampBefore);

    if (change == QLatin1String("rewrite")) {
        writeFile(file, after);
        setModified(file, WholeSecond.addMSecs(1));
    } else if (change == QLatin1String("grow")) {
        after = before + QByteArray(2, '\0');
        writeFile(file, after);
        setModified(file, WholeSecond);
    } else {
        const QString replacement = file + QStringLiteral(".new");
        writeFile(replacement, after);
        setModified(replacement, WholeSecond);
        QCOMPARE(std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()), 0);
    }
    QCOMPARE(after.size(), change == QLatin1String("grow") ? before.size() + 2 : before.size());

    const std::optional<FileStamp> stampAfter = look.of(file);
    QVERIFY(stampAfter);
    QVERIFY(stampAfter != stampBefore);
    FileStamp stamp;
    const std::optional<QByteArray> read = look.read(file, stamp);
    QVERIFY(read);
    QCOMPARE(*read, after);
    QVERIFY(stamp == *stampAfter);
}

void tst_FileStamp::noRegularFileIsTurnedDown_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("kind");
    for (const QString &form : Forms) {
        QTest::addRow("%s: missing", qPrintable(form)) << form << QStringLiteral("missing");
        QTest::addRow("%s: a folder", qPrintable(form)) << form << QStringLiteral("folder");
        // Opened for reading as a file is, it would wait for a writer for ever.
        QTest::addRow("%s: a pipe", qPrintable(form)) << form << QStringLiteral("pipe");
    }
}

void tst_FileStamp::noRegularFileIsTurnedDown()
{
    QFETCH(QString, form);
    QFETCH(QString, kind);
    const Look look = lookOf(form);
    const QString name = path(QStringLiteral("Not a file"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(name));
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);

    QVERIFY(!look.of(name));
    FileStamp stamp;
    stamp.size = 42;
    const FileStamp kept = stamp;
    QVERIFY(!look.read(name, stamp));
    QVERIFY(stamp == kept);
}

QTEST_GUILESS_MAIN(tst_FileStamp)
#include "tst_filestamp.moc"
