// SPDX-License-Identifier: GPL-3.0-or-later
// The inert, maximised window that fills the screen behind the menu and the games.
#pragma once

#include "Form.h"

class frmBackDrop : public Form
{
    Q_OBJECT

public:
    explicit frmBackDrop(const Services &services);

protected:
    QWidget *createWindow() override;
    bool hasCloseBox() const override { return false; }
    void buildControls(QWidget *window) override;
    void showFirstTime(QWidget *window) override;
};
