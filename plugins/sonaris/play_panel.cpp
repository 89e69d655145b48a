#include "plugins/sonaris/play_panel.h"

#include "platform/host/services.h"
#include "plugins/sonaris/melodies_page.h"
#include "plugins/sonaris/sonaris.h"
#include "plugins/sonaris/sonaris_ids.h"
#include "plugins/sonaris/tones_page.h"

using namespace sonaris;

namespace {

host::DialogTemplate panelTemplate()
{
    return host::DialogTemplate{IDD_PLAYONMOBILE, QSize(47, 50), QStringLiteral("MS Sans Serif"), 8, {}};
}

} // namespace

void CreatePlayStopButtons(CSXButton& play, CSXButton& stop, host::Window* panel, const CLanguageResource& strings)
{
    play.Create(QString(), host::BS_OWNERDRAW, QRect(4, 40, 28, 26), panel, IDC_PLAY);
    stop.Create(QString(), host::BS_OWNERDRAW, QRect(36, 40, 28, 26), panel, IDC_STOP);
    play.SetIcon(IDI_PLAY, 16, 16);
    stop.SetIcon(IDI_STOP, 16, 16);
    play.widget()->setToolTip(strings.LoadString(IDC_PLAY));
    stop.widget()->setToolTip(strings.LoadString(IDC_STOP));
}

CPlayOnMobileSubDlg::CPlayOnMobileSubDlg(host::Window*)
    : host::Dialog(panelTemplate()), m_strings(PluginLanguageResource(kModuleName))
{
    onCommand(IDC_PLAY, [this] { OnButtonPlay(); });
    onCommand(IDC_STOP, [this] { OnButtonStop(); });
}

CPlayOnMobileSubDlg::~CPlayOnMobileSubDlg()
{
    if (m_bIsPlaying)
        OnButtonStop();
    // The melodies page goes with its panel: no later panel reaches it.
    if (m_pMelDlg && m_pMelodiesDlg == m_pMelDlg)
        m_pMelodiesDlg = nullptr;
    DestroyWindow();
}

bool CPlayOnMobileSubDlg::OnInitDialog()
{
    CreatePlayStopButtons(m_play, m_stop, this, m_strings);
    AllowPlay();
    return true;
}

void CPlayOnMobileSubDlg::SetMelParent(CMelodiesDlg* page)
{
    m_pMelDlg = page;
    m_pMelodiesDlg = page;
}

void CPlayOnMobileSubDlg::EnableButtons(int enable)
{
    if (!IsWindow())
        return;
    if (enable) {
        AllowPlay();
    } else {
        m_play.EnableWindow(false);
        m_stop.EnableWindow(false);
    }
}

void CPlayOnMobileSubDlg::AllowPlay()
{
    if (!IsWindow())
        return;
    m_play.EnableWindow(!m_bIsPlaying);
    m_stop.EnableWindow(m_bIsPlaying != 0);
}

long CPlayOnMobileSubDlg::volume() const
{
    if (m_pMelodiesDlg)
        return m_pMelodiesDlg->GetVolume();
    // Without the melodies page the tones page's own volume serves.
    return m_pTonesDlg ? m_pTonesDlg->GetVolume() : 1;
}

int CPlayOnMobileSubDlg::WriteSelectedSonaris(long index)
{
    host::WaitCursor wait;
    try {
        CheckCall(PhoneOf(*this)->SetRingTone(static_cast<int32_t>(index), static_cast<int32_t>(volume())));
        Window* page = GetParent();
        Window* tab = page ? page->GetParent() : nullptr;
        if (auto* dialog = dynamic_cast<CSonarisDlg*>(tab ? tab->GetParent() : nullptr))
            dialog->AddSoundModeNormal();
        return 1;
    } catch (com::_com_error& error) {
        CComError::TraceComError(error);
        return 0;
    }
}

void CPlayOnMobileSubDlg::OnButtonPlay()
{
    host::WaitCursor wait;
    if (m_pMelDlg) {
        m_bPlayStartWasMelodiesDlg = 1;
        m_pMelDlg->UpdateSoundModeOrig();
        if (!WriteSelectedSonaris(m_pMelDlg->GetCurIndex()))
            return;
    }
    if (m_pTonesDlg)
        m_pTonesDlg->AddSoundModeNormal(1);
    try {
        CheckCall(PhoneOf(*this)->PlayRingTone());
        m_bIsPlaying = 1;
        AllowPlay();
    } catch (com::_com_error& error) {
        CComError::TraceComError(error);
        m_bIsPlaying = 0;
    }
}

void CPlayOnMobileSubDlg::OnButtonStop()
{
    if (!m_bIsPlaying)
        return;
    host::WaitCursor wait;
    try {
        CheckCall(PhoneOf(*this)->StopRingTone());
    } catch (com::_com_error& error) {
        CComError::TraceComError(error);
    }
    if (m_bPlayStartWasMelodiesDlg && m_pMelodiesDlg) {
        CMelodiesDlg* m = m_pMelodiesDlg;
        if (m->GetOrigIndex() != -1 && m->GetCurIndex() != m->GetOrigIndex())
            WriteSelectedSonaris(m->GetOrigIndex());
        m->SetSoundModeToOrig();
    }
    m_bPlayStartWasMelodiesDlg = 0;
    m_bIsPlaying = 0;
    AllowPlay();
}
