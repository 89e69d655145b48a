// The simulated phone server through its interfaces, as clients see it:
// objects made with CoCreateInstance on a phone image of the test's own.

#include "platform/rlx/server_p.h"
#include "platform/rlx/tests/serverfixture.h"
#include "platform/testsupport/waiting.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <thread>
#include <time.h>

namespace {

using namespace com;

using rlxtest::RlxServerTest;

// Drives the simulated phone through its client interfaces and compares each result with what the
// call leaves in the image folder m_dir, in a listing or in the call log. phone() and store() hand
// out objects on the current image, useImage() puts another image in place, m_image changes the
// image directly and file() reads its raw bytes. Objects belong to the thread and the registration
// they were made under, so a test that changes either one fetches new objects, unless the old ones
// are its subject. Fault plans and phone.ini settings live in the image, which lets one object,
// thread or program change what another object's next call does.
TEST_F(RlxServerTest, CalendarPlaces)
{
    auto atc = phone();
    BSTR text;
    EXPECT_EQ(atc->ReadCalendarEntry(1, &text), rlx::code::NOTFOUND);
    EXPECT_EQ(atc->DeleteCalendarEntry(1), rlx::code::NOTFOUND);
    // Places run from 1 to 100, so these are the neighbours just outside and a negative one. An
    // index out of range gives INVALIDINDEX, while an empty place within the range, like 1 above,
    // gives NOTFOUND.
    for (const int32_t index : {0, 101, -1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(atc->ReadCalendarEntry(index, &text), rlx::code::INVALIDINDEX);
        EXPECT_EQ(atc->WriteCalendarEntry(index, QStringLiteral("x")), rlx::code::INVALIDINDEX);
        EXPECT_EQ(atc->DeleteCalendarEntry(index), rlx::code::INVALIDINDEX);
    }

    const struct {
        const char* name;
        QString text;
        HRESULT result;
    } writes[] = {
        {"plain with CR LF TAB", QStringLiteral("BEGIN:VCALENDAR\r\n\tCaf\u00E9 \u20AC\r\n"), S_OK},
        {"at the limit", QString(1024, u'a'), S_OK},
        {"beyond the limit", QString(1025, u'a'), rlx::code::TEXTTOOLONG},
        {"control character", QStringLiteral("a\u0001b"), rlx::code::INVCHARINTEXT},
        {"C1 control character", QStringLiteral("a\u0081b"), rlx::code::INVCHARINTEXT},
        {"no Windows-1252 form", QStringLiteral("a\u4E00b"), rlx::code::INVCHARINTEXT},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        // All rows write to place 100, and a later accepted text replaces the earlier one. ASSERT
        // stops the test here because the read below would otherwise compare with the text of an
        // earlier row.
        ASSERT_EQ(atc->WriteCalendarEntry(100, w.text), w.result);
        if (w.result == S_OK) {
            ASSERT_EQ(atc->ReadCalendarEntry(100, &text), S_OK);
            EXPECT_EQ(text, w.text);
        }
    }
    // The row of 1024 characters is the last one accepted. The four refused writes after it must
    // leave its file as it was, neither cut nor emptied.
    EXPECT_EQ(file("telecom/cal/100.vcs"), QByteArray(1024, 'a'));
    ASSERT_EQ(atc->WriteCalendarEntry(1, QStringLiteral("Caf\u00E9")), S_OK);
    // Text is stored in Windows-1252, one byte a character: U+00E9 becomes the single byte E9, so
    // the file has four bytes where UTF-8 would need five.
    EXPECT_EQ(file("telecom/cal/1.vcs"), QByteArray("Caf\xE9"));
    EXPECT_EQ(atc->DeleteCalendarEntry(1), S_OK);
    EXPECT_EQ(atc->ReadCalendarEntry(1, &text), rlx::code::NOTFOUND);

    rlx::PhoneDescription strict;
    // A strict phone refuses to write over a place in use: the second write to place 5 fails with
    // MEMORYFAILURE, where the phone above let place 100 be overwritten.
    strict.strict = true;
    useImage(strict);
    // The object must be fetched again, since the earlier one stays with the phone it was
    // registered for.
    atc = phone();
    EXPECT_EQ(atc->WriteCalendarEntry(5, QStringLiteral("a")), S_OK);
    EXPECT_EQ(atc->WriteCalendarEntry(5, QStringLiteral("b")), rlx::code::MEMORYFAILURE);
}

// Another phone on the same server (the host's choice of phone image): the
// objects made before reach it from their next call on, as new ones do; a
// new registration leaves the objects of the old one on their phone.
TEST_F(RlxServerTest, AnotherPhoneOnTheServerIsWhatItsObjectsReach)
{
    auto before = phone();
    const QString first = m_dir;
    rlx::PhoneDescription other;
    other.model = QStringLiteral("Z88");
    const QString second = home() + QStringLiteral("/other");
    rlx::PhoneImage::create(second, other);
    rlx::servePhone(second);
    BSTR name;
    ASSERT_EQ(before->GetPhoneName(&name), S_OK);
    EXPECT_EQ(name, QStringLiteral("Z88"));
    // The write goes through the object made before the switch. Tone 5 must arrive in the second
    // image, while the first keeps its tone 1.
    EXPECT_EQ(before->SetRingTone(5, 2), S_OK);
    EXPECT_EQ(rlx::PhoneImage(second).description().tone, 5);
    EXPECT_EQ(rlx::PhoneImage(first).description().tone, 1);
    ASSERT_EQ(phone()->GetPhoneName(&name), S_OK);
    EXPECT_EQ(name, QStringLiteral("Z88"));

    // Back to the first phone: the same objects follow again.
    rlx::servePhone(first);
    ASSERT_EQ(before->GetPhoneName(&name), S_OK);
    EXPECT_EQ(name, QStringLiteral("M62"));

    // useImage() registers anew, unlike servePhone() above. The new image is a Z88, so the M62
    // read below shows that the old object did not move to it.
    useImage(other);
    ASSERT_EQ(before->GetPhoneName(&name), S_OK);
    EXPECT_EQ(name, QStringLiteral("M62"));
}

// Another image put at the image's path between two calls, the old one
// moved aside or taken away: the next call reaches the new image, never the
// folder the thread's last call had open.
TEST_F(RlxServerTest, AnImagePutAtTheSamePathIsWhatTheNextCallReaches)
{
    const struct {
        const char* name;
        bool movedAside;
    } cases[] = {
        {"the old image moved aside", true},
        {"the old image taken away", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useImage(rlx::PhoneDescription{});
        auto s = store();
        auto atc = phone();
        // This first write makes the session work in the old folder and uses up number 1 there, so
        // anything the session remembers about the old book would show in the checks below.
        EXPECT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "old phone"), S_OK);
        const QString aside = m_dir + QStringLiteral(".old");
        if (c.movedAside)
            ASSERT_TRUE(QDir().rename(m_dir, aside));
        else
            ASSERT_TRUE(QDir(m_dir).removeRecursively());
        rlx::PhoneDescription other;
        other.model = QStringLiteral("Z88");
        rlx::PhoneImage::create(m_dir, other);
        BSTR name;
        // Neither object is made again and SetPort is not repeated; the call has to find the new
        // folder by itself.
        ASSERT_EQ(atc->GetPhoneName(&name), S_OK);
        EXPECT_EQ(name, QStringLiteral("Z88"));
        EXPECT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "new phone"), S_OK);
        // The new image's book is empty, so its first card is 1.vcf. Had the store gone on
        // counting from the old book, the card would be 2.vcf.
        EXPECT_EQ(file("telecom/pb/1.vcf"), "new phone");
        if (c.movedAside) {
            // The folder moved aside must still hold just the card written before the move; a
            // second one would mean that the last write followed the old folder.
            EXPECT_EQ(QDir(aside + QStringLiteral("/telecom/pb")).entryList({QStringLiteral("*.vcf")}),
                      QStringList({"1.vcf"}));
        }
    }
}

TEST_F(RlxServerTest, PortRules)
{
    // Made without the fixture's phone(), which would already have set COM1, so that the state
    // before any SetPort can be seen.
    auto atc = make<rlx::IATC>(rlx::CLSID_ATCPhone);
    BSTR text;
    EXPECT_EQ(atc->GetManufacturer(&text), rlx::code::NOCONNECTION);
    EXPECT_EQ(atc->SetPort(QStringLiteral("COM9")), E_INVALIDARG);
    EXPECT_EQ(atc->SetPort(QString()), E_INVALIDARG);
    // A port of the PC, but not the phone's.
    EXPECT_EQ(atc->SetPort(QStringLiteral(" com3 ")), S_OK);
    // SetPort took the name despite its blanks and small letters, but accepting a port does not
    // mean that a phone answers there. The calls that need one still fail.
    EXPECT_EQ(atc->GetManufacturer(&text), rlx::code::NOCONNECTION);
    // Settings that need no phone.
    EXPECT_EQ(atc->SetLanguage(1031), S_OK);
    // The language reached the image although the object is still set to COM3, where
    // GetManufacturer has just failed.
    EXPECT_EQ(m_image->description().language, 1031);
    EXPECT_EQ(atc->SetPort(QStringLiteral("com1")), S_OK);
    EXPECT_EQ(atc->GetManufacturer(&text), S_OK);
    EXPECT_EQ(text, QStringLiteral("Orvanta"));
    EXPECT_EQ(atc->GetPhoneName(&text), S_OK);
    EXPECT_EQ(text, QStringLiteral("M62"));

    auto ports = make<rlx::IRLXPorts>(rlx::CLSID_RLXPorts);
    int32_t count = 0;
    EXPECT_EQ(ports->GetPortList(&text, 5, &count), S_OK);
    // The ports come back as one string joined by semicolons, with their number in a separate
    // output.
    EXPECT_EQ(text, QStringLiteral("COM1;COM3"));
    EXPECT_EQ(count, 2);
}

TEST_F(RlxServerTest, RangesAndSettingsRoundTrip)
{
    auto atc = phone();
    const struct {
        int32_t kind;
        HRESULT result;
        int32_t low, high;
    } ranges[] = {{rlx::RangeVolume, S_OK, 0, 5},
                  {rlx::RangeRingTone, S_OK, 1, 42},
                  {rlx::RangeMelodySlot, S_OK, 0, 1},
                  {rlx::RangeCalendar, S_OK, 1, 100},
                  {5, E_INVALIDARG, -7, -7}};
    // Both outputs start at -7, a value outside the ranges expected here. The row for kind 5
    // expects -7 back, which shows that a refused call leaves its outputs untouched.
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.kind);
        int32_t low = -7, high = -7;
        EXPECT_EQ(atc->GetRange(r.kind, &low, &high), r.result);
        EXPECT_EQ(low, r.low);
        EXPECT_EQ(high, r.high);
    }

    int32_t bits = 0, tone = 0, volume = 0;
    EXPECT_EQ(atc->GetSoundMode(&bits), S_OK);
    EXPECT_EQ(bits, rlx::SoundRingOn | rlx::SoundVibrationOn);
    EXPECT_EQ(atc->SetSoundMode(rlx::SoundBeep | rlx::SoundVibrationOff), S_OK);
    // Read back through a second object, which shows that the sound mode is kept by the phone and
    // not by the object that set it.
    EXPECT_EQ(phone()->GetSoundMode(&bits), S_OK);
    EXPECT_EQ(bits, rlx::SoundBeep | rlx::SoundVibrationOff);

    // The limits are those GetRange reported: tone 43 is one above 42, and in the next line volume
    // 6 is one above 5. The accepted call after them uses the edges themselves, tone 42 and volume
    // 0.
    EXPECT_EQ(atc->SetRingTone(43, 3), rlx::code::INVALIDINDEX);
    EXPECT_EQ(atc->SetRingTone(7, 6), rlx::code::INVALIDINDEX);
    EXPECT_EQ(atc->SetRingTone(42, 0), S_OK);
    EXPECT_EQ(atc->GetRingTone(&tone, &volume), S_OK);
    EXPECT_EQ(tone, 42);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(atc->PlayRingTone(), S_OK);
    EXPECT_EQ(atc->StopRingTone(), S_OK);

    // The length is given because the data holds NUL bytes; without it QByteArray would stop at
    // the first one and keep just "MThd".
    const QByteArray midi("MThd\0\0\0\6\0\0\0\1\0\x60", 14);
    // Slots are 0 and 1, so 2 is the first one out of range. Of the next two calls, one has no
    // stream and the other has content that does not start like a MIDI file.
    EXPECT_EQ(atc->WriteMelody(2, streamFromBytes(midi).get()), rlx::code::INVALIDINDEX);
    EXPECT_EQ(atc->WriteMelody(1, nullptr), E_POINTER);
    EXPECT_EQ(atc->WriteMelody(1, streamFromBytes("RIFF").get()), E_INVALIDARG);
    auto stream = streamFromBytes(midi);
    stream->Seek(5, STREAM_SEEK_SET, nullptr); // the whole stream counts, not the rest
    EXPECT_EQ(atc->WriteMelody(0, stream.get()), S_OK);
    // All 14 bytes must be there. Reading on from position 5, where the stream was left, would
    // have stored just the last nine.
    EXPECT_EQ(file("melody/0.mid"), midi);
    // WriteMelody asks the stream for its Stat and hands a failure there on to the caller
    // unchanged, rather than turning it into a code of its own.
    failStreamStat(E_OUTOFMEMORY);
    EXPECT_EQ(atc->WriteMelody(1, streamFromBytes(midi).get()), E_OUTOFMEMORY);

    VARIANT validity = variantFromBytes(QByteArray::fromHex("0c000000000000000000000000000000"));
    // The validity has to be a block of the right size: these five bytes are refused, the 16 bytes
    // above are taken.
    EXPECT_EQ(atc->SetSMSOptions(variantFromBytes("short"), QString()), E_INVALIDARG);
    // phone.ini holds one setting a line, so a line break within the number would split the entry.
    // The call refuses it before anything is stored.
    EXPECT_EQ(atc->SetSMSOptions(validity, QStringLiteral("+49\n1")), E_INVALIDARG);
    EXPECT_EQ(atc->SetSMSOptions(validity, QStringLiteral("+491710760000")), S_OK);
    // The validity is stored as hex digits in small letters and the centre's number as plain text
    // on the line after it.
    EXPECT_TRUE(file("phone.ini")
                    .contains("sms-validity=0c000000000000000000000000000000\n"
                              "sms-centre=+491710760000\n"));
}

// Each call takes phone.ini's settings as the file stands: changed in place
// with the same size at once after a call (its times need not move), and
// again after it has stood still for a while.
TEST_F(RlxServerTest, EachCallTakesPhoneIniAsItStands)
{
    auto atc = phone();
    // Changes one digit within the existing file. The match begins at the line break, and
    // "\ntone=" has six characters, so at + 6 is the digit itself. This works for tones of one
    // digit only: a longer one in the file or in the argument would need a change of size. A
    // failed ASSERT in here leaves the lambda, not the test.
    const auto setTone = [&](int tone) {
        QFile f(m_dir + QStringLiteral("/phone.ini"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray text = f.readAll();
        const qsizetype at = text.indexOf("\ntone=");
        ASSERT_GE(at, 0);
        text[at + 6] = char('0' + tone);
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(text), text.size()); // the same file, the same size
    };
    int32_t tone = 0, volume = 0;
    // Two changes directly after each other: the second follows a call that has just read the
    // file, at a moment when size and perhaps times look the same as before.
    for (const int wanted : {4, 7}) {
        setTone(wanted);
        EXPECT_EQ(atc->GetRingTone(&tone, &volume), S_OK);
        EXPECT_EQ(tone, wanted);
    }
    QThread::msleep(250);
    EXPECT_EQ(atc->GetRingTone(&tone, &volume), S_OK);
    EXPECT_EQ(tone, 7);
    EXPECT_EQ(atc->GetRingTone(&tone, &volume), S_OK); // the settled file, known
    EXPECT_EQ(tone, 7);
    // By now the file has been read twice in its settled state. Settings remembered from those
    // reads must give way as soon as the file is written again.
    setTone(2);
    EXPECT_EQ(atc->GetRingTone(&tone, &volume), S_OK);
    EXPECT_EQ(tone, 2);
}

TEST_F(RlxServerTest, PictureRoundTrip)
{
    auto atc = phone();
    VARIANT picture;
    EXPECT_EQ(atc->ReadPicture(&picture), rlx::code::NOTFOUND);
    // Bytes that do not start like a bitmap are refused, and so, in the next line, is a VARIANT
    // that holds a number instead of bytes. An empty VARIANT is no error: it deletes the picture,
    // even when there is none.
    EXPECT_EQ(atc->WritePicture(variantFromBytes("GIF89a")), E_INVALIDARG);
    EXPECT_EQ(atc->WritePicture(variantFromI4(1)), E_INVALIDARG);
    EXPECT_EQ(atc->WritePicture(VARIANT{}), S_OK); // deleting no picture
    // Six bytes beginning with "BM" are enough for the phone, which asks for no complete header.
    // The length is given because of the NUL bytes.
    const QByteArray bmp("BM\x3e\0\0\0", 6);
    EXPECT_EQ(atc->WritePicture(variantFromBytes(bmp)), S_OK);
    ASSERT_EQ(atc->ReadPicture(&picture), S_OK);
    QByteArray back;
    EXPECT_TRUE(bytesFromVariant(picture, &back));
    EXPECT_EQ(back, bmp);
    EXPECT_EQ(atc->WritePicture(VARIANT{}), S_OK);
    EXPECT_EQ(atc->ReadPicture(&picture), rlx::code::NOTFOUND);
}

TEST_F(RlxServerTest, APhoneThatInvertsHandsBackItsOneBitPictureWithBlackAndWhiteSwapped)
{
    rlx::PhoneDescription inverting;
    inverting.pictureInverted = true;
    useImage(inverting);
    auto atc = phone();
    // Header, then the two palette entries (white, black) and one row.
    QByteArray mono(62, '\0');
    // The fields follow the BMP layout: the signature, at offset 14 the size of the info header
    // (40), at 28 the bits per pixel. File header and info header take 14 + 40 = 54 bytes, so the
    // palette of two entries of four bytes fills 54 to 61.
    mono[0] = 'B';
    mono[1] = 'M';
    mono[14] = 40;
    mono[28] = 1;
    mono.replace(54, 8, QByteArray("\xff\xff\xff\0\0\0\0\0", 8));
    // One row of pixels; rows in a bitmap are padded to a multiple of four bytes.
    mono += QByteArray("\x80\0\0\0", 4);
    QByteArray swapped = mono;
    // The colours are swapped by exchanging the two palette entries; the pixel bits stay as they
    // are.
    swapped.replace(54, 8, QByteArray("\0\0\0\0\xff\xff\xff\0", 8));
    // The same bytes with another colour depth. They must come back unchanged, since the swap is
    // for pictures of one bit a pixel.
    QByteArray eightBit = mono;
    eightBit[28] = 8;
    struct Case {
        const char* name;
        QByteArray stored;
        QByteArray read;
    };
    const Case cases[] = {
        {"1 bit", mono, swapped},
        {"8 bits", eightBit, eightBit},
        {"cut short", mono.left(58), mono.left(58)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(atc->WritePicture(variantFromBytes(c.stored)), S_OK);
        // The image keeps the picture as it was written. The swap happens in ReadPicture, so a
        // program looking at the file sees the original. The picture cut at 58 bytes has just the
        // first palette entry left, and it is read back without any swap.
        EXPECT_EQ(file("picture.bmp"), c.stored);
        VARIANT picture;
        ASSERT_EQ(atc->ReadPicture(&picture), S_OK);
        QByteArray back;
        EXPECT_TRUE(bytesFromVariant(picture, &back));
        EXPECT_EQ(back, c.read);
    }
    EXPECT_TRUE(file("phone.ini").contains("picture-inverted=1\n"));
}

TEST_F(RlxServerTest, ANumberTakenInAnotherLetterCaseIsSkippedWhoeverTookIt)
{
    // After enough adds the phone knows its book; "41.VCF" then comes through
    // the same store, from a session on another thread, or from a program
    // that writes the folder itself, which takes no lock: known once a
    // change under the lock (here another store's) has followed it.
    const struct {
        const char* name;
        // Puts 41.VCF into the book. Each case runs against a fresh image, in which the cards 1 to
        // 40 have been added.
        std::function<void()> take;
    } cases[] = {
        {"this store", [&] { EXPECT_EQ(write(*store(), "\\telecom\\pb\\41.VCF", "forty-one"), S_OK); }},
        {"another thread",
         [&] { std::thread([&] { EXPECT_EQ(write(*store(), "\\telecom\\pb\\41.VCF", "forty-one"), S_OK); }).join(); }},
        {"a program writing the folder",
         [&] {
             const QString book = m_dir + QStringLiteral("/telecom/pb");
             QFile card(book + QStringLiteral("/41.VCF"));
             ASSERT_TRUE(card.open(QIODevice::WriteOnly));
             card.write("forty-one");
             card.close();
             // The note goes to the calendar folder, not to the phone book: a change anywhere in
             // the image made under the lock is enough for the card written past the store to be
             // noticed.
             std::thread([&] { EXPECT_EQ(write(*store(), "\\telecom\\cal\\note.txt", "a note"), S_OK); }).join();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useImage(rlx::PhoneDescription{});
        // These adds take the numbers 1 to 40, which makes 41 the next one due.
        for (int n = 1; n <= 40; ++n)
            EXPECT_EQ(m_image->addCard(QStringLiteral("card")), S_OK);
        c.take();
        QString name;
        EXPECT_EQ(m_image->addCard(QStringLiteral("forty-two"), &name), S_OK);
        // 41 is skipped because 41.VCF is the same name to the phone. A comparison that minds
        // letter case would have made a second card, 41.vcf, beside it.
        EXPECT_EQ(name, "42.vcf");
        // The question mark stands for exactly one character, so 4.vcf, which is in the book too,
        // is not listed. The other program's file keeps its own spelling.
        EXPECT_EQ(list(*store(), "\\telecom\\pb\\4?.vcf"), QStringList({"40.vcf", "41.VCF", "42.vcf"}));
    }
}

TEST_F(RlxServerTest, InfoLogChangedByAnotherProgramIsReadAsItIsNow)
{
    auto s = store();
    // Reads info.log through OpenFile, so that the comparison is with what a client gets from the
    // server and not with the bytes on disk.
    const auto infoRead = [&] {
        ComPtr<IStream> opened;
        QByteArray bytes;
        EXPECT_EQ(s->OpenFile("\\telecom\\pb\\info.log", &opened), S_OK);
        EXPECT_EQ(readAllBytes(opened.get(), &bytes), S_OK);
        return bytes;
    };
    EXPECT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "one"), S_OK);
    EXPECT_EQ(infoRead(), bookInfo(1, 1));
    // Rewritten in place at once, to the same size.
    QFile info(m_dir + QStringLiteral("/telecom/pb/info.log"));
    ASSERT_TRUE(info.open(QIODevice::ReadWrite));
    // write() returns the number of bytes written, so this also checks that both contents have the
    // same length. If they differed, the size alone would give the change away and the test would
    // show less.
    ASSERT_EQ(info.write(bookInfo(2, 2)), bookInfo(1, 1).size());
    info.close();
    EXPECT_EQ(infoRead(), bookInfo(2, 2));
    EXPECT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "three"), S_OK);
    // The number follows the rewritten info.log: its last number 2 gives 3 here, although 1.vcf is
    // the only card in the folder.
    EXPECT_EQ(file("telecom/pb/3.vcf"), "three");
    // The card count too goes on from the rewritten file, 2 + 1 = 3, while the folder holds just
    // two cards, 1.vcf and 3.vcf.
    EXPECT_EQ(infoRead(), bookInfo(3, 3));
}

TEST_F(RlxServerTest, EachCallThatChangesTheImageCountsOnceAlsoWhenCallsFollowEachOther)
{
    // The count belongs to the image folder and need not start at zero, so the test compares with
    // its value before the writes.
    const std::optional<uint64_t> before = rlx::imageChangeCount(m_dir);
    ASSERT_TRUE(before);
    auto s = store();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "card"), S_OK);
    EXPECT_EQ(list(*s, "\\telecom\\pb\\*.vcf").size(), 5);
    // Five writes add exactly five, although each also brings info.log up to date. Making the
    // store and listing the cards add nothing.
    EXPECT_EQ(rlx::imageChangeCount(m_dir), *before + 5);
}

TEST_F(RlxServerTest, NewCardsTakeTheNextFreeNumberAndKeepInfoLog)
{
    auto s = store();
    EXPECT_EQ(info(), bookInfo(0, 0));
    // An explicit new name counts; replacing it does not.
    EXPECT_EQ(write(*s, "\\telecom\\pb\\2.vcf", "two"), S_OK);
    EXPECT_EQ(write(*s, "\\TELECOM\\PB\\2.VCF", "two again"), S_OK);
    EXPECT_EQ(file("telecom/pb/2.vcf"), "two again");
    // The first figure is the number of cards, the second the last number given to a new.vcf.
    // Writing 2.vcf by name raises the first and leaves the second at 0.
    EXPECT_EQ(info(), bookInfo(1, 0));

    EXPECT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "a"), S_OK);
    EXPECT_EQ(info(), bookInfo(2, 1));
    EXPECT_EQ(write(*s, "\\telecom\\pb\\NEW.VCF", "b"), S_OK); // 2.vcf is in use
    EXPECT_EQ(file("telecom/pb/1.vcf"), "a");
    EXPECT_EQ(file("telecom/pb/3.vcf"), "b");
    // The last number was 1, 2 is taken by the card written by name, so the new card became 3 and
    // the second figure jumps from 1 to 3.
    EXPECT_EQ(info(), bookInfo(3, 3));

    EXPECT_EQ(s->DeleteFile("\\telecom\\pb\\1.vcf"), S_OK);
    EXPECT_EQ(s->DeleteFile("\\telecom\\pb\\1.vcf"), HRESULT_FILE_NOT_FOUND);
    // Deleting lowers the count from 3 to 2 but leaves the last number at 3. The next new card is
    // therefore 4.vcf, and the freed number 1 is not given out again.
    EXPECT_EQ(info(), bookInfo(2, 3));
    EXPECT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "c"), S_OK);
    EXPECT_EQ(file("telecom/pb/4.vcf"), "c");

    // The phone keeps info.log itself.
    EXPECT_EQ(write(*s, "\\telecom\\pb\\info.log", "x"), E_ACCESSDENIED);
    EXPECT_EQ(s->DeleteFile("\\telecom\\pb\\Info.Log"), E_ACCESSDENIED);
    // File contents must come as bytes; a string is refused. The info.log read below shows 3 cards
    // and last number 4, so the refused call used up no number.
    EXPECT_EQ(s->WriteFile("\\telecom\\pb\\new.vcf", variantFromBstr("text"), 0), E_INVALIDARG);

    ComPtr<IStream> opened;
    ASSERT_EQ(s->OpenFile("\\Telecom\\PB\\INFO.LOG", &opened), S_OK);
    QByteArray bytes;
    EXPECT_EQ(readAllBytes(opened.get(), &bytes), S_OK);
    EXPECT_EQ(bytes, bookInfo(3, 4));
    EXPECT_EQ(s->OpenFile("\\telecom\\pb\\9.vcf", &opened), HRESULT_FILE_NOT_FOUND);
    // A missing folder and a missing file have different codes: Win32 error 3, path not found, as
    // against file not found in the line before.
    EXPECT_EQ(s->OpenFile("\\telecom\\none\\9.vcf", &opened), HResultFromWin32(3));
}

// Files opened one after another each give their own bytes, whether the
// streams of the files before are still held or let go first: larger and
// smaller than the file before, and empty.
TEST_F(RlxServerTest, FilesOpenedOneAfterAnotherGiveTheirOwnBytes)
{
    auto s = store();
    QByteArray large(200 * 1024, Qt::Uninitialized);
    // The pattern repeats every 23 bytes, out of step with blocks whose size is a power of two, so
    // a block read twice or from the wrong place would show.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char('a' + i % 23);
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("1.vcs"), large},       {QStringLiteral("2.vcs"), QByteArray("small")},
        {QStringLiteral("3.vcs"), QByteArray()}, {QStringLiteral("4.vcs"), large.left(4097)},
        {QStringLiteral("5.vcs"), QByteArray("x")},
    };
    for (const auto& [name, bytes] : files)
        ASSERT_EQ(write(*s, QStringLiteral("\\telecom\\cal\\") + name, bytes), S_OK);
    // Indexes into files. Large, small and empty files follow each other in both directions, and
    // 0, 1 and 3 are opened again after others, so bytes or a length left over from the file
    // before would be noticed.
    const QList<int> order = {0, 1, 2, 0, 3, 4, 3, 1};
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held);
        std::vector<ComPtr<IStream>> streams;
        const auto check = [&](const ComPtr<IStream>& opened, int file) {
            QByteArray bytes;
            EXPECT_EQ(readAllBytes(opened.get(), &bytes), S_OK);
            EXPECT_EQ(bytes, files[file].second) << files[file].first.toStdString();
        };
        for (const int file : order) {
            ComPtr<IStream> opened;
            ASSERT_EQ(s->OpenFile(QStringLiteral("\\telecom\\cal\\") + files[file].first, &opened), S_OK);
            if (held)
                streams.push_back(opened);
            else
                check(opened, file);
        }
        // With held set, all eight streams are open before the first is read, so a later opening
        // must not have changed an earlier stream. Without it the vector is empty, since each
        // stream was read at once and let go before the next opening.
        for (size_t i = 0; i < streams.size(); ++i)
            check(streams[i], order[static_cast<qsizetype>(i)]);
    }
}

TEST_F(RlxServerTest, FullPhoneBookRefusesNewCards)
{
    rlx::PhoneDescription small;
    small.phonebookCapacity = 2;
    useImage(small);
    QString name;
    EXPECT_EQ(m_image->addCard("a", &name), S_OK);
    EXPECT_EQ(name, "1.vcf");
    auto s = store();
    EXPECT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "b"), S_OK);
    // In a full book a new card is refused whichever way it comes: as new.vcf, under a free name
    // of its own, or directly through the image.
    EXPECT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "c"), rlx::code::MEMORYFULL);
    EXPECT_EQ(write(*s, "\\telecom\\pb\\7.vcf", "c"), rlx::code::MEMORYFULL);
    EXPECT_EQ(m_image->addCard("c"), rlx::code::MEMORYFULL);
    EXPECT_EQ(write(*s, "\\telecom\\pb\\2.vcf", "b2"), S_OK); // replacing needs no place
    // The refused cards changed neither the count nor the last number. The third argument is the
    // capacity, 2 in this image.
    EXPECT_EQ(info(), bookInfo(2, 2, 2));
    EXPECT_EQ(list(*s, "\\telecom\\pb\\*.vcf"), QStringList({"1.vcf", "2.vcf"}));
}

TEST_F(RlxServerTest, ListingsAndMasks)
{
    auto s = store();
    HRESULT r = E_FAIL;
    VARIANT empty;
    ASSERT_EQ(s->ListFiles("\\telecom\\cal\\*.vcs", 0, &empty), S_OK);
    // An empty listing is still an array, not an empty VARIANT: its first dimension runs from 0 to
    // -1 and so has no rows, the second from 0 to 0, one column. A client's loop from lower to
    // upper bound then simply does not run.
    int32_t lower = -9, upper = -9;
    EXPECT_EQ(SafeArrayGetLBound(empty.parray, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(empty.parray, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, -1);
    EXPECT_EQ(SafeArrayGetUBound(empty.parray, 2, &upper), S_OK);
    EXPECT_EQ(upper, 0);

    for (const char* name : {"10.vcf", "2.vcf", "1.vcf", "12.VCF", "note.txt"})
        ASSERT_EQ(write(*s, QStringLiteral("\\telecom\\pb\\") + name, "12345"), S_OK);
    const struct {
        const char* mask;
        QStringList names;
    } masks[] = {
        {"*.vcf", {"1.vcf", "2.vcf", "10.vcf", "12.VCF"}},
        {"*.VCF", {"1.vcf", "2.vcf", "10.vcf", "12.VCF"}},
        {"1?.vcf", {"10.vcf", "12.VCF"}},
        {"*", {"1.vcf", "2.vcf", "10.vcf", "12.VCF", "info.log", "note.txt"}},
        {"*.vcs", {}},
        {"n*e.*", {"note.txt"}},
        // A star and a plain ending: the names that end so in any case,
        // none shorter than the ending.
        {"*2.vcf", {"2.vcf", "12.VCF"}},
        {"*.TXT", {"note.txt"}},
        {"*note.txt.vcf", {}},
    };
    for (const auto& m : masks) {
        SCOPED_TRACE(m.mask);
        // The expected order is part of the check: 2.vcf comes before 10.vcf because numbers sort
        // by value, and letter case counts neither in the mask nor in the order. An empty match,
        // as for *.vcs, is S_OK.
        EXPECT_EQ(list(*s, QStringLiteral("\\telecom\\pb\\") + m.mask, &r), m.names);
        EXPECT_EQ(r, S_OK);
    }

    // One name asked for, in another case: the file's own name, alone.
    VARIANT v;
    ASSERT_EQ(s->ListFiles("\\telecom\\pb\\12.vcf", 0, &v), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(v.parray, 1, &upper), S_OK);
    EXPECT_EQ(upper, 0);
    EXPECT_EQ(SafeArrayGetUBound(v.parray, 2, &upper), S_OK);
    EXPECT_EQ(upper, 0);
    // The row comes first, then the column, in the order of the dimensions.
    const int32_t nameAt[2] = {0, 0};
    VARIANT name;
    ASSERT_EQ(SafeArrayGetElement(v.parray, nameAt, &name), S_OK);
    EXPECT_EQ(name.vt, VT_BSTR);
    EXPECT_EQ(name.bstrVal, QStringLiteral("12.VCF"));

    list(*s, "\\telecom\\nothing\\*.vcf", &r);
    // A missing folder is an error, unlike a mask that matches nothing in an existing one.
    EXPECT_EQ(r, HResultFromWin32(3));

    // An output holding an array in use is refused and left as it was.
    void* data = nullptr;
    // Accessing the data locks the array, so it can't be freed to make room for a new listing.
    // ListFiles must refuse, leave the pointer alone and keep the lock, which the
    // SafeArrayUnaccessData below then releases.
    ASSERT_EQ(SafeArrayAccessData(v.parray, &data), S_OK);
    SAFEARRAY* held = v.parray;
    EXPECT_EQ(s->ListFiles("\\telecom\\pb\\*.vcf", 0, &v), E_UNEXPECTED);
    EXPECT_EQ(v.parray, held);
    EXPECT_EQ(SafeArrayUnaccessData(v.parray), S_OK);

    // Numbers compare by their value whatever their leading zeros and length
    // (one past what 64 bits hold too), names of one number by what follows
    // it, and the same text apart from its zeros by its characters.
    const QStringList natural{"0.vcs",  "007.vcs", "7.vcs",  "7a.vcs",  "70.vcs", "9999999999999999999.vcs",
                              "12345678901234567890.vcs", "99999999999999999999.vcs", "a9.vcs", "a10.vcs", "B1.vcs"};
    // The files are written last to first, so a listing in the order of creation could not pass.
    for (qsizetype i = natural.size(); i-- > 0;)
        ASSERT_EQ(write(*s, QStringLiteral("\\telecom\\cal\\") + natural[i], "x"), S_OK);
    EXPECT_EQ(list(*s, "\\telecom\\cal\\*.vcs", &r), natural);
}

TEST_F(RlxServerTest, PathsOutsideTheStoreAreRefused)
{
    auto s = store();
    const char* paths[] = {
        "\\telecom\\..\\x",     "\\telecom\\pb\\a/b",  "\\other\\x",        "c:\\telecom\\x",
        "\\telecom\\pb\\a:b",   "\\telecom\\pb\\a\tb", "\\telecom\\pb\\..", "\\telecom\\pb\\.",
        "\\telecom\\pb\\",      "\\telecom\\\\x",      "\\telecom",         "/telecom/pb/1.vcf",
        "\\telecom\\pb\\*.vcf",
        // Names the phone's file system would read without their trailing
        // dots and blanks: "info.log." is info.log, "1.vcf " the card 1.vcf.
        "\\telecom\\pb\\info.log.", "\\telecom\\pb\\1.vcf ", "\\telecom\\pb \\1.vcf",
        "\\telecom\\pb\\a..b",   "\\telecom\\pb\\a?b",   "\\telecom\\pb\\a\177b", // DEL
    };
    // Collected as QString because one of the names added below holds a NUL, at which a plain char
    // pointer would end.
    QStringList all;
    for (const char* p : paths)
        all << QString::fromLatin1(p);
    // A NUL and a control character beyond ASCII.
    for (const char16_t c : {u'\0', u'\u0085'})
        all << QStringLiteral("\\telecom\\pb\\a") + QChar(c);
    for (const QString& p : all) {
        SCOPED_TRACE(p.toStdString());
        ComPtr<IStream> opened;
        EXPECT_EQ(s->OpenFile(p, &opened), E_INVALIDARG);
        // The same, after a file of the folder was opened: the folder part
        // is taken as parsed then, and only the name is checked.
        ASSERT_EQ(s->OpenFile(QStringLiteral("\\telecom\\pb\\info.log"), &opened), S_OK);
        EXPECT_EQ(s->OpenFile(p, &opened), E_INVALIDARG);
        // A write must be refused as well as an opening: it could create the file, which the
        // folder listings at the end would show.
        EXPECT_EQ(write(*s, p, "x"), E_INVALIDARG);
        EXPECT_EQ(s->DeleteFile(p), E_INVALIDARG);
        // A mask is what a listing takes.
        if (!p.contains(u'*') && !p.contains(u'?')) {
            VARIANT v;
            EXPECT_EQ(s->ListFiles(p, 0, &v), E_INVALIDARG);
        }
    }
    // After all the refused writes and deletions, nothing has appeared beside the image folder,
    // and the phone book still holds its info.log alone.
    EXPECT_EQ(QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"phone1"}));
    EXPECT_EQ(QDir(m_dir + "/telecom/pb").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"info.log"}));
}

TEST_F(RlxServerTest, FaultPlanFailsChosenCalls)
{
    // A rule with an unknown result name is refused when the plan is set, not when the call comes;
    // so is times=0 below, a rule that could not take effect.
    EXPECT_FALSE(m_image->setFaultPlan({"ReadCalendarEntry hr=NO_SUCH_NAME"}));
    QString error;
    EXPECT_FALSE(m_image->setFaultPlan({"ReadCalendarEntry times=0 hr=E_FAIL"}, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(
        m_image->setFaultPlan({"# calendar", "ReadCalendarEntry index=3 after=1 times=2 hr=0x80042000",
                               "OpenFile file=INFO.LOG hr=E_ACCESSDENIED"},
                              &error))
        << error.toStdString();
    auto atc = phone();
    auto s = store();
    BSTR text;
    EXPECT_EQ(atc->ReadCalendarEntry(3, &text), rlx::code::NOTFOUND); // after=1 lets it pass
    EXPECT_EQ(atc->ReadCalendarEntry(4, &text), rlx::code::NOTFOUND); // another index
    // The plan comes before the arguments are looked at.
    EXPECT_EQ(atc->ReadCalendarEntry(3, nullptr), rlx::code::PHONEFAILURE);
    // The plan counts down in the image. One call with index 3 used up after=1, so that part is
    // gone, and one failure left times=2 at 1. The call with index 4 did not match and counted for
    // nothing. Comment lines are left out here.
    EXPECT_EQ(m_image->faultPlan(), QStringList({"ReadCalendarEntry index=3 times=1 hr=0x80042000",
                                                 "OpenFile file=INFO.LOG hr=E_ACCESSDENIED"}));
    EXPECT_EQ(atc->ReadCalendarEntry(3, &text), rlx::code::PHONEFAILURE);
    EXPECT_EQ(atc->ReadCalendarEntry(3, &text), rlx::code::NOTFOUND); // spent

    ComPtr<IStream> opened;
    // The rule names INFO.LOG in capitals and still meets this path: file= ignores letter case.
    EXPECT_EQ(s->OpenFile("\\telecom\\pb\\info.log", &opened), E_ACCESSDENIED);
    EXPECT_EQ(s->OpenFile("\\telecom\\pb\\info.log", &opened), E_ACCESSDENIED); // no times: every call
    EXPECT_EQ(s->OpenFile("\\telecom\\pb\\1.vcf", &opened), HRESULT_FILE_NOT_FOUND);
    // The spent calendar rule has been removed, while the rule without times stays. The file
    // itself still begins with its comment line, so counting down does not lose what a person
    // wrote there.
    EXPECT_EQ(m_image->faultPlan(), QStringList({"OpenFile file=INFO.LOG hr=E_ACCESSDENIED"}));
    EXPECT_TRUE(file("faults.txt").startsWith("# calendar\n"));

    // The star matches any method. Making the RLXPorts object does not use the rule up;
    // GetPortList does, so GetPhoneName passes afterwards.
    ASSERT_TRUE(m_image->setFaultPlan({"* times=1 hr=E_OUTOFMEMORY"}));
    int32_t count = 0;
    EXPECT_EQ(make<rlx::IRLXPorts>(rlx::CLSID_RLXPorts)->GetPortList(&text, 5, &count), E_OUTOFMEMORY);
    EXPECT_EQ(atc->GetPhoneName(&text), S_OK);
}

// Sessions of an image whose folder has stood still skip some looks at
// its entries; a fault plan another program puts there, or takes away, is
// still what the next call follows.
TEST_F(RlxServerTest, APlanPutIntoAnImageThatStoodStillIsFollowedAtOnce)
{
    const auto stoodStill = [&] {
        struct stat st {};
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // True once the folder's status last changed more than 300 ms ago; adding or removing an
        // entry renews that time. The nanosecond part may be negative: 1 s and -600,000,000 ns
        // give 1000 - 600 = 400 ms. If stat fails the answer is false and the waiting goes on.
        return ::stat(QFile::encodeName(m_dir).constData(), &st) == 0
               && (now.tv_sec - st.st_ctim.tv_sec) * 1000LL + (now.tv_nsec - st.st_ctim.tv_nsec) / 1'000'000 > 300;
    };
    auto atc = phone();
    BSTR text;
    // The second round begins with an image from which a plan has just been removed, so the
    // session has already seen the file come and go.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(testsupport::waitUntil(stoodStill));
        EXPECT_EQ(atc->GetPhoneName(&text), S_OK);
        // Two calls on the quiet folder give the session the chance to start skipping looks before
        // the plan appears.
        EXPECT_EQ(atc->GetPhoneName(&text), S_OK);
        QFile plan(m_dir + QStringLiteral("/faults.txt"));
        ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
        plan.write("GetPhoneName hr=E_FAIL\n");
        plan.close();
        EXPECT_EQ(atc->GetPhoneName(&text), E_FAIL);
        ASSERT_TRUE(testsupport::waitUntil(stoodStill));
        // The plan's folder is quiet now too, and the rule has no times, so it must go on failing
        // calls until the file is removed.
        EXPECT_EQ(atc->GetPhoneName(&text), E_FAIL);
        ASSERT_TRUE(QFile::remove(m_dir + QStringLiteral("/faults.txt")));
        EXPECT_EQ(atc->GetPhoneName(&text), S_OK);
    }
}

TEST_F(RlxServerTest, RulesAddedWhileCallsCountDownAreAllKept)
{
    // The rule does not fire within 60 calls, but every matching call has to count it down and
    // write the plan back, in competition with the two threads that add rules.
    ASSERT_TRUE(m_image->setFaultPlan({"GetPhoneName after=1000 hr=E_FAIL"}));
    constexpr int kRules = 40;
    constexpr int kCalls = 60;
    const auto addRules = [this](int from) {
        // Each thread works through a PhoneImage of its own on the same folder, as separate
        // programs would. Agreement between them can therefore come only from the image, not from
        // a shared object.
        rlx::PhoneImage image(m_dir);
        for (int i = from; i < from + kRules; ++i)
            EXPECT_TRUE(image.addFaultRules({QStringLiteral("DeleteFile file=%1.vcf hr=E_FAIL").arg(i)}));
    };
    std::thread first(addRules, 0);
    std::thread second(addRules, kRules);
    // The object is made inside the thread because it serves only the thread that made it.
    std::thread calls([this] {
        auto atc = phone();
        BSTR text;
        for (int i = 0; i < kCalls; ++i)
            EXPECT_EQ(atc->GetPhoneName(&text), S_OK);
    });
    first.join();
    second.join();
    calls.join();

    const QStringList plan = m_image->faultPlan();
    // One counting rule and 2 * 40 added ones make 81. A thread that wrote back an outdated plan
    // would have dropped some of them.
    EXPECT_EQ(plan.size(), 1 + 2 * kRules);
    // 1000 - 60 = 940: each call counted exactly once, so no added rule brought back an older
    // count.
    EXPECT_TRUE(plan.contains(QStringLiteral("GetPhoneName after=%1 hr=E_FAIL").arg(1000 - kCalls)));
    for (int i = 0; i < 2 * kRules; ++i)
        EXPECT_TRUE(plan.contains(QStringLiteral("DeleteFile file=%1.vcf hr=E_FAIL").arg(i))) << i;
}

TEST_F(RlxServerTest, ServerGoingAwayStopsEveryOlderObject)
{
    auto atc = phone();
    auto s = store();
    ASSERT_TRUE(m_image->setFaultPlan({"gone after=1"}));
    BSTR text;
    EXPECT_EQ(atc->GetPhoneName(&text), S_OK);
    // With after=1 the first call passes and the second finds the server gone. From then on all
    // older objects fail, including the store, which had made no call yet, and even SetPort can't
    // bring the connection back.
    EXPECT_EQ(atc->GetPhoneName(&text), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(atc->SetPort(QStringLiteral("COM1")), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(s->DeleteFile("\\telecom\\pb\\1.vcf"), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(vbErrorNumber(RPC_S_SERVER_UNAVAILABLE), 462);
    // The gone rule is spent by its one use, so objects made from here on find a working server.
    EXPECT_TRUE(m_image->faultPlan().isEmpty());

    auto fresh = phone();
    EXPECT_EQ(fresh->GetPhoneName(&text), S_OK);
    EXPECT_EQ(store()->DeleteFile("\\telecom\\pb\\1.vcf"), HRESULT_FILE_NOT_FOUND);
    // The server being there again does not revive the old object: a client has to make a new one.
    EXPECT_EQ(atc->GetPhoneName(&text), RPC_S_SERVER_UNAVAILABLE);
}

TEST_F(RlxServerTest, CreationFaults)
{
    // The rule counts creations of its own class only. The first ATCPhone uses up after=1, the
    // RLXPorts in between neither counts nor fails, the second ATCPhone takes the failure, and the
    // third succeeds.
    ASSERT_TRUE(m_image->setFaultPlan({"create class=ATCPhone after=1 times=1 hr=E_OUTOFMEMORY"}));
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(CoCreateInstance(rlx::CLSID_ATCPhone, nullptr, CLSCTX_ALL, &unknown), S_OK);
    EXPECT_EQ(CoCreateInstance(rlx::CLSID_RLXPorts, nullptr, CLSCTX_ALL, &unknown), S_OK);
    EXPECT_EQ(CoCreateInstance(rlx::CLSID_ATCPhone, nullptr, CLSCTX_ALL, &unknown), E_OUTOFMEMORY);
    EXPECT_EQ(CoCreateInstance(rlx::CLSID_ATCPhone, nullptr, CLSCTX_ALL, &unknown), S_OK);

    CLSID byName;
    EXPECT_EQ(CLSIDFromProgID("RLX.FileStore", &byName), S_OK);
    EXPECT_EQ(byName, rlx::CLSID_RLXFileStore);
    rlx::unregisterServer();
    // Without a registration the class itself is unknown, which is a different error from a
    // registered server that has no phone.
    EXPECT_EQ(CoCreateInstance(rlx::CLSID_ATCPhone, nullptr, CLSCTX_ALL, &unknown), REGDB_E_CLASSNOTREG);
}

TEST_F(RlxServerTest, ObjectsServeOnlyTheirThread)
{
    auto atc = phone();
    BSTR text;
    HRESULT there = S_OK;
    HRESULT own = E_FAIL;
    // The same call is made on the object from the main thread and on one made in here. join()
    // comes before the results are looked at, so both are written by then.
    std::thread([&] {
        there = atc->GetPhoneName(&text);
        own = phone()->GetPhoneName(&text);
    }).join();
    EXPECT_EQ(there, RPC_E_WRONG_THREAD);
    EXPECT_EQ(own, S_OK);
}

TEST_F(RlxServerTest, WithoutAnImageTheServerIsThereButNotThePhone)
{
    // The folder does not exist. Registering it and making the objects succeed all the same; the
    // missing phone shows in the calls.
    rlx::registerServer(home() + QStringLiteral("/none"));
    auto atc = make<rlx::IATC>(rlx::CLSID_ATCPhone);
    ASSERT_TRUE(atc);
    EXPECT_EQ(atc->SetPort(QStringLiteral("COM1")), rlx::code::NOCONNECTION);
    ComPtr<IStream> opened;
    EXPECT_EQ(store()->OpenFile("\\telecom\\pb\\info.log", &opened), rlx::code::NOCONNECTION);

    // The object works once the phone is there.
    rlx::PhoneImage::create(home() + QStringLiteral("/none"));
    // It is the object made before the image existed. Its first SetPort failed, so the port has to
    // be set again.
    EXPECT_EQ(atc->SetPort(QStringLiteral("COM1")), S_OK);
}

TEST_F(RlxServerTest, CallLogShowsPositionsArgumentsAndResults)
{
    auto atc = phone();
    BSTR text;
    atc->ReadCalendarEntry(5, &text);
    store()->DeleteFile("\\telecom\\pb\\1.vcf");
    // The first line comes from the fixture's phone(), which sets the port; making an object
    // leaves no line of its own. The number in front is the method's position in its interface,
    // and a call without text or number would have nothing between its name and the arrow.
    EXPECT_EQ(rlx::callLog(),
              QStringList({"7 SetPort \"COM1\" -> S_OK", "37 ReadCalendarEntry 5 -> ATC_E_NOTFOUND",
                           "12 DeleteFile \"\\telecom\\pb\\1.vcf\" -> HRESULT_FILE_NOT_FOUND"}));
    rlx::clearCallLog();
    EXPECT_TRUE(rlx::callLog().isEmpty());
}

// A long run keeps the newest calls, each line as the call was made, across
// the cut that drops the older half: texts of every kind (Latin-1, wider,
// none, a number after them) and results named or not.
TEST_F(RlxServerTest, CallLogKeepsTheNewestCallsWordForWord)
{
    const struct {
        int position;
        const char* method;
        QString text; // %1: the call's number
        // Tells whether the log puts quotation marks around the text. With it an empty text shows
        // as "", as in the DeleteFile row; without it an empty text leaves nothing, as in the
        // GetSoundMode row.
        bool quoted;
        std::optional<int32_t> number;
        HRESULT result;
        QString line;
    } kinds[] = {
        {16, "OpenFile", QStringLiteral("\\telecom\\pb\\%1.vcf"), true, std::nullopt, S_OK,
         QStringLiteral("16 OpenFile \"\\telecom\\pb\\%1.vcf\" -> S_OK")},
        {15, "ListFiles", QStringLiteral("\\telecom\\pb\\caf\u00e9 %1*"), true, 7, HRESULT_FILE_NOT_FOUND,
         QStringLiteral("15 ListFiles \"\\telecom\\pb\\caf\u00e9 %1*\" 7 -> HRESULT_FILE_NOT_FOUND")},
        {38, "WriteCalendarEntry", QStringLiteral("%1 \"\u0416\u00e9\U0001F600\""), false, std::nullopt,
         rlx::code::NOTFOUND, QStringLiteral("38 WriteCalendarEntry %1 \"\u0416\u00e9\U0001F600\" -> ATC_E_NOTFOUND")},
        {45, "GetSoundMode", QString(), false, std::nullopt, hr(0x8004ABCD),
         QStringLiteral("45 GetSoundMode -> 0x8004ABCD")},
        {12, "DeleteFile", QString(), true, std::nullopt, E_ACCESSDENIED,
         QStringLiteral("12 DeleteFile \"\" -> E_ACCESSDENIED")},
    };
    // Just past 20,000, so that the log is cut once and then grows on: 10,007 lines are left,
    // those of the calls 10,000 to 20,006.
    const int calls = 20000 + 7;
    QStringList expected;
    for (int i = 0; i < calls; ++i) {
        const auto& kind = kinds[i % std::size(kinds)];
        // arg() is used only where the text has a %1 to fill; the rows without one pass their text
        // as it is. The call's number in the other lines makes a lost or doubled line visible.
        rlx::detail::LogArguments arguments(kind.text.contains(u"%1") ? kind.text.arg(i) : kind.text);
        arguments.quoted = kind.quoted;
        arguments.number = kind.number;
        rlx::detail::logCall(kind.position, kind.method, std::move(arguments), kind.result);
        // The first 10,000 are dropped at the cut.
        if (i >= 10000)
            expected << (kind.line.contains(u"%1") ? kind.line.arg(i) : kind.line);
    }
    EXPECT_EQ(rlx::callLog(), expected);
    rlx::clearCallLog();
    // quotedPath() has to give the same line as a text with quoted set by hand.
    rlx::detail::logCall(16, "OpenFile", rlx::detail::LogArguments::quotedPath(QStringLiteral("\\telecom\\x")), S_OK);
    EXPECT_EQ(rlx::callLog(), QStringList{QStringLiteral("16 OpenFile \"\\telecom\\x\" -> S_OK")});
}

} // namespace
