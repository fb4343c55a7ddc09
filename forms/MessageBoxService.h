// SPDX-License-Identifier: GPL-3.0-or-later
// Every modal message box of the program goes through this one service.
#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

class QWidget;

// The five button and icon sets the program uses.
enum class MessageStyle {
    OkOnly,
    OkExclamation,
    YesNoExclamation,
    YesNo,
    OkCritical,
};

// Answers, as the program compares them.
namespace MessageAnswer {
inline constexpr int Ok = 1;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace MessageAnswer

class MessageBoxService
{
public:
    virtual ~MessageBoxService() = default;
    // Shows a modal box and waits for it; returns MessageAnswer::Ok, Yes or No.
    virtual int show(const QString &text, MessageStyle style, const QString &title) = 0;
};

// The real boxes, over whichever window is active.
class QtMessageBoxService : public MessageBoxService
{
public:
    int show(const QString &text, MessageStyle style, const QString &title) override;

private:
    // The buttons' icons, made once: see show().
    QHash<int, QIcon> m_buttonIcons;
};
