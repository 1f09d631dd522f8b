#pragma once

#include <QCoreApplication>
#include <QObject>

/// A filter of the whole application's keys (the page's keys work wherever the focus is), taken
/// off the application again when it goes.
class ApplicationKeyFilter : public QObject
{
public:
    using QObject::QObject;
    ~ApplicationKeyFilter() override
    {
        if (m_installed)
            QCoreApplication::instance()->removeEventFilter(this);
    }

    void install()
    {
        if (m_installed)
            return;
        QCoreApplication::instance()->installEventFilter(this);
        m_installed = true;
    }
    bool installed() const { return m_installed; }

private:
    bool m_installed = false;
};
