#pragma once
// A test of the store with files in its own state folder.

#include "platform/testsupport/testenv.h"

#include <QFile>

namespace outlook::test {

class FileTest : public testsupport::TestEnv {
protected:
    QString path(const char* name) const { return home() + u'/' + QLatin1String(name); }
    void write(const QString& file, const QByteArray& bytes) const
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace outlook::test
