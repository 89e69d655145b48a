// The contact folders of every store and the opening of one at start-up.

#include "outlook_fixture.h"

namespace oltest {
namespace {

// Checks how the contact folders of the stores are found, offered in a list and opened at
// start-up. A walk over the stores fills the folder array and its count in the program state, and
// the list is built from these, so the walk has to come first. Start-up tries the stored folder
// ids and otherwise settles on a folder it can open, whose ids and name become the settings. A
// cancel and a lost server are brought about on purpose in the middle of a walk.
class FoldersTest : public OutlookTest {
protected:
    void addFolder(const char* path, int32_t type)
    {
        QString error;
        ASSERT_TRUE(store->addFolder(QString::fromUtf8(path), type, &error)) << error.toStdString();
    }
    // Reads only as many entries as the count names. Parent is the folder directly above, so a
    // folder two levels down shows as Contacts\Club, without its store.
    std::vector<QString> listed()
    {
        std::vector<QString> out;
        for (int16_t i = 0; i < prog().ContactFolderCount; ++i)
            out.push_back(prog().ContactFolderArray[size_t(i)].Parent + u'\\' + prog().ContactFolderArray[size_t(i)].Name);
        return out;
    }
};

TEST_F(FoldersTest, WalkFindsContactFoldersAtAnyDepthInStoreOrder)
{
    addFolder("Personal Folders/Inbox", 0);
    addFolder("Personal Folders/Inbox/Friends", outlook::olContactItem);
    addFolder("Personal Folders/Contacts/Club", outlook::olContactItem);
    addFolder("Archive", 0);
    addFolder("Archive/Contacts", outlook::olContactItem);
    ASSERT_TRUE(MOSOutlook::OutlookContactFolder(0));
    // Each folder comes before those inside it, and one store is finished before the next. Inbox
    // is not a contact folder and is not listed, but the walk still goes down into it and finds
    // Friends.
    EXPECT_EQ(listed(), (std::vector<QString>{QStringLiteral("Personal Folders\\Contacts"),
                                              QStringLiteral("Contacts\\Club"), QStringLiteral("Inbox\\Friends"),
                                              QStringLiteral("Archive\\Contacts")}));
    EXPECT_EQ(prog().ContactFoldersListed, -1);
    // No folder stored yet: the first one found becomes the stored folder.
    EXPECT_EQ(prog().FolderName, QStringLiteral("Contacts"));
    EXPECT_EQ(prog().FolderParent, QStringLiteral("Personal Folders"));
    EXPECT_EQ(windows.texts.front(), QStringLiteral("Please wait.\r\nPersonal Folders"));
}

TEST_F(FoldersTest, CancelKeepsTheFoldersFoundSoFar)
{
    addFolder("Archive", 0);
    addFolder("Archive/Contacts", outlook::olContactItem);
    windows.cancelAfter = 1; // after the second subfolder of the first store
    // A cancel is no failure: the walk returns true with what it has, and Archive is never
    // reached.
    ASSERT_TRUE(MOSOutlook::OutlookContactFolder(0));
    EXPECT_EQ(listed(), (std::vector<QString>{QStringLiteral("Personal Folders\\Contacts")}));
}

TEST_F(FoldersTest, ListSelectsTheFolderInUse)
{
    addFolder("Archive", 0);
    addFolder("Archive/Contacts", outlook::olContactItem);
    ASSERT_TRUE(MOSOutlook::OutlookContactFolder(-1));
    std::vector<QString> lines;
    // A value the test does not expect back, so the builder has to set the selection itself.
    int selected = -2;
    ASSERT_TRUE(MOSOutlook::BuildOutlookContactFolderList(lines, selected));
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(selected, 0);
    // Opens the second entry by its folder and store ids together; the selection must then move to
    // index 1.
    prog().OLContactFolder = ns()->GetFolderFromID(prog().ContactFolderArray[1].EntryID,
                                                   prog().ContactFolderArray[1].StoreID);
    ASSERT_TRUE(MOSOutlook::BuildOutlookContactFolderList(lines, selected));
    EXPECT_EQ(selected, 1);
}

TEST_F(FoldersTest, StartUpFallsBackToTheFirstFolderThatOpens)
{
    addFolder("Archive", 0);
    addFolder("Archive/Contacts", outlook::olContactItem);
    // Ids that open nothing, which forces the fallback. The settings must afterwards name the
    // folder that did open.
    prog().FolderEntryID = QStringLiteral("Fgone");
    prog().FolderStoreID = QStringLiteral("Sgone");
    ASSERT_TRUE(MOSOutlook::InitContactFolder());
    ASSERT_TRUE(prog().OLContactFolder);
    EXPECT_EQ(prog().OLContactFolder->ParentName(), QStringLiteral("Personal Folders"));
    EXPECT_EQ(prog().FolderEntryID, prog().OLContactFolder->EntryID());
    EXPECT_EQ(prog().FolderName, QStringLiteral("Contacts"));

    // Lists just the folder in use, without a walk's second entry from Archive.
    ASSERT_TRUE(MOSOutlook::PreSetFolderArray());
    EXPECT_EQ(listed(), (std::vector<QString>{QStringLiteral("Personal Folders\\Contacts")}));
}

TEST_F(FoldersTest, NoContactFolderClearsTheSettingsWithoutABox)
{
    prog().OutlookApp.reset();
    prog().OutlookAvailable = 0;
    // An old name that must be gone afterwards: without Outlook no folder opens, and the setting
    // is emptied.
    prog().FolderName = QStringLiteral("old");
    EXPECT_FALSE(MOSOutlook::InitContactFolder());
    EXPECT_TRUE(prog().FolderName.isEmpty());
    EXPECT_EQ(prog().ContactFoldersListed, -1);
}

TEST_F(FoldersTest, ServerGoneEndsTheWalkWithAReport)
{
    addFolder("Archive", 0);
    addFolder("Archive/Contacts", outlook::olContactItem);
    QString error;
    ASSERT_TRUE(store->setFaultPlan({QStringLiteral("gone after=6")}, &error)) << error.toStdString();
    // This test wants a report, so the fixture's check for none is switched off.
    expectNoReports = false;
    MOSOutlook::OutlookContactFolder(-1);
    // Stops here when there is no report, since front() on an empty list is undefined.
    ASSERT_FALSE(ErrorsCode::reports().empty());
    EXPECT_EQ(ErrorsCode::reports().front().error.Number, 462);
    EXPECT_TRUE(ErrorsCode::reports().front().extra.startsWith(QStringLiteral("Folder:")));
}

} // namespace
} // namespace oltest
