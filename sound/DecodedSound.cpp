// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecodedSound.h"

#include <QtEndian>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

namespace {
// SDL reserves as much memory as a WAV's data chunk declares, however little the file holds, so a
// damaged header could have it reserve gigabytes for a sound of a few kilobytes. Every chunk size is
// cut to what the file really has before SDL reads it.
void trimChunkSizes(QByteArray &wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return;
    const auto sizeAt = [&wav](qsizetype at) { return quint64(qFromLittleEndian<quint32>(wav.constData() + at)); };
    const auto trim = [&wav, &sizeAt](qsizetype at, quint64 available) {
        if (sizeAt(at) > available)
            qToLittleEndian(quint32(available), wav.data() + at);
    };
    trim(4, quint64(wav.size() - 8));
    for (qsizetype at = 12; at + 8 <= wav.size();) {
        trim(at + 4, quint64(wav.size() - at - 8));
        const quint64 length = sizeAt(at + 4);
        at += 8 + qsizetype(length + (length & 1));
    }
}

// A sound kept at a half or a quarter of the device's rate is filled in between its samples by a
// windowed sinc of this many taps, which keeps the mirror images of its sound well below hearing.
constexpr int InterpolationTaps = 16;
using Kernel = std::array<float, InterpolationTaps>;

// The taps for a point `offset` (0.25, 0.5 or 0.75) of the way from one kept sample to the next.
// Tap j weighs sample (this one - Taps/2 + 1 + j).
Kernel kernelAt(double offset)
{
    Kernel kernel{};
    double sum = 0;
    constexpr double Half = InterpolationTaps / 2.0;
    for (int j = 0; j < InterpolationTaps; ++j) {
        const double x = double(j - InterpolationTaps / 2 + 1) - offset;
        const double sinc = std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        // Blackman window over the kernel's width.
        const double w =
            0.42 + 0.5 * std::cos(std::numbers::pi * x / Half) + 0.08 * std::cos(2 * std::numbers::pi * x / Half);
        kernel[std::size_t(j)] = float(sinc * w);
        sum += sinc * w;
    }
    // Unit gain for a steady level.
    for (float &tap : kernel)
        tap = float(tap / sum);
    return kernel;
}

// The kernels for the quarter points, a half in the middle.
const std::array<Kernel, 3> &quarterKernels()
{
    static const std::array<Kernel, 3> kernels{kernelAt(0.25), kernelAt(0.5), kernelAt(0.75)};
    return kernels;
}

} // namespace

void DecodedSound::prepare()
{
    quarterKernels();
}

DecodedSound DecodedSound::fromWav(QByteArray wav)
{
    trimChunkSizes(wav);
    SDL_AudioSpec source{};
    Uint8 *data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.constData(), int(wav.size())), 1, &source, &data, &length))
        return {};
    // SDL's copy of the samples is freed on every way out, an allocation that fails included.
    const std::unique_ptr<Uint8, void (*)(Uint8 *)> loaded(data, SDL_FreeWAV);
    DecodedSound sound;
    const bool fraction = source.freq == OutputRate / 2 || source.freq == OutputRate / 4;
    const int rate = fraction ? source.freq : OutputRate;
    sound.step = OutputRate / rate;
    auto &samples = sound.samples;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, AUDIO_S16SYS, 1, rate);
    if (length == 0) {
        // A header without samples: nothing to play.
    } else if (built == 0) {
        // Already in a format that is kept as it is, as every sound the game ships is.
        samples.resize(length / sizeof(std::int16_t));
        std::memcpy(samples.data(), data, samples.size() * sizeof(std::int16_t));
    } else if (built > 0 && cvt.len_mult > 0 && length <= Uint32(std::numeric_limits<int>::max() / cvt.len_mult)) {
        cvt.len = int(length);
        std::vector<Uint8> work(std::size_t(length) * std::size_t(cvt.len_mult));
        std::memcpy(work.data(), data, length);
        cvt.buf = work.data();
        if (SDL_ConvertAudio(&cvt) == 0) {
            samples.resize(std::size_t(cvt.len_cvt) / sizeof(std::int16_t));
            std::memcpy(samples.data(), work.data(), samples.size() * sizeof(std::int16_t));
        }
    }
    return sound;
}

std::int32_t DecodedSound::frameAt(std::size_t frame) const
{
    const std::size_t kept = frame / std::size_t(step);
    const int phase = int(frame % std::size_t(step));
    if (phase == 0)
        return samples[kept];
    const Kernel &kernel = quarterKernels()[std::size_t(phase * (4 / step) - 1)];
    float sum = 0;
    const auto first = std::ptrdiff_t(kept) - InterpolationTaps / 2 + 1;
    for (int j = 0; j < InterpolationTaps; ++j) {
        const std::ptrdiff_t at = first + j;
        if (at >= 0 && at < std::ptrdiff_t(samples.size()))
            sum += kernel[std::size_t(j)] * float(samples[std::size_t(at)]);
    }
    return std::int32_t(std::lround(std::clamp(sum, float(INT16_MIN), float(INT16_MAX))));
}
