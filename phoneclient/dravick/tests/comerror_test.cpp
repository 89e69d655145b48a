// COM errors raised with and without the server's information, and the
// error box.

#include "dravick_fixture.h"

#include "platform/system/lasterror.h"

using namespace dravicktest;

namespace {

class ComErrorTest : public DravickTest {
protected:
    // The error information and the last error outlive a test body, so both are emptied here
    // before the next test can pick them up.
    void TearDown() override
    {
        com::SetErrorInfo(std::nullopt);
        platform::SetLastError(0);
        DravickTest::TearDown();
    }
    // Runs the callable and hands back the COM error it threw, so a test can examine it in a plain
    // expression.
    template <class F> static com::_com_error caught(F raise)
    {
        try {
            raise();
        } catch (const com::_com_error& e) {
            return e;
        }
        // FAIL would need a void function. This notes the failure and lets the caller go on with a
        // success code that its comparisons reject.
        ADD_FAILURE() << "nothing thrown";
        return com::_com_error(com::S_OK);
    }
};

// Checks where a thrown error gets its description: from the pending error information, from the
// system's text, or from nowhere.
TEST_F(ComErrorTest, ThrowCurrentTakesTheServersDescription)
{
    com::SetErrorInfo(com::ErrorInfo{QStringLiteral("The phone is busy."), QStringLiteral("RLX")});
    const com::_com_error withInfo = caught([] { CComError::ThrowCurrent(com::hr(0x80042203)); });
    EXPECT_EQ(withInfo.Error(), com::hr(0x80042203));
    EXPECT_EQ(withInfo.Description(), QStringLiteral("The phone is busy."));
    EXPECT_FALSE(com::GetErrorInfo()); // taken over

    // Without error information the system's text is the description.
    const com::_com_error plain = caught([] { CComError::ThrowCurrent(com::E_FAIL); });
    EXPECT_EQ(plain.Description(), QStringLiteral("Unspecified error"));
    // No system text: error information without a description.
    const com::_com_error silent = caught([] { CComError::ThrowError(com::hr(0x80042216)); });
    // Asserted rather than expected, because the next line dereferences the information.
    ASSERT_TRUE(silent.errorInfo());
    EXPECT_TRUE(silent.errorInfo()->description.isNull());

    platform::SetLastError(2);
    // With no argument the last Windows error decides: 2 is placed in the low word of 0x80070000.
    EXPECT_EQ(caught([] { CComError::ThrowError(); }).Error(), com::hr(0x80070002));
}

TEST_F(ComErrorTest, TheErrorBox)
{
    // Each prompt holds the code as a signed decimal and in hex, then the text. A dispatch number
    // is the distance from 0x80040200: 0x80040216 gives 0x16, which is 22. Distance 0 has no
    // number and gives the unknown error text.
    const struct {
        const char* what;
        com::HRESULT hr;
        std::optional<com::ErrorInfo> info;
        QString text;
    } cases[] = {
        {"a system text", com::E_FAIL, std::nullopt,
         QStringLiteral("Error -2147467259 (0x80004005):\nUnspecified error")},
        {"a dispatch code", com::hr(0x80040216), std::nullopt,
         QStringLiteral("Error -2147220970 (0x80040216):\nIDispatch error #22")},
        {"the first code before them", com::hr(0x80040200), std::nullopt,
         QStringLiteral("Error -2147220992 (0x80040200):\nUnknown error 0x80040200")},
        {"the server's description", com::hr(0x80042016), com::ErrorInfo{QStringLiteral("Not found."), {}},
         QStringLiteral("Error -2147213290 (0x80042016):\nNot found.")},
        // An empty description is a description.
        {"an empty description", com::E_FAIL, com::ErrorInfo{QStringLiteral(""), {}},
         QStringLiteral("Error -2147467259 (0x80004005):\n")},
        {"no description at all", com::E_FAIL, com::ErrorInfo{QString(), {}},
         QStringLiteral("Error -2147467259 (0x80004005):\nUnspecified error")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that the count of one below speaks of this case alone.
        boxes.clear();
        com::_com_error error(c.hr, c.info);
        // The code comes back unchanged, which lets a caller report and return in one statement.
        EXPECT_EQ(CComError::ReportError(error), c.hr);
        ASSERT_EQ(boxes.unexpected().size(), 1u);
        EXPECT_EQ(boxes.unexpected()[0].prompt, c.text);
        EXPECT_EQ(boxes.unexpected()[0].title, QStringLiteral("CVN 5.0"));
        EXPECT_EQ(boxes.unexpected()[0].style, msgbox::vbCritical);
    }
    // Drops the box of the last case before the checks that announce their boxes beforehand.
    boxes.clear();

    // A text: shown when there is one.
    EXPECT_EQ(CComError::ReportError(QString()), 0);
    EXPECT_EQ(CComError::ReportError(QStringLiteral("")), 0);
    expectBox(QStringLiteral("Free text"));
    EXPECT_EQ(CComError::ReportError(QStringLiteral("Free text")), 0);
    // By result, and by the thread's last Windows error.
    expectBox(QStringLiteral("Error -2147024809 (0x80070057):"));
    EXPECT_EQ(CComError::ReportError(com::E_INVALIDARG), com::E_INVALIDARG);
    platform::SetLastError(5);
    // Only a part of the prompt is named here; 5 becomes 0x80070005 in the same way as 2 did
    // above.
    expectBox(QStringLiteral("(0x80070005):\nAccess is denied."));
    EXPECT_EQ(CComError::ReportError(), com::hr(0x80070005));
    // The current error information goes into the box and is taken.
    com::SetErrorInfo(com::ErrorInfo{QStringLiteral("From the server"), {}});
    expectBox(QStringLiteral("From the server"));
    CComError::ReportCurrent(com::E_FAIL);
    EXPECT_FALSE(com::GetErrorInfo());
    // Dropping an error shows nothing.
    com::_com_error dropped(com::E_FAIL);
    CComError::TraceComError(dropped);
}

TEST_F(ComErrorTest, SetErrorMakesInformationCurrent)
{
    // A success code changes nothing.
    com::SetErrorInfo(com::ErrorInfo{QStringLiteral("kept"), {}});
    // S_FALSE is 1, so it counts as a success although it is not S_OK.
    EXPECT_EQ(CComError::SetError(com::S_FALSE), com::S_FALSE);
    EXPECT_EQ(com::GetErrorInfo()->description, QStringLiteral("kept"));

    EXPECT_EQ(CComError::SetError(com::E_INVALIDARG), com::E_INVALIDARG);
    // The failure code replaced the earlier "kept" with the system's text for itself.
    EXPECT_EQ(com::GetErrorInfo()->description, QStringLiteral("The parameter is incorrect."));

    com::_com_error own(com::E_FAIL, com::ErrorInfo{QStringLiteral("own text"), {}});
    EXPECT_EQ(CComError::SetError(own), com::E_FAIL);
    EXPECT_EQ(CComError::GetErrorObject(com::E_FAIL).Description(), QStringLiteral("own text"));

    com::_com_error bare(com::E_POINTER);
    // An error without information must not inherit "own text" from the one before: the
    // description comes from the system and the object carries no information.
    CComError::SetError(bare);
    EXPECT_EQ(CComError::GetErrorObject(com::E_POINTER).Description(), QStringLiteral("Invalid pointer"));
    EXPECT_FALSE(CComError::GetErrorObject(com::E_POINTER).errorInfo());
}

} // namespace
