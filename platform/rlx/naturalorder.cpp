// The natural order of the names of an image's folder: "2.vcf" before
// "10.vcf", as a person sorts them.

#include "platform/rlx/imagefs_p.h"

#include <algorithm>
#include <vector>

namespace rlx::detail {

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The names compared from a[i] and b[j] on.
int naturalCompareFrom(const QString& a, qsizetype i, const QString& b, qsizetype j)
{
    // Walked over the UTF-16 units in place: a listing of a full phone
    // book sorts ten thousand names.
    const auto* pa = reinterpret_cast<const char16_t*>(a.constData());
    const auto* pb = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype na = a.size();
    const qsizetype nb = b.size();
    const auto folded = [](char16_t c) -> char16_t {
        if (c < 0x80)
            return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        return QChar(c).toCaseFolded().unicode();
    };
    while (i < na && j < nb) {
        if (isDigit(pa[i]) && isDigit(pb[j])) {
            while (i < na && pa[i] == u'0')
                ++i;
            while (j < nb && pb[j] == u'0')
                ++j;
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < na && isDigit(pa[ei]))
                ++ei;
            while (ej < nb && isDigit(pb[ej]))
                ++ej;
            if (ei - i != ej - j)
                return ei - i < ej - j ? -1 : 1;
            for (; i < ei; ++i, ++j)
                if (pa[i] != pb[j])
                    return pa[i] < pb[j] ? -1 : 1;
            continue;
        }
        const char16_t ca = folded(pa[i]);
        const char16_t cb = folded(pb[j]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    return 0;
}

int naturalCompare(const QString& a, const QString& b) { return naturalCompareFrom(a, 0, b, 0); }

// A name with the number it begins with, for a sort that compares most
// names (a phone's "<number>.vcf") by that number alone.
struct NumberedName {
    // The name in the list being sorted: the sort moves these small keys,
    // not the names.
    QString* name = nullptr;
    uint64_t number = 0;
    int digits = -1;   // of the number without leading zeros; -1: none, or too long
    qsizetype end = 0; // where the number ends
};

NumberedName numbered(QString& name)
{
    NumberedName n;
    const auto* c = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype size = name.size();
    if (size > 0 && isDigit(c[0])) {
        qsizetype i = 0;
        while (i < size && c[i] == u'0')
            ++i;
        qsizetype e = i;
        while (e < size && isDigit(c[e]))
            ++e;
        if (e - i <= 18) {
            for (qsizetype k = i; k < e; ++k)
                n.number = n.number * 10 + (c[k] - u'0');
            n.digits = int(e - i);
            n.end = e;
        }
    }
    n.name = &name;
    return n;
}

// naturalLess of the names: a longer number is the greater, numbers of one
// length compare as their digits do, and names of one number go on from
// where it ends.
bool numberedLess(const NumberedName& a, const NumberedName& b)
{
    int c = 0;
    if (a.digits >= 0 && b.digits >= 0) {
        if (a.digits != b.digits)
            return a.digits < b.digits;
        if (a.number != b.number)
            return a.number < b.number;
        c = naturalCompareFrom(*a.name, a.end, *b.name, b.end);
    } else {
        c = naturalCompare(*a.name, *b.name);
    }
    return c != 0 ? c < 0 : *a.name < *b.name;
}

// numberedLess, with the usual case in line: two numbers without their
// leading zeros, which order as their digits do (a number of more digits is
// the greater).
inline bool numberedLessInLine(const NumberedName& a, const NumberedName& b)
{
    if (a.digits >= 0 && b.digits >= 0 && a.number != b.number)
        return a.number < b.number;
    return numberedLess(a, b);
}

} // namespace

void sortNaturally(QStringList& names)
{
    std::vector<NumberedName> keyed;
    keyed.reserve(size_t(names.size()));
    for (QString& name : names)
        keyed.push_back(numbered(name));
    std::sort(keyed.begin(), keyed.end(),
              [](const NumberedName& a, const NumberedName& b) { return numberedLessInLine(a, b); });
    // Each name is moved once, to its place in the sorted list.
    QStringList sorted;
    sorted.reserve(names.size());
    for (const NumberedName& n : keyed)
        sorted.append(std::move(*n.name));
    names = std::move(sorted);
}

bool naturalLess(const QString& a, const QString& b)
{
    const int c = naturalCompare(a, b);
    return c != 0 ? c < 0 : a < b;
}

} // namespace rlx::detail
