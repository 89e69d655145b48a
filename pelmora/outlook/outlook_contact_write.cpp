// MOSOutlook.vCardWriteOutookEntry: a contact row written to its contact in
// the folder in use (created when new), or queued for the pending list.
//
// Decisions where the row and the store would otherwise drift apart:
// - The web address goes back to the property it is read from
//   (BusinessHomePage).
// - Home or business address is chosen by the company written (PIMCompany)
//   in the form the reader reads it, as the reader chooses by it.
// - A new contact is saved once, after all its fields are set, so that a
//   failed write leaves no empty contact behind.

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/outlook_p.h"
#include "pelmora/outlook/outlook_queue.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/tables/plmadodb.h"

#include <optional>

using adodb::Recordset;
using rowaccess::flag;
using rowaccess::set;
using rowaccess::text;

namespace MOSOutlook {

using namespace detail;

namespace {

enum CField {
    PIM, UID, EntryID, PIMFirstName, PIMLastName, PIMCompany, PIMStreet, PIMZipCode, PIMCity, PIMCountry, PIMFax,
    PIMPhone, PIMPhoneWork, PIMPhoneMobile, PIMeMail, PIMURL, CategoriesText, IsChanged, CreationDate, kCFields
};
const rowaccess::FieldList<kCFields> contactFields{{
    "PIM", "UID", "EntryID", "PIMFirstName", "PIMLastName", "PIMCompany", "PIMStreet", "PIMZipCode", "PIMCity",
    "PIMCountry", "PIMFax", "PIMPhone", "PIMPhoneWork", "PIMPhoneMobile", "PIMeMail", "PIMURL", "CategoriesText",
    "IsChanged", "CreationDate"}};
using Ordinals = decltype(contactFields)::Ordinals;

void writeFields(outlook::ContactItem& item, const Recordset& table, const Ordinals& f)
{
    using P = outlook::Prop;
    item.setFirstName(text(table, f[PIMFirstName]));
    item.setLastName(text(table, f[PIMLastName]));
    const QString company = text(table, f[PIMCompany]);
    item.setCompanyName(company);
    const bool business = !Allgemein::vCardStoredValue(Allgemein::CardField::Company, company).isEmpty();
    item.set(business ? P::BusinessAddressStreet : P::HomeAddressStreet, text(table, f[PIMStreet]));
    item.set(business ? P::BusinessAddressPostalCode : P::HomeAddressPostalCode, text(table, f[PIMZipCode]));
    item.set(business ? P::BusinessAddressCity : P::HomeAddressCity, text(table, f[PIMCity]));
    item.set(business ? P::BusinessAddressCountry : P::HomeAddressCountry, text(table, f[PIMCountry]));
    item.set(business ? P::BusinessFaxNumber : P::HomeFaxNumber, text(table, f[PIMFax]));
    item.set(P::HomeTelephoneNumber, text(table, f[PIMPhone]));
    item.set(P::BusinessTelephoneNumber, text(table, f[PIMPhoneWork]));
    item.set(P::MobileTelephoneNumber, text(table, f[PIMPhoneMobile]));
    item.setEmail1Address(text(table, f[PIMeMail]));
    item.set(P::BusinessHomePage, text(table, f[PIMURL]));
    item.setCategories(text(table, f[CategoriesText]));
}

bool queue(Recordset& table, int16_t isNew)
{
    ProgramState& p = prog();
    const auto f = contactFields.in(table);
    const vb::Variant id = rowaccess::value(table, f[EntryID]);
    if (!id.isNull() && id.toString().isEmpty())
        set(table, f[EntryID], nextTemporaryID(p.ContactTempIDCounter));
    queueWrite(table, *p.ContactPendingRecordset, isNew);
    const bool result = p.OutlookAvailable && flag(table, f[PIM]);
    setSaveTool(true);
    if (isNew) {
        ++p.PIMContactCount;
        p.PIMContactsRead = p.PIMContactCount > 0 ? -1 : 0;
    }
    return result;
}

// Another program's commits to the store as the last read of its contacts
// began (none before a read).
std::optional<int64_t> contactsReadMark;
const ClearOnReset forgetContactsRead([] { contactsReadMark.reset(); });

// A new contact's counterpart, looked for again under the store's write
// lock (held by the caller) when an automatic sync adds it and another
// program wrote the store since the sync read it: another run that writes
// this store (a second Pelmora syncing another phone with it) may have
// added the same contact meanwhile. True when the row was linked to one,
// which is then not added a second time.
bool addedMeanwhile(Recordset& table, const Ordinals& f, const FolderPtr& folder)
{
    const ProgramState& p = prog();
    if (!p.AutoSyncRunning || !contactsReadMark || outlook::othersWritesMark(p.OutlookApp) == contactsReadMark)
        return false;
    const vb::Variant pim = rowaccess::value(table, f[PIM]);
    set(table, f[PIM], false);
    vCardSearchingforOutlookEntry(table, folder);
    if (flag(table, f[PIM]))
        return true;
    set(table, f[PIM], pim);
    return false;
}

// The contact pair merge's writers, both halves in one: an Outlook-bound
// contact goes over its existing contact in the folder in use, a phone-bound
// one to the phone book with its file name learned.
class PairWriters : public ContactPairWriters {
public:
    void writeOutlookContact(Recordset& table) override
    {
        int16_t isNew = 0;
        vCardWriteOutookEntry(table, isNew, prog().OLContactFolder);
    }
    void sendPhoneContact(Recordset& table) override { Mobile::SendSinglevCardEntry(table, true); }
};

// Stateless: one serves the whole run.
PairWriters g_pairWriters;

} // namespace

bool vCardWriteOutookEntry(Recordset& table, int16_t& isNew, const FolderPtr& folder)
{
    return writeOrQueue(
        table, isNew, QStringLiteral("vCardWriteOutookEntry"), [&] { return queue(table, isNew); },
        [&] {
            ProgramState& p = prog();
            const auto f = contactFields.in(table);
            auto ns = mapi();
            com::ComPtr<outlook::ContactItem> item;
            // The look for a counterpart and the add are one step for any
            // other program that writes the store.
            std::optional<outlook::WriteHold> hold;
            if (isNew) {
                if (!folder)
                    vb::Raise(vb::err::ObjectNotSet, kModul);
                if (p.AutoSyncRunning)
                    hold.emplace(p.OutlookApp);
                if (addedMeanwhile(table, f, folder)) {
                    hold->keep();
                    isNew = 0;
                    return;
                }
                item = std::dynamic_pointer_cast<outlook::ContactItem>(folder->Items()->Add());
            } else {
                // Without a folder the id alone finds the contact.
                item = std::dynamic_pointer_cast<outlook::ContactItem>(
                    ns->GetItemFromID(text(table, f[UID]), folder ? folder->StoreID() : QString()));
            }
            if (!item)
                vb::Raise(vb::err::ObjectNotSet, kModul);
            writeFields(*item, table, f);
            item->Save();
            if (isNew) {
                const QString uid = item->EntryID();
                set(table, f[UID], uid);
                table.Update();
                PLMADODB::SetSerieUID(*p.ContactPendingRecordset, text(table, f[EntryID]), uid);
                if (!p.TransferRunning) {
                    ++p.PIMContactCount;
                    p.PIMContactsRead = p.PIMContactCount > 0 ? -1 : 0;
                }
            }
            set(table, f[CreationDate], vb::Variant::fromDate(item->CreationTime()));
            table.Update();
            if (hold)
                hold->keep();
        });
}

void detail::noteContactsRead()
{
    contactsReadMark = outlook::othersWritesMark(prog().OutlookApp);
}

void installContactPairWriters()
{
    prog().ContactWriters = &g_pairWriters;
}

bool contactPairWritersInstalled()
{
    return prog().ContactWriters == &g_pairWriters;
}

} // namespace MOSOutlook
