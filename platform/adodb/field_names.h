#pragma once
// Field names and their ordinals, matched without regard to case.
//
// A look-up allocates nothing when the name is ASCII, whichever way the
// caller holds it (QString, QStringView, Latin-1 or UTF-8 text): it folds
// case while hashing and comparing. Other names are folded into a copy first.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace adodb {

// The case-folded copy of a text: ASCII folds unit by unit (no table look-up),
// anything else through QString.
QString foldCase(const QString& text);

// A field name as passed to a look-up; it refers to the caller's text, so it
// is a parameter type only, never kept.
class FieldName {
public:
    FieldName(const QString& name) : m_utf16(reinterpret_cast<const char16_t*>(name.utf16())), m_size(name.size()), m_kind(Kind::Utf16) {}
    FieldName(QStringView name) : m_utf16(name.utf16()), m_size(name.size()), m_kind(Kind::Utf16) {}
    FieldName(QLatin1StringView name) : m_bytes(name.data()), m_size(name.size()), m_kind(Kind::Latin1) {}
    // UTF-8, as a literal converts to QString.
    FieldName(const char* name) : m_bytes(name), m_size(name ? qsizetype(qstrlen(name)) : 0), m_kind(Kind::Utf8) {}

    QString toString() const;

private:
    friend class FieldNames;
    enum class Kind { Utf16, Latin1, Utf8 };
    union {
        const char16_t* m_utf16;
        const char* m_bytes;
    };
    qsizetype m_size;
    Kind m_kind;
};

class FieldNames {
public:
    // Adds `name` as the next ordinal; false (and nothing added) when a name
    // equal to it without regard to case is present.
    bool add(const QString& name);
    // The ordinal of `name`, -1 when absent.
    int find(FieldName name) const;
    int size() const { return int(m_folded.size()); }

private:
    template <class Unit>
    int findFolded(const Unit* units, qsizetype size, uint32_t hash) const;
    void place(int ordinal);

    std::vector<QString> m_folded;  // case-folded names by ordinal
    std::vector<uint32_t> m_hashes; // their hashes
    std::vector<int> m_slots;       // open addressing: ordinal or -1
};

} // namespace adodb
