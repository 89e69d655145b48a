// The picture editor's trace: the library's one log, whose header is
// written once however many dialogs the library makes (as Dravick's, the
// other library the editor uses, is) while its settings stay the same.

#include "plugins/lumagraf/tests/editor_fixture.h"

namespace lumagraf::testing {
namespace {

class EditorTraceTest : public EditorTest {};

TEST_F(EditorTraceTest, EachLibraryWritesOneHeaderAndTheEditorALineForEveryDialog)
{
    const QString qzt = QString::fromLatin1(kSuite) + QStringLiteral("\\QZT");
    setDword(qzt, QStringLiteral("Flags"), 2); // level 2
    setDependencies(QStringLiteral("M62"), {});
    // Opens and closes the editor `dialogs` times with the trace in `name`;
    // the file then holds one header each for this library and Dravick.
    const auto expectTrace = [&](const QString& name, int dialogs) {
        const QString traceFile = home() + u'/' + name;
        setString(qzt, QStringLiteral("FileName"), traceFile);
        for (int i = 0; i < dialogs; ++i) {
            openEditor();
            closeEditor();
        }
        QFile file(traceFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray traced = file.readAll();
        EXPECT_EQ(traced.count("Generated:"), 2) << traced.constData();
        EXPECT_EQ(traced.count("Entering CLumagraf::CLumagraf"), dialogs) << traced.constData();
    };
    expectTrace(QStringLiteral("trace.txt"), 2);
    // Another file named: the next dialog writes there, with its headers.
    expectTrace(QStringLiteral("other.txt"), 1);
}

} // namespace
} // namespace lumagraf::testing
