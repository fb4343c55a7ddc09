// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormRegistry.h"

#include "Form.h"

#include <QtGlobal>

void FormRegistry::add(Form &form)
{
    Q_ASSERT(!m_forms.contains(form.formName()));
    m_forms.insert(form.formName(), &form);
}

Form &FormRegistry::operator[](const QString &name) const
{
    Form *form = find(name);
    Q_ASSERT_X(form, "FormRegistry", qPrintable(name));
    return *form;
}

void FormRegistry::noteLoaded()
{
    ++m_loaded;
}

void FormRegistry::noteUnloaded()
{
    if (--m_loaded == 0)
        emit lastFormUnloaded();
}
