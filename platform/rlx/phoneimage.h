#pragma once
// The simulated phone: its whole state is one folder, the phone image.
//
//   phone.ini            "key=value" lines: the phone's description and settings
//   telecom/cal/<i>.vcs  calendar entries (Windows-1252 bytes)
//   telecom/pb/<n>.vcf   contacts, with telecom/pb/info.log (CR LF "KEY:VALUE")
//   picture.bmp          the phone's picture
//   melody/<slot>.mid    the melody slots
//   faults.txt           the fault plan
//   .lock                locked for the whole of every operation; holds the
//                        image's change count (imagelock_p.h)
//   .tmp/                files being written, renamed into place when whole, and
//                        the marks of processes changing the phone book
//
// Every operation locks the image and reads its state from disk, so several
// objects, threads and processes can share one image.

#include "platform/com/hresult.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace rlx {

struct PhoneDescription {
    QString manufacturer = QStringLiteral("Orvanta");
    QString model = QStringLiteral("M62");
    QString port = QStringLiteral("COM1");       // the port the phone hangs on
    QString ports = QStringLiteral("COM1;COM3"); // the PC's ports
    int32_t calendarFirst = 1;
    int32_t calendarLast = 100;
    int32_t calendarTextLimit = 1024; // characters
    int32_t phonebookCapacity = 250;
    int32_t pictureWidth = 101;
    int32_t pictureHeight = 64;
    int32_t pictureDepth = 1;
    // Tones 1 to 40 are the phone's own, 41 and 42 play what the melody
    // slots 1 and 0 hold (the PC writes a slot counted from the last
    // user-defined tone down to 0).
    int32_t toneFirst = 1;
    int32_t toneLast = 42;
    int32_t volumeFirst = 0;
    int32_t volumeLast = 5;
    int32_t melodyFirst = 0;
    int32_t melodyLast = 1;
    int32_t soundMode = 17; // ring on, vibration on
    int32_t tone = 1;
    int32_t volume = 3;
    int32_t language = 2057;
    bool strict = false; // refuse calendar writes to occupied places
    // The phone hands a 1-bit picture back with black and white swapped (the
    // PC inverts what it reads from such a phone).
    bool pictureInverted = false;
};

class PhoneImage {
public:
    explicit PhoneImage(QString dir);

    // Creates the folder structure, phone.ini and an info.log of an empty
    // phone book; raises vb::Error when it can't (also when an image exists
    // there already, or the description is not one a phone can have: a
    // range out of order, a text with a control character).
    static PhoneImage create(const QString& dir, const PhoneDescription& description = {});

    const QString& dir() const { return m_dir; }
    bool exists() const;
    // The description phone.ini holds (the defaults without an image);
    // raises vb::Error when phone.ini breaks the rules that create applies.
    PhoneDescription description() const;

    // The same checks and effects as IATC::WriteCalendarEntry and as writing
    // "new.vcf" through the file store (without the port and the fault plan).
    com::HRESULT addCalendarEntry(int32_t index, const QString& text);
    com::HRESULT addCard(const QString& text, QString* storedName = nullptr);
    // As IATC::WritePicture with BMP bytes, and IATC::WriteMelody.
    com::HRESULT setPicture(const QByteArray& bmp);
    com::HRESULT addMelody(int32_t slot, const QByteArray& midi);

    // Every entry as text in a stable order: the description, the calendar by
    // index, the phone book by number, info.log, the picture's and the
    // melodies' sizes. Control characters but TAB are shown as "\xHH".
    // Entries that are links are not followed (a folder or a named file that
    // is one refuses the dump with E_ACCESSDENIED).
    com::HRESULT dump(QString* text) const;

    // Validates and replaces the fault plan; false with an error text for a
    // bad rule (the plan is then unchanged).
    bool setFaultPlan(const QStringList& rules, QString* error = nullptr);
    // Validates the rules and appends them to the plan in one locked step, so
    // counters that calls change meanwhile and rules other processes add are
    // kept.
    bool addFaultRules(const QStringList& rules, QString* error = nullptr);
    QStringList faultPlan() const;

private:
    bool writeFaultPlan(const QStringList& rules, bool append, QString* error);

    QString m_dir;
};

} // namespace rlx
