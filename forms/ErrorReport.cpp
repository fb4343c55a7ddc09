// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorReport.h"

#include "AppInfo.h"
#include "Contacts.h"
#include "Failure.h"
#include "MessageBoxService.h"

#include <new>

void ErrorReport::report(const QString &description)
{
    // The answer is not used: the critical style offers OK alone, and the box carries the
    // program's title.
    m_messages.show(text(description), MessageStyle::OkCritical, QString::fromLatin1(AppInfo::Title));
}

QString ErrorReport::text(const QString &description)
{
    return description + QStringLiteral("  If this problem persists, please contact ") + Contacts::makerName()
        + QStringLiteral(" at ") + Contacts::supportPhone() + QStringLiteral(".");
}

QString ErrorReport::describe(std::exception_ptr failure)
{
    // Rethrowing the stored failure lets its type choose the text; bad_alloc must be caught before
    // std::exception, which would otherwise take it first.
    try {
        std::rethrow_exception(failure);
    } catch (const Failure &f) {
        return f.description();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception &e) {
        // what() is read in the local 8-bit encoding.
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unexpected error");
    }
}
