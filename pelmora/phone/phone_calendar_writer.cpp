// Mobile: writing one calendar row to the phone, or queuing it.

#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/errorscode_handed.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/atc.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phone/mobile_texts.h"
#include "pelmora/phone/pending_lists.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/phone/transfer_links.h"
#include "platform/errors/numbers.h"
#include "platform/msgbox/msgbox.h"

using adodb::Recordset;
using rowaccess::number;
using rowaccess::set;
using rowaccess::text;

namespace Mobile {

namespace {

enum WriteField { SubType, EntryID, EntryPath, EntryFile, kWriteFields };
const rowaccess::FieldList<kWriteFields> writeFields{{"SubType", "EntryID", "EntryPath", "EntryFile"}};

// A series written without what the phone's rule can't say (changed
// occurrences, extra dates, a rule of no phone form): the run's log names
// the entry and what the phone does not show. A notice, not a failure.
void noteSeriesNotSaid(const Recordset& table)
{
    const QString unsaid = text(table, "SeriesNotSaid");
    if (unsaid.isEmpty())
        return;
    const QString what = QStringLiteral("The series \"%1\" of %2 is on the phone without what its text can't say: %3")
                             .arg(text(table, "Text"), text(table, "StartAsText"), unsaid);
    int16_t notCounted = 0;
    logModul::LogErrorRecord(vb::Error(0, what, QStringLiteral("SendSingleEntry")), QString(), notCounted,
                             QStringLiteral("Mobile"), QStringLiteral("SendSingleEntry"));
}

// A text as a 16-bit number, rounded half to even; no number raises error 13
// and one beyond 16 bits error 6.
int16_t indexFromText(const QString& value)
{
    bool ok = false;
    const double n = value.trimmed().toDouble(&ok);
    if (!ok)
        vb::Raise(vb::err::TypeMismatch);
    return vb::checked16(static_cast<long long>(std::nearbyint(n)));
}

} // namespace

CalendarWrite WriteCalendarEntry(Recordset& table)
{
    ProgramState& p = prog();
    auto* windows = transferWindows();
    bool cursor = false;
    CalendarWrite written = CalendarWrite::Failed;
    try {
        const auto f = writeFields.in(table);
        if (p.SaveTyp != 1 && p.TransferRunning != -1) {
            set(table, f[EntryPath], p.MobilePaths.CalendarFolder);
            set(table, f[EntryFile], QString::number(number(table, f[SubType])) + QStringLiteral(".vcs"));
            QueueWrite(table, existing(p.CalendarPendingRecordset), Target::Phone);
            return CalendarWrite::Done;
        }
        const int64_t place = number(table, f[SubType]);
        const int16_t index = place == -1 ? indexFromText(text(table, f[EntryID])) : vb::checked16(place);
        const QString vcs = vCalendarText(table);
        if (p.GlobalCommandDump)
            msgbox::MsgBox(vcs, msgbox::vbInformation, p.AppTitle);
        Allgemein::TraceDumpItem(QString(), QString::number(index), vcs, QStringLiteral("Send vCal:"));
        const QString fileName = QString::number(index) + QStringLiteral(".vcs");
        if (windows) {
            windows->SwitchMousCursor();
            cursor = true;
        }
        // An edited entry replaces the one at its place.
        vb::Error refused;
        vb::Error failed;
        if (ATC::ATCWriteAppointment(vcs, fileName, rowaccess::flag(table, "IsChanged"), &refused, &failed)) {
            SetPhoneConnected(true);
            set(table, f[EntryPath], p.MobilePaths.CalendarFolder);
            set(table, f[EntryFile], fileName);
            table.Update();
            LogPhoneTransfer(table, vb::Error(), writeActionText(table), QStringLiteral("SendSingleEntry"));
            noteSeriesNotSaid(table);
            written = CalendarWrite::Done;
        } else if (refused.Number != 0) {
            // The log row names the entry the phone did not take.
            dropPendingEdit(table);
            LogPhoneTransfer(table, refused, writeActionText(table), QStringLiteral("SendSingleEntry"));
            written = CalendarWrite::Refused;
        } else if (failed.Number != 0) {
            // The phone did not take the entry: a failed transfer of it.
            dropPendingEdit(table);
            LogFailedPhoneWrite(table, failed, QStringLiteral("ATC"), QStringLiteral("ATCWriteAppointment"),
                                QStringLiteral("SendSingleEntry"));
        }
    } catch (...) {
        const vb::Error error = vb::toError(std::current_exception());
        dropPendingEdit(table);
        if (error.Number != 0) {
            try {
                LogPhoneTransfer(table, error, writeActionText(table), QStringLiteral("SendSingleEntry"));
            } catch (...) {
            }
        }
        written = CalendarWrite::Failed;
    }
    if (cursor)
        windows->ResetMousCursor();
    return written;
}

bool SendSingleEntry(Recordset& table)
{
    return WriteCalendarEntry(table) == CalendarWrite::Done;
}

} // namespace Mobile

namespace ATC {

namespace {

// The phone's answers that refuse the text of one entry rather than the write.
bool refusesText(com::HRESULT result)
{
    return result == rlx::code::INVCHARINTEXT || result == rlx::code::TEXTTOOLONG;
}

} // namespace

bool ATCWriteAppointment(const QString& text, const QString& fileName, bool replace, vb::Error* refused,
                         vb::Error* failed)
{
    return trappedOrHanded("ATC", "ATCWriteAppointment", failed, false, [&] {
        if (!prog().MobileInfoRead || !SetATCPort())
            return false;
        const auto atc = ATCObject();
        bool ok = false;
        const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
        const int32_t index = (dot < 0 ? fileName : fileName.left(dot)).toInt(&ok);
        if (!ok)
            vb::Raise(vb::err::TypeMismatch);
        com::BSTR old;
        bool hadOld = false;
        if (replace) {
            const com::HRESULT read = atc->ReadCalendarEntry(index, &old);
            if (read != rlx::code::NOTFOUND) {
                com::check(read);
                hadOld = true;
            }
        }
        // The new entry is written over the old one, so that a failed write
        // leaves the old entry where it was.
        com::HRESULT result = atc->WriteCalendarEntry(index, text);
        if (hadOld && result == rlx::code::MEMORYFAILURE) {
            // A phone that will not write over an occupied place: the old
            // entry makes room first and comes back when the new one fails.
            com::check(atc->DeleteCalendarEntry(index));
            result = atc->WriteCalendarEntry(index, text);
            if (com::Failed(result))
                atc->WriteCalendarEntry(index, old);
        }
        if (refused && refusesText(result)) {
            try {
                com::check(result, QStringLiteral("ATC"));
            } catch (const vb::Error& e) {
                *refused = e;
                const QString name = ErrorsCode::ATCErrorName(e.Number);
                if (!name.isEmpty())
                    refused->Description = name;
            }
            return false;
        }
        com::check(result);
        return true;
    });
}

} // namespace ATC
