// SPDX-License-Identifier: GPL-3.0-or-later
// Every window of the program, reached by its name, and the count of those loaded: the program
// ends when the last loaded window is unloaded.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class Form;

class FormRegistry : public QObject
{
    Q_OBJECT

public:
    void add(Form &form);
    Form *find(const QString &name) const { return m_forms.value(name); }
    // The named form; asking for one that does not exist is a programming error.
    Form &operator[](const QString &name) const;

    int loadedCount() const { return m_loaded; }

signals:
    void lastFormUnloaded();

private:
    friend class Form;
    void noteLoaded();
    void noteUnloaded();

    QHash<QString, Form *> m_forms;
    int m_loaded = 0;
};
