#pragma once
// Date pictures compiled once: a picture's text is parsed the first time it
// is used and its parts kept for the next value. Only the picture's text
// decides its parts (the locale's names and designators are looked up when a
// value is rendered), so a new locale brings its own pictures with it.

#include <QLocale>
#include <QString>
#include <QVarLengthArray>

#include <array>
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

// A locale's month names (1..12, short and long) and long day names (1..7,
// Monday first), asked of the locale once: the system's locale looks each
// name up afresh.
class LocaleNames {
public:
    static const QString& month(const QLocale& locale, int month, QLocale::FormatType form)
    {
        const LocaleNames& n = of(locale);
        return (form == QLocale::LongFormat ? n.m_longMonths : n.m_shortMonths)[std::size_t(month - 1)];
    }
    static const QString& longDay(const QLocale& locale, int day)
    {
        return of(locale).m_longDays[std::size_t(day - 1)];
    }

private:
    static const LocaleNames& of(const QLocale& locale)
    {
        thread_local LocaleNames names;
        if (!names.m_filled || !(names.m_locale == locale)) {
            names.m_locale = locale;
            for (int m = 1; m <= 12; ++m) {
                names.m_shortMonths[std::size_t(m - 1)] = locale.monthName(m, QLocale::ShortFormat);
                names.m_longMonths[std::size_t(m - 1)] = locale.monthName(m, QLocale::LongFormat);
            }
            for (int d = 1; d <= 7; ++d)
                names.m_longDays[std::size_t(d - 1)] = locale.dayName(d, QLocale::LongFormat);
            names.m_filled = true;
        }
        return names;
    }

    QLocale m_locale;
    bool m_filled = false;
    std::array<QString, 12> m_shortMonths;
    std::array<QString, 12> m_longMonths;
    std::array<QString, 7> m_longDays;
};

// A date's text put together on the stack and made a QString once: each
// append to a QString costs more than the digits it adds.
class TextBuffer {
public:
    void append(QStringView text) { m_units.append(text.utf16(), text.size()); }
    void append(char16_t unit) { m_units.append(unit); }
    QString text() const { return QString(reinterpret_cast<const QChar*>(m_units.data()), m_units.size()); }

private:
    QVarLengthArray<char16_t, 64> m_units;
};

// Appends the number with at least `width` digits (leading zeros); a
// negative number keeps its sign in front.
template <class Out> void appendPadded(Out& out, int value, int width)
{
    // Most parts of a date are one or two digits wide.
    if (value >= 0 && value < 100 && width <= 2) {
        if (value >= 10 || width == 2)
            out.append(static_cast<char16_t>(u'0' + value / 10));
        out.append(static_cast<char16_t>(u'0' + value % 10));
        return;
    }
    // Built backwards in one buffer and appended at once.
    char16_t buffer[24];
    char16_t* const end = buffer + 24;
    char16_t* p = end;
    const bool negative = value < 0;
    unsigned rest = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        *--p = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    const int cap = width < 20 ? width : 20;
    while (end - p < cap)
        *--p = u'0';
    if (negative)
        *--p = u'-';
    out.append(QStringView(p, end));
}

} // namespace oledate
