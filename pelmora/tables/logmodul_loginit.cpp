/*
 * Builds the log tables from constant field lists, so a table's layout is changed in its list and
 * not in code. One template walks a list and appends its entries in order, which makes list order
 * the field order.
 */
#include "pelmora/tables/logmodul_loginit.h"

#include "pelmora/foundation/errorscode.h"

namespace logModul {

namespace {

struct LogField {
    const char* name;
    int type;
    int definedSize;
    int attributes;
};

constexpr int T = adodb::adBSTR;
constexpr int D = adodb::adDate;
constexpr int Upd = adodb::adFldUpdatable;
constexpr int MayBeNull = adodb::adFldMayBeNull;
constexpr int Unspecified = adodb::adFldUnspecified;

// ErrorDesc is declared 4 wide; the table never cuts a text to its size.
constexpr LogField kCalendarLog[] = {
    {"Transfer", T, 0, Upd}, {"Action", T, 0, Upd},      {"SynchDate", D, 0, MayBeNull},
    {"Date", D, 0, MayBeNull}, {"Time", D, 0, MayBeNull}, {"Text", T, 0, Upd},
    {"Typ", T, 0, Upd},      {"Error", T, 0, Upd},       {"ErrorDesc", T, 4, Unspecified},
};
// ErrorDesc is 4 wide and Unspecified here too, but 0 wide and updatable in the error log.
constexpr LogField kContactLog[] = {
    {"Transfer", T, 0, Upd}, {"Action", T, 0, Upd}, {"Date", D, 0, MayBeNull}, {"Name", T, 0, Upd},
    {"Phone", T, 0, Upd},    {"Error", T, 0, Upd},  {"ErrorDesc", T, 4, Unspecified},
};
constexpr LogField kErrorLog[] = {
    {"Date", D, 0, MayBeNull}, {"ErrorNum", T, 0, Upd}, {"ErrorDesc", T, 0, Upd},
    {"Modul", T, 0, Upd},      {"Proc", T, 0, Upd},
};

// N is deduced from the list, so an added entry needs no count kept: kContactLog gives 7.
template <size_t N>
void appendAndOpen(adodb::Recordset& table, const LogField (&fields)[N])
{
    for (const auto& f : fields)
        table.Fields().Append(QString::fromLatin1(f.name), f.type, f.definedSize, f.attributes);
    // Must follow the loop: ADO takes new fields only while a recordset is closed.
    table.Open();
}

} // namespace

void LogInit(adodb::Recordset& calendarLog, adodb::Recordset& contactLog, adodb::Recordset& errorLog)
{
    // One trap spans the three calls: an error raised for the contact log leaves the calendar log
    // open and the error log untouched.
    trappedVoid("logModul", "LogInit", [&] {
        appendAndOpen(calendarLog, kCalendarLog);
        appendAndOpen(contactLog, kContactLog);
        appendAndOpen(errorLog, kErrorLog);
    });
}

} // namespace logModul
