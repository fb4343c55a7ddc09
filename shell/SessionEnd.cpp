// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionEnd.h"

#include "Form.h"
#include "FormRegistry.h"

#include <QApplication>
#include <QSessionManager>

namespace {

// The play screens first: closing one brings the menu back, and the menu's closing takes the backdrop
// with it. The About box goes only once the menu has agreed to go.
const char *const ClosingOrder[] = {"frmSplash", "frmMain", "frmMultiPlayer", "frmMenu", "frmAbout", "frmBackDrop"};

class QtSessionEndRequest : public SessionEndRequest
{
public:
    explicit QtSessionEndRequest(QSessionManager &manager) : m_manager(manager) {}
    bool allowsInteraction() override { return m_manager.allowsInteraction(); }
    void cancel() override { m_manager.cancel(); }

private:
    QSessionManager &m_manager;
};

} // namespace

void closeForSessionEnd(FormRegistry &forms, SessionEndRequest &request)
{
    const bool mayAsk = request.allowsInteraction();
    // A box or the font dialog is waiting for its answer: given the chance, the user answers it first
    // and logs out again. Without it, the windows go all the same; the boxes over them go with them,
    // and the handlers beneath find their windows unloaded and stop.
    if (mayAsk && QApplication::activeModalWidget()) {
        request.cancel();
        return;
    }
    for (const char *name : ClosingOrder) {
        Form *form = forms.find(QString::fromLatin1(name));
        if (!form || !form->isLoaded())
            continue;
        if (!mayAsk) {
            form->unloadWithoutAsking();
        } else if (!form->Unload()) {
            request.cancel();
            return;
        }
    }
}

void closeWhenTheSessionEnds(QGuiApplication &app, FormRegistry &forms)
{
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &forms, [&forms](QSessionManager &manager) {
        QtSessionEndRequest request(manager);
        closeForSessionEnd(forms, request);
    });
}
