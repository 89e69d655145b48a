// The store's fault plan: every failure the program handles surfaces as the
// error it expects, and rules count off across objects and processes.

#include "platform/com/object.h"
#include "platform/errors/vberror.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/tests/error_number.h"
#include "platform/outlook/store.h"
#include "platform/testsupport/testenv.h"

#include <functional>

namespace {

using namespace outlook;

using test::errorNumber;

// Sets fault rules on a store file and checks which error, null or version text an automation
// client then gets. The fixture opens a store and registers the application on the same path,
// which is the one thing the two are both given, so rules set through the store object act on
// applications made by CreateObject. A test first sets its plan, then creates the application and
// calls it, because the calls use up the rules' counts. errorNumber turns a raised vb::Error into
// its number, and 0 stands for a call that raised nothing.
class FaultsTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        path = home() + QStringLiteral("/pim.sqlite");
        store = std::make_unique<PimStore>(path, true);
        registerOutlook(path);
    }
    void TearDown() override
    {
        unregisterOutlook();
        TestEnv::TearDown();
    }
    void plan(const QStringList& rules)
    {
        QString error;
        // A fatal assertion returns from this helper alone; the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(store->setFaultPlan(rules, &error)) << error.toStdString();
    }
    com::ComPtr<Application> app() { return com::CreateObject<Application>(CLSID_Application); }

    QString path;
    std::unique_ptr<PimStore> store;
};

// A row's rules replace the previous row's plan, so no rule or count carries over from one row to
// the next.
TEST_F(FaultsTest, EachPlannedFailureSurfacesAsItsError)
{
    struct Case {
        const char* name;
        QStringList rules;
        // Runs inside errorNumber, while CreateObject and GetNamespace run before it, outside any
        // catch. The row with "* after=1" depends on that: GetNamespace is the one call let
        // through, and GetDefaultFolder is the one that fails.
        std::function<void(NameSpace&)> call;
        int32_t number;
    };
    auto contacts = [](NameSpace& ns) { return ns.GetDefaultFolder(olFolderContacts); };
    const std::vector<Case> cases = {
        {"failing default folder", {"GetDefaultFolder hr=E_FAIL"}, [](NameSpace& ns) { ns.GetDefaultFolder(olFolderCalendar); },
         com::E_FAIL},
        {"failing folder name", {"Name hr=0x80040107"}, [&](NameSpace& ns) { contacts(ns)->Name(); }, com::hr(0x80040107)},
        {"first provider failure, on any call", {"* after=1 hr=0x98A4011D"}, [&](NameSpace& ns) { contacts(ns); }, code::PROVIDER_FAILURE_1},
        {"second provider failure", {"Items hr=0xA504011D"}, [&](NameSpace& ns) { contacts(ns)->Items(); },
         code::PROVIDER_FAILURE_2},
        {"rejected property", {"Set property=LastName hr=E_INVALIDARG"},
         [&](NameSpace& ns) {
             // The rule is narrowed to LastName, so the first setter does not match it and the
             // second raises E_INVALIDARG.
             auto item = std::dynamic_pointer_cast<ContactItem>(contacts(ns)->Items()->Add());
             item->setFirstName(QStringLiteral("passes"));
             item->setLastName(QStringLiteral("fails"));
         },
         com::E_INVALIDARG},
        {"failing save", {"Save hr=0x8004010E"}, [&](NameSpace& ns) { contacts(ns)->Items()->Add()->Save(); },
         com::hr(0x8004010E)},
        {"unknown item id", {}, [](NameSpace& ns) { ns.GetItemFromID(QStringLiteral("Enothere")); }, code::PIM_E_NOTFOUND},
        {"unknown folder id", {}, [&](NameSpace& ns) { ns.GetFolderFromID(QStringLiteral("F1"), contacts(ns)->StoreID()); },
         code::PIM_E_NOTFOUND},
        {"let two pass, then fail", {"GetDefaultFolder after=2 times=1 hr=E_FAIL"},
         [&](NameSpace& ns) {
             // after=2 lets the first two calls pass and the third raises E_FAIL.
             contacts(ns);
             contacts(ns);
             contacts(ns);
         },
         com::E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plan(c.rules);
        auto ns = app()->GetNamespace(QStringLiteral("MAPI"));
        EXPECT_EQ(errorNumber([&] { c.call(*ns); }), c.number);
    }
    // A rule with times=1 is gone after it fired; nothing was saved by the failing Save.
    plan({"GetDefaultFolder times=1 hr=E_FAIL"});
    // GetNamespace does not match the rule, so its single use is still there for GetDefaultFolder
    // below.
    auto ns = app()->GetNamespace(QStringLiteral("MAPI"));
    EXPECT_EQ(errorNumber([&] { ns->GetDefaultFolder(olFolderContacts); }), com::E_FAIL);
    EXPECT_EQ(ns->GetDefaultFolder(olFolderContacts)->Items()->Count(), 0);
    EXPECT_TRUE(store->faultPlan().isEmpty());
}

// A null rule makes the call return a null pointer instead of raising an error, and times=1 limits
// that to the first Add.
TEST_F(FaultsTest, AddGivesNothingAndAnOldVersion)
{
    plan({"Add times=1 null", "version=7.0.0.1234"});
    auto application = app();
    EXPECT_EQ(application->Version(), QStringLiteral("7.0.0.1234"));
    auto items = application->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderCalendar)->Items();
    EXPECT_EQ(items->Add(), nullptr);
    EXPECT_NE(items->Add(), nullptr);
    plan({});
    // Clearing the plan reaches an application that is already running. The text before the first
    // dot is the major version: 7.0.0.1234 would give 7, the store's own version gives 10.
    EXPECT_EQ(application->Version().section(u'.', 0, 0).toInt(), 10);
}

TEST_F(FaultsTest, CreationAttachesToTheRunningApplication)
{
    auto first = app();
    // Both handles are the same object for as long as first keeps the application alive.
    EXPECT_EQ(app(), first);
    EXPECT_EQ(first->Name(), QStringLiteral("Outlook"));
    EXPECT_EQ(errorNumber([&] { first->GetNamespace(QStringLiteral("IMAP")); }), com::E_INVALIDARG);
    first.reset();
    // None running: a new one starts.
    EXPECT_TRUE(app());
}

TEST_F(FaultsTest, TheServerGoneIsError462UntilANewApplication)
{
    plan({"gone after=1"});
    auto first = app();
    auto ns = first->GetNamespace(QStringLiteral("MAPI"));
    EXPECT_EQ(errorNumber([&] { ns->GetDefaultFolder(olFolderContacts); }), vb::err::RemoteServerGone);
    EXPECT_EQ(errorNumber([&] { first->Name(); }), vb::err::RemoteServerGone);
    // A new application (and an application of another process) works.
    auto second = app();
    // first is still held here, yet creation does not attach to it as it would to a working
    // application.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Name(),
              QStringLiteral("Contacts"));
    // A new application does not revive the objects obtained from the lost one.
    EXPECT_EQ(errorNumber([&] { ns->Folders(); }), vb::err::RemoteServerGone);
}

TEST_F(FaultsTest, BadRulesAreRefusedAndThePlanKept)
{
    plan({"Save hr=E_FAIL"});
    // In order: an unknown call, a rule without an outcome, a success code as the failure, an
    // unknown property, a count that is no number, gone with an error code, and null for a call
    // other than Add.
    for (const char* bad : {"Fly hr=E_FAIL", "Save", "Save hr=0x0", "Set property=Nose hr=E_FAIL", "Save after=x hr=E_FAIL",
                            "gone hr=E_FAIL", "Items null"}) {
        SCOPED_TRACE(bad);
        QString error;
        EXPECT_FALSE(store->addFaultRules({QString::fromUtf8(bad)}, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // The plan reads back in normal form, with E_FAIL written as its hexadecimal value.
    EXPECT_EQ(store->faultPlan(), QStringList{"Save hr=0x80004005"});
}

} // namespace
