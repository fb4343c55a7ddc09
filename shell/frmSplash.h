// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up window: the maker's logo, then "Presents" and the product name on three timers,
// after which the backdrop and the menu take over.
#pragma once

#include "Form.h"

class PictureBox;
class QGroupBox;
class QLabel;
class QTimer;

class frmSplash : public Form
{
    Q_OBJECT

public:
    explicit frmSplash(const Services &services);

    static constexpr int Timer1Interval = 2200;
    static constexpr int Timer2Interval = 3500;
    static constexpr int Timer3Interval = 4300;

    QLabel *lblPresents = nullptr;
    QLabel *lblFileName = nullptr;
    PictureBox *imgLogo = nullptr;
    PictureBox *imgSmile = nullptr;
    PictureBox *imgNoSmile = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;

    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

protected:
    WindowRole windowRole() const override;
    void buildControls(QWidget *window) override;
    void releaseControls() override;
    void showFirstTime(QWidget *window) override;
};
