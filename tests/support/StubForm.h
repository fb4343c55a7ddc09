// SPDX-License-Identifier: GPL-3.0-or-later
// A plain window standing in for one that a test does not exercise; it counts its loads, can be
// told to cancel its unload, and has one button whose handler a test gives.
#pragma once

#include "Form.h"

#include <QPushButton>
#include <functional>

class StubForm : public Form
{
    Q_OBJECT

public:
    StubForm(const QString &name, const Services &services) : Form(name, services) {}

    int loads = 0;
    int unloadRequests = 0;
    bool cancelUnload = false;
    // A window variable: it must survive unloading.
    int variable = 0;
    QPushButton *cmdGo = nullptr;
    std::function<void()> onGo;

protected:
    void buildControls(QWidget *window) override
    {
        window->setWindowTitle(formName());
        cmdGo = new QPushButton(QStringLiteral("Go"), window);
        connect(cmdGo, &QPushButton::clicked, this, [this] {
            if (onGo)
                onGo();
        });
    }
    void releaseControls() override { cmdGo = nullptr; }
    void Form_Load() override { ++loads; }
    void Form_Unload(bool &cancel) override
    {
        ++unloadRequests;
        cancel = cancelUnload;
    }
};
