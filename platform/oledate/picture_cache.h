#pragma once
// Date pictures compiled once: a picture's text is parsed the first time it
// is used and its parts kept for the next value. Only the picture's text
// decides its parts (the locale's names and designators are looked up when a
// value is rendered), so a new locale brings its own pictures with it.

#include <QString>

#include <deque>
#include <utility>

namespace oledate {

template <class Compiled> class PictureCache {
public:
    // The compiled form of the picture; valid until the next call.
    template <class Compile> const Compiled& get(const QString& picture, Compile&& compile)
    {
        for (const auto& [text, compiled] : m_entries)
            if (text == picture)
                return compiled;
        // A few pictures are in use at a time; one that changes all the time
        // must not let the cache grow.
        if (m_entries.size() >= kMaxEntries)
            m_entries.clear();
        m_entries.emplace_back(picture, compile(picture));
        return m_entries.back().second;
    }

private:
    static constexpr std::size_t kMaxEntries = 16;
    std::deque<std::pair<QString, Compiled>> m_entries;
};

// Appends the number with at least `width` digits (leading zeros); a
// negative number keeps its sign in front.
inline void appendPadded(QString& out, int value, int width)
{
    if (value < 0) {
        out += u'-';
        value = -value;
    }
    char16_t digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i)
        out += u'0';
    while (n > 0)
        out += QChar(digits[--n]);
}

} // namespace oledate
