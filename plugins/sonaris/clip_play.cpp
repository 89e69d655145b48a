/*
 * Plays a MIDI file from a small panel whose Play and Stop buttons also show the state, as
 * EnablePlay switches them opposite ways. Play reads the edits, lets an attached clip dialog write
 * the clip and hand over its file, and then starts the player base. The end of a play comes back
 * through m_relay to OnButtonStop, the same path as the Stop button. The relay becomes the notify
 * window in OnInitDialog and is taken out again before the panel goes.
 */
#include "plugins/sonaris/clip_play.h"

#include "platform/host/services.h"
#include "platform/msgbox/msgbox.h"
#include "plugins/sonaris/clip_select.h"
#include "plugins/sonaris/play_panel.h"
#include "plugins/sonaris/sonaris_ids.h"
#include "plugins/sonaris/tone_icons.h"

using namespace sonaris;

namespace {

host::DialogTemplate clipPlayTemplate()
{
    return host::DialogTemplate{IDD_CLIPPLAY, QSize(100, 80), QStringLiteral("MS Sans Serif"), 8, {}};
}

} // namespace

CClipPlayDlg::CClipPlayDlg(host::Window*)
    : host::Dialog(clipPlayTemplate()), m_strings(PluginLanguageResource(kModuleName)),
      m_relay(std::make_unique<MciEndRelay>([this] { OnButtonStop(); }))
{
    onCommand(IDC_PLAY, [this] { OnButtonPlay(); });
    onCommand(IDC_STOP, [this] { OnButtonStop(); });
    onCommand(IDC_INFO, [this] { host::AfxMessageBox(StatusText(), msgbox::vbOKOnly); });
    // The hidden radio buttons do nothing when clicked.
    onCommand(IDC_CLIP_RADIO, [] {});
    onCommand(IDC_CLIP_RADIO2, [] {});
    onMessage(host::WM_SHOWWINDOW, [this](host::WPARAM w, host::LPARAM) {
        Default();
        // Hiding the panel ends a play on the PC.
        if (!w) {
            Stop();
            // An enabled Stop marks a play in progress. When EnablePlayStop(0) has disabled both
            // buttons, hiding the panel must not switch Play on again.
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
    // Members are destroyed before bases, so the player base outlives m_relay and must not keep a
    // pointer to it.
    SetNotifyWindow(nullptr);
    DestroyWindow();
}

bool CClipPlayDlg::OnInitDialog()
{
    // The parent places the panel at 70 x 76 pixels: the picture and the
    // buttons show, what lies right of them does not.
    m_picture.Create(pcPlayPicture(), QRect(4, 2, 60, 34), this);
    CreatePlayStopButtons(m_play, m_stop, this, m_strings);
    m_from.Create(QRect(80, 4, 40, 22), this, IDC_CLIP_FROM);
    m_to.Create(QRect(80, 30, 40, 22), this, IDC_CLIP_TO);
    m_radio.Create(QString(), QRect(130, 4, 16, 16), this, IDC_CLIP_RADIO);
    m_radio2.Create(QString(), QRect(130, 24, 16, 16), this, IDC_CLIP_RADIO2);
    m_radio.ShowWindow(host::SW_HIDE);
    m_radio2.ShowWindow(host::SW_HIDE);
    m_info.Create(QStringLiteral("Info"), host::BS_PUSHBUTTON, QRect(80, 56, 60, 24), this, IDC_INFO);
    // The keyboard does not reach what the user cannot see.
    for (host::Window* w : std::initializer_list<host::Window*>{&m_from, &m_to, &m_info})
        w->widget()->setFocusPolicy(Qt::NoFocus);
    m_strFrom = QStringLiteral("0");
    m_strTo = QStringLiteral("0");
    m_nRadio = 0;
    SetNotifyWindow(m_relay.get());
    UpdateData(false);
    EnablePlay(1);
    return true;
}

void CClipPlayDlg::UpdateData(bool fromControls)
{
    // Without a window SetFrom and SetTo just store the texts, and OnInitDialog later replaces
    // them with "0".
    if (!IsWindow())
        return;
    if (fromControls) {
        m_strFrom = m_from.GetText();
        m_strTo = m_to.GetText();
        m_nRadio = m_radio.GetCheck() ? 0 : m_radio2.GetCheck() ? 1 : -1;
    } else {
        m_from.SetText(m_strFrom);
        m_to.SetText(m_strTo);
        m_radio.SetCheck(m_nRadio == 0);
        m_radio2.SetCheck(m_nRadio == 1);
    }
}

// Hides CMciPlayer::SetFrom: on the panel this is a note number for the edit, and the player's own
// start in milliseconds stays as it is. UpdateData(false) rewrites both edits, so typed values
// have to be fetched with GetFromTo first, as WriteClip does.
void CClipPlayDlg::SetFrom(int n)
{
    m_strFrom = QString::number(n);
    UpdateData(false);
}

void CClipPlayDlg::SetTo(int n)
{
    m_strTo = QString::number(n);
    UpdateData(false);
}

void CClipPlayDlg::GetFromTo(int* from, int* to)
{
    UpdateData(true);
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
    UpdateData(true);
    // Must come before Play, because WriteClip sets the file that Play opens.
    if (m_bAttached && m_pClipSelect)
        m_pClipSelect->WriteClip();
    EnablePlay(0);
    Play();
}

// Stop returns at once when no device is open, so this may also be called with nothing playing, as
// SetCurFile does.
void CClipPlayDlg::OnButtonStop()
{
    Stop();
    EnablePlay(1);
}

// GetStatus gives 0 without an open device, so before a play the four numbers are 0.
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
