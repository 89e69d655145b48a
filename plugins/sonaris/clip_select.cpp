/*
 * Chooses a run of notes from m_nStart to m_nEnd, both included, and keeps three views of it in
 * step: the numbers in the play panel's edits, the fractions of the channel, and the marker's
 * place on the bar. The buttons change the numbers, while a drag moves the marker, which is turned
 * back into numbers on release; both end in UpdateClip, which limits the clip and refreshes the
 * views. SetCurFile has to supply the track before there are notes to choose. WriteClip takes the
 * numbers from the edits, writes the clip and gives the panel its file.
 */
#include "plugins/sonaris/clip_select.h"

#include "platform/host/dc.h"
#include "platform/host/messages.h"
#include "plugins/sonaris/engine/midi_file.h"
#include "plugins/sonaris/engine/midi_track.h"
#include "plugins/sonaris/sonaris_ids.h"

#include <QWidget>

#include <algorithm>

using namespace sonaris;

namespace {

constexpr int kBarWidth = 510;
constexpr int kEdge = 2;
constexpr int kFirstClip = 20;

host::DialogTemplate clipSelectTemplate()
{
    return host::DialogTemplate{IDD_CLIPSELECT, QSize(343, 91), QStringLiteral("MS Sans Serif"), 8, {}};
}

struct MoveButton {
    int id;
    unsigned icon;
    const char* message;
    QRect rect;
    const char* caption;
};
// Indexed by the Move enum, so the rows must keep the order GreenLeft, GreenRight, RedLeft,
// RedRight.
const MoveButton kMoves[] = {
    {IDC_START_LEFT, IDI_START_LEFT, "GreenLeft", QRect(10, 70, 14, 24), "<"},
    {IDC_START_RIGHT, IDI_START_RIGHT, "GreenRight", QRect(28, 70, 14, 24), ">"},
    {IDC_END_LEFT, IDI_END_LEFT, "RedLeft", QRect(470, 70, 14, 24), "<"},
    {IDC_END_RIGHT, IDI_END_RIGHT, "RedRight", QRect(488, 70, 14, 24), ">"},
};

} // namespace

void ClipBox::OnPaint(host::DC& dc)
{
    const QRect r = GetClientRect();
    dc.FillSolidRect(r, IsWindowEnabled() ? m_fill : host::GetSysColor(host::COLOR_BTNSHADOW));
    dc.SelectPen(1, host::RGB(0, 0, 0));
    dc.FrameRectangle(r);
}

CClipSelectDlg::CClipSelectDlg(host::Window*)
    : host::Dialog(clipSelectTemplate()), m_strings(PluginLanguageResource(kModuleName))
{
    // A button reaches the clip in two ways: its command goes to Click, which restarts the
    // acceleration, and its registered message goes straight to Step, which lets it build up.
    // OnInitDialog gives the button the same message name; the two must match.
    for (int m = GreenLeft; m <= RedRight; ++m) {
        const Move move = static_cast<Move>(m);
        onCommand(kMoves[m].id, [this, move] { Click(move); });
        onMessage(host::RegisterWindowMessage(QString::fromLatin1(kMoves[m].message)),
                  [this, move](host::WPARAM, host::LPARAM) {
                      Step(move);
                      return host::LRESULT(0);
                  });
    }
    onMessage(host::WM_LBUTTONDOWN, [this](host::WPARAM, host::LPARAM l) {
        OnLButtonDown(host::pointFromLParam(l));
        return host::LRESULT(0);
    });
    onMessage(host::WM_MOUSEMOVE, [this](host::WPARAM w, host::LPARAM l) {
        OnMouseMove((w & host::MK_LBUTTON) != 0, host::pointFromLParam(l));
        return host::LRESULT(0);
    });
    onMessage(host::WM_LBUTTONUP, [this](host::WPARAM, host::LPARAM) {
        OnLButtonUp();
        return host::LRESULT(0);
    });
}

CClipSelectDlg::~CClipSelectDlg()
{
    DestroyWindow();
}

bool CClipSelectDlg::OnInitDialog()
{
    m_bar.Create(QString(), host::SS_LEFT, QRect(0, 0, 514, 30), this, IDC_CLIP_BAR);
    m_marker.Create(QString(), host::SS_LEFT, QRect(kEdge, 2, 1, 26), this, IDC_CLIP_MARKER);
    // The marker lets the mouse through to this dialog, which drags it.
    m_marker.widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bar.widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_startIcon.Create(QString(), host::SS_CENTER, QRect(10, 36, 32, 30), this, 0);
    m_endIcon.Create(QString(), host::SS_CENTER, QRect(470, 36, 32, 30), this, IDC_END_ICON);
    for (int m = GreenLeft; m <= RedRight; ++m) {
        CSXButton& b = m_move[m];
        b.Create(QString::fromLatin1(kMoves[m].caption), host::BS_OWNERDRAW, kMoves[m].rect, this,
                 kMoves[m].id);
        b.SetIcon(kMoves[m].icon, 12, 22);
        b.SetMessageNameLeftButtonDown(QString::fromLatin1(kMoves[m].message));
        b.widget()->setToolTip(m_strings.LoadString(static_cast<unsigned>(kMoves[m].id)));
    }
    m_endIcon.widget()->setToolTip(m_strings.LoadString(IDC_END_ICON));
    m_nRepeatCount = 0;
    m_nRepeatDivisor = 4;
    m_nRepeatInterval = m_nBaseInterval;
    m_clipPlay.Create(this);
    m_clipPlay.MoveWindow(QRect(224, 58, 70, 76));
    m_clipPlay.ShowWindow(host::SW_SHOW);
    m_clipPlay.AttachClipSelect(this);
    // Has to follow the creation of m_clipPlay, whose OnInitDialog sets both edits to "0";
    // UpdateClip then puts the clip's notes there.
    ClipFromFractions();
    UpdateClip();
    return true;
}

int CClipSelectDlg::NoteCount() const
{
    return m_pTrack ? m_pTrack->GetNoteCount() : 0;
}

void CClipSelectDlg::SetCurFile(const QString& file, CMidiTrack* track, int channel)
{
    // Stopping comes first because SetFile measures through GetLength, which asks an open device
    // for its length and would get that of the previous file. The track is borrowed: this dialog
    // does not delete it, so it must stay alive while set here.
    m_clipPlay.OnButtonStop();
    m_clipPlay.SetFile(file);
    m_pTrack = track;
    m_nChannel = channel;
    m_strChannelFile = file;
    const int n = NoteCount();
    m_nStart = 0;
    // With 50 notes the clip is 0..19, with 5 it is 0..4. With none the end is -1, which
    // UpdateClip raises to the start, 0.
    m_nEnd = n < kFirstClip ? n - 1 : kFirstClip - 1;
    m_nRepeatInterval = 200;
    m_nBaseInterval = 200;
    UpdateClip();
}

void CClipSelectDlg::PlaceMarker(int left, int width)
{
    if (m_marker.IsWindow()) {
        m_marker.MoveWindow(QRect(left, 2, width, 26));
        m_marker.Invalidate();
    }
}

void CClipSelectDlg::UpdateClip()
{
    const int n = NoteCount();
    if (m_nStart < 0)
        m_nStart = 0;
    if (m_nEnd >= n)
        m_nEnd = n - 1;
    if (m_nEnd < m_nStart)
        m_nEnd = m_nStart;
    m_clipPlay.SetFrom(m_nStart);
    m_clipPlay.SetTo(m_nEnd);
    // A channel without notes keeps the marker at the bar's left end.
    m_dStartFraction = n > 0 ? static_cast<double>(m_nStart) / n : 0.0;
    // The end fraction lies behind the last note, hence the + 1. With 40 notes and the clip 0..19
    // the fractions are 0 and 0.5, so the marker starts at 2 and is 255 wide. In a long channel a
    // short clip could shrink to nothing, so the width is at least 1.
    m_dEndFraction = n > 0 ? static_cast<double>(m_nEnd + 1) / n : 0.0;
    const int x1 = kEdge + static_cast<int>(kBarWidth * m_dStartFraction);
    const int x2 = kEdge + static_cast<int>(kBarWidth * m_dEndFraction);
    PlaceMarker(x1, std::max(x2, x1 + 1) - x1);
}

int CClipSelectDlg::ClipFromFractions()
{
    if (!m_pTrack)
        return 0;
    const int n = NoteCount();
    m_nEnd = m_dEndFraction != 1.0 ? static_cast<int>(n * m_dEndFraction - 1) : n - 1;
    m_nStart = static_cast<int>(n * m_dStartFraction);
    return m_nStart;
}

void CClipSelectDlg::Step(Move move)
{
    switch (move) {
    case GreenLeft: m_nStart = std::max(m_nStart - 1, 0); break;
    case GreenRight: m_nStart = std::min(m_nStart + 1, m_nEnd); break;
    case RedLeft: m_nEnd = std::max(m_nEnd - 1, m_nStart); break;
    case RedRight: m_nEnd = std::min(m_nEnd + 1, NoteCount() - 1); break;
    }
    UpdateClip();
    ++m_nRepeatCount;
    // The interval halves after 4, 8, 16, 32 and 64 steps, since the divisor doubles each time it
    // is met: 200 falls to 100, 50, 25, 12 and then stays at 10.
    if (m_nRepeatCount % m_nRepeatDivisor == 0) {
        m_nRepeatDivisor *= 2;
        m_nRepeatInterval = std::max(m_nRepeatInterval / 2, 10);
    }
    if (m_move[move].IsWindow())
        m_move[move].SetIntervalNotifyLeftButtonDown(m_nRepeatInterval);
}

void CClipSelectDlg::Click(Move move)
{
    m_nRepeatCount = 0;
    m_nRepeatDivisor = 4;
    m_nRepeatInterval = m_nBaseInterval;
    Step(move);
}

void CClipSelectDlg::OnLButtonDown(QPoint point)
{
    m_nDragTotal = 0;
    const QRect marker = m_marker.windowRect();
    // Edges included.
    if (point.x() < marker.left() || point.x() > marker.left() + marker.width() || point.y() < marker.top() ||
        point.y() > marker.top() + marker.height())
        return;
    m_nLastDragX = point.x();
    SetCapture();
    // Kept for the release, so that a drag moves the clip without changing its number of notes
    // through pixel rounding.
    m_nClipLength = m_nEnd - m_nStart + 1;
    m_bDragging = 1;
}

void CClipSelectDlg::OnMouseMove(bool leftDown, QPoint point)
{
    if (!leftDown || !m_bDragging)
        return;
    const QRect marker = m_marker.windowRect();
    // A move outside the marker is skipped without updating m_nLastDragX, so the next move inside
    // it makes up the whole distance.
    if (point.x() < marker.left() || point.x() > marker.left() + marker.width() || point.y() < marker.top() ||
        point.y() > marker.top() + marker.height())
        return;
    int delta = point.x() - m_nLastDragX;
    m_nDragTotal += delta;
    m_nLastDragX = point.x();
    const int width = GetClientRect().width();
    if (marker.left() + delta < kEdge)
        delta += kEdge - (marker.left() + delta);
    const int right = marker.left() + marker.width() + delta;
    if (right > width - kEdge)
        delta -= right - (width - kEdge);
    if (delta != 0)
        PlaceMarker(marker.left() + delta, marker.width());
}

void CClipSelectDlg::OnLButtonUp()
{
    if (!m_bDragging)
        return;
    ReleaseCapture();
    m_bDragging = 0;
    const int n = NoteCount();
    if (n > 0) {
        const int left = m_marker.windowRect().left();
        // The division rounds down, so a drag to the right, or none, goes up to the next note
        // unless the marker sits exactly on one. With 40 notes, start 7 is drawn at 91; 89 * 40 /
        // 510 gives 6, whose place is 78, not 91, so the start becomes 7 again and a plain click
        // moves nothing.
        m_nStart = ((left - kEdge) * n) / kBarWidth;
        if (m_nDragTotal >= 0 && (m_nStart * kBarWidth) / n + kEdge != left)
            ++m_nStart;
        m_nEnd = m_nStart + m_nClipLength - 1;
    }
    UpdateClip();
}

bool CClipSelectDlg::WriteClip()
{
    int from = 0;
    int to = 0;
    m_clipPlay.GetFromTo(&from, &to);
    m_nStart = from;
    m_nEnd = to;
    UpdateClip();
    if (!m_pTrack)
        return false;
    const bool written = m_pTrack->WriteClipFile(m_nChannel, m_nStart, m_nEnd);
    const std::optional<QString> folder = m_pTrack->GetMidiFile()->GetTempFolder();
    // Set on each write, so the panel measures the new content. Without a temp folder the path is
    // empty, and CMciPlayer::Play refuses that.
    m_clipPlay.SetFile(folder ? *folder + QStringLiteral("rtclip.mid") : QString());
    return written;
}

void CClipSelectDlg::EnableClipControls(int enable)
{
    if (!IsWindow())
        return;
    if (enable)
        m_clipPlay.EnablePlay(1);
    else
        m_clipPlay.EnablePlayStop(0);
    m_marker.EnableWindow(enable != 0);
    for (CSXButton& b : m_move)
        b.EnableWindow(enable != 0);
    m_bar.EnableWindow(enable != 0);
}
