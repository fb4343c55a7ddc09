// SPDX-License-Identifier: GPL-3.0-or-later
// The menu over the backdrop: choose one player or teams, play, open the About box, or quit.
#pragma once

#include "Form.h"

#include <array>

class PictureBox;
class QAction;
class QGroupBox;
class QPushButton;
class QRadioButton;

class frmMenu : public Form
{
    Q_OBJECT

public:
    explicit frmMenu(const Services &services);

    QPushButton *cmdPlay = nullptr;
    QPushButton *cmdQuit = nullptr;
    QGroupBox *Frame1 = nullptr;
    QRadioButton *optSinglePlayer = nullptr;
    QRadioButton *optMultiPlayers = nullptr;
    QAction *AboutApp = nullptr;
    std::array<PictureBox *, 11> imgSmile{};

    void cmdPlay_Click();
    void cmdQuit_Click();
    void AboutApp_Click();

protected:
    WindowRole windowRole() const override;
    void buildControls(QWidget *window) override;
    void releaseControls() override;
    void showFirstTime(QWidget *window) override;
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;
};
