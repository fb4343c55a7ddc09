// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavFiles.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace WavFiles {

QByteArray header(quint32 dataBytes, quint16 channels, quint32 riffBytes)
{
    QByteArray head;
    QDataStream out(&head, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // By default the RIFF size is 36 plus the data: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data chunk's own header, so 1000 data bytes give 1036.
    out << (riffBytes ? riffBytes : quint32(36 + dataBytes));
    out.writeRawData("WAVEfmt ", 8);
    // Byte rate and block size wrap around for absurd channel counts, as a broken writer's would.
    out << quint32(16) << quint16(1) << channels << quint32(Rate) << quint32(quint32(Rate) * 2u * channels)
        << quint16(2u * channels) << quint16(16);
    out.writeRawData("data", 4);
    // Only the 44-byte header is returned; callers append the samples, or none.
    out << dataBytes;
    return head;
}

QByteArray toneIn(double frequency, double seconds, int rate, quint16 channels, quint16 bits)
{
    const int count = int(seconds * rate);
    // 5 ms ramps: at a rate of 22050 that is 110 frames.
    const int ramp = rate / 200;
    const int bytesPerSample = bits / 8;
    QByteArray data;
    data.reserve(count * channels * bytesPerSample);
    for (int i = 0; i < count; ++i) {
        // edge rises linearly from 0 over the first ramp frames and falls back to 0 at the last
        // frame; in between it is 1.
        const double edge = std::min({1.0, double(i) / ramp, double(count - 1 - i) / ramp});
        const double value = ToneAmplitude * edge * std::sin(2 * M_PI * frequency * i / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                // 8-bit WAV is unsigned around 128: an amplitude of 12000 becomes 128 +
                // lround(46.875) = 175.
                data.append(char(quint8(128 + std::lround(value / 256))));
            } else {
                const auto sample = qint16(std::lround(value));
                // Low byte first, as WAV is little-endian; each channel gets the same sample.
                data.append(char(sample & 0xFF)).append(char((sample >> 8) & 0xFF));
            }
        }
    }
    QByteArray head;
    QDataStream out(&head, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + data.size());
    out.writeRawData("WAVEfmt ", 8);
    // Byte rate and block align follow the chosen format, e.g. 22050 Hz stereo 8-bit gives 44100
    // and 2.
    out << quint32(16) << quint16(1) << channels << quint32(rate) << quint32(rate * channels * bytesPerSample)
        << quint16(channels * bytesPerSample) << bits;
    out.writeRawData("data", 4);
    out << quint32(data.size());
    return head + data;
}

QByteArray tone(double frequency, double seconds, int amplitude)
{
    const int count = int(seconds * Rate);
    const int ramp = Rate / 200;
    QByteArray data(count * 2, Qt::Uninitialized);
    auto *samples = reinterpret_cast<qint16 *>(data.data());
    for (int i = 0; i < count; ++i) {
        const double edge = std::min({1.0, double(i) / ramp, double(count - 1 - i) / ramp});
        samples[i] = qint16(std::lround(amplitude * edge * std::sin(2 * M_PI * frequency * i / Rate)));
    }
    return header(quint32(data.size())) + data;
}

} // namespace WavFiles
