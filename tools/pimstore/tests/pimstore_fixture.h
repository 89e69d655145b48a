#pragma once
// The pimstore tool run as a child process in a private state folder, in a
// fixed time zone (UTC), and the store's dumps and bytes to compare.

#include "platform/outlook/store.h"
#include "platform/system/testing/plain_user.h"
#include "platform/testsupport/testenv.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace pimstoretest {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

class PimStoreToolTest : public testsupport::TestEnv {
protected:
    // `plainUser`: file modes count as for any user, also where the tests
    // run as root.
    Result run(const QStringList& args, bool plainUser = false)
    {
        QProcess p;
        if (plainUser)
            systemtesting::startAsPlainUser(p);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        p.setProcessEnvironment(env);
        p.start(testsupport::buildPath(QStringLiteral(PIMSTORE_PATH)), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QString file(const char* name) const { return home() + u'/' + QString::fromUtf8(name); }
    static QString data(const char* name) { return testsupport::sourcePath(QStringLiteral(PIMSTORE_DATA "/")) + QString::fromUtf8(name); }
    static QString contentDump(const QString& store)
    {
        return outlook::PimStore(store, outlook::OpenMode::ReadOnly).dump(false);
    }
    // The UIDs of a store's entries, sorted.
    static QStringList uids(const QString& store)
    {
        QStringList out;
        const QString dump = outlook::PimStore(store, outlook::OpenMode::ReadOnly).dump(true);
        for (const auto& m : QRegularExpression(QStringLiteral("^  UID: (.*)$"), QRegularExpression::MultilineOption)
                                 .globalMatch(dump))
            out << m.captured(1);
        out.sort();
        return out;
    }
    // The bytes of a file and of its write-ahead log.
    static QByteArray bytes(const QString& path)
    {
        QByteArray all;
        for (const QString& p : {path, path + QStringLiteral("-wal")}) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
            all += '|';
        }
        return all;
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Exports the store's calendar and contacts and reads them into a new
    // store: the same content and the same UIDs come back.
    void expectRoundTrip(const QString& store)
    {
        const QString ics = file("round.ics"), vcf = file("round.vcf"), copy = file("round.sqlite");
        QFile::remove(copy);
        Result r = run({"export-ics", store, ics});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        r = run({"export-vcf", store, vcf});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        ASSERT_EQ(run({"create", copy}).status, 0);
        r = run({"import-ics", copy, ics});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        r = run({"import-vcf", copy, vcf});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(contentDump(copy), contentDump(store));
        EXPECT_EQ(uids(copy), uids(store));
        // Into the store itself, the files change nothing.
        const QByteArray before = bytes(store);
        EXPECT_TRUE(run({"import-ics", store, ics}).out.contains(QStringLiteral(" 0 updated")));
        EXPECT_TRUE(run({"import-vcf", store, vcf}).out.contains(QStringLiteral(" 0 updated")));
        EXPECT_EQ(bytes(store), before);
    }
};

} // namespace pimstoretest
