/*
 * Drives the registry calls against a store kept in a text file and checks their error codes,
 * sizes and stored bytes. Most tests build keys with the fixture's create and set, then look at
 * them again through other handles, other spellings or dump(). Two tests rewrite the file at
 * storePath() to act as a second writer and expect handles that are already open to follow the new
 * content. Refusals are provoked with setKeyAccess for rights and failNext for a planned fault.
 */
#include "platform/registry/registry.h"

#include "platform/system/paths.h"
#include "platform/testsupport/testenv.h"

#include <QFile>
#include <QProcess>

using namespace registry;

namespace {

class RegistryTest : public testsupport::TestEnv {
protected:
    // Returns an open handle that the caller must close. The fixed class "cls" is what the
    // persistence test later finds in className. A failure is recorded with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    HKEY create(HKEY root, const QString& path, uint32_t* disposition = nullptr)
    {
        HKEY h = 0;
        uint32_t d = 0;
        EXPECT_EQ(RegCreateKeyEx(root, path, QStringLiteral("cls"), REG_OPTION_NON_VOLATILE, 0x3F, &h, &d),
                  ERROR_SUCCESS);
        if (disposition)
            *disposition = d;
        return h;
    }
    // The handle needs write rights, as those from create have. A failed ASSERT leaves only this
    // helper, so the calling test still runs on.
    void set(HKEY h, const QString& name, uint32_t type, const QByteArray& data)
    {
        ASSERT_EQ(RegSetValueEx(h, name, type, reinterpret_cast<const uint8_t*>(data.constData()),
                                static_cast<uint32_t>(data.size())),
                  ERROR_SUCCESS);
    }
    // Creating this path also creates the four keys above it, which the tests open on their own.
    const QString settings = QStringLiteral("Software\\Orvanta\\Corvina 5.0\\PLM\\Settings");
};

TEST_F(RegistryTest, CreateOpenAndDispositions)
{
    uint32_t d = 0;
    HKEY h = create(HKEY_LOCAL_MACHINE, settings, &d);
    EXPECT_EQ(d, REG_CREATED_NEW_KEY);
    EXPECT_EQ(RegFlushKey(h), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    // A closed handle must stay unknown, so a second close is reported and not ignored.
    EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);

    // Differs from the created path only in case and names one of its parents, so it must find
    // that key and not make a new one.
    h = create(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\orvanta\\CORVINA 5.0"), &d);
    EXPECT_EQ(d, REG_OPENED_EXISTING_KEY);
    RegCloseKey(h);

    HKEY r = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("software\\ORVANTA"), 0, 0x19, &r),
              ERROR_SUCCESS);
    QString name;
    EXPECT_EQ(RegEnumKey(r, 0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, QStringLiteral("Corvina 5.0")); // the case it was created with
    // One child only: opening the same key in capitals above added no second entry.
    EXPECT_EQ(RegEnumKey(r, 1, &name), ERROR_NO_MORE_ITEMS);
    RegCloseKey(r);
    // Nothing was created under this root, so the two roots must not share keys.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Orvanta"), 0, 0x19, &r),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, QuerySizeRulesAndCaseInsensitiveNames)
{
    HKEY h = create(HKEY_LOCAL_MACHINE, settings);
    set(h, QStringLiteral("PORT"), REG_SZ, QByteArray("COM1\0", 5));
    set(h, QStringLiteral("Empty"), REG_SZ, QByteArray());

    uint32_t type = 0, size = 0;
    // A null buffer asks for type and size alone. The size is 5 because the zero after "COM1" is
    // stored as part of the data.
    EXPECT_EQ(RegQueryValueEx(h, QStringLiteral("port"), &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 5u);
    uint8_t buf[8] = {};
    // Three bytes cannot hold five: the call must fail and still put the needed size in place of
    // the 3.
    size = 3;
    EXPECT_EQ(RegQueryValueEx(h, QStringLiteral("Port"), &type, buf, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    size = sizeof buf;
    EXPECT_EQ(RegQueryValueEx(h, QStringLiteral("Port"), &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), size), QByteArray("COM1\0", 5));
    // An empty value exists and answers with size 0, unlike a missing one, which is an error.
    EXPECT_EQ(RegQueryValueEx(h, QStringLiteral("Empty"), &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(RegQueryValueEx(h, QStringLiteral("Missing"), &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    // One value under two spellings: the second write replaces it, the name keeps its case.
    set(h, QStringLiteral("Port"), REG_DWORD, QByteArray("\xff\xff\xff\xff", 4));
    QString name;
    uint32_t nameChars = 400, dataSize = sizeof buf;
    EXPECT_EQ(RegEnumValue(h, 0, &name, &nameChars, &type, buf, &dataSize), ERROR_SUCCESS);
    EXPECT_EQ(name, QStringLiteral("PORT"));
    EXPECT_EQ(type, REG_DWORD);
    // nameChars is set again before each call because it carries the room available. "PORT" has
    // four characters and needs five with its terminator.
    nameChars = 4; // no room for the terminator
    EXPECT_EQ(RegEnumValue(h, 0, &name, &nameChars, &type, nullptr, nullptr), ERROR_MORE_DATA);
    nameChars = 400;
    // "PORT" and "Empty" take indexes 0 and 1. An entry at 2 would mean that writing "Port" had
    // added a value.
    EXPECT_EQ(RegEnumValue(h, 2, &name, &nameChars, &type, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(h);
}

TEST_F(RegistryTest, AccessFlagsRefuseTheNoRightsPaths)
{
    RegCloseKey(create(HKEY_LOCAL_MACHINE, settings));
    const QString program = QStringLiteral("Software\\Orvanta\\Corvina 5.0\\PLM");
    // Each row holds the results expected on the program key: open with 0x19, open with 0x3F,
    // create it again, and create a key below it.
    struct Case {
        const char* name;
        Access access;
        int32_t read, write, createExisting, createBelow;
    } cases[] = {
        {"full", Access::Full, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
        {"read-only", Access::ReadOnly, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED,
         ERROR_ACCESS_DENIED},
        {"unreadable", Access::Unreadable, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED,
         ERROR_ACCESS_DENIED},
    };
    // Gives each round its own child name, New0 to New2, so a key made in the "full" round is not
    // met again as an existing one.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(setKeyAccess(HKEY_LOCAL_MACHINE, program, c.access));
        HKEY h = 0;
        uint32_t d = 0;
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, program, 0, 0x19, &h), c.read);
        // The result is not checked, since the open before it may have been refused.
        RegCloseKey(h);
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, program, 0, 0x3F, &h), c.write);
        RegCloseKey(h);
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, program, {}, 0, 0x3F, &h, &d), c.createExisting);
        RegCloseKey(h);
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, program + QStringLiteral("\\New%1").arg(n++), {}, 0,
                                 0x3F, &h, &d),
                  c.createBelow);
        RegCloseKey(h);
        // The key below keeps its own rights.
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, settings, 0, 0x3F, &h), ERROR_SUCCESS);
        RegCloseKey(h);
    }
    // A handle opened for reading cannot write.
    HKEY h = 0;
    // The loop has just opened this same key with 0x3F, so the refusal below comes from the rights
    // asked for when this handle was opened.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, settings, 0, 0x19, &h), ERROR_SUCCESS);
    const uint8_t one[4] = {1, 0, 0, 0};
    EXPECT_EQ(RegSetValueEx(h, QStringLiteral("x"), REG_DWORD, one, 4), ERROR_ACCESS_DENIED);
    RegCloseKey(h);
}

TEST_F(RegistryTest, PersistsRawBytesAndRereadsAnotherWritersFile)
{
    HKEY h = create(HKEY_CURRENT_USER, QStringLiteral("Software\\Orvanta\\Corvina 5.0"));
    // Eight bytes that a text format could spoil: tab, line end, percent, zero and a byte above
    // 0x7F. The explicit length keeps what follows the zero.
    const QByteArray odd("a\tb\nc%\0\xe9", 8);
    set(h, QStringLiteral("Odd\tName"), REG_BINARY, odd);
    set(h, QStringLiteral("Expand"), REG_EXPAND_SZ, QByteArray("%HOME%\0", 7));
    ASSERT_TRUE(setKeyAccess(HKEY_CURRENT_USER, QStringLiteral("Software\\Orvanta"), Access::ReadOnly));

    // Another writer replaces the file: this process sees its content.
    QFile f(storePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    // The fields are name, type, byte count and data, with percent written as %25 and zero as %00.
    // Count and data change together: "%HOME%" and its zero are 7 bytes, "new" and its zero are 4.
    text.replace("Expand\t2\t7\t%25HOME%25%00", "Expand\t2\t4\tnew%00");
    ASSERT_TRUE(platform::writeFileAtomically(storePath(), text));

    // Parents come before children, so index 1 is the key made read-only and index 2 the one with
    // the values.
    const QList<KeyInfo> keys = dump();
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys[0].path, QStringLiteral("HKEY_CURRENT_USER\\Software"));
    EXPECT_EQ(keys[1].access, Access::ReadOnly);
    EXPECT_EQ(keys[2].className, QStringLiteral("cls"));
    ASSERT_EQ(keys[2].values.size(), 2);
    EXPECT_EQ(keys[2].values[0].name, QStringLiteral("Odd\tName"));
    EXPECT_EQ(keys[2].values[0].data, odd);
    EXPECT_EQ(keys[2].values[1].data, QByteArray("new\0", 4));

    // The handle opened before the reload still works.
    uint32_t type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(h, QStringLiteral("EXPAND"), &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    RegCloseKey(h);
}

TEST_F(RegistryTest, AHandleWhoseKeyAnotherWriterRemovedAnswersKeyDeletedUntilItIsBack)
{
    HKEY h = create(HKEY_CURRENT_USER, QStringLiteral("Software\\Orvanta"));
    set(h, QStringLiteral("v"), REG_DWORD, QByteArray(4, '\1'));
    QFile f(storePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Kept so that the same key can be put back unchanged later.
    const QByteArray withKey = f.readAll();
    f.close();
    // A complete store file with a header, one key record of path, class and access, and the END
    // line. The key behind the open handle is left out.
    const QByteArray without = "CORVINA-REGISTRY 2\nK\tHKEY_CURRENT_USER\\Software\tcls\tfull\nEND\n";

    ASSERT_TRUE(platform::writeFileAtomically(storePath(), without));
    uint32_t size = 0;
    EXPECT_EQ(RegQueryValueEx(h, QStringLiteral("v"), nullptr, nullptr, &size), ERROR_KEY_DELETED);
    const uint8_t one[4] = {1, 0, 0, 0};
    EXPECT_EQ(RegSetValueEx(h, QStringLiteral("w"), REG_DWORD, one, 4), ERROR_KEY_DELETED);
    // The refused write must not have brought the removed key back.
    EXPECT_EQ(dump().size(), 1);

    // Back in another writer's file, the key answers to the same handle.
    ASSERT_TRUE(platform::writeFileAtomically(storePath(), withKey));
    EXPECT_EQ(RegQueryValueEx(h, QStringLiteral("V"), nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    RegCloseKey(h);
}

TEST_F(RegistryTest, FaultPlanFailsTheChosenCall)
{
    // The last argument counts the calls let through first: creating A passes, the next create
    // fails.
    failNext(Operation::Create, ERROR_ACCESS_DENIED, 1);
    HKEY h = 0;
    uint32_t d = 0;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("A"), {}, 0, 0x3F, &h, &d), ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("B"), {}, 0, 0x3F, &h, &d),
              ERROR_ACCESS_DENIED);
    // The fault is used up after one failure, so the same call now succeeds.
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("B"), {}, 0, 0x3F, &h, &d), ERROR_SUCCESS);
    RegCloseKey(h);
}

} // namespace
