/*
 * Merges the phone half of one appointment row into another, and removes from the phone the
 * appointments a table holds. The merge works on the current rows of both tables, so the caller
 * places the cursors first. The delete walk only clears the Mobile flag and leaves the deletion
 * itself to the read window's EntryDelete, then finds its place again in a table that may have
 * become shorter. Errors end in the trapped wrappers and do not reach the caller.
 */
#include "pelmora/phoneread/vcal_merge.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phoneread/phoneread_p.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/errors/numbers.h"

namespace vCal {

namespace {

using rowaccess::FieldList;

// Each value is the place of its name in kMobileNames, so both must be kept in the same order. A
// missing name would not be refused by the compiler but left as a null pointer at the end.
enum MobileField {
    mEntryID,
    mSubType,
    mText,
    mMobile,
    mTyp,
    mAnniversaryStatus,
    mMeetingStatus,
    mPhoneCallStatus,
    mMemoStatus,
    mDTEnd,
    mEndDate,
    mEndTime,
    mEntryFile,
    mAAlarmFlag,
    mAAlarm,
    mDAlarmFlag,
    mDAlarm,
    mAlarm,
    mEntryType,
    kMobileFields
};
const std::array<const char*, kMobileFields> kMobileNames{
    "EntryID",         "SubType",    "Text",   "Mobile",  "Typ",      "AnniversaryStatus", "MeetingStatus",
    "PhoneCallStatus", "MemoStatus", "DTEnd",  "EndDate", "EndTime",  "EntryFile",         "AAlarmFlag",
    "AAlarm",          "DAlarmFlag", "DAlarm", "Alarm",   "EntryType"};

// Copies the listed fields of the source's current row into the target's, in order.
template <std::size_t N>
void copyFields(adodb::Recordset& target, adodb::Recordset& source, const FieldList<N>& targetFields,
                const FieldList<N>& sourceFields, std::initializer_list<int> order)
{
    // Both lists hold the same names, so place i means the same field on both sides, even if the
    // tables number their columns differently.
    const auto t = targetFields.in(target);
    const auto s = sourceFields.in(source);
    for (int i : order)
        rowaccess::set(target, t[i], rowaccess::value(source, s[i]));
}

} // namespace

void vCalSyncMobileEntry(adodb::Recordset& target, adodb::Recordset& source)
{
    static const FieldList<kMobileFields> targetFields{kMobileNames}, sourceFields{kMobileNames};
    trappedVoid("vCal", "vCalSyncMobileEntry", [&] {
        const auto t = targetFields.in(target);
        const auto s = sourceFields.in(source);
        copyFields(target, source, targetFields, sourceFields, {mEntryID});
        // Not copied but worked out from the index: EntryID "7" gives SubType 7. A text that is no
        // number raises an error here, which ends the merge before the remaining fields.
        rowaccess::set(target, t[mSubType], vb::Variant(vb::CLng(rowaccess::text(source, s[mEntryID]))));
        copyFields(target, source, targetFields, sourceFields, {mText, mMobile});
        // Type 3 marks a row with both an Outlook and a phone side.
        rowaccess::set(target, t[mEntryType], vb::Variant(int16_t(3)));
        copyFields(target, source, targetFields, sourceFields,
                   {mTyp, mAnniversaryStatus, mMeetingStatus, mPhoneCallStatus, mMemoStatus, mDTEnd, mEndDate,
                    mEndTime, mEntryFile, mAAlarmFlag, mAAlarm, mDAlarmFlag, mDAlarm, mAlarm});
    });
}

bool vCalDeleteAllMobileEntries(adodb::Recordset& table)
{
    static const FieldList<3> fields{{"Mobile", "IsRecurring", "EntryID"}};
    // Kept apart from `ok`, because a failed deletion leaves the loop normally and the block still
    // returns true.
    bool deletedAll = true;
    const bool ok = trapped("vCal", "vCalDeleteAllMobileEntries", false, [&] {
        if (table.RecordCount() > 0) {
            phoneread::progressStart(QStringLiteral("Pelmora"));
            const int total = prog().MobileEntryCount;
            // Shown only: counted wide, past the last of 32767 entries.
            int counter = 1;
            table.MoveFirst();
            while (!table.isEOF()) {
                const int position = table.AbsolutePosition();
                const auto f = fields.in(table);
                if (rowaccess::flag(table, f[0])) {
                    // The cleared flag is the order to delete: EntryDelete removes the side whose
                    // flag is off.
                    rowaccess::set(table, f[0], vb::Variant(false));
                    phoneread::progressText(phoneread::deletingText(counter, total));
                    if (rowaccess::flag(table, f[1]))
                        PLMADODB::SetSerieMobileFalse(table, rowaccess::text(table, f[2]));
                    Mobile::ReadWindow* window = Mobile::readWindow();
                    if (window && !window->EntryDelete(table, false)) {
                        deletedAll = false;
                        // After a failure the phone side has been withdrawn from the table, so the
                        // remembered position no longer means anything.
                        break;
                    }
                    table.UpdateBatch();
                    if (table.RecordCount() == 0 || position > table.RecordCount())
                        break;
                    // If row 2 of 3 was deleted, the old row 3 is now at position 2 and comes
                    // next. If the row stayed for its Outlook side, it is met again with Mobile
                    // cleared and the other branch moves on.
                    table.setAbsolutePosition(position);
                    ++counter;
                } else {
                    table.MoveNext();
                }
                if (!phoneread::progressGoOn())
                    break;
            }
            // Also reached after a cancel or a failed deletion, since both only break the loop.
            phoneread::endDeleteWalk(table, 0);
        }
        phoneread::progressQuit();
        Mobile::SetStatusBarMobile(prog().ContactsViewFlag);
        return true;
    });
    // An error skips the quit inside the block, and the progress window would stay open.
    if (!ok)
        phoneread::progressQuit();
    return ok && deletedAll;
}

} // namespace vCal
