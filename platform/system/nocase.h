#pragma once
// Texts compared without regard to letter case. Names, parameters and paths
// are nearly always ASCII: those are folded unit by unit here; a text with
// any other unit at a place compared goes through Qt's full case folding, as
// a few other characters fold to ASCII letters (the Kelvin sign to "k").

#include <QLatin1StringView>
#include <QStringView>

namespace platform {

constexpr char16_t foldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

namespace detail {
template <class Other> bool equalNoCase(QStringView a, const Other& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (foldAscii(x) != foldAscii(y))
            return false;
    }
    return true;
}
} // namespace detail

// Whether `a` and `b` are equal without regard to case. Views only: a text
// given as a QString is looked at in place, never copied.
inline bool equalNoCase(QStringView a, QStringView b)
{
    return detail::equalNoCase(a, b);
}

inline bool equalNoCase(QStringView a, QLatin1StringView b)
{
    return detail::equalNoCase(a, b);
}

inline bool startsWithNoCase(QStringView text, QStringView prefix)
{
    return text.size() >= prefix.size() && equalNoCase(text.first(prefix.size()), prefix);
}

inline bool containsNoCase(QStringView text, QStringView word)
{
    if (text.size() < word.size())
        return false;
    for (const QStringView t : {text, word})
        for (const QChar c : t)
            if (c.unicode() >= 0x80)
                return text.contains(word, Qt::CaseInsensitive);
    for (qsizetype at = 0; at + word.size() <= text.size(); ++at)
        if (equalNoCase(text.sliced(at, word.size()), word))
            return true;
    return false;
}

} // namespace platform
