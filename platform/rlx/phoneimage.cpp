/*
 * Creates a phone image folder, stores entries in it, prints it as text and edits its fault plan.
 * The object keeps nothing but the folder's path: apart from exists(), each operation opens an
 * ImageSession of its own, works through it and ends it on return. The methods that store one
 * entry return whatever failure ready() gives, while dump() and writeFaultPlan() test exists() and
 * locked() themselves and report the two cases differently. create() and description() raise their
 * errors instead of returning them.
 */
#include "platform/rlx/phoneimage.h"

#include "platform/com/errorinfo.h"
#include "platform/errors/vberror.h"
#include "platform/rlx/faultplan_p.h"
#include "platform/rlx/image_p.h"
#include "platform/rlx/rlx.h"
#include "platform/system/controlchars.h"
#include "platform/system/cp1252.h"

#include <QDir>
#include <QFileInfo>

namespace rlx {

using namespace detail;

PhoneImage::PhoneImage(QString dir) : m_dir(std::move(dir)) {}

PhoneImage PhoneImage::create(const QString& dir, const PhoneDescription& d)
{
    const QString source = QStringLiteral("PhoneImage");
    // Raises and so does not come back; the steps below rely on that and have no return after a
    // refusal.
    const auto refuse = [&](const QString& why) {
        vb::Raise(vb::err::PathFileAccessError, source, QStringLiteral("%1: %2").arg(why, dir));
    };
    // Checked before the folder is made, so a bad description leaves nothing on disk.
    if (const QString fault = descriptionFault(d); !fault.isEmpty())
        vb::Raise(vb::err::InvalidProcedureCall, source,
                  QStringLiteral("Invalid phone description: ") + fault);
    // The folder must be there before the session, whose lock file lies in it. mkpath also
    // succeeds on an existing folder, so an image already there is noticed only further down.
    if (!QDir().mkpath(dir))
        refuse(QStringLiteral("Cannot create the phone image"));
    ImageSession session(dir);
    if (!session.locked())
        refuse(QStringLiteral("Cannot lock the phone image"));
    // Asked only once the lock is held, so two creators of one folder can't both find it without
    // an image.
    if (session.exists())
        refuse(QStringLiteral("A phone image exists already"));
    for (const char* folder : {"telecom/cal", "telecom/pb", "melody"}) {
        FsStatus status = FsStatus::Failed;
        session.folder(QLatin1String(folder), &status, true);
        if (status != FsStatus::Ok)
            refuse(QStringLiteral("Cannot create the phone image"));
    }
    if (session.write(QStringLiteral("phone.ini"), settingsFrom(d).serialize()) != FsStatus::Ok ||
        !session.writeBookInfo(BookInfo{d.manufacturer, d.model, d.phonebookCapacity, 0, 0}))
        refuse(QStringLiteral("Cannot write the phone image"));
    return PhoneImage(dir);
}

bool PhoneImage::exists() const
{
    // Looks at the file directly, without a session or its lock, so the answer may be out of date
    // as soon as it is given.
    return QFileInfo(m_dir + QStringLiteral("/phone.ini")).isFile();
}

PhoneDescription PhoneImage::description() const
{
    ImageSession session(m_dir);
    // Only an existing image can break the rules; without one this falls through to the session's
    // defaults.
    if (session.exists() && !descriptionFrom(session.settings()))
        vb::Raise(vb::err::InvalidProcedureCall, QStringLiteral("PhoneImage"),
                  QStringLiteral("Invalid phone description in %1/phone.ini").arg(m_dir));
    return session.description();
}

com::HRESULT PhoneImage::addCalendarEntry(int32_t index, const QString& text)
{
    ImageSession session(m_dir);
    if (const com::HRESULT r = session.ready(); r != com::S_OK)
        return r;
    return session.writeCalendar(index, text);
}

com::HRESULT PhoneImage::addCard(const QString& text, QString* storedName)
{
    ImageSession session(m_dir);
    if (const com::HRESULT r = session.ready(); r != com::S_OK)
        return r;
    return session.storeNewCard(platform::toCp1252(text), storedName);
}

com::HRESULT PhoneImage::setPicture(const QByteArray& bmp)
{
    ImageSession session(m_dir);
    if (const com::HRESULT r = session.ready(); r != com::S_OK)
        return r;
    return session.writePicture(bmp);
}

com::HRESULT PhoneImage::addMelody(int32_t slot, const QByteArray& midi)
{
    ImageSession session(m_dir);
    if (const com::HRESULT r = session.ready(); r != com::S_OK)
        return r;
    return session.writeMelody(slot, midi);
}

namespace {

// Appends a "[title]" line and the decoded lines, each ended by a single LF: "A\r\nB\r\n" gives
// "A" and "B". The title goes in as it is, so the caller must have passed it through shownText.
void appendText(QString& out, const QString& title, const QByteArray& bytes)
{
    out += u'[' + title + QStringLiteral("]\n");
    QStringList lines = platform::fromCp1252(bytes).split(u'\n');
    // The split leaves an empty piece after a final LF, and for empty input; dropping just that
    // one keeps real blank lines, so "A\n\n" still shows one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        out += platform::shownText(line) + u'\n';
    }
}

// The files of one folder of the image: their text, or with `sizes` their
// sizes. A folder that is a link is refused; a missing one has no files.
com::HRESULT appendFolder(QString& out, const ImageSession& session, const QString& folder, bool sizes)
{
    FsStatus status = FsStatus::Failed;
    const Fd dir = session.folder(folder, &status);
    if (status != FsStatus::Ok)
        return resultOf(status, com::S_OK);
    for (const QString& name : filesAt(dir.get())) {
        const QString title = folder + u'/' + name;
        if (sizes) {
            int64_t size = 0;
            // With sizes, a file that fails the check is left out, whereas a text file that can't
            // be read ends the whole dump.
            if (checkFileAt(dir.get(), name, &size) == FsStatus::Ok)
                out += QStringLiteral("[%1] %2 bytes\n").arg(platform::shownText(title)).arg(size);
            continue;
        }
        // Left out here because dump() appends info.log itself after the cards; it would otherwise
        // appear twice.
        if (folder == u"telecom/pb" && name.compare(QLatin1String("info.log"), Qt::CaseInsensitive) == 0)
            continue;
        QByteArray bytes;
        const FsStatus read = readAt(dir.get(), name, &bytes);
        if (read != FsStatus::Ok)
            return resultOf(read, code::PHONEFAILURE);
        appendText(out, platform::shownText(title), bytes);
    }
    return com::S_OK;
}

} // namespace

com::HRESULT PhoneImage::dump(QString* text) const
{
    ImageSession session(m_dir);
    // Tested before the lock, so a missing image answers NOCONNECTION and not a lock problem.
    if (!session.exists())
        return code::NOCONNECTION;
    if (!session.locked()) {
        com::SetErrorInfo(com::ErrorInfo{session.lockProblem(), QStringLiteral("PhoneImage")});
        return code::PHONEFAILURE;
    }
    // Collected in a local string and handed over only at the end, so a dump that fails midway
    // leaves the caller's text unchanged.
    QString out = QStringLiteral("[phone.ini]\n");
    for (const auto& [key, value] : session.settings().entries())
        out += platform::shownText(key) + u'=' + platform::shownText(value) + u'\n';
    for (const char* folder : {"telecom/cal", "telecom/pb"})
        if (const com::HRESULT r = appendFolder(out, session, QLatin1String(folder), false); r != com::S_OK)
            return r;
    QByteArray info;
    // Only a link or a failed read ends the dump; with any other status the heading is still
    // printed, followed by the lines that were read, if any.
    if (const FsStatus read = session.read(QStringLiteral("telecom/pb/info.log"), &info);
        read == FsStatus::Link || read == FsStatus::Failed)
        return resultOf(read, code::PHONEFAILURE);
    appendText(out, QStringLiteral("telecom/pb/info.log"), info);
    FsStatus status = FsStatus::Failed;
    const Fd root = session.folder(QString(), &status);
    int64_t size = 0;
    // The status of opening the root is reused for the picture, so the test below covers both
    // steps; a status that is neither Ok, Link nor Failed just omits the picture line.
    if (status == FsStatus::Ok)
        status = checkFileAt(root.get(), ImageSession::pictureFile(), &size);
    if (status == FsStatus::Link || status == FsStatus::Failed)
        return resultOf(status, code::PHONEFAILURE);
    if (status == FsStatus::Ok)
        out += QStringLiteral("[picture.bmp] %1 bytes\n").arg(size);
    if (const com::HRESULT r = appendFolder(out, session, QStringLiteral("melody"), true); r != com::S_OK)
        return r;
    *text = out;
    return com::S_OK;
}

bool PhoneImage::setFaultPlan(const QStringList& rules, QString* error)
{
    return writeFaultPlan(rules, false, error);
}

bool PhoneImage::addFaultRules(const QStringList& rules, QString* error)
{
    return writeFaultPlan(rules, true, error);
}

bool PhoneImage::writeFaultPlan(const QStringList& rules, bool append, QString* error)
{
    QStringList lines;
    // Every rule is normalized before the session opens, so one bad rule among several leaves the
    // plan untouched and takes no lock.
    for (const QString& rule : rules) {
        QString why;
        const auto line = normalizeRule(rule, &why);
        if (!line) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(rule, why);
            return false;
        }
        lines << *line;
    }
    ImageSession session(m_dir);
    if (!session.exists() || !session.locked()) {
        if (error)
            *error = session.exists() ? session.lockProblem()
                                      : QStringLiteral("no phone image in %1").arg(m_dir);
        return false;
    }
    // Read in the same session that writes, with the old lines first, so no rule added by another
    // process in between is lost.
    if (append)
        lines = readPlanLines(session) + lines;
    if (!writePlanLines(session, lines)) {
        if (error)
            *error = QStringLiteral("cannot write the fault plan");
        return false;
    }
    return true;
}

QStringList PhoneImage::faultPlan() const
{
    ImageSession session(m_dir);
    QStringList rules;
    // Blank lines and comments, indented ones too, are skipped; the rules themselves are returned
    // untrimmed.
    for (const QString& line : readPlanLines(session))
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(u'#'))
            rules << line;
    return rules;
}

} // namespace rlx
