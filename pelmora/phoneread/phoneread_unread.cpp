// The phone's entries a read cannot take: named as the user can read them,
// told in the run's log and summary, their places on the phone and their
// counterparts left as they are.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phoneread/phoneread_p.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/errors/vberror.h"
#include "platform/system/controlchars.h"

namespace phoneread {

namespace {

enum PlaceField { pEntryPath, pEntryFile, pEntryID, pSubType, pValid, pMobile, pEntryType, kPlaceFields };
const rowaccess::FieldList<kPlaceFields> placeFields{
    {"EntryPath", "EntryFile", "EntryID", "SubType", "ValidFlag", "Mobile", "EntryType"}};

// A name of printable ASCII alone, as nearly every phone entry's: no byte,
// control character or backslash in it to escape or refuse.
bool plainAscii(const QString& name)
{
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == u'\\')
            return false;
    return true;
}

} // namespace

QString entryFile(const QString& folder, const QString& name)
{
    return folder + (plainAscii(name) ? name : platform::shownText(name));
}

QString nameRefusal(const QString& name)
{
    if (plainAscii(name))
        return {};
    bool lineBreak = false;
    bool control = false;
    bool notUtf8 = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        lineBreak = lineBreak || c == u'\n' || c == u'\r';
        control = control || c.category() == QChar::Other_Control;
        // The folder's listing holds each byte that is not UTF-8 apart.
        notUtf8 = notUtf8 || platform::standsForByte(name, i);
    }
    const QString cannot = QStringLiteral("; the phone's file store cannot open the entry by it.");
    if (lineBreak)
        return QStringLiteral("Its file name holds a line break") + cannot;
    if (control)
        return QStringLiteral("Its file name holds a control character") + cannot;
    if (notUtf8)
        return QStringLiteral("Its file name is not UTF-8 text") + cannot;
    return {};
}

bool refuseEntry(const QString& folder, const QString& name, const QString& why, bool goingOn)
{
    const QString file = entryFile(folder, name);
    {
        const ErrorsCode::ReportSubject subject(QStringLiteral("phone entry %1").arg(file));
        ErrorsCode::ErrorHandler(vb::Error(vb::err::PathFileAccessError, why, QStringLiteral("Mobile")),
                                 QStringLiteral("Mobile"), QStringLiteral("ReadMobileEntry"));
    }
    if (goingOn)
        noteNotRead(file);
    return goingOn;
}

void noteNotRead(const QString& file)
{
    ProgramState& p = prog();
    p.PhoneEntriesNotRead << file;
    const QString note =
        QStringLiteral("The phone's entry %1 was not read and stays on the phone as it is; the other "
                       "entries were read. Check that entry on the phone.")
            .arg(file);
    // A notice: the reader's report is the error.
    int16_t notCounted = 0;
    logModul::LogErrorRecord(vb::Error(0, note, QStringLiteral("Mobile")), QString(), notCounted,
                             QStringLiteral("Mobile"), QStringLiteral("ReadMobileEntry"));
}

void holdStoreContact(const QString& name)
{
    ProgramState& p = prog();
    if (!p.MobFileValid || p.MobFileFields.empty())
        return;
    const auto line = p.MobFileFields.firstLineOf(name);
    if (!line)
        return;
    const QString uid = p.MobFileFields.field(1, *line);
    if (uid.isEmpty())
        return;
    p.HeldStoreContacts.insert(uid);
    p.HeldSnapshotLines << p.MobFileFields.lineText(*line);
}

void keepCalendarPlace(adodb::Recordset& grid, const QString& folder, const QString& name, int32_t index)
{
    PLMADODB::vCalCreateNewRecord(grid);
    const auto f = placeFields.in(grid);
    rowaccess::set(grid, f[pEntryPath], vb::Variant(folder));
    rowaccess::set(grid, f[pEntryFile], vb::Variant(name));
    rowaccess::set(grid, f[pEntryID], vb::Variant(QString::number(index)));
    rowaccess::set(grid, f[pSubType], vb::Variant(index));
    rowaccess::set(grid, f[pValid], vb::Variant(false));
    rowaccess::set(grid, f[pMobile], vb::Variant(true));
    rowaccess::set(grid, f[pEntryType], vb::Variant(int16_t(2)));
    grid.Update();
}

} // namespace phoneread
