// A program that uses one phone image for as long as it runs, driven by the
// lines of its standard input (one answer line each), as another program
// that shares the phone would: the tests start it beside themselves and
// change the image between its calls.
//
//   capacity         the phone book's capacity as phone.ini says
//   add-card TEXT    a new card; answers its name
//   write PATH TEXT  a file through the file store ("\telecom\pb\42.VCF")
//   names            the phone book's card names
//   walk | end-walk  a walk over the image begins or ends

#include "platform/com/object.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"

#include <QStringList>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s IMAGE\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    rlx::registerServer(dir);
    com::ComPtr<com::IUnknown> unknown;
    com::ComPtr<rlx::IRLXFileStore> store;
    if (com::CoCreateInstance(rlx::CLSID_RLXFileStore, nullptr, com::CLSCTX_ALL, &unknown) != com::S_OK
        || com::QueryInterface(unknown, &store) != com::S_OK)
        return 1;
    rlx::PhoneImage image(dir);
    std::optional<rlx::ImageWalk> walk;
    const auto result = [](com::HRESULT r) { return QStringLiteral("0x%1").arg(quint32(r), 8, 16, QLatin1Char('0')); };
    for (std::string text; std::getline(std::cin, text);) {
        const QString line = QString::fromStdString(text);
        const QString word = line.section(u' ', 0, 0);
        QString answer;
        if (word == u"capacity") {
            answer = QString::number(image.description().phonebookCapacity);
        } else if (word == u"add-card") {
            QString name;
            const com::HRESULT r = image.addCard(line.section(u' ', 1), &name);
            answer = r == com::S_OK ? name : result(r);
        } else if (word == u"write") {
            const QByteArray bytes = line.section(u' ', 2).toLatin1();
            answer = result(store->WriteFile(line.section(u' ', 1, 1), com::variantFromBytes(bytes), 0));
        } else if (word == u"names") {
            com::VARIANT list;
            if (store->ListFiles(QStringLiteral("\\telecom\\pb\\*.vcf"), 0, &list) == com::S_OK) {
                int32_t upper = -1;
                com::SafeArrayGetUBound(list.parray, 1, &upper);
                QStringList names;
                for (int32_t row = 0; row <= upper; ++row) {
                    const int32_t at[2] = {row, 0};
                    com::VARIANT name;
                    com::SafeArrayGetElement(list.parray, at, &name);
                    names << name.bstrVal;
                }
                answer = names.join(u' ');
            }
        } else if (word == u"walk") {
            walk.emplace();
        } else if (word == u"end-walk") {
            walk.reset();
        }
        std::cout << answer.toStdString() << std::endl;
    }
    return 0;
}
