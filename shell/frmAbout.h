// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: the program's title, version and description, the maker's contacts, the licence
// notice, and a button that starts the system's System Information tool.
#pragma once

#include "Form.h"

#include <array>

class PictureBox;
class QFrame;
class QLabel;
class QPushButton;

class frmAbout : public Form
{
    Q_OBJECT

public:
    explicit frmAbout(const Services &services);

    // Where the client area's top-left corner sits on the screen, and its size, in twips.
    static constexpr int ClientLeft = 2340;
    static constexpr int ClientTop = 1935;
    static constexpr int ClientWidth = 5730;
    static constexpr int ClientHeight = 5730;

    static QString disclaimer();

    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblWebsite = nullptr;
    QLabel *lblEmail = nullptr;
    PictureBox *Image1 = nullptr;
    std::array<QFrame *, 2> Line1{};

    void cmdOK_Click();
    void cmdSysInfo_Click();
    void StartSysInfo();

protected:
    WindowRole windowRole() const override;
    void buildControls(QWidget *window) override;
    void releaseControls() override;
    void showFirstTime(QWidget *window) override;
    void Form_Load() override;
};
