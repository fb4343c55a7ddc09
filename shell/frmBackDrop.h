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
    WindowRole windowRole() const override;
    void buildControls(QWidget *window) override;
    void showFirstTime(QWidget *window) override;
};
