#include "platform/outlook/folderrows_p.h"
#include "platform/outlook/readvalue_p.h"

#include <QHashFunctions>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace outlook::detail {

namespace {

// Dates compare to the second: stored values and filter values may differ in
// the last bits of their fraction.
constexpr double kHalfSecond = 0.5 / 86400.0;

std::optional<Date> startOf(const ItemRow& row)
{
    const QVariant& v = row.values[static_cast<int>(Prop::Start)];
    return v.isNull() ? std::nullopt : std::optional<Date>(v.toDouble());
}

// A term's text, read out of its value once for all the items it tests.
const QString& termText(const FilterTerm& t, QString& held)
{
    if (t.value.metaType().id() == QMetaType::QString)
        return *static_cast<const QString*>(t.value.constData());
    held = t.value.toString();
    return held;
}

// Whether the item meets the term; `text` is the term's text for a name term.
bool meets(const FolderRows& rows, const FolderRow& r, const FilterTerm& t, const QString& text)
{
    if (const int key = FolderRows::keyIndex(t.prop); key >= 0) {
        const KeyText held = rows.key(r, static_cast<size_t>(key));
        // Two texts the store orders alike are the same text.
        if (t.op == FilterOp::Equal)
            return held == text;
        if (t.op == FilterOp::NotEqual)
            return held != text;
        const int order = compareStoredText(held, text, false);
        switch (t.op) {
        case FilterOp::Less: return order < 0;
        case FilterOp::LessEqual: return order <= 0;
        case FilterOp::Greater: return order > 0;
        case FilterOp::GreaterEqual: return order >= 0;
        default: return false;
        }
    }
    // A date the store holds none for meets no term.
    const QVariant& v = r.row->values[static_cast<int>(t.prop)];
    return !v.isNull() && matchesDate(t.op, v.toDouble(), t.value.toDouble());
}

// The hash of a folded name, as qHash gives it for the name as a QString.
size_t keyHash(KeyText key)
{
    if (!key.lowered)
        return qHash(key.text);
    QVarLengthArray<char16_t, 64> folded(key.size());
    for (qsizetype i = 0; i < key.size(); ++i)
        folded[i] = key[i];
    return qHash(QStringView(folded.constData(), folded.size()));
}

char16_t unitAt(const QString& s, qsizetype i) { return s[i].unicode(); }
char16_t unitAt(KeyText s, qsizetype i) { return s[i]; }

// compareStoredText for any two of a QString and a KeyText.
template <class A, class B>
int compareTexts(const A& a, const B& b, bool noCase)
{
    // UTF-16 orders as UTF-8 does but for the characters above U+FFFF
    // (surrogates) against those from U+E000: those go by their UTF-8.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = unitAt(a, i), y = unitAt(b, i);
        if (x == y)
            continue;
        if (noCase) {
            if (x >= u'A' && x <= u'Z')
                x = char16_t(x + 32);
            if (y >= u'A' && y <= u'Z')
                y = char16_t(y + 32);
            if (x == y)
                continue;
        }
        const bool xs = x >= 0xD800 && x <= 0xDFFF, ys = y >= 0xD800 && y <= 0xDFFF;
        if (xs != ys && (x >= 0xE000 || y >= 0xE000))
            return xs ? 1 : -1;
        return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

constexpr Prop kKeyProps[FolderKeys::size()] = {Prop::FirstName, Prop::LastName, Prop::FileAs};

} // namespace

bool matchesDate(FilterOp op, Date value, Date wanted)
{
    switch (op) {
    case FilterOp::Equal:
        return std::abs(value - wanted) <= kHalfSecond;
    case FilterOp::NotEqual:
        return std::abs(value - wanted) > kHalfSecond;
    case FilterOp::Less:
        return value < wanted - kHalfSecond;
    case FilterOp::LessEqual:
        return value <= wanted + kHalfSecond;
    case FilterOp::Greater:
        return value > wanted + kHalfSecond;
    case FilterOp::GreaterEqual:
        return value >= wanted - kHalfSecond;
    }
    return false;
}

int compareStoredText(const QString& a, const QString& b, bool noCase) { return compareTexts(a, b, noCase); }
int compareStoredText(KeyText a, KeyText b, bool noCase) { return compareTexts(a, b, noCase); }
int compareStoredText(KeyText a, const QString& b, bool noCase) { return compareTexts(a, b, noCase); }

QString KeyText::toString() const
{
    QString out = text.toString();
    if (lowered)
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = QChar((*this)[i]);
    return out;
}

bool operator==(KeyText a, const QString& b)
{
    if (!a.lowered)
        return a.text == b;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i].unicode())
            return false;
    return true;
}

namespace {

// Whether `key` is the UTF-8 text `name` with its ASCII capitals in lower
// case and `name` is ASCII: eight bytes to a step.
bool isAsciiFolded(const char* name, qsizetype size, QByteArrayView key)
{
    if (key.size() != size)
        return false;
    const char* to = key.data();
    qsizetype i = 0;
    constexpr uint64_t kHigh = 0x8080808080808080u;
    for (; i + 8 <= size; i += 8) {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, name + i, 8);
        std::memcpy(&b, to + i, 8);
        if (a & kHigh)
            return false;
        // Bytes below 0x80: no sum carries into the next byte. A byte's top
        // bit tells it is from 'A' on, and past 'Z'.
        const uint64_t fromA = a + 0x3F3F3F3F3F3F3F3Fu, pastZ = a + 0x2525252525252525u;
        a |= (fromA & ~pastZ & kHigh) >> 2;
        if (a != b)
            return false;
    }
    for (; i < size; ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80)
            return false;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c + ('a' - 'A'));
        if (static_cast<unsigned char>(to[i]) != c)
            return false;
    }
    return true;
}

// The same for a name read as some other type than text (made as text).
bool isAsciiFolded(const QString& text, QByteArrayView key)
{
    if (key.size() != text.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= 0x80)
            return false;
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (static_cast<unsigned char>(key[i]) != c)
            return false;
    }
    return true;
}

} // namespace

FolderKeys::FolderKeys(const RowValues::Placed& names, sqlite3_value* const* keys)
{
    for (size_t k = 0; k < size(); ++k) {
        if (const auto bytes = storedTextBytes(keys[k])) {
            // The key is the name itself when the name is ASCII and the key
            // its letters in lower case (an ASCII key byte for byte); the
            // name's bytes are where the statement holds them. A name not
            // held is empty.
            const RowValues::Placed::Noted* name = names.noted(static_cast<int>(kKeyProps[k]));
            bool same = false;
            if (!name)
                same = bytes->isEmpty();
            else if (name->made >= 0)
                same = isAsciiFolded(names.made[static_cast<size_t>(name->made)].toString(), *bytes);
            else
                same = isAsciiFolded(name->text, name->bytes, *bytes);
            if (same) {
                fromName |= uint8_t(1u << k);
                continue;
            }
        }
        if (!held)
            held = std::make_unique<std::array<QString, 3>>();
        (*held)[k] = storedText(keys[k]);
    }
}

KeyText FolderRows::key(const FolderRow& r, size_t k) const
{
    const ItemRow& row = *r.row;
    if (row.keysFromName & (1u << k)) {
        const QVariant& name = row.values[static_cast<int>(kKeyProps[k])];
        return KeyText{*static_cast<const QString*>(name.constData()), true};
    }
    const auto it = m_heldKeys.find(row.id);
    return it != m_heldKeys.end() ? KeyText{it->second[k], false} : KeyText{};
}

int FolderRows::keyIndex(Prop p)
{
    switch (p) {
    case Prop::FirstName: return 0;
    case Prop::LastName: return 1;
    case Prop::FileAs: return 2;
    default: return -1;
    }
}

uint64_t FolderRows::nextVersion()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

const FolderRows::KeyIndex& FolderRows::byKey(size_t key) const
{
    std::optional<KeyIndex>& index = m_byKey[key];
    if (!index) {
        index.emplace(m_rows.size());
        for (const FolderRow& row : m_rows)
            index->insert(keyHash(this->key(row, key)), &row);
    }
    return *index;
}

const FolderRows::StartIndex& FolderRows::byStart() const
{
    if (!m_byStart) {
        m_byStart.emplace();
        for (const FolderRow& row : m_rows)
            if (const auto start = startOf(*row.row))
                m_byStart->emplace(*start, &row);
    }
    return *m_byStart;
}

void FolderRows::unindex(const FolderRow& row)
{
    for (size_t k = 0; k < FolderKeys::size(); ++k) {
        if (!m_byKey[k])
            continue;
        m_byKey[k]->erase(keyHash(key(row, k)), &row);
    }
    if (!m_byStart)
        return;
    if (const auto start = startOf(*row.row)) {
        auto [from, to] = m_byStart->equal_range(*start);
        for (auto it = from; it != to; ++it)
            if (it->second == &row) {
                m_byStart->erase(it);
                break;
            }
    }
}

void FolderRows::put(std::shared_ptr<const ItemRow> row, FolderKeys keys)
{
    const int64_t id = row->id;
    remove(id);
    m_version = nextVersion();
    if (keys.held)
        m_heldKeys.emplace(id, std::move(*keys.held));
    const FolderRow& held = *m_rows.insert(FolderRow{std::move(row)}).first;
    for (size_t k = 0; k < FolderKeys::size(); ++k)
        if (m_byKey[k])
            m_byKey[k]->insert(keyHash(key(held, k)), &held);
    if (m_byStart)
        if (const auto start = startOf(*held.row))
            m_byStart->emplace(*start, &held);
}

void FolderRows::remove(int64_t id)
{
    const auto it = m_rows.find(id);
    if (it == m_rows.end())
        return;
    unindex(*it);
    m_rows.erase(it);
    m_heldKeys.erase(id);
    m_version = nextVersion();
}

const FolderRow* FolderRows::find(int64_t id) const
{
    const auto it = m_rows.find(id);
    return it == m_rows.end() ? nullptr : &*it;
}

FolderRows::MatchList FolderRows::matches(const std::vector<FilterTerm>& terms, bool singlesOnly) const
{
    MatchList out;
    // The terms' texts, read once (none for a date term).
    QVarLengthArray<QString, 4> held(static_cast<qsizetype>(terms.size()));
    QVarLengthArray<const QString*, 4> texts(static_cast<qsizetype>(terms.size()));
    for (size_t i = 0; i < terms.size(); ++i)
        texts[static_cast<qsizetype>(i)] = keyIndex(terms[i].prop) >= 0
                                               ? &termText(terms[i], held[static_cast<qsizetype>(i)])
                                               : &held[static_cast<qsizetype>(i)];
    const auto take = [&](const FolderRow& r) {
        if (singlesOnly && !r.row->single)
            return;
        for (size_t i = 0; i < terms.size(); ++i)
            if (!meets(*this, r, terms[i], *texts[static_cast<qsizetype>(i)]))
                return;
        out.push_back(&r);
    };
    // The narrowest index a term gives: an equal name, else the span of
    // starts the Start terms leave.
    for (const FilterTerm& t : terms) {
        const int key = keyIndex(t.prop);
        if (key < 0 || t.op != FilterOp::Equal)
            continue;
        QString text;
        byKey(static_cast<size_t>(key)).visit(keyHash(KeyText{termText(t, text)}), take);
        return out;
    }
    Date lo = -std::numeric_limits<Date>::infinity(), hi = std::numeric_limits<Date>::infinity();
    bool bounded = false;
    for (const FilterTerm& t : terms) {
        if (t.prop != Prop::Start || t.op == FilterOp::NotEqual)
            continue;
        const Date v = t.value.toDouble();
        if (t.op == FilterOp::Equal || t.op == FilterOp::GreaterEqual || t.op == FilterOp::Greater)
            lo = std::max(lo, v - kHalfSecond);
        if (t.op == FilterOp::Equal || t.op == FilterOp::LessEqual || t.op == FilterOp::Less)
            hi = std::min(hi, v + kHalfSecond);
        bounded = true;
    }
    if (bounded) {
        const StartIndex& starts = byStart();
        for (auto it = starts.lower_bound(lo); it != starts.end() && it->first <= hi; ++it)
            take(*it->second);
        return out;
    }
    for (const FolderRow& row : m_rows)
        take(row);
    return out;
}

} // namespace outlook::detail
