#pragma once
// CSonarisAccess: what a page of the ring-tone dialog reaches of the dialog's
// shared state (the phone, the tone numbering, the active tone), with the
// page's own connection to the phone server.

#include "phoneclient/dravick/comerror.h"
#include "phoneclient/dravick/dravick.h"
#include "platform/rlx/rlx.h"

class CSonarisDlg;

// The phone object of a connection; E_POINTER raised without one.
rlx::IATC* PhoneOf(CDravick& connection);
// Raises a failed phone call as _com_error.
inline void CheckCall(com::HRESULT hr)
{
    if (com::Failed(hr))
        CComError::ThrowCurrent(hr);
}

class CSonarisAccess : public CDravick {
public:
    CSonarisAccess() = default;
    CSonarisAccess(const CSonarisAccess& other) = default;
    CSonarisAccess& operator=(const CSonarisAccess& other) = default;
    ~CSonarisAccess() override;

    void SetRtParent(CSonarisDlg* parent) { m_pParent = parent; }
    CSonarisDlg* RtParent() const { return m_pParent; }

    long FirstUsedIndexRt() const;
    long NumberFixRt() const;
    long NumberUserdefRt() const;
    long NumberRt() const;
    long RtIndex() const;
    int IsConnected() const;
    int WasRead() const;
    void UpdateRtIndex(long index, int toTonesList);
    void SetUserdefRtActive(long k);
    // Sets the active tone with the tones page's volume on the phone; TRUE
    // when the phone took it.
    int WriteSelectedSonaris();

private:
    CSonarisDlg* m_pParent = nullptr;
};
