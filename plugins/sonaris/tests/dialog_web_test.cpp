// The melodies page's button to the ring-tone web page: the address from the
// suite's settings goes to the desktop's browser only when it is a web page.
// (Its own program: the plug-in's trace is set up once, by the first dialog.)

#include "plugins/sonaris/tests/dialog_fixture.h"

#include <gtest/gtest.h>

namespace sonaris::testing {
namespace {

class Web : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        traceFile = home() + QStringLiteral("/trace.txt");
        const QString qzt = QString::fromLatin1(kSuite) + QStringLiteral("\\QZT");
        setDword(qzt, QStringLiteral("Flags"), 1);
        setString(qzt, QStringLiteral("FileName"), traceFile);
    }
    QByteArray traced() const
    {
        QFile f(traceFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString traceFile;
};

TEST_F(Web, TheRingTonePageOpensOnlyForAWebAddress)
{
    struct Case {
        const char* address; // null: no WebRt value
        bool opens;
    };
    const Case cases[] = {
        {nullptr, false},
        {"https://www.orvanta.example/ringtones", true},
        {"http://www.orvanta.example/ringtones?phone=M62", true},
        {"file:///etc/passwd", false},
        {"calc.exe", false},
        {"ftp://www.orvanta.example/ringtones", false},
        {"\"https://x.example\" & del *.*", false},
    };
    openDialog();
    chooseTab(1);
    host::Window* internet = in(melodiesPage(), IDC_INTERNET);
    // The button is there without a phone's tones read and without a file.
    ASSERT_TRUE(internet->IsWindowVisible());
    ASSERT_TRUE(internet->IsWindowEnabled());
    EXPECT_EQ(internet->GetWindowText(), QStringLiteral("Ringing Tones on Internet..."));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address ? c.address : "(none)");
        opened.clear();
        if (c.address)
            setString(QString::fromLatin1(kSuite), QStringLiteral("WebRt"), QString::fromUtf8(c.address));
        click(internet);
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opened[0].toString(), QString::fromUtf8(c.address));
        } else if (c.address) {
            // Refused without a box, and the reason is in the trace.
            EXPECT_TRUE(traced().contains(QByteArray(c.address) + " is not a web address")) << traced().constData();
        }
    }
    // A desktop that opens nothing: no web browser.
    setString(QString::fromLatin1(kSuite), QStringLiteral("WebRt"), QStringLiteral("https://www.orvanta.example/"));
    shell::setLauncher({[](const QUrl&) { return false; }, [](const QString&) { return false; }});
    expectBox(QStringLiteral("No web browser found!"));
    click(internet);
}

} // namespace
} // namespace sonaris::testing
