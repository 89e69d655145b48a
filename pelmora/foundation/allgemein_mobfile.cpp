// Allgemein: writing and reading the contact snapshot MobFile.txt.

#include "pelmora/foundation/allgemein_mobfile.h"

#include "pelmora/foundation/contact_data_fields.h"
#include "pelmora/foundation/contact_snapshot.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "platform/errors/numbers.h"
#include "platform/system/cp1252.h"
#include "platform/system/paths.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

using adodb::Recordset;

namespace Allgemein {

namespace {

constexpr int kFieldCount = 18;

// The snapshot's fields in line order: its keys, flags and last name, then
// the contact data fields; the flags are written as "0" or "1".
enum SnapHead { MobileID, UID, Mobile, PIM, LastName, kSnapHead };
constexpr int kSnapFields = int(kSnapHead) + int(ContactData::kCount);
static_assert(kSnapFields == kFieldCount);
const rowaccess::FieldList<kSnapFields> snapFields{ContactData::join(
    std::array<const char*, kSnapHead>{"MobileID", "UID", "Mobile", "PIM", "LastName"}, ContactData::kNames)};

bool isFlag(int field)
{
    return field == Mobile || field == PIM || field == int(kSnapHead) + int(ContactData::Categories);
}

QString snapshotPath()
{
    return platform::mapPath(prog().HomeDir + QStringLiteral("\\MobFile.txt"));
}

// The mark of a snapshot this version wrote. An older file, Windows-1252
// text starting with its opening quote or an empty line, never begins so.
constexpr char kSnapshotMark[] = "\xEF\xBB\xBF";

// The snapshot is written in UTF-8: the names and fields it compares hold
// characters that Windows-1252 has no form for, and a "?" in their place
// would make every such contact count as changed.
void writeSnapshot(QString text)
{
    QByteArray bytes = text.toUtf8();
    text = QString();
    bytes.prepend(kSnapshotMark);
    QString error;
    const QString path = snapshotPath();
    if (path.isEmpty() || !platform::writeFileAtomically(path, bytes, &error))
        vb::Raise(vb::err::PathFileAccessError, QStringLiteral("Allgemein"), error);
}

} // namespace

SnapshotText snapshotText(const QByteArray& bytes)
{
    if (!bytes.startsWith(kSnapshotMark))
        return {platform::fromCp1252(bytes), false};
    constexpr qsizetype markSize = sizeof(kSnapshotMark) - 1;
    return {QString::fromUtf8(bytes.constData() + markSize, bytes.size() - markSize), true};
}

namespace {

// Appends the field's text as the snapshot holds it; a text value is read in
// place, without a copy.
void appendSnapshotField(QString& line, const vb::Variant& v)
{
    if (v.isText())
        appendSnapshotText(line, v.stringValue());
    else if (!v.isNull() && !v.isEmpty())
        appendSnapshotText(line, v.toString());
}

// A snapshot line in the UTF-8 bytes the file holds, made without a text
// between, in a buffer kept from row to row.
class Utf8Line {
public:
    void truncate(qsizetype) { m_used = 0; }
    Utf8Line& operator+=(char c)
    {
        room(1);
        m_bytes[size_t(m_used++)] = c;
        return *this;
    }
    Utf8Line& operator+=(const char* text)
    {
        for (; *text; ++text)
            *this += *text;
        return *this;
    }
    void appendText(QStringView value)
    {
        room(value.size() * kMaxUtf8PerChar);
        char* const at = m_bytes.data();
        m_used = writeSnapshotUtf8(at + m_used, value) - at;
    }
    operator QByteArrayView() const { return QByteArrayView(m_bytes.data(), m_used); }

private:
    void room(qsizetype more)
    {
        if (qsizetype(m_bytes.size()) - m_used < more)
            m_bytes.resize(std::max(m_bytes.size() * 2, size_t(m_used + more)));
    }
    std::vector<char> m_bytes;
    qsizetype m_used = 0;
};

void appendSnapshotField(Utf8Line& line, const vb::Variant& v)
{
    if (v.isText())
        line.appendText(v.stringValue());
    else if (!v.isNull() && !v.isEmpty())
        line.appendText(v.toString());
}

QString heldLine(const QString& held, const QString*)
{
    return held;
}

QByteArray heldLine(const QString& held, const Utf8Line*)
{
    return held.toUtf8();
}

// Hands the snapshot line of every row whose Mobile is True, in table order,
// to `take`, then the lines of the pairs a sync left as they were because it
// could not read their phone card, and returns the table to its row. A line
// is a QString, or its UTF-8 bytes as the file holds them (a Utf8Line).
template <typename Text, typename Take>
void eachSnapshotLine(Recordset& table, const Take& take)
{
    const auto f = snapFields.in(table);
    const bool onRow = !table.isEOF() && !table.isBOF();
    const adodb::BookmarkValue mark = onRow ? table.Bookmark() : 0;
    Text line;
    if (table.RecordCount() > 0) {
        for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
            // The row's fields are looked up in one step.
            const rowaccess::RowPeek<kSnapFields> row(table, f);
            if (!row.flag(Mobile))
                continue;
            line.truncate(0); // keeps its buffer for the next row
            for (int i = 0; i < kFieldCount; ++i) {
                if (i > 0)
                    line += '\t';
                if (isFlag(i))
                    line += row.flag(size_t(i)) ? '1' : '0';
                else
                    appendSnapshotField(line, row[size_t(i)]);
            }
            line += "\r\n";
            take(std::as_const(line));
        }
    }
    for (const QString& held : prog().HeldSnapshotLines)
        take(heldLine(held, static_cast<const Text*>(nullptr)));
    if (onRow)
        table.setBookmark(mark);
}

} // namespace

void setMobFileString(Recordset& table, QString& text)
{
    trappedVoid("Allgemein", "setMobFileString",
                [&] { eachSnapshotLine<QString>(table, [&](const QString& line) { text += line; }); });
}

void WriteMobFileforall(Recordset& table)
{
    trappedVoid("Allgemein", "WriteMobFileforall", [&] {
        // Written line by line: the snapshot of a large phone book is never
        // held whole beside the table it is made of.
        QString error;
        const QString path = snapshotPath();
        const bool written = !path.isEmpty() && platform::writeFileAtomically(path, [&](const platform::PieceWriter& put) {
            put(QByteArrayView(kSnapshotMark));
            put("\"");
            eachSnapshotLine<Utf8Line>(table, [&](QByteArrayView line) { put(line); });
            put("\"\r\n");
        }, &error);
        if (!written)
            vb::Raise(vb::err::PathFileAccessError, QStringLiteral("Allgemein"), error);
    });
}

void DeleteMobFile()
{
    trappedVoid("Allgemein", "DeleteMobFile", [] { writeSnapshot(QStringLiteral("\r\n")); });
}

namespace {

// The bytes of the open file, read in one go into a buffer of their size:
// kept as the snapshot's text, they are not copied again.
QByteArray wholeFile(QFile& file)
{
    const qint64 size = file.size();
    if (size <= 0 || size >= qint64(std::numeric_limits<uint32_t>::max()))
        return file.readAll();
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    const qint64 read = file.read(bytes.data(), size);
    bytes.resize(read > 0 ? qsizetype(read) : 0);
    return bytes;
}

} // namespace

void ReadMobFile()
{
    ProgramState& p = prog();
    p.MobFileValid = -1;
    const bool ok = trappedVoid("Allgemein", "ReadMobFile", [&] {
        const QString path = snapshotPath();
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            p.MobFileValid = 0;
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            vb::Raise(vb::err::PathFileAccessError, QStringLiteral("Allgemein"));
        QByteArray bytes = wholeFile(file);
        file.close();
        bool whole = true;
        // This version's file is kept as its bytes are; an older one is
        // read as the text snapshotText makes of it.
        auto read = bytes.startsWith(kSnapshotMark)
                        ? ContactSnapshot::readUtf8(std::move(bytes), sizeof(kSnapshotMark) - 1, true, &whole)
                        : ContactSnapshot::read(snapshotText(bytes).text, false, &whole);
        if (!read) {
            p.MobFileValid = 0;
            return;
        }
        p.MobFileFields = std::move(*read);
        if (!whole)
            p.MobFileValid = 0;
    });
    if (!ok)
        p.MobFileValid = 0;
}

} // namespace Allgemein
