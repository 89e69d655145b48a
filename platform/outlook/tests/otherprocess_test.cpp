// What another process writes to the store is seen by a store already open
// here on its next call from a millisecond after the write: new items and a
// new fault plan. Reading while another process saves waits for its commits
// and never fails.

#include "platform/outlook/outlook.h"
#include "platform/outlook/tests/error_number.h"
#include "platform/outlook/store.h"
#include "platform/testsupport/testenv.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace outlook;

// Forks a child that opens its own store on the file the parent already holds open, so each test
// runs two real processes over one database. The child writes and reports through its exit code,
// while the parent reads through objects it made before the fork or takes anew. Each test reaps
// the child with waitpid and checks its status.
class OtherProcessTest : public testsupport::TestEnv {};

TEST_F(OtherProcessTest, ItsItemsAndFaultPlanShowOnTheNextCall)
{
    const QString path = home() + QStringLiteral("/pim.sqlite");
    PimStore store(path, true);
    // Taken before the fork and used to the end, so the later count of 1 can only come from the
    // list reading the store again.
    auto items = store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items();
    // Several calls with nothing written in between.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(items->Count(), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit on each path, so neither the test runner nor the destructor of the
    // parent's store, copied by the fork, runs a second time.
    if (child == 0) {
        try {
            PimStore other(path);
            auto c = std::dynamic_pointer_cast<ContactItem>(
                other.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items()->Add());
            c->setLastName(QStringLiteral("Written elsewhere"));
            c->Save();
            QString error;
            // Exit code 2 stands for a refused plan and 3 for an exception, so a failing child can
            // be told from a good one. The plan names Sort alone, which leaves the parent's Count
            // and Item calls free to succeed.
            _exit(other.setFaultPlan({QStringLiteral("Sort hr=E_FAIL")}, &error) ? 0 : 2);
        } catch (...) {
            _exit(3);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));

    EXPECT_EQ(items->Count(), 1);
    EXPECT_EQ(items->Item(1)->get(Prop::LastName).toString(), QStringLiteral("Written elsewhere"));
    EXPECT_EQ(test::errorNumber([&] { items->Sort(QStringLiteral("[LastName]")); }), com::E_FAIL);
}

TEST_F(OtherProcessTest, ReadingWhileItSavesNeverFails)
{
    const QString path = home() + QStringLiteral("/pim.sqlite");
    PimStore store(path, true);
    auto folder = store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts);
    constexpr int kSaves = 150;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            PimStore other(path);
            auto items = other.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items();
            for (int i = 0; i < kSaves; ++i) {
                auto c = std::dynamic_pointer_cast<ContactItem>(items->Add());
                c->setLastName(QStringLiteral("Saved %1").arg(i));
                c->Save();
            }
            _exit(0);
        } catch (...) {
            _exit(3);
        }
    }
    int status = 0;
    int32_t seen = 0;
    // WNOHANG gives 0 while the child still runs, so the parent reads until the child has ended,
    // and that last call also fills in the status.
    while (waitpid(child, &status, WNOHANG) == 0) {
        try {
            auto items = folder->Items();
            const int32_t count = items->Count();
            EXPECT_GE(count, seen);
            seen = count;
            if (count > 0) {
                // The child numbers its names from 0 and the list counts from 1: with a count of 3
                // the last item is "Saved 2". A save that lands between Count and Item leaves this
                // position as it was.
                EXPECT_EQ(items->Item(count)->get(Prop::LastName).toString(), QStringLiteral("Saved %1").arg(count - 1));
            }
        } catch (const vb::Error& e) {
            ADD_FAILURE() << "a read failed while the other process saved: " << e.Description.toStdString();
            kill(child, SIGKILL);
            // Reaps the killed child, whose status then tells of a signal, so the assertion after
            // the loop fails too.
            waitpid(child, &status, 0);
            break;
        }
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(folder->Items()->Count(), kSaves);
}

} // namespace
