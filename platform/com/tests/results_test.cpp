/*
 * Checks how HRESULT codes turn into names, texts, runtime error numbers and exceptions. Pending
 * error information sits in a slot per thread: SetErrorInfo fills it, and GetErrorInfo, raise and
 * _com_issue_error empty it as they take it. That slot outlasts a single test, so the fixture
 * clears it before and after each one. The table tests run through codes that differ in where
 * their text or number comes from, and a trace names the failing row.
 */
#include "platform/com/errorinfo.h"
#include "platform/com/hresult.h"
#include "platform/errors/vberror.h"

#include <gtest/gtest.h>

#include <thread>

using namespace com;

namespace {

class ComResultsTest : public ::testing::Test {
protected:
    void SetUp() override { SetErrorInfo(std::nullopt); }
    void TearDown() override { SetErrorInfo(std::nullopt); }

    // Turns the exception from raise into a value to compare. The return copies e, as the
    // exception object ends with the handler; an exception of another type passes through and
    // fails the test.
    static vb::Error raised(HRESULT r, const QString& source = {})
    {
        try {
            raise(r, source);
        } catch (const vb::Error& e) {
            return e;
        }
        // ADD_FAILURE records the failure and goes on; FAIL would return without a value, which
        // does not compile in a function that returns vb::Error.
        ADD_FAILURE() << "raise returned";
        return {};
    }
};

TEST_F(ComResultsTest, NamesMessagesAndRuntimeNumbers)
{
    // Some codes share a runtime number: REGDB_E_CLASSNOTREG and CO_E_CLASSSTRING both become 429.
    // Others keep the HRESULT itself. An empty message marks a code without system text, and a
    // code without a name is written as eight upper-case hex digits.
    const struct {
        HRESULT code;
        const char* name;
        const char* message;
        int32_t number;
    } cases[] = {
        {S_OK, "S_OK", "The operation completed successfully.", 0},
        {E_FAIL, "E_FAIL", "Unspecified error", E_FAIL},
        {E_INVALIDARG, "E_INVALIDARG", "The parameter is incorrect.", E_INVALIDARG},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Not enough memory is available to complete this operation.",
         E_OUTOFMEMORY},
        {E_NOINTERFACE, "E_NOINTERFACE", "No such interface supported", 430},
        {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG", "Class not registered", 429},
        {CO_E_CLASSSTRING, "CO_E_CLASSSTRING", "", 429},
        {RPC_S_SERVER_UNAVAILABLE, "RPC_S_SERVER_UNAVAILABLE", "The RPC server is unavailable.", 462},
        {RPC_E_DISCONNECTED, "RPC_E_DISCONNECTED", "", 462},
        {RPC_E_WRONG_THREAD, "RPC_E_WRONG_THREAD",
         "The application called an interface that was marshalled for a different thread.",
         RPC_E_WRONG_THREAD},
        {HResultFromWin32(2), "HRESULT_FILE_NOT_FOUND", "The system cannot find the file specified.",
         hr(0x80070002)},
        {DISP_E_BADINDEX, "DISP_E_BADINDEX", "", DISP_E_BADINDEX},
        // The phone server's results are known without any registration.
        {hr(0x80042016), "ATC_E_NOTFOUND", "", hr(0x80042016)},
        {hr(0x8004222F), "ATC_E_FEATUREPINREQUIRED", "", hr(0x8004222F)},
        {hr(0x80042229), "0x80042229", "", hr(0x80042229)},
        {hr(0x80990001), "0x80990001", "", hr(0x80990001)},
        {hr(0x0000ABCD), "0x0000ABCD", "", 0xABCD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resultName(c.code), QString::fromLatin1(c.name));
        EXPECT_EQ(systemMessage(c.code), QString::fromLatin1(c.message));
        EXPECT_EQ(vbErrorNumber(c.code), c.number);
    }
    EXPECT_EQ(resultFromName(QStringLiteral("e_invalidarg")), E_INVALIDARG);
    EXPECT_EQ(resultFromName(QStringLiteral("HRESULT_FILE_NOT_FOUND")), HResultFromWin32(2));
    EXPECT_FALSE(resultFromName(QStringLiteral("E_NOSUCHTHING")));
    EXPECT_EQ(resultFromName(QStringLiteral("atc_e_memoryfull")), hr(0x80042014));
    // Zero stays S_OK. From any other Win32 code tested here the low 16 bits are kept: 0x12345
    // leaves 0x2345, which is joined to 0x80070000.
    EXPECT_EQ(HResultFromWin32(0), S_OK);
    EXPECT_EQ(HResultFromWin32(0x12345), hr(0x80072345));
}

TEST_F(ComResultsTest, RegisteredNamesFromSeveralThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                // Each thread has its own block of codes: thread 3 uses 0x80043000 + 3000 to +
                // 3199. No two threads write the same code, so each must read back its own name
                // while the others register theirs.
                const HRESULT code = hr(0x80043000u + t * 1000 + i);
                registerResultName(code, QStringLiteral("X_%1_%2").arg(t).arg(i));
                EXPECT_EQ(resultName(code), QStringLiteral("X_%1_%2").arg(t).arg(i));
            }
        });
    for (auto& thread : threads)
        thread.join();
    registerResultName(hr(0x80042016), QStringLiteral("ATC_E_NOTFOUND"));
    EXPECT_EQ(resultName(hr(0x80042016)), QStringLiteral("ATC_E_NOTFOUND"));
}

TEST_F(ComResultsTest, RaiseTakesErrorInformationFirstAndClearsIt)
{
    // The pending description wins over the standard text, while the source given to raise wins
    // over the pending source.
    SetErrorInfo(ErrorInfo{QStringLiteral("The phone said no"), QStringLiteral("Server")});
    auto e = raised(hr(0x80042016), QStringLiteral("Caller"));
    EXPECT_EQ(e.Number, hr(0x80042016));
    EXPECT_EQ(e.Description, QStringLiteral("The phone said no"));
    EXPECT_EQ(e.Source, QStringLiteral("Caller"));
    EXPECT_FALSE(GetErrorInfo().has_value());

    // Without error information: the standard text of its error number, then the
    // system text, then the generic one.
    const struct {
        // RPC_S_SERVER_UNAVAILABLE has a system text as well, yet the text of number 462 is
        // expected, which fixes the order. 0x80042016 has neither and falls through to the last.
        HRESULT code;
        int32_t number;
        const char* description;
    } cases[] = {
        {RPC_S_SERVER_UNAVAILABLE, 462, "The remote server machine does not exist or is unavailable"},
        {REGDB_E_CLASSNOTREG, 429, "ActiveX component can't create object"},
        {E_NOINTERFACE, 430, "Class does not support Automation or does not support expected interface"},
        {E_OUTOFMEMORY, E_OUTOFMEMORY, "Not enough memory is available to complete this operation."},
        {E_INVALIDARG, E_INVALIDARG, "The parameter is incorrect."},
        {E_FAIL, E_FAIL, "Unspecified error"},
        {hr(0x80042016), hr(0x80042016), "Automation error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        e = raised(c.code);
        EXPECT_EQ(e.Number, c.number);
        EXPECT_EQ(e.Description, QString::fromLatin1(c.description));
        EXPECT_TRUE(e.Source.isEmpty());
    }

    EXPECT_NO_THROW(check(S_FALSE));
    EXPECT_THROW(check(E_FAIL), vb::Error);
}

TEST_F(ComResultsTest, ErrorInformationBelongsToItsThread)
{
    SetErrorInfo(ErrorInfo{QStringLiteral("here"), {}});
    // Joined before this thread reads its slot, so the other thread's read, which would empty a
    // shared slot, has already happened.
    std::thread([] { EXPECT_FALSE(GetErrorInfo().has_value()); }).join();
    // Reading empties the slot, so the result is kept for the checks and the second read finds
    // nothing.
    const auto info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, QStringLiteral("here"));
    EXPECT_FALSE(GetErrorInfo().has_value());
}

TEST_F(ComResultsTest, ComErrorTexts)
{
    // WCode is the distance from 0x80040200, up to 0x8004FFFF: 0x80042016 - 0x80040200 = 0x1E16 =
    // 7702. The base itself and codes outside that range give 0; their message is the system text
    // or, failing that, the code in hex.
    const struct {
        HRESULT code;
        uint16_t wcode;
        const char* message;
    } cases[] = {
        {S_OK, 0, "The operation completed successfully."}, {E_INVALIDARG, 0, "The parameter is incorrect."},
        {hr(0x80042016), 7702, "IDispatch error #7702"},    {hr(0x80040201), 1, "IDispatch error #1"},
        {hr(0x8004FFFF), 0xFDFF, "IDispatch error #65023"}, {hr(0x80040200), 0, "Unknown error 0x80040200"},
        {hr(0x80050000), 0, "Unknown error 0x80050000"},    {hr(0x80990001), 0, "Unknown error 0x80990001"},
        {hr(0x0000ABCD), 0, "Unknown error 0xABCD"},        {REGDB_E_CLASSNOTREG, 0, "Class not registered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const _com_error error(c.code);
        EXPECT_EQ(error.Error(), c.code);
        EXPECT_EQ(error.ErrorMessage(), QString::fromLatin1(c.message));
        EXPECT_TRUE(error.Description().isEmpty());
        EXPECT_EQ(error.WCode(), c.wcode);
    }

    SetErrorInfo(ErrorInfo{QStringLiteral("Picture too big"), QStringLiteral("Phone")});
    try {
        // Unlike the plain constructor above, this call takes the pending information into the
        // exception. ErrorMessage still comes from the code: 0x80042014 - 0x80040200 = 7700.
        _com_issue_error(hr(0x80042014));
        FAIL() << "no throw";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), hr(0x80042014));
        EXPECT_EQ(e.Description(), QStringLiteral("Picture too big"));
        EXPECT_EQ(e.Source(), QStringLiteral("Phone"));
        EXPECT_EQ(e.ErrorMessage(), QStringLiteral("IDispatch error #7700"));
    }
    EXPECT_FALSE(GetErrorInfo().has_value());
}

} // namespace
