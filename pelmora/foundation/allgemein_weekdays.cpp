/*
 * Converts weekday sets between a bit mask and day words, and works out the gaps between set days.
 * A mask to be examined is first spread by splitMask into seven flags, Sunday at index 0; a moved
 * set goes back through joinMask, which drops bits above the seventh. MoveWeekdayMask and
 * DaysToNextWeekday run outside the trapped helpers, so an error from the date functions reaches
 * their caller.
 */
#include "pelmora/foundation/allgemein_weekdays.h"

#include "pelmora/foundation/errorscode.h"
#include "platform/errors/numbers.h"

#include <QStringView>

#include <algorithm>
#include <array>

namespace Allgemein {
namespace {

// A word's position is its bit number, so the order must stay Sunday first.
constexpr std::array<const char16_t*, 7> kDayWords = {u"SU", u"MO", u"TU", u"WE", u"TH", u"FR", u"SA"};

using Flags = std::array<bool, 7>;

// Flag k is bit k, Sunday first.
Flags splitMask(int16_t mask)
{
    Flags flags{};
    for (int k = 0; k < 7; ++k)
        flags[static_cast<size_t>(k)] = (mask & (1 << k)) != 0;
    return flags;
}

int16_t joinMask(const Flags& flags)
{
    int16_t mask = 0;
    for (int k = 0; k < 7; ++k)
        if (flags[static_cast<size_t>(k)])
            mask = static_cast<int16_t>(mask + (1 << k));
    return mask;
}

} // namespace

// Mask 10 has bits 1 and 3 set and gives "MO WE"; mask 0 leaves the text empty.
void DayOfWeekMaskToString(int16_t mask, QString& text)
{
    trappedVoid("Allgemein", "DayOfWeekMaskToString", [&] {
        text.clear();
        const Flags flags = splitMask(mask);
        for (size_t k = 0; k < 7; ++k) {
            if (!flags[k])
                continue;
            if (!text.isEmpty())
                text += u' ';
            text += QString::fromUtf16(kDayWords[k]);
        }
    });
}

void StringToDayOfWeekMask(const QString& text, int16_t& mask)
{
    trappedVoid("Allgemein", "StringToDayOfWeekMask", [&] {
        for (const QStringView part : QStringView(text).tokenize(u' ')) {
            // Day words match in any case; an ASCII word needs no upper-case copy.
            const bool ascii =
                std::all_of(part.begin(), part.end(), [](QChar c) { return c.unicode() < 0x80; });
            const QString upper = ascii ? QString() : part.toString().toUpper();
            // `word` is only a view, so `upper` has to outlive it.
            const QStringView word = ascii ? part : QStringView(upper);
            for (size_t k = 0; k < 7; ++k) {
                const QStringView day(kDayWords[k]);
                if (ascii ? word.compare(day, Qt::CaseInsensitive) == 0 : word == day) {
                    // A word given twice ("MO MO") names its day once.
                    mask = static_cast<int16_t>(mask | (1 << k));
                    break;
                }
            }
        }
    });
}

int16_t MoveWeekdayMask(int16_t mask, oledate::Date oldDate, oledate::Date newDate)
{
    Flags flags = splitMask(mask);
    // Clearing comes before setting: if both dates share a weekday, that day must end up set.
    flags[static_cast<size_t>(oledate::Weekday(oldDate) - 1)] = false;
    flags[static_cast<size_t>(oledate::Weekday(newDate) - 1)] = true;
    return joinMask(flags);
}

int16_t DaysToNextWeekday(int16_t mask, oledate::Date date)
{
    const Flags flags = splitMask(mask);
    const int weekday = oledate::Weekday(date) - 1;
    // Counting starts at 1, so the date's own weekday is reached last, at 7. From a Friday (index
    // 5) with only Monday set, count 3 gives (5 + 3) % 7 = 1.
    for (int16_t count = 1; count <= 7; ++count)
        if (flags[static_cast<size_t>((weekday + count) % 7)])
            return count;
    return 7;
}

int16_t WeekSeriesmaxDiff(int16_t mask)
{
    return trapped("Allgemein", "WeekSeriesmaxDiff", int16_t{0}, [&] {
        const Flags flags = splitMask(mask);
        int first = 0;
        while (first < 7 && !flags[static_cast<size_t>(first)])
            ++first;
        if (first == 7)
            return int16_t{0};
        int16_t smallest = 0;
        int16_t count = 0;
        // Seven steps lead back to `first`, which also measures the gap across the week's end.
        // Mask 10 starts at Monday, finds gaps of 2 and 5 days and returns 48.
        for (int step = 1; step <= 7; ++step) {
            count = vb::add16(count, 1);
            if (flags[static_cast<size_t>((first + step) % 7)]) {
                if (smallest == 0 || count < smallest)
                    smallest = count;
                count = 0;
            }
        }
        return vb::mul16(smallest, 24);
    });
}

QString setString(int16_t count)
{
    return trapped("Allgemein", "setString", QString(),
                   [&] { return count > 0 ? QString(count, u'w') : QString(); });
}

int32_t BitToDec(int16_t exponent)
{
    // Declared outside the trapped body so that the last power reached survives an overflow; the
    // 64-bit product lets checked32 see the true value.
    int32_t power = 1;
    trappedVoid("Allgemein", "BitToDec", [&] {
        for (int i = 1; i <= exponent; ++i)
            power = vb::checked32(static_cast<long long>(power) * 2);
    });
    return power;
}

} // namespace Allgemein
