// SPDX-License-Identifier: GPL-3.0-or-later
// Layout positions and sizes are given in twips; Qt lays out in device-independent pixels.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>

// 1440 twips to the inch at 96 pixels to the inch: 15 twips a device-independent pixel.
constexpr int twips(int value)
{
    return static_cast<int>(value >= 0 ? (value + 7) / 15 : -((-value + 7) / 15));
}

constexpr QSize twipsSize(int width, int height)
{
    return QSize(twips(width), twips(height));
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
