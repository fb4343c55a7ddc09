// SPDX-License-Identifier: GPL-3.0-or-later
// The animated-picture control: a GIF plays inside the control only while it is visible, and a file
// that is missing or broken leaves the light grey ground, without hanging or crashing.

#include "AnimatedPicture.h"
#include "ModalBoxes.h"
#include "Twips.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QRgb Red = qRgb(0xFF, 0x00, 0x00);
const QRgb Blue = qRgb(0x00, 0x00, 0xFF);
const QRgb Grey = qRgb(0xC0, 0xC0, 0xC0);

void put16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Image data for a frame of one colour index. Every two codes a clear code resets the table, so all
// codes stay three bits wide and the encoder needs no dictionary.
QByteArray lzwFrame(int pixels, int colourIndex)
{
    constexpr int Clear = 4, End = 5, Width = 3;
    QList<int> codes;
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            codes.append(Clear);
        codes.append(colourIndex);
    }
    codes.append(End);

    QByteArray packed;
    quint32 bits = 0;
    int count = 0;
    for (const int code : std::as_const(codes)) {
        bits |= quint32(code) << count;
        count += Width;
        while (count >= 8) {
            packed.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        packed.append(char(bits & 0xFF));

    QByteArray out;
    out.append(char(2)); // minimum code size
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    return out;
}

struct GifShape
{
    int screenWidth = 4;
    int screenHeight = 4;
    int frameWidth = 4;
    int frameHeight = 4;
    QList<int> frameColours{0, 1}; // red, then blue
};

// A looping GIF whose frames each fill the picture with one colour of a red, blue, green, white
// palette, 100 ms a frame.
QByteArray makeGif(const GifShape &shape)
{
    QByteArray gif("GIF89a");
    put16(gif, shape.screenWidth);
    put16(gif, shape.screenHeight);
    gif.append(char(0x81)); // a global colour table of four entries
    gif.append(char(0));
    gif.append(char(0));
    gif.append(QByteArray::fromHex("ff0000"
                                   "0000ff"
                                   "00ff00"
                                   "ffffff"));
    gif.append(QByteArray::fromHex("21ff0b") + QByteArray("NETSCAPE2.0")
               + QByteArray::fromHex("03010000"
                                     "00"));
    for (const int colour : shape.frameColours) {
        gif.append(QByteArray::fromHex("21f904"
                                       "04"
                                       "0a00"
                                       "00"
                                       "00"));
        gif.append(char(0x2C));
        put16(gif, 0);
        put16(gif, 0);
        put16(gif, shape.frameWidth);
        put16(gif, shape.frameHeight);
        gif.append(char(0));
        gif.append(lzwFrame(int(qMin(qint64(shape.frameWidth) * shape.frameHeight, qint64(64))), colour));
    }
    gif.append(char(0x3B));
    return gif;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The distinct colours of the control as it would appear on screen.
QSet<QRgb> coloursShown(AnimatedPicture &picture)
{
    const QImage image = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) | 0xFF000000u);
    return colours;
}

} // namespace

class tst_AnimatedPicture : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void initTestCase();
    void backColour();
    void playsOnlyWhileVisible();
    void brokenFileShowsGround_data();
    void brokenFileShowsGround();
    void truncatedFileShowsWhatItHas();
    void newFileReplacesOld();
    void shippedAnimationsShowEveryPixel_data();
    void shippedAnimationsShowEveryPixel();

private:
    QTemporaryDir m_dir;
    QString m_goodGif;
};

void tst_AnimatedPicture::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_goodGif = writeFile(m_dir, QStringLiteral("TwoFrames.gif"), makeGif({}));
    // The hand-made file must really be a two-frame GIF, or the tests below prove nothing.
    QImageReader reader(m_goodGif);
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    QCOMPARE(reader.imageCount(), 2);
    QCOMPARE(reader.read().pixel(0, 0), Red);
    QCOMPARE(reader.read().pixel(3, 3), Blue);
}

void tst_AnimatedPicture::backColour()
{
    // &H00C0C0C0& is 0x00BBGGRR: light grey, 12632256.
    QCOMPARE(AnimatedPicture::backColor().rgb(), Grey);
    QCOMPARE(0xC0C0C0, 12632256);
}

void tst_AnimatedPicture::playsOnlyWhileVisible()
{
    QWidget window;
    window.resize(twipsSize(3000, 3000));
    auto *picture = new AnimatedPicture(&window);
    picture->setGeometry(twipsRect(600, 600, 855, 855));
    picture->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Given its file while hidden, as a play screen's load does: loaded, but not running.
    picture->setFile(m_goodGif);
    QCOMPARE(picture->file(), m_goodGif);
    QVERIFY(picture->hasAnimation());
    QVERIFY(!picture->isPlaying());

    picture->show();
    QVERIFY(picture->isPlaying());
    // Both frames come round, each filling the whole rectangle: the animation really runs.
    QSet<QRgb> seen;
    QTRY_VERIFY_WITH_TIMEOUT((seen += coloursShown(*picture), seen.contains(Red) && seen.contains(Blue)), 5000);
    QVERIFY(!seen.contains(Grey));

    picture->hide();
    QVERIFY(!picture->isPlaying());
    picture->show();
    QVERIFY(picture->isPlaying());

    // Hiding the window hides the control with it, and stops the animation too.
    window.hide();
    QVERIFY(!picture->isPlaying());
    window.show();
    QVERIFY(picture->isPlaying());
}

void tst_AnimatedPicture::brokenFileShowsGround_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("missing");

    QTest::newRow("missing file") << QByteArray() << true;
    QTest::newRow("zero bytes") << QByteArray() << false;
    QByteArray noise(4096, Qt::Uninitialized);
    QRandomGenerator generator(20240611);
    for (char &c : noise)
        c = char(generator.bounded(256));
    QTest::newRow("random bytes") << noise << false;
    QTest::newRow("random bytes after a GIF signature") << (QByteArray("GIF89a") + noise) << false;
    QTest::newRow("header only") << makeGif({}).left(13 + 12) << false;

    GifShape hugeScreen;
    hugeScreen.screenWidth = hugeScreen.screenHeight = 65535;
    QTest::newRow("huge declared picture") << makeGif(hugeScreen) << false;
    GifShape hugeFrames;
    hugeFrames.screenWidth = hugeFrames.screenHeight = 0;
    hugeFrames.frameWidth = hugeFrames.frameHeight = 65535;
    QTest::newRow("huge declared frames") << makeGif(hugeFrames) << false;
    GifShape noFrames;
    noFrames.frameColours.clear();
    QTest::newRow("no frames") << makeGif(noFrames) << false;
}

void tst_AnimatedPicture::brokenFileShowsGround()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, missing);
    const QString path = missing
        ? m_dir.filePath(QStringLiteral("Missing.gif"))
        : writeFile(m_dir, QStringLiteral("%1.gif").arg(QString::fromLatin1(QTest::currentDataTag())), bytes);

    AnimatedPicture picture;
    picture.resize(twipsSize(10455, 495));
    picture.setFile(path);
    picture.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picture));
    // Nothing of a broken movie is kept, so nothing is left to go round later.
    QCOMPARE(picture.file(), path);
    QVERIFY(!picture.hasAnimation());
    QVERIFY(!picture.isPlaying());
    QCOMPARE(coloursShown(picture), QSet<QRgb>{Grey});

    // Shown and hidden again, it stays grey and quiet.
    picture.hide();
    picture.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picture));
    QVERIFY(!picture.isPlaying());
    QCOMPARE(coloursShown(picture), QSet<QRgb>{Grey});
}

void tst_AnimatedPicture::truncatedFileShowsWhatItHas()
{
    // Cut off inside the second frame: the first frame is shown, and stays, without hanging the
    // program.
    const QByteArray whole = makeGif({});
    const QString path = writeFile(m_dir, QStringLiteral("Truncated.gif"), whole.left(whole.size() - 12));
    AnimatedPicture picture;
    picture.resize(twipsSize(855, 855));
    picture.setFile(path);
    picture.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picture));
    QTRY_COMPARE(coloursShown(picture), QSet<QRgb>{Red});
    QVERIFY(picture.isPlaying());
}

void tst_AnimatedPicture::newFileReplacesOld()
{
    AnimatedPicture picture;
    picture.resize(twipsSize(855, 855));
    picture.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picture));
    picture.setFile(m_goodGif);
    QVERIFY(picture.isPlaying());

    // A missing file replaces a good one: back to the ground, not a frozen frame of the old one.
    picture.setFile(m_dir.filePath(QStringLiteral("Gone.gif")));
    QVERIFY(!picture.hasAnimation());
    QVERIFY(!picture.isPlaying());
    QCOMPARE(coloursShown(picture), QSet<QRgb>{Grey});

    picture.setFile(m_goodGif);
    QVERIFY(picture.isPlaying());
    QTRY_VERIFY(!coloursShown(picture).contains(Grey));
}

void tst_AnimatedPicture::shippedAnimationsShowEveryPixel_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("dancing smiley") << QStringLiteral("DancingSmiley.gif");
    QTest::newRow("line of smileys") << QStringLiteral("SmileyLine.gif");
}

void tst_AnimatedPicture::shippedAnimationsShowEveryPixel()
{
    // Frames are kept in less memory than they are decoded in; what shows must still be each frame
    // exactly, on the grey ground.
    QFETCH(QString, name);
    const QString path = QStringLiteral(PIPWICK_SOURCE_DIR "/Sounds/") + name;
    QList<QImage> expected;
    QImageReader reader(path);
    QImage frame;
    while (reader.read(&frame)) {
        QImage shown(frame.size(), QImage::Format_RGB32);
        shown.fill(Grey);
        QPainter(&shown).drawImage(0, 0, frame);
        expected.append(shown);
    }
    QVERIFY(expected.size() > 1);

    QWidget window;
    auto *picture = new AnimatedPicture(&window);
    picture->setGeometry(QRect(QPoint(0, 0), expected.first().size()));
    window.resize(picture->size());
    picture->setFile(path);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSet<int> seen;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const QImage image = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
                                 const auto match = std::find(expected.cbegin(), expected.cend(), image);
                                 if (match == expected.cend())
                                     return false;
                                 seen.insert(int(match - expected.cbegin()));
                                 return seen.size() >= 3;
                             }()),
                             5000);
}

void tst_AnimatedPicture::cleanup()
{
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

QTEST_MAIN(tst_AnimatedPicture)
#include "tst_animatedpicture.moc"
