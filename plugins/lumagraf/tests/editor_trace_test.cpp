// The picture editor's trace: the library's one log, whose header is
// written once however many dialogs the library makes (as Dravick's, the
// other library the editor uses, is). (Each test runs in a
// process of its own: the library's log is made by its first dialog.)

#include "plugins/lumagraf/tests/editor_fixture.h"

namespace lumagraf::testing {
namespace {

class EditorTraceTest : public EditorTest {};

TEST_F(EditorTraceTest, EachLibraryWritesOneHeaderAndTheEditorALineForEveryDialog)
{
    const QString traceFile = home() + QStringLiteral("/trace.txt");
    const QString qzt = QString::fromLatin1(kSuite) + QStringLiteral("\\QZT");
    setDword(qzt, QStringLiteral("Flags"), 2); // level 2
    setString(qzt, QStringLiteral("FileName"), traceFile);
    setDependencies(QStringLiteral("M62"), {});
    for (int i = 0; i < 2; ++i) {
        openEditor();
        closeEditor();
    }
    QFile file(traceFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray traced = file.readAll();
    // One header each for this library and Dravick.
    EXPECT_EQ(traced.count("Generated:"), 2) << traced.constData();
    EXPECT_EQ(traced.count("Entering CLumagraf::CLumagraf"), 2) << traced.constData();
}

} // namespace
} // namespace lumagraf::testing
