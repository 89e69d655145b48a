/*
 * Tests the class table, object creation and the memory stream through their public functions. The
 * fixture registers three classes before each test and revokes them afterwards, because the table
 * is shared by the whole process and outlives a test. Many checks start from an output that
 * already holds something, to show that a failure clears it or leaves it alone as the function
 * requires.
 */
#include "platform/com/object.h"
#include "platform/com/stream.h"
#include "platform/errors/vberror.h"

#include <gtest/gtest.h>

#include <thread>

using namespace com;

namespace {

class IGreeter : public IUnknown {
public:
    virtual QString greet() const = 0;
};
// An interface that Greeter does not implement, for the E_NOINTERFACE and error 430 cases.
class IOther : public IUnknown {};

class Greeter : public IGreeter {
public:
    QString greet() const override { return QStringLiteral("hello"); }
};

// Four ids for four outcomes: kGreeter's factory makes an object, kBroken's reports a failure,
// kEmpty's reports success but makes nothing, and kMissing has no registration unless a test adds
// one.
const CLSID kGreeter{QStringLiteral("{6A1F0D52-3C1B-4E0B-9B7C-2F43D61E0A01}")};
const CLSID kBroken{QStringLiteral("{6A1F0D52-3C1B-4E0B-9B7C-2F43D61E0A02}")};
const CLSID kEmpty{QStringLiteral("{6A1F0D52-3C1B-4E0B-9B7C-2F43D61E0A03}")};
const CLSID kMissing{QStringLiteral("{6A1F0D52-3C1B-4E0B-9B7C-2F43D61E0A04}")};

class ComObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClassObject(kGreeter, QStringLiteral("Test.Greeter"), [](ComPtr<IUnknown>* out) {
            *out = std::make_shared<Greeter>();
            return S_OK;
        });
        RegisterClassObject(kBroken, {}, [](ComPtr<IUnknown>*) { return E_OUTOFMEMORY; });
        RegisterClassObject(kEmpty, {}, [](ComPtr<IUnknown>*) { return S_OK; });
    }
    void TearDown() override
    {
        for (const auto& id : {kGreeter, kBroken, kEmpty})
            RevokeClassObject(id);
        // Zero calls are to fail from here on, so a failure planned by a test that stopped early
        // does not strike a stream in the next one.
        failStreamStat(S_OK, 0);
    }
};

TEST_F(ComObjectTest, CreationResults)
{
    const Greeter outer;
    const struct {
        const char* what;
        CLSID clsid;
        const IUnknown* outer;
        HRESULT result;
    } cases[] = {
        {"registered", kGreeter, nullptr, S_OK},
        {"aggregated", kGreeter, &outer, CLASS_E_NOAGGREGATION},
        {"missing", kMissing, nullptr, REGDB_E_CLASSNOTREG},
        {"factory fails", kBroken, nullptr, E_OUTOFMEMORY},
        {"factory makes nothing", kEmpty, nullptr, E_FAIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts out holding an object, so the check below proves that a failed creation empties
        // the pointer instead of leaving the old one.
        ComPtr<IUnknown> object = std::make_shared<Greeter>();
        EXPECT_EQ(CoCreateInstance(c.clsid, c.outer, CLSCTX_ALL, &object), c.result);
        EXPECT_EQ(object != nullptr, Succeeded(c.result));
    }
    EXPECT_EQ(CoCreateInstance(kGreeter, nullptr, CLSCTX_ALL, nullptr), E_POINTER);
    EXPECT_TRUE(IsClassRegistered(kGreeter));
    EXPECT_FALSE(IsClassRegistered(kMissing));

    // Revoking has to remove the ProgID along with the id, which the lookup at the end confirms.
    RevokeClassObject(kGreeter);
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(kGreeter, nullptr, CLSCTX_ALL, &object), REGDB_E_CLASSNOTREG);
    CLSID found;
    EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Test.Greeter"), &found), CO_E_CLASSSTRING);
}

TEST_F(ComObjectTest, ProgIdsAndInterfaces)
{
    CLSID found;
    // Spelt in another letter case than the registration, since ProgIDs are compared case-folded.
    ASSERT_EQ(CLSIDFromProgID(QStringLiteral("test.GREETER"), &found), S_OK);
    EXPECT_EQ(found, kGreeter);
    EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Test.Nothing"), &found), CO_E_CLASSSTRING);
    // SetUp registers two classes without a ProgID; an empty name must not lead to either of them.
    EXPECT_EQ(CLSIDFromProgID(QString(), &found), CO_E_CLASSSTRING);

    // Registering the id again moves the ProgID.
    RegisterClassObject(kGreeter, QStringLiteral("Test.Renamed"), [](ComPtr<IUnknown>* out) {
        *out = std::make_shared<Greeter>();
        return S_OK;
    });
    EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Test.Greeter"), &found), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Test.Renamed"), &found), S_OK);

    ComPtr<IUnknown> object;
    ASSERT_EQ(CoCreateInstance(found, nullptr, CLSCTX_ALL, &object), S_OK);
    EXPECT_EQ(OleRun(object), S_OK);
    EXPECT_EQ(OleRun(nullptr), E_POINTER);
    ComPtr<IGreeter> greeter;
    ASSERT_EQ(QueryInterface(object, &greeter), S_OK);
    EXPECT_EQ(greeter->greet(), QStringLiteral("hello"));
    // Not empty beforehand, so that the failed query is seen to clear it.
    ComPtr<IOther> other = std::make_shared<IOther>();
    EXPECT_EQ(QueryInterface(object, &other), E_NOINTERFACE);
    EXPECT_FALSE(other);
    EXPECT_EQ(QueryInterface(ComPtr<IUnknown>(), &other), E_POINTER);

    EXPECT_EQ(CreateObject<IGreeter>(kGreeter)->greet(), QStringLiteral("hello"));
    const struct {
        CLSID clsid;
        // A missing class is translated to 429, while an out-of-memory result has no number of its
        // own and arrives as the HRESULT itself.
        int32_t number;
    } failures[] = {{kMissing, 429}, {kBroken, E_OUTOFMEMORY}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.number);
        try {
            CreateObject<IGreeter>(f.clsid);
            // Reached only when nothing was thrown; without it a creation that wrongly succeeds
            // would pass unnoticed.
            ADD_FAILURE() << "created";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number, f.number);
        }
    }
    try {
        CreateObject<IOther>(kGreeter);
        ADD_FAILURE() << "created";
    } catch (const vb::Error& e) {
        // Creation succeeds here and the query for IOther fails, so this number comes from
        // E_NOINTERFACE.
        EXPECT_EQ(e.Number, 430);
    }
}

TEST_F(ComObjectTest, ASnapshotPutsBackRegistrationsAndAbsences)
{
    // kGreeter registered by a program, kMissing absent: the snapshot's state.
    RegisterClassObject(
        kGreeter, QStringLiteral("Test.Greeter"),
        [](ComPtr<IUnknown>* out) {
            *out = std::make_shared<Greeter>();
            return S_OK;
        },
        QStringLiteral("/opt/greeter/Greeter.exe"));
    // Records a registration for kGreeter and an absence for kMissing. The three changes that
    // follow make restoring do both of its jobs, registering again and revoking, and give it one
    // class to leave alone.
    const ClassTableSnapshot before = SnapshotClassTable({kGreeter, kMissing});
    RevokeClassObject(kGreeter);
    RegisterClassObject(kMissing, QStringLiteral("Test.Late"), [](ComPtr<IUnknown>* out) {
        *out = std::make_shared<Greeter>();
        return S_OK;
    });
    // kBroken is not in the snapshot, so this new ProgID has to survive the restore.
    RegisterClassObject(kBroken, QStringLiteral("Test.Broken"), [](ComPtr<IUnknown>*) { return E_FAIL; });

    RestoreClassTable(before);
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(kGreeter, nullptr, CLSCTX_ALL, &object), S_OK);
    ComPtr<IGreeter> greeter;
    ASSERT_EQ(QueryInterface(object, &greeter), S_OK);
    EXPECT_EQ(greeter->greet(), QStringLiteral("hello"));
    EXPECT_EQ(RegisteredProgId(kGreeter), QStringLiteral("Test.Greeter"));
    EXPECT_EQ(RegisteredServerPath(kGreeter), QStringLiteral("/opt/greeter/Greeter.exe"));
    // No value means not registered; a class registered without a server path would give an empty
    // text instead.
    EXPECT_EQ(RegisteredServerPath(kMissing), std::nullopt);
    CLSID found;
    EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Test.Greeter"), &found), S_OK);
    EXPECT_EQ(found, kGreeter);
    // What was absent is absent again, ProgID included; classes outside the
    // snapshot keep what they have now.
    EXPECT_FALSE(IsClassRegistered(kMissing));
    EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Test.Late"), &found), CO_E_CLASSSTRING);
    EXPECT_EQ(RegisteredProgId(kBroken), QStringLiteral("Test.Broken"));
    // TearDown does not cover kMissing, so it is revoked here in case the restore failed to do it.
    RevokeClassObject(kMissing);
}

TEST_F(ComObjectTest, InitialisationIsCountedPerThread)
{
    EXPECT_EQ(CoInitialize(), S_OK);
    EXPECT_EQ(CoInitialize(), S_FALSE);
    std::thread([] {
        // The new thread starts from its own count of 0 and gets S_OK, although the outer thread
        // has already counted to 2.
        EXPECT_EQ(CoInitialize(), S_OK);
        CoUninitialize();
    }).join();
    CoUninitialize();
    CoUninitialize();
    CoUninitialize(); // one too many does no harm
    // Shows that the count stopped at 0 after three releases for two calls. Had it gone to -1,
    // this call would bring it to 0 and answer S_FALSE.
    EXPECT_EQ(CoInitialize(), S_OK);
    CoUninitialize();
}

TEST_F(ComObjectTest, MemoryStream)
{
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(&stream), S_OK);
    uint32_t done = 0;
    ASSERT_EQ(stream->Write("MThd", 4, &done), S_OK);
    EXPECT_EQ(done, 4u);

    // The rows build on one another, starting from position 4 in a stream of 4 bytes: 1 from the
    // start gives 1, 2 further gives 3, and 1 before the end gives 3 again. Both refused moves
    // stay at 3, and the last goes to 6, beyond the end.
    const struct {
        int64_t move;
        uint32_t origin;
        HRESULT result;
        uint64_t position;
    } seeks[] = {
        {1, STREAM_SEEK_SET, S_OK, 1},          {2, STREAM_SEEK_CUR, S_OK, 3}, {-1, STREAM_SEEK_END, S_OK, 3},
        {-5, STREAM_SEEK_CUR, E_INVALIDARG, 3}, {0, 3, E_INVALIDARG, 3},       {6, STREAM_SEEK_SET, S_OK, 6},
    };
    for (const auto& s : seeks) {
        SCOPED_TRACE(testing::Message() << s.move << " from " << s.origin);
        uint64_t position = 99;
        EXPECT_EQ(stream->Seek(s.move, s.origin, &position), s.result);
        uint64_t now = 0;
        // A move by 0 asks for the position separately, because a refused Seek does not write to
        // its output.
        ASSERT_EQ(stream->Seek(0, STREAM_SEEK_CUR, &now), S_OK);
        EXPECT_EQ(now, s.position);
    }

    // Writing beyond the end fills the gap with zeros.
    ASSERT_EQ(stream->Write("x", 1, nullptr), S_OK);
    QByteArray all;
    ASSERT_EQ(readAllBytes(stream.get(), &all), S_OK);
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end.
    EXPECT_EQ(all, QByteArray("MThd\0\0x", 7));
    char buffer[8] = {};
    // readAllBytes leaves the position at the end, so success with 0 bytes is expected here.
    ASSERT_EQ(stream->Read(buffer, 8, &done), S_OK);
    EXPECT_EQ(done, 0u);

    // Cuts the stream to "MT". Growing it to 4 again must give zeros, not the old "hd", so reading
    // from offset 1 yields the 3 bytes "T\0\0" although 8 were asked for.
    ASSERT_EQ(stream->SetSize(2), S_OK);
    STATSTG stat;
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize, 2u);
    ASSERT_EQ(stream->SetSize(4), S_OK);
    ASSERT_EQ(stream->Seek(1, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(stream->Read(buffer, 8, &done), S_OK);
    EXPECT_EQ(QByteArray(buffer, static_cast<qsizetype>(done)), QByteArray("T\0\0", 3));

    failStreamStat(E_FAIL, 1);
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), E_FAIL);
    // The plan covered a single call, so the same stream answers normally again.
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    failStreamStat(E_OUTOFMEMORY, 1);
    // The failure of the inner Stat call comes back unchanged as the result of the whole read.
    EXPECT_EQ(readAllBytes(stream.get(), &all), E_OUTOFMEMORY);

    const auto filled = streamFromBytes(QByteArray("abc"));
    ASSERT_EQ(filled->Read(buffer, 2, &done), S_OK);
    EXPECT_EQ(QByteArray(buffer, 2), QByteArray("ab"));
    // The position is 2 at this point, yet all three bytes are expected, as reading whole begins
    // at the start. This stream was never written to, so it takes the path that hands over the
    // shared array.
    ASSERT_EQ(readAllBytes(filled.get(), &all), S_OK);
    EXPECT_EQ(all, QByteArray("abc"));
    EXPECT_EQ(readAllBytes(nullptr, &all), E_POINTER);
}

} // namespace
