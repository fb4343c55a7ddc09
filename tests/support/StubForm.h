// SPDX-License-Identifier: GPL-3.0-or-later
// A plain window standing in for one that a test does not exercise; it counts its loads and can be
// told to cancel its unload.
#pragma once

#include "Form.h"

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

protected:
    void buildControls(QWidget *window) override { window->setWindowTitle(formName()); }
    void Form_Load() override { ++loads; }
    void Form_Unload(bool &cancel) override
    {
        ++unloadRequests;
        cancel = cancelUnload;
    }
};
