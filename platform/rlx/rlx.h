#pragma once
// The phone server: its classes, interfaces and result codes.
//
// The server is simulated by a phone whose whole state is one folder, the
// phone image (phoneimage.h). Every operation locks the image, so several
// objects in one or several processes can share one phone. Each object
// serves only the thread that created it (others get RPC_E_WRONG_THREAD).
// When the image's fault plan lets the server go away, every object made
// before answers RPC_S_SERVER_UNAVAILABLE (error 462 for the caller) and a
// newly created object works again.

#include "platform/com/object.h"
#include "platform/com/stream.h"
#include "platform/com/variant.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace rlx {

using com::BSTR;
using com::HRESULT;

// Class and interface ids.
inline const com::CLSID CLSID_ATCPhone{QStringLiteral("{FFE3F7F9-FC2D-4228-96D5-0EC367DB4FF3}")};
inline const com::IID IID_IATC{QStringLiteral("{27FBC374-1EF2-49C6-BF7C-16BBECE9A056}")};
inline const com::CLSID CLSID_RLXPorts{QStringLiteral("{C2FC4157-CCC9-40A8-A4A1-E10F33E61A79}")};
inline const com::IID IID_IRLXPorts{QStringLiteral("{BB4BC2E2-025E-443E-88F4-24FE6DE8B74E}")};
inline const com::IID IID_IRLXFileStore{QStringLiteral("{D73D7EA7-AD8A-11D3-A271-00105A3B325A}")};
inline const com::CLSID CLSID_RLXFileStore{QStringLiteral("{D73D7EA8-AD8A-11D3-A271-00105A3B325A}")};

// The server's result codes (named by com::phoneResults).
namespace code {
inline constexpr HRESULT PHONEFAILURE = com::hr(0x80042000);
inline constexpr HRESULT NOCONNECTION = com::hr(0x80042001);
inline constexpr HRESULT LINKRESERVED = com::hr(0x80042002);
inline constexpr HRESULT MEMORYFULL = com::hr(0x80042014);
inline constexpr HRESULT INVALIDINDEX = com::hr(0x80042015);
inline constexpr HRESULT NOTFOUND = com::hr(0x80042016);
inline constexpr HRESULT MEMORYFAILURE = com::hr(0x80042017);
inline constexpr HRESULT TEXTTOOLONG = com::hr(0x80042018);
inline constexpr HRESULT INVCHARINTEXT = com::hr(0x80042019);
} // namespace code

// GetRange kinds.
inline constexpr int32_t RangeVolume = 1;
inline constexpr int32_t RangeRingTone = 2;
inline constexpr int32_t RangeMelodySlot = 3;
inline constexpr int32_t RangeCalendar = 4;

// Sound-mode bits.
inline constexpr int32_t SoundRingOn = 1;
inline constexpr int32_t SoundRingOff = 2;
inline constexpr int32_t SoundBeep = 4;
inline constexpr int32_t SoundVibrationOn = 16;
inline constexpr int32_t SoundVibrationOff = 32;
inline constexpr int32_t SoundVibrationShown = 64;

// The phone-command interface, in the order of its method table (the number
// after each is its position).
class IATC : public com::IUnknown {
public:
    virtual HRESULT SetPort(const BSTR& port) = 0;                                              // 7
    virtual HRESULT SetSMSOptions(const com::VARIANT& validity, const BSTR& serviceCentre) = 0; // 8
    virtual HRESULT GetManufacturer(BSTR* manufacturer) = 0;                                    // 10
    virtual HRESULT GetPhoneName(BSTR* model) = 0;                                              // 11
    virtual HRESULT GetRange(int32_t kind, int32_t* low, int32_t* high) = 0;                    // 14
    virtual HRESULT SetSoundMode(int32_t bits) = 0;                                             // 23
    virtual HRESULT SetRingTone(int32_t tone, int32_t volume) = 0;                              // 24
    virtual HRESULT WriteMelody(int32_t slot, com::IStream* midi) = 0;                          // 26
    virtual HRESULT PlayRingTone() = 0;                                                         // 27
    virtual HRESULT StopRingTone() = 0;                                                         // 28
    virtual HRESULT ReadPicture(com::VARIANT* bmp) = 0;                                         // 35
    virtual HRESULT WritePicture(const com::VARIANT& bmp) = 0;                                  // 36
    virtual HRESULT ReadCalendarEntry(int32_t index, BSTR* text) = 0;                           // 37
    virtual HRESULT WriteCalendarEntry(int32_t index, const BSTR& text) = 0;                    // 38
    virtual HRESULT DeleteCalendarEntry(int32_t index) = 0;                                     // 40
    virtual HRESULT GetSoundMode(int32_t* bits) = 0;                                            // 45
    virtual HRESULT GetRingTone(int32_t* tone, int32_t* volume) = 0;                            // 46
    virtual HRESULT SetLanguage(int32_t lcid) = 0;                                              // 48
};

// The port list of the PC.
class IRLXPorts : public com::IUnknown {
public:
    // Port names separated by ";" ("COM1;COM3"); count gets their number.
    virtual HRESULT GetPortList(BSTR* ports, int32_t flags, int32_t* count) = 0; // 8
};

// The phone's file store. Paths are "\telecom\<folder>\<name>".
class IRLXFileStore : public com::IUnknown {
public:
    virtual HRESULT DeleteFile(const BSTR& path) = 0; // 12
    // A two-dimensional VT_ARRAY|VT_VARIANT: dimension 1 the rows from 0,
    // dimension 2 the columns (0 the name, 1 the size in bytes); an empty
    // folder has the upper bound -1 in dimension 1.
    virtual HRESULT ListFiles(const BSTR& folderAndMask, int32_t flags, com::VARIANT* list) = 0; // 15
    // A stream holding all the file's bytes, positioned at 0.
    virtual HRESULT OpenFile(const BSTR& path, com::ComPtr<com::IStream>* file) = 0; // 16
    // bytes: VT_ARRAY|VT_UI1. Creates or replaces the file.
    virtual HRESULT WriteFile(const BSTR& path, const com::VARIANT& bytes, int32_t flags) = 0; // 21
};

// Registers the server's classes (ATCPhone, RLXPorts, the file store, ProgIDs
// "RLX.ATCPhone", "RLX.RLXPorts", "RLX.FileStore") serving the phone image in
// `imageDir` (empty: defaultImageDir()). The names of its result codes are
// the component layer's own (com::phoneResults). `program` is
// the server program the registration names (its LocalServer32): empty when
// the server was not registered by a program.
void registerServer(const QString& imageDir = {}, const QString& program = {});
// Another phone on the registered server: every object it made, and every
// one it makes, serves the phone image in `imageDir` from the next call on
// (registers the server when none is registered).
void servePhone(const QString& imageDir);
// The server program of the present registration (the file store class's);
// none when the server is not registered, empty when no program registered it.
std::optional<QString> registeredProgram();

// The server program's own command line, as running "RLXServer.exe
// -RegServer" or "-UnregServer" does it: argv[0] names the program, an
// existing file called RLXServer.exe; "-RegServer" registers the server
// (serving defaultImageDir()) under that program, "-UnregServer" removes the
// registration. Nothing is started: the stand-in server lives in this
// process, and every argument stays what it is (no shell reads it). The
// answer is as WinExec's: 2 when the program file is missing, else 33.
int runServerProgram(const QStringList& argv);
// Every command line given to runServerProgram, in order (for tests).
QList<QStringList> serverProgramRuns();
void clearServerProgramRuns();
// Removes the registrations: creating the classes then fails as for a server
// that is not installed.
void unregisterServer();
// The phone image of the state folder `home` ("<home>/phone").
QString imageDirIn(const QString& home);
// The phone image of the state folder in use ($CORVINA_HOME/phone).
QString defaultImageDir();

// A walk over many entries of a phone image by this thread, while the
// object lives: the thread's calls keep the image's lock between them
// while they follow each other, so that each need not take it anew. The
// lock is let go at the end of a call during which another program began to
// wait for it, at least every 20 ms, before a message box waits for its
// answer, and when the walk ends, so another program waits no longer than
// that for the image.
class ImageWalk {
public:
    ImageWalk();
    ~ImageWalk();
    ImageWalk(const ImageWalk&) = delete;
    ImageWalk& operator=(const ImageWalk&) = delete;
};

// How long this process waits for a phone image that another program holds
// (a call's lock, or a sync's hold), and where it says that it waits: `told`
// gets the words once a wait has lasted a moment (a sync's at once). A wait
// that outlasts `limit` gives up: the call fails (PHONEFAILURE, saying so),
// a sync's hold is not held.
struct ImageWaits {
    std::chrono::milliseconds limit = std::chrono::minutes(10);
    std::function<void(const QString& what)> told;
};
void setImageWaits(const ImageWaits& waits);
const ImageWaits& imageWaits();

// One sync of a phone image at a time, whatever the process: while the
// object lives and held() says so, this process's sync holds the served
// phone image (a lock on the image's folder itself, so that neither
// ".lock" nor any other file made anew lets another sync in), and another
// process's waits for it. Calls of every program go on as ever meanwhile.
// The wait says at once what it waits for (ImageWaits::told), and goes on
// while `keepWaiting` (asked every 50 ms while another holds the image)
// says so, up to ImageWaits::limit; a phone image that is not there is not
// held. One made while another object of the process holds the image
// shares that one's hold, which lasts as long as that object.
class ImageSyncHold {
public:
    explicit ImageSyncHold(const std::function<bool()>& keepWaiting);
    ~ImageSyncHold();
    ImageSyncHold(const ImageSyncHold&) = delete;
    ImageSyncHold& operator=(const ImageSyncHold&) = delete;
    bool held() const { return m_held; }
    // Whether another process's sync held the image when this one came.
    bool waited() const { return m_waited; }
    // Lets the image go before the object ends (the sync's writing ended).
    void release();

private:
    int m_fd = -1;
    bool m_held = false;
    bool m_shared = false;
    bool m_waited = false;
};

// How many times sessions of any process have changed the phone image in
// `dir` (none when it can't be locked).
std::optional<uint64_t> imageChangeCount(const QString& dir);

// The newest calls (at least 10,000) seen by this process's objects, in
// order, for tests: one line each,
// "<position> <method> <arguments> -> <result name>".
QStringList callLog();
void clearCallLog();

} // namespace rlx
