// MOSOutlook.vCardSearchingforOutlookEntry: the Outlook contact of a phone
// contact looked up by its names in the folder in use.

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/foundation/same_text.h"
#include "pelmora/outlook/outlook_item_row.h"
#include "pelmora/outlook/outlook_lookup_group.h"
#include "pelmora/outlook/outlook_p.h"
#include "pelmora/outlook/outlook_side_merge.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/outlook/filter.h"

#include <QStringBuilder>

#include <functional>
#include <optional>

using adodb::Recordset;

namespace MOSOutlook {

using namespace detail;

namespace {

// The names a look-up filters by. The store takes a quote inside a value as
// text unless only blanks, or " and [", follow it; a name holding a double
// quote is therefore quoted with apostrophes, and a name that holds both
// kinds of quote is left out of the filter and compared by the caller
// instead. The filter's terms are made as the store reads them from such a
// text, without the text.
bool quotable(const QString& name)
{
    // One pass over the name: both of the kinds make it unquotable.
    bool doubleQuote = false;
    bool apostrophe = false;
    for (const QChar c : name) {
        doubleQuote = doubleQuote || c == u'"';
        apostrophe = apostrophe || c == u'\'';
    }
    return !(doubleQuote && apostrophe);
}

// The terms of the filter by `last` and `first`: both names, else the one
// that can be quoted (the last name, even empty, when the first can't be);
// none when neither can.
std::vector<outlook::FilterTerm> nameTerms(const QString& last, const QString& first)
{
    const bool firstOk = quotable(first);
    const bool lastOk = quotable(last);
    std::vector<outlook::FilterTerm> terms;
    if (!first.isEmpty() && !last.isEmpty() && firstOk && lastOk) {
        terms.reserve(2);
        terms.push_back(outlook::nameEqualTerm(outlook::Prop::LastName, last));
        terms.push_back(outlook::nameEqualTerm(outlook::Prop::FirstName, first));
    } else if (!first.isEmpty() && firstOk && (last.isEmpty() || !lastOk)) {
        terms.push_back(outlook::nameEqualTerm(outlook::Prop::FirstName, first));
    } else if (lastOk) {
        terms.push_back(outlook::nameEqualTerm(outlook::Prop::LastName, last));
    }
    return terms;
}

SnapshotStep& snapshotStep()
{
    static SnapshotStep step;
    return step;
}

// During an automatic sync: the store contact that the contact snapshot
// links to the phone row's file, when its names as the phone holds them are
// the row's. The search by names finds a contact only by its names as the
// store holds them, which the phone may have cut or cleaned.
com::ComPtr<outlook::ContactItem> snapshotContact(const Recordset& table)
{
    const ProgramState& p = prog();
    if (!p.AutoSyncRunning || !p.MobFileValid || p.MobFileFields.empty() || !p.OutlookApp)
        return nullptr;
    const QString file = rowaccess::text(table, "MobileID");
    const auto line = file.isEmpty() ? std::nullopt : p.MobFileFields.firstLineOf(file);
    if (!line)
        return nullptr;
    const QString uid = p.MobFileFields.field(1, *line);
    if (uid.isEmpty())
        return nullptr;
    com::ComPtr<outlook::ContactItem> contact;
    try {
        contact = std::dynamic_pointer_cast<outlook::ContactItem>(
            p.OutlookApp->GetNamespace(QStringLiteral("MAPI"))->GetItemFromID(uid));
    } catch (const vb::Error&) {
        return nullptr; // gone from the store
    }
    using Allgemein::CardField;
    const auto held = [](CardField field, const QString& value) {
        return Allgemein::vCardHeldValue(field, Allgemein::RemoveCTRLCharactersFromString(value));
    };
    const auto same = [&](CardField field, const QString& stored, const char* name) {
        return held(field, stored).compare(held(field, rowaccess::text(table, name)), Qt::CaseInsensitive) == 0;
    };
    if (!contact || !same(CardField::LastName, contact->LastName(), "LastName") ||
        !same(CardField::FirstName, contact->FirstName(), "FirstName"))
        return nullptr;
    return contact;
}

// The state a look-up's tests read, as its group's context ends with it:
// made again only when the state changes (it stays through a run).
const QString& stateContext(const ProgramState& p)
{
    struct Kept {
        int16_t autoSync = 0;
        int16_t fileValid = 0;
        size_t lines = 0;
        QString text;
    };
    static Kept kept;
    const size_t lines = p.MobFileFields.lines();
    if (kept.text.isEmpty() || kept.autoSync != p.AutoSyncRunning || kept.fileValid != p.MobFileValid
        || kept.lines != lines) {
        kept = {p.AutoSyncRunning, p.MobFileValid, lines,
                QString::number(p.AutoSyncRunning) % u'\x1f' % QString::number(p.MobFileValid) % u'\x1f'
                    % QString::number(lines)};
    }
    return kept.text;
}

// Whether the snapshot names the UID on any line.
bool inSnapshot(const QString& uid)
{
    const ProgramState& p = prog();
    return p.MobFileFields.namesUid(uid);
}

} // namespace

void setSnapshotStep(SnapshotStep step)
{
    static const ClearOnReset clear([] { snapshotStep() = nullptr; });
    snapshotStep() = std::move(step);
}

void vCardSearchingforOutlookEntry(Recordset& table, const FolderPtr& folder)
{
    ProgramState& p = prog();
    trappedVoid("MOSOutlook", "vCardSearchingforOutlookEntry", [&] {
        if (!folder)
            return;
        auto items = folder->Items();
        items->Sort(QStringLiteral("[LastName]"), 2);
        const int position = table.AbsolutePosition();
        // The row looked up: a hit's compare leaves the table on the row it
        // matched, which may be another card of the same names.
        const std::optional<adodb::BookmarkValue> own =
            table.isEOF() || table.isBOF() ? std::nullopt : std::optional(table.Bookmark());
        static const rowaccess::FieldList<3> tableFields{{"FirstName", "LastName", "PIM"}};
        const auto tf = tableFields.in(table);
        const QString first = rowaccess::text(table, tf[0]);
        const QString last = rowaccess::text(table, tf[1]);
        std::vector<outlook::FilterTerm> filter = nameTerms(last, first);
        // Hits must carry the names asked for (a name left out of the filter).
        auto sameName = [](const QString& asked, const QString& held) {
            return asked.isEmpty() || textcompare::sameUnits(asked, held) ||
                   asked.compare(held, Qt::CaseInsensitive) == 0;
        };
        static thread_local Recordset hitsTable;
        Recordset& hits = lookupTable(hitsTable, PLMADODB::vCardInitRS);
        int32_t linked = 0;
        // What a test found for the hit, and the UID the hit went in with.
        struct Tested {
            bool found = false;
            QString uid;
        };
        const auto consider = [&](outlook::ContactItem& contact, std::vector<adodb::KeyWatch>* watches) {
            Tested tested;
            PLMADODB::vCardCreateNewRecord(hits);
            Verwaltung::vCardInsertEntry(contact, hits);
            tested.found = Verwaltung::vCardFindCompare(table, hits, watches);
            if (tested.found) {
                if (!rowaccess::flag(table, tf[2])) {
                    vCard::vCardSyncOutlookEntry(table, hits);
                    table.Update();
                    linked = 1;
                }
            } else if (p.AutoSyncRunning) {
                tested.uid = rowaccess::text(hits, "UID");
                // The hit is weighed against the snapshot of the card looked
                // up, not of the card a compare stopped on; the table then
                // goes on from where the compare left it.
                if (const SnapshotStep& step = snapshotStep()) {
                    if (!own) {
                        step(hits, table);
                    } else {
                        const bool atEnd = table.isEOF();
                        const bool atStart = !atEnd && table.isBOF();
                        const std::optional<adodb::BookmarkValue> here =
                            atEnd || atStart ? std::nullopt : std::optional(table.Bookmark());
                        table.setBookmark(*own);
                        step(hits, table);
                        if (here) {
                            table.setBookmark(*here);
                        } else if (atEnd) {
                            table.MoveLast();
                            table.MoveNext();
                        } else {
                            table.MoveFirst();
                            table.MovePrevious();
                        }
                    }
                }
            }
            hits.MoveFirst();
            hits.Delete();
            return tested;
        };
        const auto isCandidate = [&](const com::ComPtr<outlook::ItemBase>& hit) {
            // Looked at through the hit, which keeps it.
            const auto* contact = dynamic_cast<const outlook::ContactItem*>(hit.get());
            return contact && sameName(last, contact->LastName()) && sameName(first, contact->FirstName());
        };
        // The contact the snapshot links to the row, when the search did not
        // link one and did not test it.
        const auto considerSnapshot = [&](const std::function<bool(const QString&)>& tested) {
            if (auto contact = snapshotContact(table); contact && !tested(contact->EntryID()))
                consider(*contact, nullptr);
        };
        if (filter.empty() || table.isEOF() || table.isBOF()) {
            // Without a filter every contact of the folder is a candidate.
            int32_t j = 0;
            auto next = [&]() -> com::ComPtr<outlook::ItemBase> {
                if (!filter.empty())
                    return j++ == 0 ? items->Find(filter) : items->FindNext();
                return ++j <= items->Count() ? items->Item(j) : nullptr;
            };
            QStringList seen;
            // Once linked, the search ends without asking the store for another hit.
            for (auto hit = next(); hit; hit = linked ? nullptr : next())
                if (isCandidate(hit)) {
                    auto& contact = static_cast<outlook::ContactItem&>(*hit);
                    seen << contact.EntryID();
                    consider(contact, nullptr);
                }
            if (!linked)
                considerSnapshot([&](const QString& id) { return seen.contains(id); });
        } else {
            // The hits in the filter's order, each tested unless its last test
            // in an earlier look-up still stands; the table goes on from where
            // the hit tested before left it, as it would after testing them all.
            // Built in one go: the names, then the state the tests read.
            const QString context = last % u'\x1f' % first % u'\x1f' % stateContext(p);
            LookupGroup& group = LookupGroup::take(std::move(filter), context, table, items);
            const adodb::BookmarkValue start = table.Bookmark();
            std::optional<adodb::BookmarkValue> leftOn;
            bool storeChanged = false;
            for (size_t i = 0; !linked; ++i) {
                LookupGroup::Entry* hit = group.at(i);
                if (!hit)
                    break;
                if (!hit->candidate)
                    hit->candidate = isCandidate(hit->item);
                if (!*hit->candidate)
                    continue;
                if (!storeChanged && hit->stands()) {
                    if (hit->leftOn)
                        leftOn = hit->leftOn;
                    continue;
                }
                auto contact = std::static_pointer_cast<outlook::ContactItem>(hit->item);
                // After a write to the store the hits are read again, as the
                // store now holds them.
                if (storeChanged)
                    contact = std::dynamic_pointer_cast<outlook::ContactItem>(
                        mapi()->GetItemFromID(contact->EntryID()));
                table.setBookmark(leftOn.value_or(start));
                const uint64_t changes = table.ChangeCount();
                std::vector<adodb::KeyWatch> watches;
                const Tested tested = consider(*contact, &watches);
                if (tested.found)
                    leftOn = table.Bookmark();
                storeChanged = storeChanged || items->ChangeStamp() != group.stamp();
                // Settled only when nothing changed and the test would change
                // nothing again wherever the table stood.
                const bool inert = tested.found || tested.uid.isEmpty() || !p.MobFileValid || !snapshotStep()
                                   || !inSnapshot(tested.uid);
                if (!linked && !storeChanged && inert && !watches.empty() && table.ChangeCount() == changes
                    && table.EditMode() == adodb::adEditNone) {
                    hit->settled = true;
                    hit->watches = std::move(watches);
                    hit->leftOn = tested.found ? leftOn : std::nullopt;
                } else {
                    hit->settled = false;
                }
            }
            if (!linked) {
                table.setBookmark(leftOn.value_or(start));
                considerSnapshot([&](const QString& id) { return group.hasCandidate(id); });
            }
            if (storeChanged)
                LookupGroup::drop();
        }
        p.PIMContactCount += linked;
        p.PIMContactsRead = p.PIMContactCount > 0 ? -1 : 0;
        if (!p.GlobalCommandSilent)
            showProgressStatus();
        if (position > 0)
            table.setAbsolutePosition(position);
    });
}

} // namespace MOSOutlook
