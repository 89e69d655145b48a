// Any command line of the phone image tool, over files of every kind
// (fuzz/command_line_fuzz.h): it ends with one of its statuses, and its
// phone image dumps afterwards, whatever the command did with it.

#include "fuzz/command_line_fuzz.h"
#include "platform/com/hresult.h"
#include "platform/rlx/phoneimage.h"
#include "tools/phoneimage/phoneimage_cli.h"

#include <QFileInfo>

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QByteArray text = "BEGIN:VCARD\r\nN:Fuzz;Card\r\nTEL;CELL:+491\r\nEND:VCARD\r\n";
    // A phone image with a card, made once and copied per input.
    static const QString made = [] {
        const QString path = commandlinefuzz::workFolder() + QStringLiteral("-phone");
        rlx::PhoneImage image = rlx::PhoneImage::create(path);
        if (com::Failed(image.addCard(QString::fromLatin1(text))))
            __builtin_trap();
        return path;
    }();
    commandlinefuzz::runInput(
        data, size,
        [](const QString& own) {
            QDir().mkpath(own);
            for (const char* file : {"phone.ini", "telecom/pb/1.vcf", "telecom/pb/info.log"}) {
                QDir().mkpath(QFileInfo(own + u'/' + QLatin1String(file)).absolutePath());
                QFile::copy(made + u'/' + QLatin1String(file), own + u'/' + QLatin1String(file));
            }
            QDir().mkpath(own + QStringLiteral("/telecom/cal"));
            QDir().mkpath(own + QStringLiteral("/melody"));
        },
        text, (qint64(16) << 20) + 1, phoneimageRun,
        [](const QString& own) {
            QString dump;
            if (com::Failed(rlx::PhoneImage(own).dump(&dump))) {
                std::fputs("the phone image does not dump after the command\n", stderr);
                __builtin_trap();
            }
        });
    return 0;
}
