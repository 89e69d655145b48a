#pragma once
// A state folder of its own for a test: $CORVINA_HOME names a new, empty
// folder from the making of this object until leave() or its end, and is
// then set back as it was; the folder goes with the object.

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
    ~StateFolder() { leave(); }
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    void leave()
    {
        if (m_left)
            return;
        m_left = true;
        if (m_old.isEmpty())
            qunsetenv("CORVINA_HOME");
        else
            qputenv("CORVINA_HOME", m_old);
    }

private:
    QByteArray m_old;
    QTemporaryDir m_dir;
    bool m_left = false;
};

} // namespace systemtesting
