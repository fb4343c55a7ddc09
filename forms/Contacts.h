// SPDX-License-Identifier: GPL-3.0-or-later
// The maker's name and support details, shown in error boxes and the About box.
#pragma once

#include <QString>

namespace Contacts {
inline QString makerName()
{
    return QStringLiteral("Quillmoor Computer Services");
}
inline QString supportPhone()
{
    return QStringLiteral("(503) 555-0142");
}
inline QString website()
{
    return QStringLiteral("www.quillmoor.example");
}
inline QString email()
{
    return QStringLiteral("support@quillmoor.example");
}
} // namespace Contacts
