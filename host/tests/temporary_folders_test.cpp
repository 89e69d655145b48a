// The plug-ins' temporary folders (the picture read from the phone, the
// melody opened and its channel files) when the host is killed: that run
// leaves them behind, and the next start of the host removes them.

#include "host/tests/host_journey.h"
#include "plugins/lumagraf/lumagraf.h"
#include "plugins/sonaris/sonaris_ids.h"

#include <QBuffer>
#include <QImage>

namespace {

class TemporaryFolders : public hostjourney::HostJourney {
protected:
    TemporaryFolders() : HostJourney(true) {}
    // The folders named for `prefix` in the host's temporary folder.
    QStringList folders(const char* prefix) const
    {
        return QDir(tmpDir()).entryList({QString::fromLatin1(prefix) + QStringLiteral("-*")},
                                        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    static QByteArray phonePicture()
    {
        QImage image(101, 64, QImage::Format_Mono);
        image.fill(1);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return bytes;
    }
};

TEST_F(TemporaryFolders, AKilledHostsFoldersGoAtItsNextStart)
{
    rlx::PhoneImage phone = rlx::PhoneImage::create(phoneDir());
    ASSERT_EQ(phone.setPicture(phonePicture()), com::S_OK);
    const QString melody = testsupport::sourcePath(QStringLiteral("plugins/sonaris/engine/tests/data/midi/melody.mid"));
    struct Case {
        const char* prefix;
        QStringList steps; // what makes the plug-in's folder
    };
    const Case cases[] = {
        {"lumagraf", {QStringLiteral("tab 0"), QStringLiteral("click %1").arg(lumagraf::IDC_READ)}},
        // The command after the click runs as the open dialog comes up; the
        // name typed then goes into the dialog.
        {"sonaris",
         {QStringLiteral("tab 1"), QStringLiteral("tab %1 1").arg(sonaris::IDC_TAB),
          QStringLiteral("click %1").arg(sonaris::IDC_OPEN), QStringLiteral("print the open dialog"),
          QStringLiteral("type ") + melody, QStringLiteral("key Return")}},
    };
    startHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        run(c.steps);
        ASSERT_EQ(folders(c.prefix).size(), 1) << output().toStdString();
    }
    ASSERT_EQ(stateValue(QString::number(sonaris::IDC_CURRENT_FILE), QStringLiteral("text")),
              QStringLiteral("melody.mid"));
    const QString copies = tmpDir() + u'/' + folders("sonaris").constFirst();
    EXPECT_FALSE(QDir(copies).entryList({QStringLiteral("*.mid")}, QDir::Files).isEmpty());

    killHost();
    for (const Case& c : cases)
        ASSERT_EQ(folders(c.prefix).size(), 1) << c.prefix << ": the kill left nothing behind";

    startHost();
    for (const Case& c : cases)
        EXPECT_EQ(folders(c.prefix), QStringList()) << c.prefix;
    EXPECT_EQ(closeHost({6}), 0);
}

} // namespace
