// SPDX-License-Identifier: GPL-3.0-or-later
// A failure of a game operation, carrying the description that the error box shows.
#pragma once

#include <QString>
#include <stdexcept>

class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {}

    const QString &description() const noexcept { return m_description; }

    // The descriptions the program raises itself.
    static Failure overflow() { return Failure(QStringLiteral("Overflow")); }
    static Failure subscriptOutOfRange() { return Failure(QStringLiteral("Subscript out of range")); }

private:
    QString m_description;
};
