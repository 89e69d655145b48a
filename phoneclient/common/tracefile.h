#pragma once
// CTraceFile: the libraries' diagnostic trace, configured from the registry
// (HKEY_LOCAL_MACHINE, the suite key's subkey QZT: Flags and FileName).
// With Flags 0 (the default) it does nothing at all: a trace call is one mask
// test. Otherwise the constructor writes a header into the file and every
// call of an enabled level appends one time-stamped line.
//
// Bits of Flags: 0 to 27 the levels (bit n-1 enables level n; levels outside
// 1 to 28 are never written), 28 microsecond time stamps, 29 the header
// empties the file, 30 the header lists the phone server's component
// versions, 31 the header has a line with the Windows version.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class CTraceFile;

// The trace log of the library this code is built into: one object per
// library (these parts are built into each), made at its first use rather
// than when the library is loaded, as the registry it reads is not ready
// before the program's own start.
CTraceFile& libraryTrace();
// Reads the trace's settings again (a dialog of the library does as it
// opens): changed settings take effect with a new trace object and header;
// the same settings keep the trace as it is.
void renewLibraryTrace();

class CTraceFile {
public:
    // Where the time comes from: the high-resolution counter and the local
    // time (the program's clock). Tests give their own.
    class TimeSource {
    public:
        virtual ~TimeSource();
        // The counter's ticks per second; none without a counter.
        virtual std::optional<int64_t> frequency() const;
        virtual int64_t counter() const;
        virtual QDateTime localNow() const;
        // The system's time adjustment in 100-nanosecond units.
        virtual int64_t timeAdjustment() const;
    };

    explicit CTraceFile(std::shared_ptr<const TimeSource> time = nullptr);
    ~CTraceFile();
    CTraceFile(const CTraceFile&) = delete;
    CTraceFile& operator=(const CTraceFile&) = delete;

    void Trace(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The time stamp "hh:mm:ss:mmm" (or ":uuuuuu" with microseconds).
    QByteArray FormatTraceTime();

    uint32_t Flags() const { return m_dwFlags; }
    // The file's path as this system names it.
    QString FileName() const { return m_fileName; }

    // Local time in 100-nanosecond units since 1601 (the FILETIME scale), and
    // back to the time it stands for.
    static int64_t localFileTime(const QDateTime& local);
    static QDateTime fromLocalFileTime(int64_t fileTime);

    // The settings as the registry holds them now: Flags, and the file's
    // path as written there (empty with Flags 0).
    static std::pair<uint32_t, QString> settings();

private:
    void WriteTraceHeader();
    bool WriteOsVersion(QByteArray& out);
    void writeComponents(QByteArray& out);
    bool levelOn(int level) const;

    uint32_t m_dwFlags = 0;
    QString m_fileName;
    int m_bMicroseconds = 0;
    std::mutex m_csFile;
    int64_t m_llFrequency = 0;
    int64_t m_llTimeBase = 0; // 0: no high-resolution clock
    std::shared_ptr<const TimeSource> m_time;
};
