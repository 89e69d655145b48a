#include "platform/system/controlchars.h"

namespace platform {

QString withoutControlCharacters(const QString& text)
{
    auto kept = [&](qsizetype i) {
        const char16_t c = text[i].unicode();
        return (c >= 0x20 && c != 0x7F) || c == u'\t' || c == u'\n' || c == u'\r';
    };
    qsizetype first = 0;
    while (first < text.size() && kept(first))
        ++first;
    if (first == text.size())
        return text;
    QString out = text.left(first);
    for (qsizetype i = first + 1; i < text.size(); ++i)
        if (kept(i))
            out += text[i];
    return out;
}

} // namespace platform
