#pragma once
// A state folder of its own for a test: $CORVINA_HOME names a new, empty
// folder while this object lives, and is set back as it was afterwards
// (the folder is then removed).

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace systemtesting {

class StateFolder {
public:
    StateFolder() : m_old(qgetenv("CORVINA_HOME"))
    {
        if (m_dir.isValid())
            qputenv("CORVINA_HOME", m_dir.path().toLocal8Bit());
    }
    ~StateFolder()
    {
        if (m_old.isEmpty())
            qunsetenv("CORVINA_HOME");
        else
            qputenv("CORVINA_HOME", m_old);
    }
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QByteArray m_old;
    QTemporaryDir m_dir;
};

} // namespace systemtesting
