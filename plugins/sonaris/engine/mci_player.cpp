/*
 * Drives one MCI sequencer device at a time; m_deviceId is 0 when none is held. Play opens the
 * file afresh and starts it with a notification to m_notifyWindow, and Stop both stops and closes
 * the device. SetFile measures the file, opening it briefly if need be, so the length is known
 * before a play. Error texts end in m_errorText.
 */
#include "plugins/sonaris/engine/mci_player.h"

using namespace mci;

CMciPlayer::CMciPlayer(QObject*) {}

CMciPlayer::~CMciPlayer()
{
    if (m_deviceId != 0) {
        GenericParms parms;
        sendCommand(m_deviceId, MCI_CLOSE, 0, parms);
    }
}

void CMciPlayer::FetchError(MCIERROR error)
{
    getErrorString(error, m_errorText, 130);
}

bool CMciPlayer::Open()
{
    OpenParms open;
    open.deviceType = QStringLiteral("sequencer");
    open.elementName = m_file;
    MCIERROR error = sendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, open);
    if (error == 0) {
        m_deviceId = open.deviceId;
        SetParms set;
        set.timeFormat = MCI_FORMAT_MILLISECONDS;
        // A device whose time format cannot be set stays open.
        error = sendCommand(m_deviceId, MCI_SET, MCI_SET_TIME_FORMAT, set);
    }
    if (error != 0) {
        FetchError(error);
        return false;
    }
    return true;
}

void CMciPlayer::Close()
{
    GenericParms parms;
    const MCIERROR error = sendCommand(m_deviceId, MCI_CLOSE, 0, parms);
    if (error != 0)
        FetchError(error);
    // Forgotten even when the close fails, so the next operation starts without a device.
    m_deviceId = 0;
}

bool CMciPlayer::Play()
{
    if (m_file.isEmpty())
        return false;
    // Open overwrites m_deviceId, so a device still open has to be closed here or its id would be
    // lost.
    if (m_deviceId != 0)
        Close();
    if (!Open())
        return false;
    PlayParms play;
    play.callback = m_notifyWindow;
    uint32_t flags = MCI_NOTIFY;
    if (!m_wholeFile) {
        flags |= MCI_FROM | MCI_TO;
        play.from = static_cast<uint32_t>(m_from);
        play.to = static_cast<uint32_t>(m_to);
    }
    const MCIERROR error = sendCommand(m_deviceId, MCI_PLAY, flags, play);
    if (error != 0) {
        FetchError(error);
        // The device is closed; its id is forgotten by the next Close.
        GenericParms close;
        sendCommand(m_deviceId, MCI_CLOSE, 0, close);
        return false;
    }
    return true;
}

void CMciPlayer::Stop()
{
    if (m_deviceId == 0)
        return;
    GenericParms stop;
    stop.callback = m_notifyWindow;
    const MCIERROR error = sendCommand(m_deviceId, MCI_STOP, 0, stop);
    if (error != 0)
        FetchError(error);
    Close();
}

uint32_t CMciPlayer::GetStatus(uint32_t item)
{
    if (m_deviceId == 0)
        return 0;
    StatusParms status;
    status.callback = m_notifyWindow;
    status.item = item;
    const MCIERROR error = sendCommand(m_deviceId, MCI_STATUS, MCI_STATUS_ITEM, status);
    if (error != 0) {
        FetchError(error);
        return 0;
    }
    return status.returnValue;
}

int CMciPlayer::GetLength()
{
    if (m_deviceId != 0)
        return static_cast<int>(GetStatus(MCI_STATUS_LENGTH));
    if (!Open())
        return 0;
    const int length = static_cast<int>(GetStatus(MCI_STATUS_LENGTH));
    Close();
    return length;
}

void CMciPlayer::SetFile(const QString& path)
{
    // The path is set first because Open reads it. While a device is open GetLength asks that
    // device and not the new file, so a running play has to be stopped before this call.
    m_file = path;
    m_length = GetLength();
    m_from = 0;
    m_to = m_length;
}
