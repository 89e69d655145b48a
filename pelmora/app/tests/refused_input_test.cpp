// What a silent run is given that it cannot take, run as a process as a
// user or a scheduler runs it: it ends by itself, says what it found and
// what to do, and leaves the store, the phone and every other entry as they
// were (or takes every entry it can).

#include "program_processes.h"

#include "pelmora/app/demo_data.h"
#include "pelmora/app/main_modul.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using programs::Ran;

class RefusedInput : public programs::StateFolderTest {
protected:
    QString path(const char* name) const { return m_home.filePath(QString::fromUtf8(name)); }
    QString store() const { return path("pim.sqlite"); }
    QString phone() const { return path("phone"); }
    // A run that waits for ever is stopped after 60 s and reads -1.
    Ran pelmora(const QStringList& words)
    {
        return programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), words, m_home.path(), 60000);
    }
    QString log() const { return QString::fromLatin1(programs::bytes(path("drive_c/logFile.rtf"))); }
    // The demo data, synced once: a further run has nothing to carry.
    void syncedDemo()
    {
        Main_Modul::ensureDemoData(m_home.path(), QDate::currentDate());
        const Ran first = pelmora({QStringLiteral("BOTH")});
        ASSERT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();
    }
};

// Words of any length: a run reads those it can cut off; one beyond the
// parse's 16-bit count ends the parse with the overflow, told with the word
// and what was not read, and the run goes on with the words before it.
TEST_F(RefusedInput, ArgumentsOfAnyLengthEndInAMessageOrARun)
{
    syncedDemo();
    const auto phoneFiles = programs::files(phone());
    const QByteArray storeBytes = programs::bytes(store());
    const struct {
        qsizetype length;
        int status;
        bool told;
    } cases[] = {
        {32766, Main_Modul::Ok, false},
        {32767, Main_Modul::RunErrors, true},
        // The longest one argument the system passes.
        {131071, Main_Modul::RunErrors, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const Ran ran = pelmora({QStringLiteral("BOTH"), QString(c.length, u'a'), QStringLiteral("CALLER=ME")});
        ASSERT_NE(ran.status, -1) << "the run did not end by itself";
        EXPECT_EQ(ran.status, c.status) << ran.err.left(2000).toStdString();
        const QString told = QStringLiteral("Overflow: the command line word beginning \"AAAAAAAAAAAAAAAAAAAA...\" has %1 "
                                            "characters, more than the 32766 a word may have; it and the words after it "
                                            "were not read.")
                                 .arg(c.length);
        EXPECT_EQ(ran.err.contains(told), c.told) << ran.err.left(2000).toStdString();
        EXPECT_EQ(log().contains(told), c.told);
        EXPECT_EQ(programs::files(phone()), phoneFiles);
        EXPECT_EQ(programs::bytes(store()), storeBytes);
    }
}

} // namespace
