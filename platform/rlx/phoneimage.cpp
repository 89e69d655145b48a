#include "platform/rlx/phoneimage.h"

#include "platform/errors/vberror.h"
#include "platform/rlx/faultplan_p.h"
#include "platform/rlx/image_p.h"
#include "platform/rlx/rlx.h"
#include "platform/system/cp1252.h"

#include <QDir>
#include <QFileInfo>

namespace rlx {

using namespace detail;

PhoneImage::PhoneImage(QString dir) : m_dir(std::move(dir)) {}

PhoneImage PhoneImage::create(const QString& dir, const PhoneDescription& d)
{
    const QString source = QStringLiteral("PhoneImage");
    const auto refuse = [&](const QString& why) {
        vb::Raise(vb::err::PathFileAccessError, source, QStringLiteral("%1: %2").arg(why, dir));
    };
    const bool rangesOk = d.calendarFirst >= 0 && d.calendarFirst <= d.calendarLast &&
                          d.toneFirst <= d.toneLast && d.volumeFirst <= d.volumeLast &&
                          d.melodyFirst <= d.melodyLast && d.phonebookCapacity >= 0 &&
                          d.calendarTextLimit >= 0;
    if (!rangesOk)
        vb::Raise(vb::err::InvalidProcedureCall, source, QStringLiteral("Invalid phone description"));
    for (const char* folder : {"telecom/cal", "telecom/pb", "melody"})
        if (!QDir().mkpath(dir + u'/' + QLatin1String(folder)))
            refuse(QStringLiteral("Cannot create the phone image"));
    ImageSession session(dir);
    if (session.exists())
        refuse(QStringLiteral("A phone image exists already"));
    if (!writeFile(session.path(QStringLiteral("phone.ini")), settingsFrom(d).serialize()))
        refuse(QStringLiteral("Cannot write the phone image"));
    if (!session.writeBookInfo(BookInfo{d.manufacturer, d.model, d.phonebookCapacity, 0, 0}))
        refuse(QStringLiteral("Cannot write the phone image"));
    return PhoneImage(dir);
}

bool PhoneImage::exists() const
{
    return QFileInfo(m_dir + QStringLiteral("/phone.ini")).isFile();
}

PhoneDescription PhoneImage::description() const
{
    ImageSession session(m_dir);
    return descriptionFrom(session.settings());
}

com::HRESULT PhoneImage::addCalendarEntry(int32_t index, const QString& text)
{
    ImageSession session(m_dir);
    if (!session.exists())
        return code::NOCONNECTION;
    return session.writeCalendar(index, text);
}

com::HRESULT PhoneImage::addCard(const QString& text, QString* storedName)
{
    ImageSession session(m_dir);
    if (!session.exists())
        return code::NOCONNECTION;
    return session.storeNewCard(platform::toCp1252(text), storedName);
}

com::HRESULT PhoneImage::setPicture(const QByteArray& bmp)
{
    ImageSession session(m_dir);
    if (!session.exists())
        return code::NOCONNECTION;
    return session.writePicture(bmp);
}

com::HRESULT PhoneImage::addMelody(int32_t slot, const QByteArray& midi)
{
    ImageSession session(m_dir);
    if (!session.exists())
        return code::NOCONNECTION;
    return session.writeMelody(slot, midi);
}

namespace {

void appendFile(QString& out, const QString& title, const QString& path)
{
    out += u'[' + title + QStringLiteral("]\n");
    const QString text = platform::fromCp1252(readFile(path).value_or(QByteArray()));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        out += line + u'\n';
    }
}

void appendSize(QString& out, const QString& title, const QString& path)
{
    out += QStringLiteral("[%1] %2 bytes\n").arg(title).arg(QFileInfo(path).size());
}

} // namespace

QString PhoneImage::dump() const
{
    ImageSession session(m_dir);
    QString out;
    if (!session.exists())
        return out;
    out += QStringLiteral("[phone.ini]\n");
    for (const auto& [key, value] : session.settings().entries())
        out += key + u'=' + value + u'\n';
    const QString cal = session.path(QStringLiteral("telecom/cal"));
    for (const QString& name : filesIn(cal))
        appendFile(out, QStringLiteral("telecom/cal/") + name, cal + u'/' + name);
    const QString pb = session.bookFolder();
    for (const QString& name : filesIn(pb))
        if (name.compare(QLatin1String("info.log"), Qt::CaseInsensitive) != 0)
            appendFile(out, QStringLiteral("telecom/pb/") + name, pb + u'/' + name);
    appendFile(out, QStringLiteral("telecom/pb/info.log"), pb + QStringLiteral("/info.log"));
    const QString picture = session.path(QStringLiteral("picture.bmp"));
    if (QFileInfo(picture).isFile())
        appendSize(out, QStringLiteral("picture.bmp"), picture);
    const QString melody = session.path(QStringLiteral("melody"));
    for (const QString& name : filesIn(melody))
        appendSize(out, QStringLiteral("melody/") + name, melody + u'/' + name);
    return out;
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
    if (!session.exists()) {
        if (error)
            *error = QStringLiteral("no phone image in %1").arg(m_dir);
        return false;
    }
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
    for (const QString& line : readPlanLines(session))
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(u'#'))
            rules << line;
    return rules;
}

} // namespace rlx
