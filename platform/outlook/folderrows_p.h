#pragma once
// The items of one folder as read from the store in one query, and the
// matches of a Find's terms among them. A walk that looks up entry after
// entry (a phone entry's counterpart by its names or its start) asks the
// rows it read once, not the file per entry.

#include "platform/outlook/filter.h"
#include "platform/outlook/nameindex_p.h"
#include "platform/outlook/session_p.h"

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace outlook::detail {

// A folded name of an item as the store keeps it: a text, or the item's name
// read with its ASCII capitals in lower case.
struct KeyText {
    QStringView text;
    bool lowered = false;

    qsizetype size() const { return text.size(); }
    char16_t operator[](qsizetype i) const
    {
        const char16_t c = text.utf16()[i];
        return lowered && c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    QString toString() const;
    friend bool operator==(KeyText a, const QString& b);
    friend bool operator!=(KeyText a, const QString& b) { return !(a == b); }
};

// The folded names of an item (first name, last name, file as) as a read
// of the store gives them. Most are its name with the ASCII capitals in
// lower case: those are read from the name when asked (the row's
// keysFromName tells which), not held as texts of their own.
struct FolderKeys {
    // The keys `keys` (three values of the row), for the row whose values
    // `names` noted (their texts still where SQLite holds them).
    FolderKeys(const RowValues::Placed& names, sqlite3_value* const* keys);
    static constexpr size_t size() { return 3; }

    uint8_t fromName = 0; // bit k: key k is the name folded
    std::unique_ptr<std::array<QString, 3>> held; // the others, when any
};

// One item of the folder. Its folded names, which its filters and orders
// use as the store keeps them, are asked of the FolderRows holding it.
struct FolderRow {
    std::shared_ptr<const ItemRow> row;
};

class FolderRows {
public:
    FolderRows() = default;
    FolderRows(const FolderRows&) = delete;
    FolderRows& operator=(const FolderRows&) = delete;

    // Puts in or replaces the item `row->id`, with the keys read for it
    // (their fromName already in the row's keysFromName).
    void put(std::shared_ptr<const ItemRow> row, FolderKeys keys);
    void remove(int64_t id);
    const FolderRow* find(int64_t id) const;
    size_t size() const { return m_rows.size(); }
    // Changes with every put and remove, and differs between any two
    // FolderRows: a row found at one version is where it was while the
    // version stays.
    uint64_t version() const { return m_version; }

    // The items that match every term, in no particular order; with
    // `singlesOnly`, the items that are no series. Valid until the next put
    // or remove.
    // Held in place up to a few items: a look-up mostly finds one.
    using MatchList = QVarLengthArray<const FolderRow*, 8>;
    MatchList matches(const std::vector<FilterTerm>& terms, bool singlesOnly) const;

    // The index of a key property (first name, last name, file as), or -1.
    static int keyIndex(Prop p);
    // Key k of a row held here.
    KeyText key(const FolderRow& r, size_t k) const;

private:
    static uint64_t nextVersion();
    uint64_t m_version = nextVersion();
    // The rows by their item's id. Each item stays where it is in its node
    // while others come and go: the indexes point at it. A set keyed by the
    // row's own id: no copy of the id in each node.
    struct ById {
        using is_transparent = void;
        size_t operator()(int64_t id) const noexcept { return std::hash<int64_t>()(id); }
        size_t operator()(const FolderRow& r) const noexcept { return (*this)(r.row->id); }
    };
    struct SameId {
        using is_transparent = void;
        static int64_t idOf(int64_t id) { return id; }
        static int64_t idOf(const FolderRow& r) { return r.row->id; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            return idOf(a) == idOf(b);
        }
    };
    std::unordered_set<FolderRow, ById, SameId> m_rows;
    // The keys that are not the name folded, by item id: few rows have any
    // (a name beyond ASCII, a key another program wrote).
    std::unordered_map<int64_t, std::array<QString, 3>> m_heldKeys;
    // The hash of a folded name (first, last, file as) to the items whose
    // name has it: a look-up costs one probe, and the terms' test of each
    // item it gives tells a name that only shares the hash apart. Each is
    // made at the first look-up by its name (a folder is mostly searched by
    // one name, or by none) and kept up to date from then on.
    using KeyIndex = NameIndex;
    mutable std::array<std::optional<KeyIndex>, 3> m_byKey;
    // The items by their start (none for a start the store holds no date for).
    // Made at the first look-up by start and kept up to date from then on: a
    // folder of contacts is never searched by start, and all its items would
    // share one start.
    using StartIndex = std::multimap<Date, const FolderRow*>;
    mutable std::optional<StartIndex> m_byStart;

    const KeyIndex& byKey(size_t key) const;
    const StartIndex& byStart() const;
    void unindex(const FolderRow& row);
};

// Whether a stored date meets a date term (to the second).
bool matchesDate(FilterOp op, Date value, Date wanted);
// How SQLite orders two texts in a column (BINARY: by their UTF-8 bytes; with
// `noCase` the ASCII letters compared as lower case): < 0, 0 or > 0.
int compareStoredText(const QString& a, const QString& b, bool noCase);
int compareStoredText(KeyText a, KeyText b, bool noCase);
int compareStoredText(KeyText a, const QString& b, bool noCase);

} // namespace outlook::detail
