#pragma once
// CSonarisDlg: the ring-tone plug-in's dialog, embedded by the host. It holds
// the state both pages share (the phone's name, whether it is connected and
// was read, its tone numbering and active tone) and shows the Read button and
// the two pages: the phone's tones and the melodies.

#include "platform/host/dialog.h"
#include "platform/host/plugin.h"
#include "plugins/common/languageresource.h"
#include "phoneclient/common/registryhelper.h"
#include "plugins/common/sxbutton.h"
#include "plugins/sonaris/melodies_page.h"
#include "platform/host/listctrls.h"
#include "plugins/sonaris/tones_page.h"

class CSonarisDlg : public host::PluginDialog {
public:
    // Throws CConnectMobileException when the phone server cannot be reached.
    explicit CSonarisDlg(host::Window* parent = nullptr);
    ~CSonarisDlg() override;

    void NewPhone(const QString& name) override;
    int CloseSonarisOK();
    int CloseOK() override;

    int IsConnected() const { return m_bConnected; }
    int WasRead() const { return m_bWasRead; }
    QString GetPhoneName() const { return m_strPhoneName; }
    long GetNumberFixRt() const { return m_lNumberFixRt; }
    long GetNumberUserdefRt() const { return m_lNumberUserdefRt; }
    long GetNumberRt() const { return m_lNumberRt; }
    long FirstUsedIndexRt() const { return m_lFirstUsedIndexRt; }
    long GetRtIndex() const { return m_lRtIndex; }
    long GetVolume() const { return m_tones.GetVolume(); }

    void UpdateRtIndex(long index, int toTonesList);
    void AddSoundModeNormal();
    void SetUserdefRtActive(long k);
    void UpdateControls();
    void SetRtDefaults();
    int ReadRtRange(int ask);
    int IsSupportedPhone(const QString& name) const;
    int GetNumberRtFromRegdb();

    // The user's Read and tab choice, as the buttons do them.
    void OnButtonRead();
    void OnSelchangePropertySheet();

    CTonesMobileDlg& tonesPage() { return m_tones; }
    CMelodiesDlg& melodiesPage() { return m_melodies; }
    CSXButton& readButton() { return m_read; }
    host::TabCtrl& tabs() { return m_tab; }

    // The largest tone count a phone's settings may give; more is no
    // phone's and is refused.
    static constexpr long kMaxToneCount = 999;

protected:
    bool OnInitDialog() override;
    void OnPaint(host::DC& dc) override;
    // A name that comes while the dialog is hidden takes effect when it is
    // next shown; a null lParam is the empty name.
    void OnNewPhone(const std::optional<QString>& name) override;

private:
    void OnShowWindow(bool show);

    CSXButton m_read;
    host::TabCtrl m_tab;
    int m_bShown = 0;
    CTonesMobileDlg m_tones;
    CMelodiesDlg m_melodies;
    int m_bConnected = 0;
    int m_bWasRead = 0;
    QString m_strPhoneName;
    QString m_strNoPhone;
    QString m_strLastReceived;
    CDravick m_dravick;
    long m_lNumberFixRt = 40;
    long m_lNumberUserdefRt = 2;
    long m_lNumberRt = 0;
    long m_lFirstUsedIndexRt = 0;
    long m_lRtIndex = -1;
    CLanguageResource m_strings;
};
