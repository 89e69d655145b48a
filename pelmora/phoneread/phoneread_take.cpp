// The step the phone reads share: a row read from the phone taken into the
// grid table.

#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phoneread/mobile_silentread.h"
#include "pelmora/phoneread/phoneread_p.h"
#include "pelmora/phoneread/vcal_merge.h"
#include "pelmora/phoneread/vcard_merge.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcard_phone.h"
#include "platform/errors/numbers.h"
#include "platform/rlx/rlx.h"
#include "platform/system/nocase.h"

namespace phoneread {

namespace {
enum CalField { cTyp, cIsRecurring, cUID, cEntryID, cSubType, cPIM, kCalFields };
const rowaccess::FieldList<kCalFields> gridCalFields{
    {"Typ", "IsRecurring", "UID", "EntryID", "SubType", "PIM"}};
const rowaccess::FieldList<kCalFields> workCalFields{
    {"Typ", "IsRecurring", "UID", "EntryID", "SubType", "PIM"}};
const rowaccess::FieldList<3> contactFileFields{{"EntryPath", "EntryFile", "MobileID"}};
const rowaccess::FieldList<1> contactPIM{{"PIM"}};
const rowaccess::FieldList<6> contactNames{{"LastName", "FirstName", "Phone", "PhoneWork", "PhoneMobile", "Fax"}};

// Whether the field of the work row holds a text of more than blanks; a
// text held is looked at where it is.
bool holdsText(const adodb::Recordset& work, int field)
{
    const vb::Variant& v = work.Fields(field).peekValue();
    if (v.isText())
        return !QStringView(v.stringValue()).trimmed().isEmpty();
    return !QStringView(rowaccess::text(work, field)).trimmed().isEmpty();
}

// Whether a contact row read from the phone has a name or a phone number.
bool namesAContact(const adodb::Recordset& work)
{
    for (const int field : contactNames.in(work))
        if (holdsText(work, field))
            return true;
    return false;
}

// Whether a contact row read from the phone has a first or last name.
bool hasName(const adodb::Recordset& work)
{
    const auto f = contactNames.in(work);
    return holdsText(work, f[0]) || holdsText(work, f[1]);
}

// Whether a card text gives a formatted name ("FN:Anna Berg", as later card
// versions write the name beside N or alone); the contacts take names from N.
bool givesFormattedName(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = text.sliced(start, end - start);
        if (line.size() > 2 && platform::startsWithNoCase(line, u"FN") && (line[2] == u':' || line[2] == u';')) {
            const qsizetype colon = line.indexOf(u':');
            if (colon >= 0 && !line.sliced(colon + 1).trimmed().isEmpty())
                return true;
        }
        start = end + 1;
    }
    return false;
}

// Why a card read into `work` from `text` makes no contact; empty when it
// makes one.
QString contentRefusal(const adodb::Recordset& work, QStringView text)
{
    // A card that gives neither a name nor a number is no contact: it stays
    // on the phone as it is, and no nameless contact is made.
    if (!namesAContact(work))
        return QStringLiteral("The card gives neither a name nor a phone number: no contact is made of it.");
    // A card named only by its formatted name would come without it: it
    // stays on the phone as it is, named in the log.
    if (!hasName(work) && givesFormattedName(text))
        return QStringLiteral("The card gives its name only as a formatted name (FN), which the contacts do not "
                              "take: no contact is made of it. Give it a name (N).");
    return {};
}

} // namespace

void emptyWork(adodb::Recordset& work)
{
    while (work.RecordCount() > 0) {
        work.MoveFirst();
        work.Delete();
    }
}

void takeCalendarRow(adodb::Recordset& grid, adodb::Recordset& work, bool seriesFromPhone)
{
    const ProgramState& p = prog();
    const auto g = gridCalFields.in(grid);
    if (p.PIMCalendarRead && p.PIMCalendarCount > 0 && Verwaltung::vCalFindCompare(grid, work)) {
        QString typ = rowaccess::text(work, workCalFields.in(work)[cTyp]);
        vCal::vCalSyncMobileEntry(grid, work);
        grid.Update();
        if (rowaccess::flag(grid, g[cIsRecurring])) {
            PLMADODB::vCalCreateMobileSerieRecords(grid);
            if (seriesFromPhone) {
                const QString entryId = rowaccess::text(grid, g[cEntryID]);
                PLMADODB::SetSerieEntryID(grid, rowaccess::text(grid, g[cUID]), entryId);
                PLMADODB::SetSerieTyp(grid, entryId, typ);
                PLMADODB::SetSerieSubType(grid, entryId, rowaccess::text(grid, g[cSubType]));
            }
        }
    } else {
        PLMADODB::vCalCreateNewRecord(grid, work);
        PLMADODB::CopyFromRecordset(grid, work);
        if (rowaccess::flag(grid, g[cIsRecurring]))
            PLMADODB::vCalCreateMobileSerieRecords(grid);
    }
    if (!rowaccess::flag(grid, g[cPIM]))
        if (Mobile::OutlookSide* outlook = Mobile::outlookSide())
            outlook->SearchingforaOutlookEntry(grid);
    emptyWork(work);
}

void takeContactRow(adodb::Recordset& grid, adodb::Recordset& work)
{
    const ProgramState& p = prog();
    if (p.PIMContactsRead && p.PIMContactCount > 0 && Verwaltung::vCardFindCompare(grid, work)) {
        vCard::vCardSyncMobileEntry(grid, work);
        grid.Update();
    } else {
        // The copy overwrites every field the work row has: no defaults first.
        PLMADODB::vCardCreateNewRecord(grid, work);
        // The work row, the table's only one, leaves as emptyWork would take
        // it (a move to the first row, then Delete): its values go into the
        // grid without being kept in the work table first.
        if (work.RecordCount() == 1) {
            PLMADODB::MoveFromRecordset(grid, work);
        } else {
            PLMADODB::CopyFromRecordset(grid, work);
        }
    }
    if (!grid.isEOF() && !rowaccess::flag(grid, contactPIM.in(grid)[0]))
        if (Mobile::OutlookSide* outlook = Mobile::outlookSide())
            outlook->vCardSearchingforOutlookEntry(grid);
    emptyWork(work);
}

void setContactFile(adodb::Recordset& work, const QString& folder, const QString& name)
{
    const auto f = contactFileFields.in(work);
    const vb::Variant file(name);
    const vb::Variant values[3] = {vb::Variant(folder), file, file};
    work.setValues(f.data(), values, 3);
}

bool toleratedReadFailure(com::HRESULT result, const QString& modul, const QString& proc,
                          const QString& logProc, const QString& traceProc, const QString& traceText,
                          QString& text)
{
    vb::Error error;
    try {
        com::check(result, modul);
    } catch (const vb::Error& e) {
        error = e;
    }
    ProgramState& p = prog();
    p.ReadErrorCount = vb::checked16(p.ReadErrorCount + 1);
    if (p.ReadErrorCount > p.MaxError) {
        // The read ends here with the phone offline: the status bar says so
        // while the box tells why.
        if (p.GlobalCommandSilent == 0)
            Mobile::SetPhoneConnected(false);
        ErrorsCode::ErrorHandler(error, modul, proc);
        return false;
    }
    text = placeholderEntry();
    logModul::LogErrorRecord(error, error.Description, p.ProgramErrorCount, modul, logProc);
    Allgemein::TraceErrorItem(QStringLiteral("RLX"), traceProc, QString::number(error.Number),
                              traceText.isEmpty() ? error.Description : traceText);
    return true;
}

int16_t readContactFiles(bool skipRejected, bool& lastAnswer)
{
    ProgramState& p = prog();
    adodb::Recordset& grid = *p.ContactGridRecordset;
    adodb::Recordset& work = *p.ContactWorkRecordset;
    const auto& t = p.LanguageTexts;
    p.MobileContactCount = 0;
    p.HeldStoreContacts.clear();
    p.HeldSnapshotLines.clear();
    lastAnswer = true;
    const QString folder = p.MobilePaths.ContactFolder;
    std::vector<QString> names;
    const int16_t n = RLX::DirMobileEntryFiles(p.RLXFileStore, folder, QStringLiteral("*.vcf"), names);
    const rlx::ImageWalk walk;
    const CountText counted(t[889], u"/", n);
    for (int16_t i = 0; i < n; ++i) {
        lastAnswer = progressGoOn();
        if (!lastAnswer)
            break;
        QString text;
        progressText(counted.of(i + 1));
        const QString& name = names[static_cast<size_t>(i)];
        // A card the read goes on without stays on the phone as it is, takes
        // its place there and keeps its store contact as it is.
        const auto passOver = [&] {
            emptyWork(work);
            holdStoreContact(name);
            p.MobileContactCount = vb::checked16(p.MobileContactCount + 1);
        };
        // Refuses the card by its file, telling `why`, and passes over it;
        // false when the read ends here.
        const auto refuse = [&](const QString& why) {
            if (!refuseEntry(folder, name, why, skipRejected))
                return false;
            passOver();
            return true;
        };
        if (const QString why = nameRefusal(name); !why.isEmpty()) {
            if (!refuse(why))
                break;
            continue;
        }
        // A card another program took away since the listing, or one that
        // is no file, is named, and the read goes on without it in any run:
        // it is no card the reader refused.
        QString notOpened;
        const auto what = [&] {
            return QStringLiteral("contact %1 of %2 (file %3)").arg(QString::number(i + 1), QString::number(n), name);
        };
        const auto read = [&] { return RLX::GetSingleMobileEntry(p.RLXFileStore, folder, text, name, &notOpened); };
        if (!readEntry(what, read)) {
            if (notOpened.isEmpty())
                break;
            refuseEntry(folder, name, notOpened, true);
            passOver();
            continue;
        }
        // An empty text is the reader's to refuse, as any it cannot take.
        PLMADODB::vCardCreateNewRecord(work);
        if (!readRefusable(folder, name, skipRejected, [&] { return vCard::vCardParsEntryFromMobile(work, text); })) {
            if (!skipRejected)
                break;
            passOver();
            continue;
        }
        if (const QString why = contentRefusal(work, text); !why.isEmpty()) {
            if (!refuse(why))
                break;
            continue;
        }
        setContactFile(work, folder, name);
        takeContactRow(grid, work);
        p.MobileContactCount = vb::checked16(p.MobileContactCount + 1);
    }
    return n;
}

} // namespace phoneread
