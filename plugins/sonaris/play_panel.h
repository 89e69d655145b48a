#pragma once
// CPlayOnMobileSubDlg: the Play and Stop panel that plays a ring tone on the
// phone itself. Each page holds one; one playing state is shared by all
// panels of the process.

#include "phoneclient/dravick/dravick.h"
#include "platform/host/dialog.h"
#include "plugins/common/languageresource.h"
#include "plugins/common/sxbutton.h"

class CMelodiesDlg;

// The Play and Stop buttons of a panel, with their pictures and tips.
void CreatePlayStopButtons(CSXButton& play, CSXButton& stop, host::Window* panel, const CLanguageResource& strings);
class CTonesMobileDlg;

class CPlayOnMobileSubDlg : public host::Dialog, public CDravick {
public:
    explicit CPlayOnMobileSubDlg(host::Window* parent = nullptr);
    ~CPlayOnMobileSubDlg() override;

    void SetMelParent(CMelodiesDlg* page);
    void SetTonParent(CTonesMobileDlg* page) { m_pTonesDlg = page; }
    void EnableButtons(int enable);
    void Stop() { OnButtonStop(); }

    void OnButtonPlay();
    void OnButtonStop();

    CSXButton& playButton() { return m_play; }
    CSXButton& stopButton() { return m_stop; }

    // Shared by every panel; set once for the process, not by each panel.
    static inline int m_bIsPlaying = 0;
    static inline int m_bPlayStartWasMelodiesDlg = 0;
    static inline CMelodiesDlg* m_pMelodiesDlg = nullptr;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void AllowPlay();
    int WriteSelectedSonaris(long index);
    long volume() const;

    CSXButton m_stop;
    CSXButton m_play;
    CLanguageResource m_strings;
    CMelodiesDlg* m_pMelDlg = nullptr;
    CTonesMobileDlg* m_pTonesDlg = nullptr;
};
