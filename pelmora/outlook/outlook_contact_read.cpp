// MOSOutlook: the contacts of the folder in use read into a contact table,
// each merged into its phone counterpart or appended; distribution lists and
// contacts without a name are passed over, and during an automatic sync the
// contacts whose phone card the run could not read (HeldStoreContacts).

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/outlook_item_row.h"
#include "pelmora/outlook/outlook_p.h"
#include "pelmora/outlook/outlook_side_merge.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"

#include <algorithm>
#include <array>
#include <cstdint>

using adodb::Recordset;

namespace MOSOutlook {

using namespace detail;

namespace {

enum LinkField { UID, PIM, Mobile, EntryType, kLinkFields };
const rowaccess::FieldList<kLinkFields> linkFields{{"UID", "PIM", "Mobile", "EntryType"}};

// A contact that the phone's read already linked to its phone row in this
// run, and that another program changed since, is that row's counterpart
// still: the pair stays as it was decided (the row keeps what the phone
// holds, so the next run finds the change against the contact snapshot and
// carries it), never a second contact beside it. False when no phone row
// holds the contact.
bool keepEarlierLink(Recordset& table, const QString& entryId)
{
    if (entryId.isEmpty() || table.RecordCount() == 0)
        return false;
    const auto f = linkFields.in(table);
    table.MoveFirst();
    for (table.Find(adodb::Criterion{f[UID], vb::Variant(entryId)}); !table.isEOF();
         table.Find(adodb::Criterion{f[UID], vb::Variant(entryId)}, 1)) {
        // The search ignores case; ids are compared as they are.
        if (rowaccess::text(table, f[UID]) != entryId || !rowaccess::flag(table, f[Mobile]))
            continue;
        if (!rowaccess::flag(table, f[PIM])) {
            rowaccess::set(table, f[PIM], true);
            rowaccess::set(table, f[EntryType], int32_t(3));
            table.Update();
        }
        return true;
    }
    return false;
}

// A contact of the store without a name (neither last nor first name)
// cannot go to the phone, which files its cards by name: during an
// automatic sync the run's log names it, by what it has, and the summary
// counts it, so that nobody takes the phone for complete.
void noteNameless(const outlook::ContactItem& contact)
{
    ProgramState& p = prog();
    // A sync from the phone to the store alone carries nothing to the phone.
    if (!p.AutoSyncRunning || p.SyncTyp == 3)
        return;
    ++p.ContactsWithoutName;
    QString shown = contact.FileAs().trimmed();
    for (const QString& other : {contact.CompanyName(), contact.Email1Address()})
        if (shown.isEmpty())
            shown = other.trimmed();
    const QString text =
        QStringLiteral("The contact \"%1\" of the PIM store has no name (neither a last nor a first name) and "
                       "is not carried to the phone. Give it a name in the PIM store.")
            .arg(shown.isEmpty() ? contact.EntryID() : shown.left(80));
    // A notice, as for the contacts a full phone book leaves off.
    int16_t notCounted = 0;
    logModul::LogErrorRecord(vb::Error(0, text, QStringLiteral("MOSOutlook")), QString(), notCounted,
                             QStringLiteral("MOSOutlook"), QStringLiteral("vCardReadOutlook"));
}

// The read's progress line for a count, as searchLine makes it: the text
// before the count is made again only when the store's name or the text it
// shows changes, and the count is written into the line in place. Two lines
// take turns: the window holds the line shown last, so the other one is
// mostly free again and is written over without a new buffer (a line still
// held elsewhere is copied before it is written, as any shared text).
class CountLine {
public:
    const QString& operator()(int32_t count)
    {
        const ProgramState& p = prog();
        const QString& name = p.OutlookName;
        const QString& text = p.LanguageTexts[466];
        // The same text where it was: the copies kept hold it there.
        const auto same = [](const QString& now, const QString& kept) {
            return now.constData() == kept.constData() && now.size() == kept.size();
        };
        if (m_head.isNull() || !same(name, m_name) || !same(text, m_text)) {
            m_name = name;
            m_text = text;
            m_head = searchLine(QString());
        }
        // As QString::number writes it.
        std::array<char16_t, 12> digits;
        auto at = digits.end();
        uint32_t rest = count < 0 ? 0u - uint32_t(count) : uint32_t(count);
        do {
            *--at = char16_t(u'0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (count < 0)
            *--at = u'-';
        QString& line = m_lines[m_turn];
        m_turn ^= 1;
        const qsizetype headSize = m_head.size();
        line.resize(headSize + (digits.end() - at));
        QChar* out = line.data();
        std::copy_n(m_head.constData(), headSize, out);
        std::copy(at, digits.end(), out + headSize);
        return line;
    }

private:
    QString m_name;
    QString m_text;
    QString m_head;
    std::array<QString, 2> m_lines;
    size_t m_turn = 0;
};

// One pass over the folder; the number of contacts read.
int32_t readContacts(const FolderPtr& folder, Recordset& table, bool silent)
{
    ProgramState& p = prog();
    Recordset& work = *p.ContactWorkRecordset;
    noteContactsRead();
    auto items = folder->Items();
    if (silent)
        items->Sort(QStringLiteral("[FileAs]"), 0);
    else
        items->Sort(QStringLiteral("[LastName]"), 2);
    if (!silent)
        progressSetText(lt(466));
    int32_t read = 0;
    CountLine countLine;
    const bool merge = p.MobileContactsRead && p.MobileContactCount > 0;
    // The folder's contacts as listed once: another program's change during
    // the read neither skips a contact nor brings one twice.
    const int32_t count = items->Count();
    p.ContactsWithoutName = 0;
    for (int32_t j = 1; j <= count; ++j) {
        com::ComPtr<outlook::ItemBase> item;
        try {
            item = items->Item(j);
        } catch (const vb::Error& e) {
            // Deleted by another program since the listing: the next run
            // finds it gone.
            if (e.Number != outlook::code::PIM_E_NOTFOUND)
                throw;
        }
        if (!item)
            continue;
        if (silent)
            progressSetLine([&]() -> const QString& { return countLine(read); });
        auto contact = std::dynamic_pointer_cast<outlook::ContactItem>(item);
        // A contact whose card the phone read could not take is neither
        // written to the phone anew nor compared: the pair stays as it is.
        const bool held = contact && p.AutoSyncRunning && !p.HeldStoreContacts.isEmpty() &&
                          p.HeldStoreContacts.contains(contact->EntryID());
        const bool named = contact && (!contact->LastName().isEmpty() || !contact->FirstName().isEmpty());
        if (contact && !held && !named && contact->Class() == outlook::olContact)
            noteNameless(*contact);
        if (contact && !held && contact->Class() == outlook::olContact && named) {
            if (!silent)
                progressSetLine([&]() -> const QString& { return countLine(read); });
            if (merge) {
                PLMADODB::vCardCreateNewRecord(work);
                Verwaltung::vCardInsertEntry(*contact, work);
                if (Verwaltung::vCardFindCompare(table, work)) {
                    vCard::vCardSyncOutlookEntry(table, work);
                    table.Update();
                } else if (!keepEarlierLink(table, contact->EntryID())) {
                    PLMADODB::vCardCreateNewRecord(table, work);
                    PLMADODB::CopyFromRecordset(table, work);
                }
                work.MoveFirst();
                work.Delete();
            } else {
                // Nothing to merge with: the new row is filled in place of
                // the staged copy it would receive.
                PLMADODB::vCardCreateNewRecord(table);
                Verwaltung::vCardInsertEntry(*contact, table);
            }
            ++read;
        }
        if (!progressGetState()) {
            if (silent && p.AutoSyncRunning)
                throw detail::CancelledInAutoSync{};
            break;
        }
    }
    return read;
}

} // namespace

bool vCardReadOutlook(int16_t quiet, const FolderPtr& folder, Recordset& table, int16_t keepGrid)
{
    ProgramState& p = prog();
    if (!p.OutlookAvailable)
        return false;
    try {
        if (p.PIMContactCount > 0)
            ClearOutlookFromGrid(table, 0);
        progressStart(quiet);
        const int32_t read = folder ? readContacts(folder, table, false) : 0;
        p.PIMContactCount = read;
        p.PIMContactsRead = -1;
        showProgressStatus();
        table.UpdateBatch(adodb::adAffectAll);
        if (!keepGrid)
            rebindGrid(1);
        if (OutlookWindowLink* link = windowLink())
            link->gridToFirstRow(1, false);
        progressQuit();
        return true;
    } catch (...) {
        ErrorsCode::ErrorHandler(vb::toError(std::current_exception()), kModul, QStringLiteral("vCardReadOutlook"));
        progressQuit();
        return false;
    }
}

bool SilentvCardReadOutlook(const FolderPtr& folder, Recordset& table)
{
    ProgramState& p = prog();
    if (!p.OutlookAvailable)
        return false;
    try {
        const int32_t read = folder ? readContacts(folder, table, true) : 0;
        p.PIMContactCount = read;
        p.PIMContactsRead = -1;
        return true;
    } catch (const detail::CancelledInAutoSync&) {
        return false;
    } catch (...) {
        ErrorsCode::ErrorHandler(vb::toError(std::current_exception()), kModul, QStringLiteral("vCardReadOutlook"));
        return false;
    }
}

} // namespace MOSOutlook
