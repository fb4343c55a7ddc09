// SPDX-License-Identifier: GPL-3.0-or-later
// WAV files written by the tests themselves, whole or damaged, so that no test depends on the game's
// own sound files.
#pragma once

#include "DecodedSound.h"

#include <QByteArray>
#include <QtGlobal>

namespace WavFiles {

// The rate the player plays at, which it keeps a sound at as it is.
inline constexpr int Rate = DecodedSound::OutputRate;
inline constexpr int ToneAmplitude = 12000;

// A 16-bit header at Rate; riffBytes other than 0 writes a RIFF size that lies.
QByteArray header(quint32 dataBytes, quint16 channels = 1, quint32 riffBytes = 0);
// A sine tone, 16-bit mono at Rate, with 5 ms ramps at both ends so that it makes no click of its own.
QByteArray tone(double frequency, double seconds, int amplitude = ToneAmplitude);
// The same tone in another format, which the player converts as it decodes.
QByteArray toneIn(double frequency, double seconds, int rate, quint16 channels, quint16 bits);

} // namespace WavFiles
