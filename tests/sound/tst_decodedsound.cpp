// SPDX-License-Identifier: GPL-3.0-or-later
// WAV decoding on its own, with no sound device or server: damaged files give nothing to play, other
// formats are converted, and a sound kept at a fraction of the rate plays as the same wave.

#include "DecodedSound.h"
#include "WavFiles.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using WavFiles::Rate;

namespace {

// How many times a decoded tone crosses zero upwards in a second: its pitch.
double pitchOf(const DecodedSound &sound)
{
    int crossings = 0;
    for (std::size_t frame = 1; frame < sound.frames(); ++frame)
        if (sound.frameAt(frame - 1) < 0 && sound.frameAt(frame) >= 0)
            ++crossings;
    return crossings / (double(sound.frames()) / DecodedSound::OutputRate);
}

} // namespace

class tst_DecodedSound : public QObject
{
    Q_OBJECT

private slots:
    void damagedFileGivesNothing_data();
    void damagedFileGivesNothing();
    void otherFormatsAreConverted_data();
    void otherFormatsAreConverted();
    void fractionOfTheRateIsFilledInFaithfully_data();
    void fractionOfTheRateIsFilledInFaithfully();
};

void tst_DecodedSound::damagedFileGivesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("zero bytes") << QByteArray();
    QByteArray noise(Rate, Qt::Uninitialized);
    QRandomGenerator generator(44100);
    for (char &c : noise)
        c = char(generator.bounded(256));
    QTest::newRow("random bytes") << noise;
    QTest::newRow("RIFF and nothing else") << QByteArray("RIFF");
    QTest::newRow("a header and no samples") << WavFiles::header(0);
    // The header promises two gigabytes of samples; none follow.
    QTest::newRow("header claims data it lacks") << WavFiles::header(0x7FFFFF00u, 1, 0x7FFFFFF0u);
    QTest::newRow("header claims 65535 channels") << (WavFiles::header(Rate, 65535) + QByteArray(Rate, '\x40'));
}

void tst_DecodedSound::damagedFileGivesNothing()
{
    QFETCH(QByteArray, bytes);
    const DecodedSound sound = DecodedSound::fromWav(bytes);
    QCOMPARE(sound.frames(), std::size_t(0));
}

void tst_DecodedSound::otherFormatsAreConverted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("step");
    QTest::newRow("the game's own: 16-bit mono 44.1 kHz") << WavFiles::tone(440, 0.5) << 1;
    QTest::newRow("16-bit stereo 44.1 kHz") << WavFiles::toneIn(440, 0.5, Rate, 2, 16) << 1;
    QTest::newRow("16-bit mono 22.05 kHz, kept at half the rate") << WavFiles::toneIn(440, 0.5, Rate / 2, 1, 16) << 2;
    QTest::newRow("16-bit mono 11.025 kHz, kept at a quarter") << WavFiles::toneIn(440, 0.5, Rate / 4, 1, 16) << 4;
    QTest::newRow("8-bit mono 48 kHz") << WavFiles::toneIn(440, 0.5, 48000, 1, 8) << 1;
}

void tst_DecodedSound::otherFormatsAreConverted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, step);
    const DecodedSound sound = DecodedSound::fromWav(bytes);
    QCOMPARE(sound.step, step);
    // Heard as long and at the pitch it was written with.
    QVERIFY2(std::abs(double(sound.frames()) / DecodedSound::OutputRate - 0.5) < 0.01,
             qPrintable(QString::number(sound.frames())));
    QVERIFY2(std::abs(pitchOf(sound) - 440) < 10, qPrintable(QString::number(pitchOf(sound))));
}

void tst_DecodedSound::fractionOfTheRateIsFilledInFaithfully_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<double>("frequency");
    // Spoken letters are kept at 22.05 kHz; a tone high in speech's range, and one low in it.
    QTest::newRow("half rate, 440 Hz") << 2 << 440.0;
    QTest::newRow("half rate, 4 kHz") << 2 << 4000.0;
    QTest::newRow("quarter rate, 440 Hz") << 4 << 440.0;
    QTest::newRow("quarter rate, 3 kHz") << 4 << 3000.0;
}

void tst_DecodedSound::fractionOfTheRateIsFilledInFaithfully()
{
    // A sound kept at a fraction of the device's rate must play as the same sound sampled at the full
    // rate: the frames filled in between kept samples lie on the wave, with no mirror image of it.
    QFETCH(int, step);
    QFETCH(double, frequency);
    const double amplitude = 16000;
    const int keptRate = Rate / step;
    DecodedSound sound;
    sound.step = step;
    for (int i = 0; i < keptRate / 2; ++i)
        sound.samples.push_back(std::int16_t(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / keptRate))));
    QCOMPARE(sound.frames(), sound.samples.size() * std::size_t(step));

    // Away from the ends, where the filter runs out of samples to look at.
    double error = 0;
    double signal = 0;
    const std::size_t margin = std::size_t(step) * 16;
    for (std::size_t frame = margin; frame + margin < sound.frames(); ++frame) {
        const double ideal = amplitude * std::sin(2 * M_PI * frequency * double(frame) / Rate);
        error += (sound.frameAt(frame) - ideal) * (sound.frameAt(frame) - ideal);
        signal += ideal * ideal;
    }
    const double errorDb = 10 * std::log10(error / signal);
    QVERIFY2(errorDb < -40, qPrintable(QStringLiteral("error %1 dB below the tone").arg(-errorDb)));
    // Kept samples come out as they are.
    QCOMPARE(sound.frameAt(std::size_t(step) * 100), std::int32_t(sound.samples[100]));
}

QTEST_GUILESS_MAIN(tst_DecodedSound)
#include "tst_decodedsound.moc"
