#pragma once
// Short forms of the window steps the phone reads and deletions take; each
// does nothing when its window is not installed.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/phone/phone_window.h"
#include "pelmora/phoneread/phoneread_links.h"

#include <QStringBuilder>
#include <QStringView>

#include <iterator>

namespace phoneread {

inline void progressStart(const QString& caption, int16_t quiet = 0)
{
    if (auto* w = Mobile::progressWindow())
        w->Start(caption, quiet);
}
inline void progressText(const QString& text)
{
    if (auto* w = Mobile::progressWindow())
        w->SetText(text);
}
inline bool progressGoOn()
{
    auto* w = Mobile::progressWindow();
    return w ? w->GetState() : true;
}
inline void progressQuit()
{
    if (auto* w = Mobile::progressWindow())
        w->Quit();
}
inline void busyCursor(bool busy)
{
    if (auto* w = Mobile::readWindow())
        w->setBusyCursor(busy);
}
inline void rebindGrid(int16_t view)
{
    if (SyncViewLink* views = prog().SyncViews)
        views->rebindGrid(view);
}
inline void showProgressStatus()
{
    if (SyncViewLink* views = prog().SyncViews)
        views->SetProgressStatus();
}
// The end of a mass delete's walk: the table committed and on its first
// row, the view's grid bound anew.
inline void endDeleteWalk(adodb::Recordset& table, int16_t view)
{
    table.UpdateBatch();
    if (table.RecordCount() > 0)
        table.MoveFirst();
    rebindGrid(view);
}
// What an error box shown while the mobile is read adds to its own text:
// `what` failed (a sentence, or what a maker of it gives: see UserAction),
// the supposed cause and what to try.
template <class What> ErrorsCode::UserAction readingAction(const What& what)
{
    return ErrorsCode::UserAction(
        what, QStringLiteral("The mobile did not answer."),
        QStringLiteral("Check that the mobile is connected and switched on, then read it again (Read mobile)."));
}
// Reads one entry from the phone (`read` true when it may go on); an error
// box shown meanwhile names the entry (`what()`, as the user finds it on the
// phone, made only for a box) and says what to try.
template <class What, class Read> bool readEntry(const What& what, Read&& read)
{
    const auto failed = [&] {
        return QStringLiteral("Reading ") + what() + QStringLiteral(" from the mobile failed.");
    };
    const ErrorsCode::UserAction reading = readingAction(&failed);
    return read();
}

// The progress text of entry `counter` of a read of `total` ("Reading
// entry 3/17"): `words`, a blank, the counter, `between` and the total, its
// fixed parts made once for the read.
class CountText {
public:
    CountText(const QString& words, QStringView between, int total)
        : m_before(words + QLatin1Char(' ')), m_after(between.toString() + QString::number(total))
    {
    }
    // The counter's digits as QString::number writes them, made on the
    // stack: every entry read passes here, and the text is its one
    // allocation.
    QString of(int counter) const
    {
        char16_t digits[12];
        qsizetype at = qsizetype(std::size(digits));
        unsigned value = counter < 0 ? 0u - unsigned(counter) : unsigned(counter);
        do {
            digits[--at] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value != 0);
        if (counter < 0)
            digits[--at] = u'-';
        return m_before % QStringView(digits + at, qsizetype(std::size(digits)) - at) % m_after;
    }

private:
    QString m_before;
    QString m_after;
};

// "Deleting entry:3/17", CR LF, "Please wait."
inline QString deletingText(int counter, int total)
{
    const auto& t = prog().LanguageTexts;
    return t[941] + QString::number(counter) + QStringLiteral("/") + QString::number(total) +
           QStringLiteral("\r\n") + t[556];
}

} // namespace phoneread

#include "platform/adodb/recordset.h"
#include "platform/com/hresult.h"

namespace phoneread {

// A phone entry a silent read went on without: a notice in the run's log
// (the reader's report gave the reason), and its file (entryFile) for the
// summary.
void noteNotRead(const QString& file);
// The file of the entry `name` in `folder` as the run names it: the name
// with what is no text in it escaped (platform::shownText).
QString entryFile(const QString& folder, const QString& name);
// Why the entry `name` cannot be opened by its name (a line break or
// another control character in it, a byte that is not UTF-8), as a
// sentence; empty for a name that is text.
QString nameRefusal(const QString& name);
// Reports the entry `name` of `folder` as refused for `why`, naming it;
// with `goingOn` the read goes on without it (noteNotRead). Answers
// `goingOn`.
bool refuseEntry(const QString& folder, const QString& name, const QString& why, bool goingOn);
// The contact of the store that the contact snapshot pairs with the phone
// card `name`, which the read could not take: an automatic sync leaves it
// as it is, and the pair's line stays in the snapshot.
void holdStoreContact(const QString& name);
// A calendar entry the read could not take keeps its place `index`: a row
// that no walk writes, moves or takes off (ValidFlag False), standing for
// the file `name` of `folder`.
void keepCalendarPlace(adodb::Recordset& grid, const QString& folder, const QString& name, int32_t index);

// The entry that stands for a place or file that could not be read.
inline QString placeholderEntry()
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nCATEGORIES:UNKNOWN\r\n"
                          "DTSTART:20020318T150300\r\nDTEND:20020318T153300\r\n"
                          "DESCRIPTION:unknown type or connection error\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

// Takes the calendar work row into the grid table: merged into its Outlook
// counterpart or added as a phone-only row, a series brought to the sync
// window (`seriesFromPhone`: a merged Outlook series takes the phone's index
// and kind), a phone-only row linked to Outlook; the work table is emptied.
void takeCalendarRow(adodb::Recordset& grid, adodb::Recordset& work, bool seriesFromPhone);
// The same for a contact.
void takeContactRow(adodb::Recordset& grid, adodb::Recordset& work);
// A single read that failed with `result`: counted against MaxError; beyond
// it the error is reported (`modul`, `proc`) and False comes back, within it
// `text` becomes the placeholder entry, the error log gets a row
// (`modul`, `logProc`) and the trace the error (`traceProc`, and
// `traceText`, or the error's description when it is empty).
bool toleratedReadFailure(com::HRESULT result, const QString& modul, const QString& proc,
                          const QString& logProc, const QString& traceProc, const QString& traceText,
                          QString& text);
// Reads every contact file of the phone book's folder into
// ContactGridRecordset, counting MobileContactCount; a file the reader
// rejects (or whose name is no text) ends the loop, told by its file, or
// with `skipRejected` is passed over, counted and its store contact held
// (holdStoreContact). Returns the number of listed files (-1 when the
// listing failed); `lastAnswer` is the progress window's last answer.
int16_t readContactFiles(bool skipRejected, bool& lastAnswer);

// Reads the phone's entry `name` of `folder` with `read` (a reader given
// its text): a failure the reader reports names the entry. With `goingOn`
// the read goes on without an entry the reader refused: the run's log says
// so, and the summary names it.
template <class Read> bool readRefusable(const QString& folder, const QString& name, bool goingOn, Read&& read)
{
    const auto subjectText = [&] { return QStringLiteral("phone entry ") + entryFile(folder, name); };
    bool taken = false;
    {
        const ErrorsCode::ReportSubject subject(&subjectText);
        taken = read();
    }
    if (!taken && goingOn)
        noteNotRead(entryFile(folder, name));
    return taken;
}

// Removes every row of a work table (a row the reader rejected stays
// behind otherwise).
void emptyWork(adodb::Recordset& work);
// Sets EntryPath, EntryFile and MobileID of a contact work row.
void setContactFile(adodb::Recordset& work, const QString& folder, const QString& name);

} // namespace phoneread
