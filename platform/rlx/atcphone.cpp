// ATCPhone: the phone commands of IATC on the phone image.

#include "platform/rlx/rlx.h"
#include "platform/rlx/server_p.h"
#include "platform/system/cp1252.h"

#include <utility>

namespace rlx::detail {

namespace {

// A 1-bit Windows BMP with its two palette entries swapped, so black shows
// white and white black; other bytes stay as they are.
void swapMonoPalette(QByteArray& bmp)
{
    // 62 is 14 bytes of file header, 40 of info header and two palette entries of 4 bytes. The
    // test also keeps the reads at 14, 28 and 29 below inside the data.
    if (bmp.size() < 62 || !bmp.startsWith("BM"))
        return;
    // Reads a little-endian number from its highest byte down: 28 00 00 00 in hex gives 40. The
    // cast keeps bytes from 0x80 up from being sign-extended into the higher bits.
    const auto u32 = [&](int at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<uint8_t>(bmp[at + i]);
        return v;
    };
    const uint32_t headerSize = u32(14);
    const int bits = static_cast<uint8_t>(bmp[28]) | static_cast<uint8_t>(bmp[29]) << 8;
    // The palette follows the info header, whose length the file states itself. The sum is made in
    // 64 bits, so a huge stated length cannot wrap round to a small offset and pass the bounds
    // test.
    const qint64 palette = 14 + static_cast<qint64>(headerSize);
    // Headers under 40 bytes belong to the older bitmap form, whose palette entries have three
    // bytes, so the swap of 4-byte entries would not fit them.
    if (bits != 1 || headerSize < 40 || palette + 8 > bmp.size())
        return;
    // With a 40-byte header this exchanges bytes 54 to 57 with 58 to 61. The pixel bits stay as
    // they are and only change their colour.
    for (int i = 0; i < 4; ++i)
        std::swap(bmp[palette + i], bmp[palette + 4 + i]);
}

// Each command hands call() its position, its name, its arguments as text and a lambda that does
// the work on the image session. Commands to the phone itself ask connected() first, before they
// look at arguments or pointers, so without a connection even a null pointer is answered with
// NOCONNECTION. SetPort, SetSMSOptions and SetLanguage work without a connection. The object
// itself keeps only the port; settings, pictures and calendar entries live in the session.
class AtcPhone final : public IATC, private ServerObject {
public:
    AtcPhone(const Served& served, std::optional<int32_t> generation) : ServerObject(served, generation) {}

    // Accepts a port only if it is in the PC's "ports" setting, a list separated by semicolons.
    // With "COM1;COM2", " com2 " is trimmed and matches. Whether the phone hangs on that port is
    // not tested here but by each later command, in connected().
    HRESULT SetPort(const BSTR& port) override
    {
        return call(7, "SetPort", quoted(port), {}, [&](ImageSession& s) {
            const QString wanted = port.trimmed();
            const QString portList = s.settings().text(QStringLiteral("ports"));
            for (const QString& known : portList.split(u';'))
                if (!wanted.isEmpty() && known.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
                    // The caller's spelling is kept; connected() ignores case as well.
                    m_port = wanted;
                    return com::S_OK;
                }
            const QString ports = QString(portList).replace(u';', QStringLiteral(", "));
            // A refused port leaves m_port alone, so an earlier valid choice stays in force.
            com::SetErrorInfo(com::ErrorInfo{
                wanted.isEmpty() ? QStringLiteral("No port is named for the mobile; the PC's ports are %1.").arg(ports)
                                 : QStringLiteral("This PC has no port %1; its ports are %2.").arg(wanted, ports),
                QStringLiteral("RLX.ATCPhone")});
            return com::E_INVALIDARG;
        });
    }

    HRESULT SetSMSOptions(const com::VARIANT& validity, const BSTR& serviceCentre) override
    {
        return call(8, "SetSMSOptions", describe(validity) + u' ' + quoted(serviceCentre), {},
                    [&](ImageSession& s) {
                        // The validity must be exactly 16 bytes and is stored as 32 hex digits.
                        // Both arguments are checked before the first set, so a refused call
                        // changes neither setting.
                        QByteArray bytes;
                        if (!com::bytesFromVariant(validity, &bytes) || bytes.size() != 16)
                            return com::E_INVALIDARG;
                        // The number is kept in a line of phone.ini.
                        for (const QChar c : serviceCentre)
                            if (c.category() == QChar::Other_Control)
                                return com::E_INVALIDARG;
                        s.settings().set(QStringLiteral("sms-validity"), QString::fromLatin1(bytes.toHex()));
                        s.settings().set(QStringLiteral("sms-centre"), serviceCentre);
                        return save(s);
                    });
    }

    HRESULT GetManufacturer(BSTR* manufacturer) override
    {
        // The member pointer tells textOf which field of the description to deliver.
        return textOf(10, "GetManufacturer", &PhoneDescription::manufacturer, manufacturer);
    }

    HRESULT GetPhoneName(BSTR* model) override
    {
        return textOf(11, "GetPhoneName", &PhoneDescription::model, model);
    }

    HRESULT GetRange(int32_t kind, int32_t* low, int32_t* high) override
    {
        return call(14, "GetRange", QString::number(kind), {}, [&](ImageSession& s) {
            if (const HRESULT r = connected(s); r != com::S_OK)
                return r;
            if (!low || !high)
                return com::E_POINTER;
            const PhoneDescription d = s.description();
            // An unknown kind leaves both outputs untouched.
            switch (kind) {
            case RangeVolume: *low = d.volumeFirst, *high = d.volumeLast; break;
            case RangeRingTone: *low = d.toneFirst, *high = d.toneLast; break;
            case RangeMelodySlot: *low = d.melodyFirst, *high = d.melodyLast; break;
            case RangeCalendar: *low = d.calendarFirst, *high = d.calendarLast; break;
            default: return com::E_INVALIDARG;
            }
            return com::S_OK;
        });
    }

    HRESULT SetSoundMode(int32_t bits) override
    {
        return call(23, "SetSoundMode", QString::number(bits), {}, [&](ImageSession& s) {
            if (const HRESULT r = connected(s); r != com::S_OK)
                return r;
            s.settings().set(QStringLiteral("sound-mode"), bits);
            return save(s);
        });
    }

    HRESULT SetRingTone(int32_t tone, int32_t volume) override
    {
        return call(24, "SetRingTone", QStringLiteral("%1 %2").arg(tone).arg(volume), {},
                    [&](ImageSession& s) {
                        if (const HRESULT r = connected(s); r != com::S_OK)
                            return r;
                        // Both limits belong to the range. Tone and volume are tested together
                        // before either is stored, so a good tone with a bad volume changes
                        // nothing.
                        const PhoneDescription d = s.description();
                        if (tone < d.toneFirst || tone > d.toneLast || volume < d.volumeFirst ||
                            volume > d.volumeLast)
                            return code::INVALIDINDEX;
                        s.settings().set(QStringLiteral("tone"), tone);
                        s.settings().set(QStringLiteral("volume"), volume);
                        return save(s);
                    });
    }

    HRESULT WriteMelody(int32_t slot, com::IStream* midi) override
    {
        // The stream is named only as present or null; reading it here would use up the data the
        // lambda needs.
        const QString args =
            QStringLiteral("%1 %2").arg(slot).arg(midi ? QStringLiteral("stream") : QStringLiteral("null"));
        return call(26, "WriteMelody", args, {}, [&](ImageSession& s) {
            if (const HRESULT r = connected(s); r != com::S_OK)
                return r;
            if (!midi)
                return com::E_POINTER;
            // The whole stream is read before writeMelody is called, so a read that fails midway
            // passes no partial melody on. Failed() lets success codes other than S_OK through.
            QByteArray bytes;
            if (const HRESULT r = com::readAllBytes(midi, &bytes); com::Failed(r))
                return r;
            return s.writeMelody(slot, bytes);
        });
    }

    // Playing and stopping do nothing beyond the connection test, whose result is the answer.
    HRESULT PlayRingTone() override { return simple(27, "PlayRingTone"); }
    HRESULT StopRingTone() override { return simple(28, "StopRingTone"); }

    HRESULT ReadPicture(com::VARIANT* bmp) override
    {
        return call(35, "ReadPicture", {}, {}, [&](ImageSession& s) {
            if (const HRESULT r = connected(s); r != com::S_OK)
                return r;
            if (!bmp)
                return com::E_POINTER;
            QByteArray bytes;
            if (const FsStatus read = s.read(ImageSession::pictureFile(), &bytes); read != FsStatus::Ok)
                return resultOf(read, code::NOTFOUND);
            // The swap works on the bytes just read, not on the stored file, so reading twice
            // gives the same picture and clearing the setting brings the plain one back.
            if (s.settings().number(QStringLiteral("picture-inverted"), 0) != 0)
                swapMonoPalette(bytes);
            // Whatever the caller's variant held is released before it is overwritten. This waits
            // until the read has succeeded, so a failed read leaves the variant as it was.
            com::VariantClear(bmp);
            *bmp = com::variantFromBytes(bytes);
            return com::S_OK;
        });
    }

    HRESULT WritePicture(const com::VARIANT& bmp) override
    {
        return call(36, "WritePicture", describe(bmp), {}, [&](ImageSession& s) {
            if (const HRESULT r = connected(s); r != com::S_OK)
                return r;
            // An empty variant means no picture at all and goes on as nullopt. It must be singled
            // out before the conversion to bytes, whose failure is an invalid argument.
            if (bmp.vt == com::VT_EMPTY)
                return s.writePicture(std::nullopt);
            QByteArray bytes;
            if (!com::bytesFromVariant(bmp, &bytes))
                return com::E_INVALIDARG;
            return s.writePicture(bytes);
        });
    }

    HRESULT ReadCalendarEntry(int32_t index, BSTR* text) override
    {
        return call(37, "ReadCalendarEntry", QString::number(index), {index}, [&](ImageSession& s) {
            if (const HRESULT r = connected(s); r != com::S_OK)
                return r;
            if (!text)
                return com::E_POINTER;
            // The range is tested before the file name is formed, so an index outside the calendar
            // gives INVALIDINDEX, while a missing entry inside it is reported by the read.
            if (!inCalendar(s, index))
                return code::INVALIDINDEX;
            QByteArray bytes;
            if (const FsStatus read = s.read(ImageSession::calendarFile(index), &bytes); read != FsStatus::Ok)
                return resultOf(read, code::NOTFOUND);
            *text = platform::fromCp1252(bytes);
            return com::S_OK;
        });
    }

    HRESULT WriteCalendarEntry(int32_t index, const BSTR& text) override
    {
        return call(38, "WriteCalendarEntry", QStringLiteral("%1 %2").arg(index).arg(quoted(text)), {index},
                    [&](ImageSession& s) {
                        if (const HRESULT r = connected(s); r != com::S_OK)
                            return r;
                        // Index and text go on as given, and writeCalendar's result is the answer.
                        return s.writeCalendar(index, text);
                    });
    }

    HRESULT DeleteCalendarEntry(int32_t index) override
    {
        return call(40, "DeleteCalendarEntry", QString::number(index), {index}, [&](ImageSession& s) {
            if (const HRESULT r = connected(s); r != com::S_OK)
                return r;
            // As in ReadCalendarEntry, the range test comes before the index is turned into a file
            // name.
            if (!inCalendar(s, index))
                return code::INVALIDINDEX;
            return resultOf(s.remove(ImageSession::calendarFile(index)), code::NOTFOUND);
        });
    }

    HRESULT GetSoundMode(int32_t* bits) override
    {
        return call(45, "GetSoundMode", {}, {}, [&](ImageSession& s) {
            if (const HRESULT r = connected(s); r != com::S_OK)
                return r;
            if (!bits)
                return com::E_POINTER;
            *bits = s.description().soundMode;
            return com::S_OK;
        });
    }

    HRESULT GetRingTone(int32_t* tone, int32_t* volume) override
    {
        return call(46, "GetRingTone", {}, {}, [&](ImageSession& s) {
            if (const HRESULT r = connected(s); r != com::S_OK)
                return r;
            // Both pointers are required, so the caller never gets a tone without its volume.
            if (!tone || !volume)
                return com::E_POINTER;
            const PhoneDescription d = s.description();
            *tone = d.tone;
            *volume = d.volume;
            return com::S_OK;
        });
    }

    HRESULT SetLanguage(int32_t lcid) override
    {
        return call(48, "SetLanguage", QString::number(lcid), {}, [&](ImageSession& s) {
            // The language is stored and saved even when no port has been set.
            s.settings().set(QStringLiteral("language"), lcid);
            return save(s);
        });
    }

private:
    // Phone commands reach the phone only on the port it hangs on.
    HRESULT connected(ImageSession& s) const
    {
        // The phone's port is read from the settings at each command and is COM1 where none is
        // given. If it reads " COM2 ", an object set to "com2" is connected.
        const QString phonePort = s.settings().text(QStringLiteral("port"), QStringLiteral("COM1")).trimmed();
        // The empty case needs its own test: a blank "port" setting would otherwise match an
        // object on which no port was ever set.
        if (m_port.isEmpty() || m_port.compare(phonePort, Qt::CaseInsensitive) != 0) {
            // Leaves a text for the caller beside the code, telling a port never set from one on
            // which no phone answers.
            com::SetErrorInfo(com::ErrorInfo{
                m_port.isEmpty() ? QStringLiteral("No port is set for the mobile.")
                                 : QStringLiteral("No mobile answers on %1.").arg(m_port),
                QStringLiteral("RLX.ATCPhone")});
            return code::NOCONNECTION;
        }
        return com::S_OK;
    }

    static bool inCalendar(ImageSession& s, int32_t index)
    {
        // First and last entry both count; with 1 to 50, 0 and 51 are refused.
        const PhoneDescription d = s.description();
        return index >= d.calendarFirst && index <= d.calendarLast;
    }

    // Shared by the commands that change settings: they set their values first and then answer
    // with the result of this save.
    static HRESULT save(ImageSession& s) { return s.saveSettings() ? com::S_OK : code::PHONEFAILURE; }

    // The common body of the commands that return one text; out is written only after the
    // connection and the pointer have been tested.
    HRESULT textOf(int position, const char* method, QString PhoneDescription::*member, BSTR* out)
    {
        return call(position, method, {}, {}, [&](ImageSession& s) {
            if (const HRESULT r = connected(s); r != com::S_OK)
                return r;
            if (!out)
                return com::E_POINTER;
            *out = s.description().*member;
            return com::S_OK;
        });
    }

    HRESULT simple(int position, const char* method)
    {
        return call(position, method, {}, {}, [&](ImageSession& s) { return connected(s); });
    }

    // Empty until the first successful SetPort, and until then the phone commands fail.
    QString m_port; // the port given by SetPort
};

} // namespace

// A new object has no port, so its user must call SetPort before the first phone command.
com::ComPtr<com::IUnknown> newAtcPhone(const Served& served, std::optional<int32_t> generation)
{
    return std::make_shared<AtcPhone>(served, generation);
}

} // namespace rlx::detail
