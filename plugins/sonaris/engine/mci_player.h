#pragma once
// Plays a MIDI file on the PC through the sequencer device. The dialogs
// that play derive from it, set their own window to get the end of a play,
// and stop the player when it comes. Device failures never reach the user:
// their texts are fetched and dropped, and the operations give false or 0.

#include "platform/mci/mci.h"

#include <QObject>
#include <QString>

class CMciPlayer {
public:
    // The parent is not used.
    explicit CMciPlayer(QObject* parent = nullptr);
    // Closes a device still open.
    virtual ~CMciPlayer();
    CMciPlayer(const CMciPlayer&) = delete;
    CMciPlayer& operator=(const CMciPlayer&) = delete;

    // Takes the file and measures it: length, from 0, to the length.
    void SetFile(const QString& path);
    // Starts the file (from a closed device); true when it plays.
    bool Play();
    // Stops and closes; nothing when no device is open.
    void Stop();
    // The device's value of a status item; 0 when none is open or the
    // request fails.
    uint32_t GetStatus(uint32_t item);
    // The file's length in milliseconds, opening it briefly when no device
    // is open; 0 when it cannot be measured.
    int GetLength();
    bool Open();
    void Close();

    void SetNotifyWindow(QObject* window) { m_notifyWindow = window; }
    void SetWholeFile(bool whole) { m_wholeFile = whole; }
    void SetFrom(int ms) { m_from = ms; }
    void SetTo(int ms) { m_to = ms; }
    const QString& GetFile() const { return m_file; }
    // The file's length as measured when it was set.
    int GetFileLength() const { return m_length; }
    int GetFrom() const { return m_from; }
    int GetTo() const { return m_to; }
    mci::MCIDEVICEID GetDeviceId() const { return m_deviceId; }
    // The text of the last device error (kept, never shown).
    const QString& GetErrorText() const { return m_errorText; }

private:
    void FetchError(mci::MCIERROR error);

    QObject* m_notifyWindow = nullptr;
    mci::MCIDEVICEID m_deviceId = 0;
    QString m_file;
    int m_from = -1;
    int m_to = -1;
    int m_length = 0;
    bool m_wholeFile = true;
    QString m_errorText;
};
