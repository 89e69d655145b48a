// Portiva loaded by its file name as a caller loads it: the buffer's text
// by the server's registration and answer, the registration afterwards,
// and the commands it runs (argument vectors, no shell).

#include "phoneclient/portiva/portiva.h"
#include "platform/com/object.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/testsupport/testenv.h"

#include <QDir>
#include <QFile>
#include <QLibrary>

#include <array>
#include <functional>

namespace {

// Fixture that loads the library and lays out two phone images with different port lists, so the
// text a call returns shows which registration answered it: "COM2;COM4;COM7" is the installed
// phone, "COM1;COM3" the default image that a server program registers. The tests set a
// registration, call through the resolved pointers, then compare the buffer, the result and the
// recorded program runs.
class PortivaTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        m_library.setFileName(testsupport::buildPath(QStringLiteral(PORTIVA_PATH)));
        // With all symbols resolved at load, a missing dependency fails the load check in SetUp
        // instead of a later call in some test.
        m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        // A fatal failure here ends SetUp and skips the test body, so no test calls through a null
        // pointer; TearDown still runs.
        ASSERT_TRUE(m_library.load()) << m_library.errorString().toStdString();
        m_getCommPorts = reinterpret_cast<GetCommPortsFunction>(m_library.resolve("GetCommPorts"));
        m_getCommPortsEx = reinterpret_cast<GetCommPortsExFunction>(m_library.resolve("GetCommPortsEx"));
        ASSERT_TRUE(m_getCommPorts && m_getCommPortsEx);
        // The phone image a registration by a server program serves, and the
        // one the server registered at the start serves.
        rlx::PhoneImage::create(rlx::defaultImageDir());
        // Three ports here against two in the default image: the count tells the two servers apart
        // as well as the text does.
        rlx::PhoneDescription installed;
        installed.ports = QStringLiteral("COM2;COM4;COM7");
        rlx::PhoneImage::create(home() + QStringLiteral("/installed"), installed);
        m_installed = program(QStringLiteral("/opt/RLX"));
        // A folder name that a shell would split and run.
        m_folder = home() + QStringLiteral("/RLX 5; touch pwned");
        program(QStringLiteral("/RLX 5; touch pwned"));
        // Each test starts with an empty log of runs.
        rlx::clearServerProgramRuns();
    }
    void TearDown() override
    {
        // Unregistering comes before the base's TearDown, the reverse of the order in SetUp.
        rlx::unregisterServer();
        TestEnv::TearDown();
    }

    // A server program file in a folder below home; its path.
    QString program(const QString& folder) const
    {
        // Opening a file for writing does not create its folder, so the path is made first.
        QDir().mkpath(home() + folder);
        const QString path = home() + folder + QStringLiteral("/RLXServer.exe");
        QFile file(path);
        // Opening for writing creates the file and leaves it empty; the cases depend on whether it
        // exists, not on what it holds.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    void registerInstalled() const
    {
        rlx::registerServer(home() + QStringLiteral("/installed"), m_installed);
    }
    // Which server answers now: its port list, or "none".
    static QString serving()
    {
        // A new object is made on every call, so the answer follows the registration of that
        // moment.
        com::ComPtr<com::IUnknown> unknown;
        if (com::Failed(com::CoCreateInstance(rlx::CLSID_RLXPorts, nullptr, com::CLSCTX_ALL, &unknown)))
            return QStringLiteral("none");
        com::ComPtr<rlx::IRLXPorts> ports;
        com::QueryInterface(unknown, &ports);
        com::BSTR list;
        int32_t count = 0;
        ports->GetPortList(&list, 5, &count);
        return list;
    }

    // The function pointers below are valid only while this library stays loaded.
    QLibrary m_library;
    GetCommPortsFunction m_getCommPorts = nullptr;
    GetCommPortsExFunction m_getCommPortsEx = nullptr;
    QString m_installed;
    QString m_folder;
};

// Each row starts from a fresh registration, makes one call, and checks the text, the count, the
// programs run and that the registration found before is back afterwards.
TEST_F(PortivaTest, BufferRegistrationAndServerAnswer)
{
    // The top bit is what the restore rows add to the 5 used elsewhere. With it, the program
    // registered before is run again with -RegServer, where the plain flags run the queried
    // program with -UnregServer. The cast is needed because the value exceeds the positive range
    // of int32_t.
    const int32_t restore = static_cast<int32_t>(0x80000005u);
    const QString installedFolder = home() + QStringLiteral("/opt/RLX");
    const QString reg = QStringLiteral("-RegServer");
    const QString unreg = QStringLiteral("-UnregServer");
    const QString ours = m_folder + QStringLiteral("/RLXServer.exe");
    struct Case {
        const char* what;
        QString buffer;
        // Whether the installed server is registered before the call; if not, nothing may be
        // registered after it either.
        bool registered;
        int32_t flags;
        std::function<void(rlx::PhoneImage&)> server; // faults of the installed phone
        QByteArray ports;
        int32_t result;
        // One list per command in the order run, the program first and then its argument; an empty
        // list means that no program may run.
        QList<QStringList> runs;
    };
    const auto none = [](rlx::PhoneImage&) {};
    // A program that registers itself serves the default image. That is why "+" yields "COM1;COM3"
    // although it runs the very program already registered, while an empty text asks the standing
    // registration and yields "COM2;COM4;COM7". "COM1" with result 1 is the fallback.
    const Case cases[] = {
        {"empty, registered", {}, true, 5, none, "COM2;COM4;COM7", 3, {}},
        {"empty, registered, restore asked",
         {},
         true,
         restore,
         none,
         "COM2;COM4;COM7",
         3,
         {{m_installed, reg}}},
        {"plus: the registered program's folder",
         QStringLiteral("+"),
         true,
         5,
         none,
         "COM1;COM3",
         2,
         {{m_installed, reg}, {m_installed, unreg}}},
        {"a folder, flags 0", m_folder, true, 0, none, "COM1;COM3", 2, {{ours, reg}, {ours, unreg}}},
        {"a folder, restore asked",
         m_folder,
         true,
         restore,
         none,
         "COM1;COM3",
         2,
         {{ours, reg}, {m_installed, reg}}},
        {"a folder without the program",
         home() + QStringLiteral("/empty"),
         true,
         0,
         none,
         "COM1",
         1,
         {{home() + QStringLiteral("/empty/RLXServer.exe"), reg}}},
        {"empty, nothing registered", {}, false, 0, none, "COM1", 1, {}},
        {"plus, nothing registered", QStringLiteral("+"), false, restore, none, "COM1", 1, {}},
        {"a folder, nothing registered",
         m_folder,
         false,
         0,
         none,
         "COM1;COM3",
         2,
         {{ours, reg}, {ours, unreg}}},
        {"the list fails",
         {},
         true,
         0,
         [](rlx::PhoneImage& image) {
             // One failure is enough for the library's own query; the rule is then used up, so the
             // serving() check after the call gets the real list again.
             image.addFaultRules({QStringLiteral("GetPortList hr=E_FAIL times=1")});
         },
         "COM1",
         1,
         {}},
        {"the port object cannot be made",
         {},
         true,
         0,
         [](rlx::PhoneImage& image) {
             // Here the failure comes a step earlier, when the object is created, and must lead to
             // the same fallback.
             image.addFaultRules({QStringLiteral("create class=RLXPorts hr=E_OUTOFMEMORY times=1")});
         },
         "COM1",
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row left, so that rows with nothing registered really start
        // that way.
        rlx::unregisterServer();
        if (c.registered)
            registerInstalled();
        // Taken before the faults are added; otherwise this query would use up the single failure
        // meant for the library.
        const QString before = serving();
        const std::optional<QString> programBefore = rlx::registeredProgram();
        // Opened on the folder the installed server serves, so faults added through it reach that
        // server.
        rlx::PhoneImage image(home() + QStringLiteral("/installed"));
        c.server(image);
        // Cleared last, so the log holds just what the library runs.
        rlx::clearServerProgramRuns();

        // Zero-filled, so the copied folder ends in a NUL and a row without one passes an empty
        // text.
        std::array<char, 256> buffer{};
        const QByteArray input = c.buffer.toLocal8Bit();
        std::copy(input.begin(), input.end(), buffer.begin());
        EXPECT_EQ(m_getCommPorts(buffer.data(), c.flags), c.result);
        EXPECT_EQ(QByteArray(buffer.data()), c.ports);
        EXPECT_EQ(rlx::serverProgramRuns(), c.runs);
        // The registration is the one found, serving the same phone.
        EXPECT_EQ(rlx::registeredProgram(), programBefore);
        // The program's path alone would not prove the registration restored: after "+" it could
        // be the same program serving the default image.
        EXPECT_EQ(serving(), before);
        // The rows share one image folder, so no fault may remain for the next row.
        image.setFaultPlan({});
    }
    // Nothing was run through a shell.
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    // A shell's working folder would decide where the file lands, so home is checked too.
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/pwned")));
}

// The server answers but has no port to name. The result must still be 1 with "COM1", not a count
// of 0.
TEST_F(PortivaTest, NoPortLeftGivesComOne)
{
    rlx::PhoneDescription bare;
    bare.ports = QString();
    rlx::PhoneImage::create(home() + QStringLiteral("/bare"), bare);
    rlx::registerServer(home() + QStringLiteral("/bare"), m_installed);
    char buffer[32] = "";
    EXPECT_EQ(m_getCommPorts(buffer, 5), 1);
    EXPECT_EQ(QByteArray(buffer), QByteArray("COM1"));
}

TEST_F(PortivaTest, TheSizedFormNeverWritesPastTheBuffer)
{
    registerInstalled();
    // "COM2;COM4;COM7" needs 15 bytes with its NUL.
    const struct {
        const char* what;
        // At 14 bytes the whole list lacks room for its NUL, so it is cut to "COM2;COM4", which
        // takes 10. At 5 bytes "COM2" and its NUL fit exactly; at 4 nothing does, and the result
        // is minus the 15 bytes the whole list needs.
        int32_t size;
        int32_t result;
        const char* text; // the buffer's text afterwards; null: untouched
    } cases[] = {
        {"room for the list", 15, 3, "COM2;COM4;COM7"},
        {"one byte short: the ports that fit", 14, 2, "COM2;COM4"},
        {"room for one port", 5, 1, "COM2"},
        {"room for no port", 4, -15, nullptr},
        {"room for nothing", 0, -15, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<char, 40> buffer;
        // A fill that occurs in no port list makes any stray write visible.
        buffer.fill('?');
        // With size 0 even the first byte is out of bounds, so it keeps the fill and is checked
        // like the rest.
        if (c.size > 0)
            buffer[0] = '\0'; // no folder
        EXPECT_EQ(m_getCommPortsEx(buffer.data(), c.size, 5), c.result);
        if (c.text) {
            EXPECT_EQ(QByteArray(buffer.data()), QByteArray(c.text));
        }
        // Nothing beyond the size changed.
        for (size_t i = static_cast<size_t>(std::max(c.size, 1)); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], '?') << i;
        if (!c.text) {
            EXPECT_EQ(buffer[0], c.size > 0 ? '\0' : '?') << "untouched";
        }
    }
    // With size 0 a null buffer is accepted, so a caller can ask for the needed size first.
    EXPECT_EQ(m_getCommPortsEx(nullptr, 0, 5), -15);

    // A folder that fills the buffer without its NUL is read within the size.
    rlx::clearServerProgramRuns();
    // The path ends in 19 known characters, so the 10 bytes of "COM1;COM3" and its NUL fit in the
    // same space.
    const QByteArray folder = m_folder.toLocal8Bit();
    std::vector<char> exact(folder.begin(), folder.end());
    exact.push_back('X'); // beyond the size: not part of the folder
    EXPECT_EQ(m_getCommPortsEx(exact.data(), static_cast<int32_t>(folder.size()), 0), 2);
    EXPECT_EQ(QByteArray(exact.data()), QByteArray("COM1;COM3"));
    EXPECT_EQ(exact.back(), 'X');
    // Stops here when nothing ran, since first() needs a list that is not empty.
    ASSERT_FALSE(rlx::serverProgramRuns().isEmpty());
    EXPECT_EQ(rlx::serverProgramRuns().first().first(), m_folder + QStringLiteral("/RLXServer.exe"));
}

// A list longer than the buffer: the ports that fit whole, with their count.
TEST_F(PortivaTest, TheSizedFormCutsALongListAtAPort)
{
    rlx::PhoneDescription many;
    QStringList names;
    // Ends at COM53 with 308 characters: nine names of four and 44 of five, plus 52 separators.
    for (int i = 1; names.join(u';').size() < 306; ++i)
        names << QStringLiteral("COM%1").arg(i);
    many.ports = names.join(u';');
    rlx::PhoneImage::create(home() + QStringLiteral("/many"), many);
    rlx::registerServer(home() + QStringLiteral("/many"), m_installed);
    std::array<char, 256> buffer{};
    // The first 44 ports take 254 characters, 255 bytes with the NUL; COM45 would bring that to
    // 261, past the 256 available.
    const int32_t count = m_getCommPortsEx(buffer.data(), int32_t(buffer.size()), 5);
    const QString text = QString::fromLatin1(buffer.data());
    ASSERT_GT(count, 0) << text.toStdString();
    const QStringList written = text.split(u';');
    // A cut inside a name would show here, as its last entry would differ from the name at that
    // place.
    EXPECT_EQ(written, names.mid(0, written.size()));
    EXPECT_EQ(count, written.size());
    // No further port would have fitted.
    EXPECT_GT(text.size() + 1 + names.value(written.size()).size() + 1, 256);
}

} // namespace
