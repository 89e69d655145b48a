// The picture editor's trace: the library's one log, whose header is
// written once however many dialogs the library makes (as Dravick's, the
// other library the editor uses, is) while its settings stay the same.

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

    // Another file named: the next dialog writes there, with its header.
    const QString otherFile = home() + QStringLiteral("/other.txt");
    setString(qzt, QStringLiteral("FileName"), otherFile);
    openEditor();
    closeEditor();
    QFile other(otherFile);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    const QByteArray otherTraced = other.readAll();
    EXPECT_EQ(otherTraced.count("Generated:"), 2) << otherTraced.constData();
    EXPECT_EQ(otherTraced.count("Entering CLumagraf::CLumagraf"), 1) << otherTraced.constData();
}

} // namespace
} // namespace lumagraf::testing
