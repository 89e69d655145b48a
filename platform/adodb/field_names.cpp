#include "platform/adodb/field_names.h"

#include <algorithm>
#include <type_traits>

namespace adodb {

namespace {

// Case folding of an ASCII unit; every other unit folds only through QString.
constexpr char16_t foldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// A hash of folded UTF-16 units, taking four units per multiplication.
class Hasher {
public:
    void add(char16_t unit)
    {
        m_word = (m_word << 16) | unit;
        if (++m_pending == 4) {
            m_hash = (m_hash ^ m_word) * 0xff51afd7ed558ccdull;
            m_word = 0;
            m_pending = 0;
        }
    }
    uint32_t finish(qsizetype size) const
    {
        const uint64_t h = (m_hash ^ m_word ^ (uint64_t(size) << 48)) * 0xc4ceb9fe1a85ec53ull;
        return uint32_t(h ^ (h >> 32));
    }

private:
    uint64_t m_hash = 0x9e3779b97f4a7c15ull;
    uint64_t m_word = 0;
    int m_pending = 0;
};

// Hash of an ASCII name folded on the way; false when a unit is not ASCII.
template <class Unit>
bool asciiFoldedHash(const Unit* units, qsizetype size, uint32_t& hash)
{
    Hasher h;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = char16_t(static_cast<std::make_unsigned_t<Unit>>(units[i]));
        if (c >= 0x80)
            return false;
        h.add(foldAscii(c));
    }
    hash = h.finish(size);
    return true;
}

uint32_t foldedHash(const QString& folded)
{
    Hasher h;
    for (const QChar c : folded)
        h.add(c.unicode());
    return h.finish(folded.size());
}

} // namespace

QString foldCase(const QString& name)
{
    const char16_t* in = reinterpret_cast<const char16_t*>(name.utf16());
    // A text that folds to itself is handed back, sharing its characters.
    qsizetype same = 0;
    for (; same < name.size() && in[same] < 0x80 && foldAscii(in[same]) == in[same]; ++same) {
    }
    if (same == name.size())
        return name;
    QString folded(name.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    std::copy(in, in + same, out);
    for (qsizetype i = same; i < name.size(); ++i) {
        if (in[i] >= 0x80)
            return name.toCaseFolded();
        out[i] = foldAscii(in[i]);
    }
    return folded;
}

QString FieldName::toString() const
{
    switch (m_kind) {
    case Kind::Utf16: return QString::fromUtf16(m_utf16, m_size);
    case Kind::Latin1: return QString::fromLatin1(m_bytes, m_size);
    case Kind::Utf8: return QString::fromUtf8(m_bytes, m_size);
    }
    return {};
}

template <class Unit>
int FieldNames::findFolded(const Unit* units, qsizetype size, uint32_t hash) const
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const int ordinal = m_slots[i];
        if (ordinal < 0)
            return -1;
        if (m_hashes[size_t(ordinal)] != hash)
            continue;
        const QString& folded = m_folded[size_t(ordinal)];
        if (folded.size() != size)
            continue;
        const char16_t* stored = reinterpret_cast<const char16_t*>(folded.utf16());
        qsizetype k = 0;
        while (k < size && stored[k] == foldAscii(char16_t(static_cast<std::make_unsigned_t<Unit>>(units[k]))))
            ++k;
        if (k == size)
            return ordinal;
    }
}

int FieldNames::find(FieldName name) const
{
    uint32_t hash = 0;
    if (name.m_kind == FieldName::Kind::Utf16) {
        if (asciiFoldedHash(name.m_utf16, name.m_size, hash))
            return findFolded(name.m_utf16, name.m_size, hash);
    } else if (asciiFoldedHash(name.m_bytes, name.m_size, hash)) {
        return findFolded(name.m_bytes, name.m_size, hash);
    }
    // Folding beyond ASCII needs a folded copy (whose ASCII is lower case
    // already, so the comparison's fold leaves it as it is).
    const QString folded = name.toString().toCaseFolded();
    return findFolded(reinterpret_cast<const char16_t*>(folded.utf16()), folded.size(), foldedHash(folded));
}

bool FieldNames::add(const QString& name)
{
    if (find(name) >= 0)
        return false;
    m_folded.push_back(foldCase(name));
    m_hashes.push_back(foldedHash(m_folded.back()));
    const int ordinal = int(m_folded.size()) - 1;
    // Keep at most half the slots in use.
    if (m_slots.size() < m_folded.size() * 2) {
        m_slots.assign(std::max<size_t>(16, m_slots.size() * 2), -1);
        for (int i = 0; i < ordinal; ++i)
            place(i);
    }
    place(ordinal);
    return true;
}

void FieldNames::place(int ordinal)
{
    const size_t mask = m_slots.size() - 1;
    size_t i = m_hashes[size_t(ordinal)] & mask;
    while (m_slots[i] >= 0)
        i = (i + 1) & mask;
    m_slots[i] = ordinal;
}

} // namespace adodb
