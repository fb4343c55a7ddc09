// SPDX-License-Identifier: GPL-3.0-or-later
// Checks every shipped sound, animation and built-in picture: names, formats, sizes and that each
// sound starts at once, so a regenerated or hand-edited asset cannot quietly break the game.
#include "DecodedSound.h"
#include "Fakes.h"
#include "GameFiles.h"
#include "PictureBox.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QtEndian>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

const QString soundsDir()
{
    return QStringLiteral(PIPWICK_BUILD_DIR "/Sounds");
}

struct Wav
{
    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    std::vector<qint16> samples;
};

// Reads a RIFF/WAVE file chunk by chunk; returns nothing if the layout is broken.
std::optional<Wav> readWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    if (u32(4) + 8 != quint32(bytes.size()))
        return std::nullopt;

    Wav wav;
    bool haveFormat = false;
    bool haveData = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = u32(at + 4);
        const qsizetype body = at + 8;
        if (body + qsizetype(size) > bytes.size())
            return std::nullopt;
        if (id == "fmt " && size >= 16) {
            wav.format = u16(body);
            wav.channels = u16(body + 2);
            wav.rate = u32(body + 4);
            wav.bits = u16(body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || wav.bits != 16 || size % 2)
                return std::nullopt;
            wav.samples.resize(size / 2);
            for (quint32 i = 0; i < size / 2; ++i)
                wav.samples[i] = qFromLittleEndian<qint16>(bytes.constData() + body + 2 * i);
            haveData = true;
        }
        at = body + size + (size & 1);
    }
    if (!haveFormat || !haveData)
        return std::nullopt;
    return wav;
}

// The sounds other than the letters, as the list names them.
QStringList otherSounds()
{
    return GameFiles::names(QStringLiteral("cheer")) + GameFiles::names(QStringLiteral("wrong-tone"))
        + GameFiles::names(QStringLiteral("buzzer"));
}

} // namespace

class tst_Assets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void soundsFolderHoldsEveryFileByExactName();

    void wavFormat_data();
    void wavFormat();

    void animation_data();
    void animation();

    void iconSizes_data();
    void iconSizes();
    void iconFromSvgAndIco();

    void face_data();
    void face();
    void facesDiffer();

    void logo_data();
    void logo();
};

void tst_Assets::initTestCase()
{
    Q_INIT_RESOURCE(pipwick);
    QVERIFY2(QDir(soundsDir()).exists(), qPrintable(soundsDir()));
}

void tst_Assets::soundsFolderHoldsEveryFileByExactName()
{
    // The list holds every file the game asks for: the letters' table and every cheer a draw gives.
    ScriptedRandom random;
    modFunctions functions(random);
    functions.LoadLetterTables();
    QStringList asked;
    for (int i = 0; i < modFunctions::LetterCount; ++i)
        asked << functions.LetterSounds(i);
    for (float draw : {0.1f, 0.3f, 0.6f, 0.8f}) {
        random.values = {draw};
        asked << functions.PickCheerSound();
    }
    asked << QStringLiteral("\\Sounds\\peeeooop.wav") << QStringLiteral("\\Sounds\\Buzzer.wav")
          << QStringLiteral("\\Sounds\\DancingSmiley.gif") << QStringLiteral("\\Sounds\\SmileyLine.gif");
    QStringList listed;
    for (const GameFiles::Entry &entry : GameFiles::all())
        listed << QStringLiteral("\\Sounds\\") + entry.name;
    asked.sort();
    listed.sort();
    QCOMPARE(listed, asked);

    const QStringList present = QDir(soundsDir()).entryList(QDir::Files);
    for (const GameFiles::Entry &entry : GameFiles::all()) {
        const QString &name = entry.name;
        // A case-insensitive file system would open "a.WAV" as "A.wav": compare the listed names.
        QVERIFY2(present.contains(name, Qt::CaseSensitive), qPrintable(name + QStringLiteral(" is missing")));
    }
}

void tst_Assets::wavFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("minSeconds");
    QTest::addColumn<double>("maxSeconds");
    QTest::addColumn<quint32>("rate");
    // The player keeps them as they are: the cheers at the rate it plays at, and letters, speech from a
    // 16 kHz synthesiser, at half of it.
    for (const QString &name : GameFiles::names(QStringLiteral("letter")))
        QTest::newRow(qPrintable(name)) << name << 0.2 << 1.5 << quint32(DecodedSound::OutputRate / 2);
    for (const QString &name : otherSounds()) {
        const bool buzzer = name == QStringLiteral("Buzzer.wav");
        QTest::newRow(qPrintable(name)) << name << (buzzer ? 0.6 : 1.0) << (buzzer ? 1.2 : 3.0)
                                        << quint32(DecodedSound::OutputRate);
    }
}

void tst_Assets::wavFormat()
{
    QFETCH(QString, name);
    QFETCH(double, minSeconds);
    QFETCH(double, maxSeconds);
    QFETCH(quint32, rate);

    const std::optional<Wav> wav = readWav(soundsDir() + QLatin1Char('/') + name);
    QVERIFY2(wav, "not a well-formed RIFF/WAVE file");
    QCOMPARE(wav->format, quint16(1)); // plain PCM
    QCOMPARE(wav->channels, quint16(1));
    QCOMPARE(wav->bits, quint16(16));
    QCOMPARE(wav->rate, rate);

    const double seconds = double(wav->samples.size()) / wav->rate;
    QVERIFY2(seconds >= minSeconds && seconds <= maxSeconds, qPrintable(QString::number(seconds)));

    int peak = 0;
    for (qint16 s : wav->samples)
        peak = std::max(peak, std::abs(int(s)));
    QVERIFY2(peak > 32768 / 4, "too quiet to hear");
    QVERIFY2(peak < 32767, "clipped");

    // The sound must start at once: the first sample above 2 % of full scale within 10 ms.
    const int threshold = 32768 * 2 / 100;
    std::size_t onset = 0;
    while (onset < wav->samples.size() && std::abs(int(wav->samples[onset])) <= threshold)
        ++onset;
    QVERIFY2(onset <= wav->rate / 100,
             qPrintable(QStringLiteral("starts after %1 ms").arg(double(onset) * 1000.0 / wav->rate)));
}

void tst_Assets::animation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("dancing smiley") << QStringLiteral("DancingSmiley.gif") << QSize(57, 57);
    QTest::newRow("smiley line") << QStringLiteral("SmileyLine.gif") << QSize(697, 33);
}

void tst_Assets::animation()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);

    QMovie movie(soundsDir() + QLatin1Char('/') + name);
    QVERIFY(movie.isValid());
    QVERIFY2(movie.frameCount() > 1, "not animated");
    QCOMPARE(movie.loopCount(), -1); // loops forever
    QList<QImage> distinct;
    for (int frame = 0; frame < movie.frameCount(); ++frame) {
        QVERIFY(movie.jumpToFrame(frame));
        const QImage image = movie.currentImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), size);
        // Drawn whole on the grey ground: a pixel left see-through means a frame lost its colours.
        QCOMPARE(image.pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0));
        QPoint clear(-1, -1);
        for (int y = 0; y < image.height() && clear.x() < 0; ++y)
            for (int x = 0; x < image.width() && clear.x() < 0; ++x)
                if (qAlpha(image.pixel(x, y)) != 255)
                    clear = QPoint(x, y);
        QVERIFY2(clear.x() < 0,
                 qPrintable(QStringLiteral("frame %1 at %2,%3").arg(frame).arg(clear.x()).arg(clear.y())));
        if (!distinct.contains(image))
            distinct << image;
    }
    QVERIFY2(distinct.size() >= 3, "hardly moves");
}

void tst_Assets::iconSizes_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void tst_Assets::iconSizes()
{
    QFETCH(int, size);
    const QImage image(QStringLiteral(PIPWICK_SOURCE_DIR "/assets/icons/pipwick-%1.png").arg(size));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(size, size));
    // A round face on a clear ground: transparent corners, a yellow middle.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    const QColor middle = image.pixelColor(size / 2, size * 3 / 10);
    QVERIFY2(middle.red() > 200 && middle.green() > 160 && middle.blue() < 80, qPrintable(middle.name()));
}

void tst_Assets::iconFromSvgAndIco()
{
    const QIcon icon(QStringLiteral(PIPWICK_SOURCE_DIR "/assets/icon.svg"));
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.pixmap(QSize(40, 40)).size(), QSize(40, 40));

    // The windows' own icon, built into the program at the sizes a title bar or switcher shows.
    const QIcon windows = Pictures::windowIcon();
    QCOMPARE(windows.availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64)}));

    QImageReader ico(QStringLiteral(PIPWICK_SOURCE_DIR "/assets/pipwick.ico"));
    QVERIFY2(ico.canRead(), qPrintable(ico.errorString()));
    QList<int> widths;
    for (int i = 0; i < ico.imageCount(); ++i) {
        QVERIFY(ico.jumpToImage(i));
        widths << ico.read().width();
    }
    std::sort(widths.begin(), widths.end());
    QCOMPARE(widths, QList<int>({16, 32, 48, 64, 128, 256}));
}

void tst_Assets::face_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("side");
    for (const char *face : {"face-smile.svg", "face-neutral.svg", "face-frown.svg"})
        for (int side : {48, 133})
            QTest::addRow("%s@%d", face, side) << QString::fromLatin1(face) << side;
}

void tst_Assets::face()
{
    QFETCH(QString, name);
    QFETCH(int, side);

    QSvgRenderer svg(QStringLiteral(":/") + name);
    QVERIFY(svg.isValid());
    QCOMPARE(svg.defaultSize().width(), svg.defaultSize().height());

    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();

    // Black line art on a clear ground, with lines bold enough to show at this size: the middle row
    // crosses the outline twice, and each crossing is at least 2 px of solid ink.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(side / 2, side / 2)), 0);
    int solid = 0;
    for (int x = 0; x < side; ++x) {
        const QRgb px = image.pixel(x, side / 2);
        if (qAlpha(px) > 200 && qGray(px) < 60)
            ++solid;
    }
    QVERIFY2(solid >= 4, qPrintable(QString::number(solid)));
}

void tst_Assets::facesDiffer()
{
    const auto render = [](const QString &name) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QSvgRenderer(QStringLiteral(":/") + name).render(&painter);
        return image;
    };
    const QImage smile = render(QStringLiteral("face-smile.svg"));
    const QImage neutral = render(QStringLiteral("face-neutral.svg"));
    const QImage frown = render(QStringLiteral("face-frown.svg"));
    QVERIFY(smile != neutral);
    QVERIFY(smile != frown);
    QVERIFY(neutral != frown);
}

void tst_Assets::logo_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("dpi"); // 0: not recorded
    QTest::newRow("png") << QStringLiteral(":/logo.png") << 0;
    QTest::newRow("jpg") << QStringLiteral(":/logo.jpg") << 150;
}

void tst_Assets::logo()
{
    QFETCH(QString, path);
    QFETCH(int, dpi);
    const QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(825, 638));
    // On a white ground, with the black banner at the bottom middle.
    QVERIFY(qGray(image.pixel(3, 3)) > 245);
    QVERIFY(qGray(image.pixel(821, 634)) > 245);
    QVERIFY(qGray(image.pixel(135, 545)) < 20);
    if (dpi)
        QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), dpi);
}

QTEST_MAIN(tst_Assets)
#include "tst_assets.moc"
