// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormRegistry.h"

#include "Form.h"
#include "Invariant.h"

void FormRegistry::add(Form &form)
{
    // Names are the keys, so a second form with a name already taken would replace the first; it
    // is refused instead.
    PIPWICK_INVARIANT_BECAUSE(!m_forms.contains(form.formName()),
                              qPrintable(QStringLiteral("two windows named ") + form.formName()));
    m_forms.insert(form.formName(), &form);
}

Form &FormRegistry::operator[](const QString &name) const
{
    Form *form = find(name);
    PIPWICK_INVARIANT_BECAUSE(form, qPrintable(QStringLiteral("no window is named ") + name));
    return *form;
}

void FormRegistry::noteLoaded()
{
    ++m_loaded;
}

void FormRegistry::noteUnloaded()
{
    // Signals only on the step from one loaded form to none.
    if (--m_loaded == 0)
        emit lastFormUnloaded();
}
