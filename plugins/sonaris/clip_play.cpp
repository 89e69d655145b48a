#include "plugins/sonaris/clip_play.h"

#include "platform/host/services.h"
#include "platform/msgbox/msgbox.h"
#include "plugins/sonaris/clip_select.h"
#include "plugins/sonaris/play_panel.h"
#include "plugins/sonaris/sonaris_ids.h"

using namespace sonaris;

namespace {

host::DialogTemplate clipPlayTemplate()
{
    return host::DialogTemplate{IDD_CLIPPLAY, QSize(47, 50), QStringLiteral("MS Sans Serif"), 8, {}};
}

} // namespace

CClipPlayDlg::CClipPlayDlg(host::Window*)
    : host::Dialog(clipPlayTemplate()), m_strings(PluginLanguageResource(QStringLiteral("Sonaris.dll"))),
      m_relay(std::make_unique<MciEndRelay>([this] { OnButtonStop(); }))
{
    onCommand(IDC_PLAY, [this] { OnButtonPlay(); });
    onCommand(IDC_STOP, [this] { OnButtonStop(); });
    onCommand(IDC_INFO, [this] { host::AfxMessageBox(StatusText(), msgbox::vbOKOnly); });
    onMessage(host::WM_SHOWWINDOW, [this](host::WPARAM w, host::LPARAM) {
        Default();
        // Hiding the panel ends a play on the PC.
        if (!w) {
            Stop();
            if (m_stop.IsWindow() && m_stop.IsWindowEnabled())
                EnablePlay(1);
        }
        return host::LRESULT(0);
    });
}

CClipPlayDlg::~CClipPlayDlg()
{
    // The device closes first; no end reaches the panel afterwards.
    Stop();
    SetNotifyWindow(nullptr);
    DestroyWindow();
}

bool CClipPlayDlg::OnInitDialog()
{
    CreatePlayStopButtons(m_play, m_stop, this, m_strings);
    m_info.Create(QStringLiteral("Info"), host::BS_PUSHBUTTON, QRect(4, 4, 60, 24), this, IDC_INFO);
    m_strFrom = QStringLiteral("0");
    m_strTo = QStringLiteral("0");
    SetNotifyWindow(m_relay.get());
    EnablePlay(1);
    return true;
}

void CClipPlayDlg::SetFrom(int n) { m_strFrom = QString::number(n); }
void CClipPlayDlg::SetTo(int n) { m_strTo = QString::number(n); }

void CClipPlayDlg::GetFromTo(int* from, int* to) const
{
    if (from)
        *from = m_strFrom.toInt();
    if (to)
        *to = m_strTo.toInt();
}

void CClipPlayDlg::EnablePlay(int enable)
{
    if (!IsWindow())
        return;
    m_play.EnableWindow(enable != 0);
    m_stop.EnableWindow(enable == 0);
}

void CClipPlayDlg::EnablePlayStop(int enable)
{
    if (!IsWindow())
        return;
    m_play.EnableWindow(enable != 0);
    m_stop.EnableWindow(enable != 0);
}

void CClipPlayDlg::OnButtonPlay()
{
    if (m_bAttached && m_pClipSelect)
        m_pClipSelect->WriteClip();
    EnablePlay(0);
    Play();
}

void CClipPlayDlg::OnButtonStop()
{
    Stop();
    EnablePlay(1);
}

QString CClipPlayDlg::StatusText()
{
    // Each line is added to the text so far; no text is formatted into
    // itself.
    QString text;
    text += QStringLiteral("%1 current track number. MCI uses continuous track numbers.\n")
                .arg(GetStatus(mci::MCI_STATUS_CURRENT_TRACK));
    text += QStringLiteral(" %1 total media length.\n").arg(GetStatus(mci::MCI_STATUS_LENGTH));
    text += QStringLiteral(" %1 total number of playable tracks.\n").arg(GetStatus(mci::MCI_STATUS_NUMBER_OF_TRACKS));
    text += QStringLiteral(" %1 current position.\n").arg(GetStatus(mci::MCI_STATUS_POSITION));
    return text;
}
