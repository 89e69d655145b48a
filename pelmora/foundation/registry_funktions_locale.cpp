/*
 * Fills the program state with the user's date and time formats and repairs a short date format
 * that does not render as a date. Defaults go in first and each locale answer then replaces its
 * own, so a query that raises ends the reading with the later values still at what they were, and
 * one box reports it. The repair takes the date separator from the same program state, so that
 * must be set before it runs. The box gets its labels from a replaceable source held here.
 */
#include "pelmora/foundation/registry_funktions_locale.h"

#include "pelmora/foundation/calendar.h"
#include "pelmora/foundation/program_state.h"
#include "platform/errors/numbers.h"
#include "platform/errors/vberror.h"
#include "platform/locale/localeinfo.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

namespace Registry_funktions {
namespace {

LabelSource& labelSource()
{
    // Built on the first call, so a source can be set even while other static objects are still
    // being constructed.
    static LabelSource source;
    return source;
}

QString label(int id)
{
    const LabelSource& source = labelSource();
    // Calling an empty std::function throws, and this runs inside the handler that is building the
    // error box.
    return source ? source(id) : QString();
}

const QString kProc = QStringLiteral("RegDateTimeFormatGet");

// One locale query; a failed one raises the system's last error (as a
// 16-bit number) with the step's description.
QString query(locale::LCID lcid, locale::LocaleItem item, const char* description)
{
    QString value;
    if (locale::GetLocaleInfo(lcid, item, value) == 0) {
        // Keeps the low 16 bits as a signed number: 87 stays 87, 0x8001 becomes -32767.
        const auto number = static_cast<int16_t>(locale::GetLastError() & 0xFFFF);
        throw vb::Error(number, QString::fromLatin1(description), kProc);
    }
    return value;
}

} // namespace

void setLabelSource(LabelSource source)
{
    labelSource() = std::move(source);
}

void RegDateTimeFormatGet()
{
    ProgramState& p = prog();
    p.ShortDateFormat = QStringLiteral("dd.mm.yy");
    p.TimeFormatNoSec = QStringLiteral("hh:mm");
    p.LocaleTimeFormat = QStringLiteral("hh:mm:ss");
    p.DateTimeFormat = p.ShortDateFormat + u' ' + p.TimeFormatNoSec;
    p.DateSeparator = QStringLiteral(".");
    p.TimeSeparator = QStringLiteral(":");
    p.AmPmFormatPart.clear();
    p.Clock24Flag = 1;
    try {
        using locale::LocaleItem;
        const locale::LCID lcid = locale::GetUserDefaultLCID();
        // Read before the short date, because FixDateFormat splits and rebuilds the format with
        // this separator.
        p.DateSeparator = query(lcid, LocaleItem::SDATE, "DateChar");
        p.ShortDateFormat = query(lcid, LocaleItem::SSHORTDATE, "Shortdate");
        FixDateFormat(p.ShortDateFormat);
        p.LocaleTimeFormat = query(lcid, LocaleItem::STIMEFORMAT, "Shorttime");
        p.TimeSeparator = query(lcid, LocaleItem::STIME, "TimeChar");
        p.Clock24Flag = vb::CInt(query(lcid, LocaleItem::ITIME, "TimeChar"));
        p.AMDesignator = query(lcid, LocaleItem::S1159, "TimeChar");
        p.PMDesignator = query(lcid, LocaleItem::S2359, "TimeChar");
        if (p.Clock24Flag == 0) {
            p.TimeFormatName = QStringLiteral("Medium Time");
            // On a 12-hour clock the two designators are joined without a gap: "AM" and "PM" give
            // "AMPM".
            p.AmPmFormatPart = p.AMDesignator + p.PMDesignator;
        } else {
            p.TimeFormatName = QStringLiteral("Short Time");
            p.AmPmFormatPart.clear();
        }
        p.TimeMarkPosition = vb::CInt(query(lcid, LocaleItem::ITIMEMARKPOSN, "TimeChar"));
        // Needs the time format, separator, designators and mark position read above; the combined
        // format below then uses its result.
        Calendar::BuildTimeNosSecFormat(p.LocaleTimeFormat, p.TimeSeparator, p.AmPmFormatPart, p.TimeMarkPosition,
                                        p.TimeFormatNoSec);
        p.DateTimeFormat = p.ShortDateFormat + u' ' + p.TimeFormatNoSec;
    } catch (...) {
        const vb::Error e = vb::toError(std::current_exception());
        if (e.Number != 0) {
            // An error of the runtime itself carries the program as its source.
            const QString source = e.Source.isEmpty() ? p.AppTitle : e.Source;
            const QString prompt = label(482) + QString::number(e.Number) + QStringLiteral("\r\n") + label(480) +
                                   e.Description + QStringLiteral("\r\n") + label(483) + p.AppTitle + u':' + kProc;
            msgbox::MsgBox(prompt, msgbox::vbOKOnly | msgbox::vbExclamation, label(481) + source + u':' + kProc);
        }
    }
}

void FixDateFormat(QString& format)
{
    try {
        const ProgramState& p = prog();
        if (format.size() > 2) {
            const oledate::Date today = oledate::Today();
            if (oledate::IsDate(oledate::Format(today, format)))
                return;
            QStringList parts;
            qsizetype from = 0;
            while (true) {
                // An empty separator would match at every position without moving `from` on, so
                // the loop would never end; the whole format counts as one part instead.
                const qsizetype at =
                    p.DateSeparator.isEmpty() ? -1 : format.indexOf(p.DateSeparator, from, Qt::CaseInsensitive);
                // Each part keeps at most four characters: "dd/mm/yyyy gg" split at "/" gives
                // "dd", "mm" and "yyyy", so the candidate is "dd/mm/yyyy".
                parts << format.mid(from, at < 0 ? -1 : at - from).left(4);
                if (at < 0)
                    break;
                from = at + p.DateSeparator.size();
            }
            const QString candidate = parts.join(p.DateSeparator);
            // The shortened format is taken only if it renders today just as CStr does; otherwise
            // the fallback below replaces it.
            if (oledate::Format(today, candidate).compare(oledate::CStr(today), Qt::CaseInsensitive) == 0) {
                format = candidate;
                return;
            }
        }
        format = QStringLiteral("dd") + p.DateSeparator + QStringLiteral("mm") + p.DateSeparator +
                 QStringLiteral("yy");
    } catch (...) {
        // The repair reports nothing; the format stays as it was.
    }
}

void CheckNTPlatform()
{
    ProgramState& p = prog();
    p.UnicodeAPIFlag = 0;
    // The wide-character calls are the native ones on every platform we run on.
    p.UnicodeAPIFlag = -1;
}

} // namespace Registry_funktions
