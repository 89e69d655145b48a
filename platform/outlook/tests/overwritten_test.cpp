// A store that another program writes over while it is open: the check a
// run ends with names the file and the cause, instead of letting the run end
// as a success.

#include "platform/errors/vberror.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/outlook/tests/file_fixture.h"

#include <QFile>

namespace {

using namespace outlook;

class OverwrittenTest : public test::FileTest {};

TEST_F(OverwrittenTest, TheEndOfRunCheckNamesAStoreNoLongerReadable)
{
    const QString file = path("pim.sqlite");
    PimStore store(file, true);
    const auto app = store.application();
    auto contact = std::dynamic_pointer_cast<ContactItem>(
        app->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items()->Add());
    contact->setLastName(QStringLiteral("Vorher"));
    contact->Save();
    EXPECT_NO_THROW(confirmReadable(app));

    // Another program writes zeros over the store's first page.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(QByteArray(4096, '\0')), 4096);
    }
    try {
        confirmReadable(app);
        ADD_FAILURE() << "the check found the store readable";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Description, QStringLiteral("%1 is not a PIM store").arg(file)) << e.Description.toStdString();
    }
}

} // namespace
