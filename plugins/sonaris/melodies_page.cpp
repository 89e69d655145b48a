/*
 * Runs the ring-tone page as three sub-sheets on one window: choosing a MIDI file, choosing one of
 * its tracks, and cutting a clip. The controls are created once and then shown or hidden by sheet.
 * An opened file is split into one file per track and channel; m_nCurEntry picks the entry, and
 * each change of it is passed on to the play panel and the clip choice. From there the melody goes
 * to a phone slot or into a saved file. What is enabled depends on two separate things, a phone
 * that is connected and read, and a current file that still exists.
 */
#include "plugins/sonaris/melodies_page.h"

#include "platform/com/stream.h"
#include "platform/host/filedialog.h"
#include "platform/host/services.h"
#include "platform/msgbox/msgbox.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/registry/key.h"
#include "phoneclient/common/tracefile.h"
#include "plugins/sonaris/sonaris.h"
#include "plugins/sonaris/open_melody.h"
#include "plugins/sonaris/sonaris_ids.h"
#include "plugins/sonaris/tone_icons.h"

#include <QFile>
#include <QFileInfo>

using namespace sonaris;

namespace {

host::DialogTemplate melodiesTemplate()
{
    // The template carries just the size and font; the controls are created in OnInitDialog.
    return host::DialogTemplate{IDD_MELODIES, QSize(340, 220), QStringLiteral("MS Sans Serif"), 8, {}};
}

} // namespace

// The parent argument is not used. Handlers are registered here, before there is a window, so they
// must not run anything until OnInitDialog has created the controls.
CMelodiesDlg::CMelodiesDlg(host::Window*)
    : host::Dialog(melodiesTemplate()), m_strings(PluginLanguageResource(kModuleName))
{
    onCommand(IDC_OPEN, [this] { OnButtonOpen(); });
    onCommand(IDC_EDIT_MELODY, [this] {
        SwitchToSubSheet(Edit);
        // The switch hides the button just pressed, so the focus moves to one the new sheet shows.
        // Going back, it lands on the button that leads forward again.
        m_back.SetFocus();
    });
    onCommand(IDC_BACK, [this] {
        if (m_sheet == Write) {
            SwitchToSubSheet(Edit);
            m_continue.SetFocus();
        } else {
            SwitchToSubSheet(Open);
            m_edit.SetFocus();
        }
    });
    onCommand(IDC_CONTINUE, [this] { SwitchToSubSheet(Write); });
    onCommand(IDC_INTERNET, [this] { OnButtonInternet(); });
    onCommand(IDC_SAVE, [this] { OnButtonSave(); });
    onNotify(host::NM_CLICK, IDC_TRACKS, [this](host::NMHDR* header) {
        // A list sends its click in a larger structure that begins with the plain header, hence
        // the cast. The row is negative for a click beside the rows, which OnClickListTracks
        // ignores.
        OnClickListTracks(reinterpret_cast<host::NMITEMACTIVATE*>(header)->iItem);
        return host::LRESULT(0);
    });
    onCommand(IDC_TRANSMIT, [this] { OnButtonWrite(); });
    onCommand(IDC_TONE_ACTIVE, [this] { OnCheckToneActive(); });
    onControl(host::CBN_SELCHANGE, IDC_SLOT, [this] { OnSelchangeComboTone(); });
    onMessage(host::WM_SHOWWINDOW, [this](host::WPARAM w, host::LPARAM) {
        // The default handling runs first, so the page reacts to a window that has already taken
        // the message.
        Default();
        OnShowWindow(w != 0);
        return host::LRESULT(0);
    });
}

CMelodiesDlg::~CMelodiesDlg()
{
    // The plays are ended while the panels still have their windows. StopPreview checks for the
    // window itself, as the page may go without ever having been created.
    StopPreview();
    // The panel stops a tone it still plays while this page is whole.
    if (CPlayOnMobileSubDlg::m_bIsPlaying && m_play.IsWindow())
        m_play.Stop();
    // The pointer is shared by all panels, so it is cleared only if it still names this page and
    // not another one that has replaced it.
    if (CPlayOnMobileSubDlg::m_pMelodiesDlg == this)
        CPlayOnMobileSubDlg::m_pMelodiesDlg = nullptr;
    // Done here and not left to the base class, whose destructor runs after the control members
    // are gone.
    DestroyWindow();
}

bool CMelodiesDlg::OnInitDialog()
{
    // The page sits in a tab, and the tab in the ring-tone dialog. With any other parent the cast
    // gives null, and GetVolume then falls back to 1.
    Window* tab = GetParent();
    SetRtParent(dynamic_cast<CSonarisDlg*>(tab ? tab->GetParent() : nullptr));

    m_open.Create(m_strings.LoadString(IDS_OPEN), host::BS_OWNERDRAW, QRect(10, 10, 110, 26), this, IDC_OPEN);
    m_open.SetIcon(IDI_OPEN, 16, 16);
    m_currentFileLabel.Create(m_strings.LoadString(IDS_CURRENT_FILE), host::SS_LEFT, QRect(10, 50, 100, 18), this,
                              IDC_CURRENT_FILE_LABEL);
    m_currentFile.Create(QString(), host::SS_LEFT, QRect(110, 50, 380, 18), this, IDC_CURRENT_FILE);

    m_play.Create(this);
    m_play.MoveWindow(QRect(425, 223, 70, 76));
    m_play.ShowWindow(host::SW_SHOW);
    m_play.SetMelParent(this);

    m_slotGroup.Create(QString(), host::SS_LEFT, QRect(10, 210, 400, 2), this, IDC_SLOT_GROUP);
    m_slot.Create(QRect(10, 226, 200, 24), this, IDC_SLOT);
    // The control's id also serves as the id of its tooltip text.
    m_slot.widget()->setToolTip(m_strings.LoadString(IDC_SLOT));
    m_toneActive.Create(m_strings.LoadString(IDS_TONE_ACTIVE), QRect(10, 258, 220, 20), this, IDC_TONE_ACTIVE);
    m_transmit.Create(m_strings.LoadString(IDS_TRANSMIT), host::BS_OWNERDRAW, QRect(240, 224, 110, 26), this,
                      IDC_TRANSMIT);
    m_transmit.SetIcon(IDI_TRANSMIT, 16, 16);
    m_internet.Create(m_strings.LoadString(IDS_INTERNET), host::BS_OWNERDRAW, QRect(10, 90, 230, 26), this,
                      IDC_INTERNET);
    m_internet.SetIcon(IDI_INTERNET, 16, 16);
    m_edit.Create(m_strings.LoadString(IDS_EDIT_MELODY), host::BS_OWNERDRAW, QRect(10, 130, 230, 26), this,
                  IDC_EDIT_MELODY);
    m_edit.SetIcon(IDI_EDIT, 16, 16);

    m_back.Create(m_strings.LoadString(IDS_BACK), host::BS_OWNERDRAW, QRect(10, 4, 90, 24), this, IDC_BACK);
    m_fileLabel.Create(m_strings.LoadString(IDS_FILE), host::SS_LEFT, QRect(110, 7, 60, 18), this, IDC_FILE_LABEL);
    m_file.Create(QString(), host::SS_LEFT, QRect(170, 7, 320, 18), this, IDC_FILE);
    m_selectTrack.Create(m_strings.LoadString(IDS_SELECT_TRACK), host::SS_LEFT, QRect(10, 50, 200, 18), this,
                         IDC_SELECT_TRACK);
    m_tracks.Create(QRect(10, 70, 210, 200), this, IDC_TRACKS);
    // Integer widths out of the list's 210: 210 * 55 / 100 - 10 = 105 here and 210 * 45 / 100 - 10
    // = 84 for the channel. The leading spaces match those InitTracksList puts before the track
    // numbers.
    m_tracks.InsertColumn(0, QStringLiteral("        ") + m_strings.LoadString(IDS_TRACK), 210 * 55 / 100 - 10, true);
    m_tracks.InsertColumn(1, m_strings.LoadString(IDS_CHANNEL), 210 * 45 / 100 - 10, true);
    // The order gives the image numbers: 0 for an ordinary row, 1 for the current one, as
    // UpdateTracksList sets them.
    m_tracks.SetImages({toneIcon(false), toneIcon(true)});
    m_clipPlay.Create(this);
    m_clipPlay.MoveWindow(QRect(235, 108, 70, 76));
    m_clipPlay.ShowWindow(host::SW_SHOW);
    m_continue.Create(m_strings.LoadString(IDS_CONTINUE), host::BS_OWNERDRAW, QRect(235, 70, 110, 26), this,
                      IDC_CONTINUE);

    m_selectClip.Create(m_strings.LoadString(IDS_SELECT_CLIP), host::SS_LEFT, QRect(10, 32, 200, 18), this,
                        IDC_SELECT_CLIP);
    m_save.Create(m_strings.LoadString(IDS_SAVE), host::BS_OWNERDRAW, QRect(240, 258, 110, 26), this, IDC_SAVE);
    m_save.SetIcon(IDI_SAVE, 16, 16);
    m_clipSelect.Create(this);
    m_clipSelect.MoveWindow(QRect(11, 50, 514, 140));
    m_trackChannelLabel.Create(m_strings.LoadString(IDS_TRACK_CHANNEL), host::SS_LEFT, QRect(300, 32, 100, 18),
                               this, IDC_TRACK_CHANNEL_LABEL);
    m_trackChannel.Create(QString(), host::SS_LEFT, QRect(400, 32, 80, 18), this, IDC_TRACK_CHANNEL);
    // Comes after the last Create, since it enables controls of every sheet. With no phone read
    // yet it also fills the slot list.
    UpdateControls();
    SwitchToSubSheet(Open);
    return true;
}

void CMelodiesDlg::SwitchToSubSheet(MelodySubSheet sheet)
{
    // A clip playing on the PC ends with its sheet, as the track's play ends
    // with its panel: the clip's panel is hidden with the whole clip choice,
    // which tells the panel nothing.
    if (sheet != Write && m_clipSelect.IsWindow() && m_clipSelect.clipPanel().GetDeviceId())
        m_clipSelect.clipPanel().OnButtonStop();
    // Kept because Back and OnButtonWrite go by it: off the open sheet the clip is sent, not the
    // opened file.
    m_sheet = sheet;
    const bool open = sheet == Open;
    const bool edit = sheet == Edit;
    for (host::Window* w :
         std::initializer_list<host::Window*>{&m_open, &m_currentFileLabel, &m_currentFile, &m_internet, &m_edit})
        w->ShowWindow(open ? host::SW_SHOW : host::SW_HIDE);
    // Both the open and the clip sheet can transmit, so they share the slot, the active box and
    // the phone's play panel.
    for (host::Window* w :
         std::initializer_list<host::Window*>{&m_slotGroup, &m_transmit, &m_slot, &m_toneActive, &m_play})
        w->ShowWindow(open || sheet == Write ? host::SW_SHOW : host::SW_HIDE);
    for (host::Window* w :
         std::initializer_list<host::Window*>{&m_selectTrack, &m_tracks, &m_clipPlay, &m_continue})
        w->ShowWindow(edit ? host::SW_SHOW : host::SW_HIDE);
    for (host::Window* w : std::initializer_list<host::Window*>{&m_selectClip, &m_clipSelect, &m_save,
                                                                &m_trackChannelLabel, &m_trackChannel})
        w->ShowWindow(sheet == Write ? host::SW_SHOW : host::SW_HIDE);
    for (host::Window* w : std::initializer_list<host::Window*>{&m_back, &m_fileLabel, &m_file})
        w->ShowWindow(!open ? host::SW_SHOW : host::SW_HIDE);
}

// Ends the track panel's play only; the clip's own panel is stopped in SwitchToSubSheet.
void CMelodiesDlg::StopPreview()
{
    if (m_clipPlay.IsWindow())
        m_clipPlay.OnButtonStop();
}

// Needs the channel files already written, because the last call hands the first entry's file to
// the panels. Row numbers equal entry numbers, and OnClickListTracks relies on that.
void CMelodiesDlg::InitTracksList()
{
    m_tracks.DeleteAllItems();
    for (int i = 0; i < m_midi.GetEntryCount(); ++i) {
        int track = 0;
        int channel = 0;
        m_midi.GetEntry(i, track, channel);
        // Tracks and channels count from 0 in the engine and from 1 on screen: track 0, channel 9
        // is shown as 1 and 10.
        m_tracks.InsertItem(i, QStringLiteral("        %1").arg(track + 1), 0);
        m_tracks.SetItemText(i, 1, QString::number(channel + 1));
    }
    if (m_tracks.GetItemCount() > 0)
        m_tracks.SetItemSelected(0, true);
    m_nCurEntry = 0;
    UpdateTrackChannelInfo();
    UpdateTracksList();
}

void CMelodiesDlg::OnClickListTracks(int row)
{
    if (row < 0)
        return;
    m_nCurEntry = row;
    UpdateTrackChannelInfo();
    UpdateTracksList();
}

void CMelodiesDlg::UpdateTrackChannelInfo()
{
    // The engine keeps its own current entry, which has to follow the page's.
    m_midi.SetCurEntry(m_nCurEntry);
    int track = 0;
    int channel = 0;
    m_midi.GetEntry(m_nCurEntry, track, channel);
    m_trackChannel.SetWindowText(QStringLiteral("%1/%2").arg(track + 1).arg(channel + 1));
}

void CMelodiesDlg::UpdateTracksList()
{
    if (m_nCurEntry == -1)
        return;
    // Goes through all rows, so the row that was current before loses its selection and icon in
    // the same pass.
    for (int r = 0; r < m_tracks.GetItemCount(); ++r) {
        m_tracks.SetItemSelected(r, r == m_nCurEntry);
        m_tracks.SetItemImage(r, r == m_nCurEntry ? 1 : 0);
    }
    SetCurFileInSubDlgs();
}

void CMelodiesDlg::SetCurFileInSubDlgs()
{
    // A new file for the panel ends what it played.
    m_clipPlay.OnButtonStop();
    const QString name = m_midi.GetEntryFileName(m_nCurEntry);
    // The file is set before the range, as UpdatePlayOnCClip takes the end from the length of the
    // panel's file.
    m_clipPlay.SetFile(name);
    UpdatePlayOnCClip();
    int track = 0;
    int channel = 0;
    m_midi.GetEntry(m_nCurEntry, track, channel);
    // The clip choice gets the track and channel besides the file, since a clip is cut from the
    // track's notes on one channel.
    m_clipSelect.SetCurFile(name, m_midi.GetEntryTrack(m_nCurEntry), channel);
}

void CMelodiesDlg::UpdatePlayOnCClip()
{
    m_clipPlay.SetFrom(0);
    m_clipPlay.SetTo(m_clipPlay.GetFileLength());
}

void CMelodiesDlg::InitControls()
{
    if (!m_slot.IsWindow())
        return;
    m_slot.ResetContent();
    const QString userdef = m_strings.LoadString(IDS_USERDEF);
    // Numbers are padded to two digits, so slot 3 reads 03. The combo's selection counts from 0,
    // the slots from 1; the code below converts with + 1.
    for (long k = 1; k <= NumberUserdefRt(); ++k)
        m_slot.AddString(QStringLiteral("%1 %2").arg(userdef).arg(k, 2, 10, QChar(u'0')));
    m_slot.SetCurSel(0);
    // Forgets the tone to go back to; until UpdateComboTone learns one, unticking the active box
    // writes nothing to the phone.
    m_lToneOrig = -1;
    m_toneActive.SetCheck(0);
}

// Tests only that the path names an existing file; a folder or an empty path gives 0. Whether it
// is usable MIDI is found out by LoadFile.
int CMelodiesDlg::SelectedFileIsValid(const QString& path) const
{
    return !path.isEmpty() && QFileInfo(path).isFile() ? 1 : 0;
}

void CMelodiesDlg::UpdateControls()
{
    if (!IsWindow())
        return;
    const int connected = IsConnected();
    const int valid = SelectedFileIsValid(m_strCurPath);
    // Until the phone has been read, each call rebuilds the slot list and puts the selection back
    // to the first slot.
    if (!WasRead())
        InitControls();
    const bool phoneOk = connected && WasRead();
    m_slotGroup.EnableWindow(phoneOk);
    m_slot.EnableWindow(phoneOk);
    m_toneActive.EnableWindow(phoneOk);
    // Transmitting needs both conditions, the phone and the file; the slot controls need just the
    // phone.
    m_transmit.EnableWindow(phoneOk && valid);
    m_play.EnableButtons(phoneOk);
    // With a device open the panel's buttons are left alone, so a refresh during a play does not
    // change them.
    if (valid && m_clipPlay.IsWindow() && !m_clipPlay.GetDeviceId())
        m_clipPlay.EnablePlay(1);
    else if (!valid)
        m_clipPlay.EnablePlayStop(0);
    for (host::Window* w :
         std::initializer_list<host::Window*>{&m_selectTrack, &m_tracks, &m_fileLabel, &m_file,
                                              &m_trackChannelLabel, &m_trackChannel, &m_selectClip, &m_save})
        w->EnableWindow(valid);
    m_clipSelect.EnableClipControls(valid);
}

void CMelodiesDlg::UpdateComboTone()
{
    // An index of -1 is not taken over, so the last known tone stays the one to go back to.
    if (RtIndex() != -1)
        m_lToneOrig = RtIndex();
}

long CMelodiesDlg::GetCurIndex()
{
    // User-defined tones come after the fixed ones: with a first index of 1 and 5 fixed tones, the
    // third slot (selection 2) is 2 + 1 + 5 = 8.
    return m_slot.GetCurSel() + FirstUsedIndexRt() + NumberFixRt();
}

long CMelodiesDlg::GetOrigIndex()
{
    // The tone to return to when the box is unticked, or -1 for none. If slot 2 is the active one
    // and selected (selection 1), 1 + 1 == 2 gives -1; with slot 3 active the same selection gives
    // m_lToneOrig.
    return m_slot.GetCurSel() + 1 == m_lActiveUserdef ? -1 : m_lToneOrig;
}

long CMelodiesDlg::GetVolume() const
{
    return RtParent() ? RtParent()->GetVolume() : 1;
}

void CMelodiesDlg::UpdateSoundModeOrig()
{
    // Cleared first, so that without a connection or after a failed read SetSoundModeToOrig does
    // nothing instead of setting a mode from an earlier transmission.
    m_lSoundModeOrig = -1;
    if (!IsConnected())
        return;
    try {
        int32_t mode = 0;
        CheckCall(PhoneOf(*this)->GetSoundMode(&mode));
        m_lSoundModeOrig = mode;
    } catch (com::_com_error& error) {
        CComError::TraceComError(error);
    }
}

void CMelodiesDlg::SetSoundModeToOrig()
{
    // A failure below is traced and not reported to the caller, so it does not change the result
    // of the transmission.
    if (m_lSoundModeOrig == -1 || !IsConnected())
        return;
    try {
        CheckCall(PhoneOf(*this)->SetSoundMode(static_cast<int32_t>(m_lSoundModeOrig)));
    } catch (com::_com_error& error) {
        CComError::TraceComError(error);
    }
}

void CMelodiesDlg::SetUserdefRtActive(long k)
{
    // Slots count from 1 here. The call below brings the tick in line with the slot now selected.
    m_lActiveUserdef = k;
    OnSelchangeComboTone();
}

void CMelodiesDlg::OnSelchangeComboTone()
{
    // Only shows the state and writes nothing to the phone. The window check allows a call before
    // the page is created.
    if (m_toneActive.IsWindow())
        m_toneActive.SetCheck(m_lActiveUserdef == m_slot.GetCurSel() + 1);
}

void CMelodiesDlg::OnCheckToneActive()
{
    long index = -1;
    if (m_toneActive.GetCheck()) {
        index = GetCurIndex();
    } else {
        index = GetOrigIndex();
        if (index == -1)
            return;
    }
    // WriteSelectedSonaris takes no index, so the index is set before it.
    UpdateRtIndex(index, 1);
    WriteSelectedSonaris();
}

void CMelodiesDlg::OnButtonOpen()
{
    const QString filter = m_strings.LoadString(IDS_MIDI_FILES) + QStringLiteral(" (*.mid)|*.mid|") +
                           m_strings.LoadString(IDS_ALL_FILES) + QStringLiteral(" (*.*)|*||");
    COpenMelodyDlg open(widget(), filter, m_midi.GetTempFolder());
    if (open.DoModal()) {
        // Repaints what the dialog covered right away, before loading and splitting the file keep
        // the thread busy.
        Invalidate();
        UpdateWindow();
        // The panel lets go of the old entry's file before the new file's
        // entries are written: it ends a play of it and keeps the preview
        // copy as its file until an entry is chosen.
        const std::optional<QString> folder = m_midi.GetTempFolder();
        m_clipPlay.SetFile(folder ? *folder + COpenMelodyDlg::PreviewName() : QString());
        m_clipPlay.Stop();
        OpenMelody(open.GetPathName());
    } else {
        // Even after a cancel the current file is checked again, as it may have gone in the
        // meantime.
        UpdateControls();
    }
}

bool CMelodiesDlg::OpenMelody(const QString& path)
{
    bool opened = false;
    // Nothing the page shows is changed until the file is both loaded and split; a return other
    // than 1 counts as not read.
    if (SelectedFileIsValid(path) && m_midi.LoadFile(path) == 1) {
        if (m_midi.WriteChannelFiles()) {
            InitTracksList();
            m_strCurPath = path;
            // A new melody is neither sent nor saved, so CloseOk gives 0 until one of the two
            // succeeds.
            m_bDone = 0;
            m_currentFile.SetWindowText(QFileInfo(path).fileName());
            m_file.SetWindowText(QFileInfo(path).fileName());
            opened = true;
        } else {
            host::AfxMessageBox(QStringLiteral("Write temporary midis failed!"), msgbox::vbOKOnly);
        }
    }
    if (!opened)
        host::AfxMessageBox(m_strings.LoadString(IDS_FORMAT_NOT_SUPPORTED), msgbox::vbOKOnly);
    // Runs last because it judges the file by m_strCurPath, set above on success.
    UpdateControls();
    return opened;
}

// File errors and phone errors are both thrown, so one handler traces them and the caller just
// gets false.
bool CMelodiesDlg::writeMelody(const QString& file)
{
    try {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            CComError::ThrowError(com::E_FAIL);
        const QByteArray bytes = in.readAll();
        // readAll returns what it got even when reading broke off, so the error state is asked
        // too; otherwise part of a melody could be sent.
        if (in.error() != QFileDevice::NoError)
            CComError::ThrowError(com::E_FAIL);
        in.close();
        const com::ComPtr<com::IStream> stream = com::streamFromBytes(bytes);
        // WriteMelody takes the slots in reverse order of the list: with 10 slots, selection 0
        // becomes 9 and selection 9 becomes 0.
        const int32_t slot = static_cast<int32_t>(NumberUserdefRt() - m_slot.GetCurSel() - 1);
        CheckCall(PhoneOf(*this)->WriteMelody(slot, stream.get()));
        return true;
    } catch (com::_com_error& error) {
        CComError::TraceComError(error);
        return false;
    }
}

bool CMelodiesDlg::OnButtonWrite()
{
    host::WaitCursor wait;
    // Off the open sheet the clip is sent.
    m_clipSelect.WriteClip();
    // Without a temporary folder there is no clip to send.
    std::optional<QString> file = m_strCurPath;
    if (m_sheet != Open) {
        const std::optional<QString> folder = m_midi.GetTempFolder();
        file = folder ? std::optional(*folder + QStringLiteral("rtclip.mid")) : std::nullopt;
    }
    bool ok = false;
    // A missing clip file, like a missing folder, skips the phone entirely and ends in the failure
    // message.
    if (file && SelectedFileIsValid(*file)) {
        // The phone's sound mode comes back as it was on every path, also
        // when the write failed.
        UpdateSoundModeOrig();
        ok = writeMelody(*file);
        SetSoundModeToOrig();
    }
    if (ok) {
        host::AfxMessageBox(m_strings.LoadString(IDS_TRANSMIT_DONE), msgbox::vbOKOnly);
        // The melody has reached the phone, so closing the dialog loses nothing. A failure leaves
        // the mark as it was.
        m_bDone = 1;
    } else {
        host::AfxMessageBox(m_strings.LoadString(IDS_TRANSMIT_FAILED), msgbox::vbOKOnly);
    }
    return ok;
}

bool CMelodiesDlg::OnButtonSave()
{
    const QString filter = m_strings.LoadString(IDS_MIDI_FILES) + QStringLiteral(" (*.mid)|*.mid||");
    host::FileDialog save(false, QStringLiteral("mid"), QString(), host::OFN_HIDEREADONLY | host::OFN_OVERWRITEPROMPT,
                          filter, this);
    // The clip as the controls show it is the file's last output.
    m_clipSelect.WriteClip();
    // A cancel gives false without a message, and the melody still counts as unsaved.
    if (save.DoModal() != host::IDOK)
        return false;
    // Stores the engine's last output, so nothing may write another MIDI file between WriteClip
    // and this call.
    if (!m_midi.SaveOutput(save.GetPathName())) {
        host::AfxMessageBox(m_strings.LoadString(IDS_SAVE_FAILED), msgbox::vbOKOnly);
        return false;
    }
    m_bDone = 1;
    return true;
}

bool CMelodiesDlg::OnButtonInternet()
{
    QString address;
    // With no address in the registry the button does nothing and shows no message.
    if (!ReadString(address, QStringLiteral("WebRt"), registry::HKEY_LOCAL_MACHINE, registry::kSuiteKey))
        return false;
    // The value is handed to the desktop; anything but a web page (a program,
    // a local file, a command line) is not opened.
    if (!shell::isWebAddress(address)) {
        libraryTrace().Trace(1, "WebRt %s is not a web address, not opened", address.toLocal8Bit().constData());
        return false;
    }
    if (!shell::openWebAddress(address)) {
        host::AfxMessageBox(m_strings.LoadString(IDS_NO_BROWSER), msgbox::vbOKOnly);
        return false;
    }
    return true;
}

void CMelodiesDlg::OnShowWindow(bool show)
{
    if (!show)
        return;
    m_open.SetFocus();
    // The connection may have changed while the page was hidden, so the phone panel's buttons are
    // set anew with the condition UpdateControls uses.
    m_play.EnableButtons(IsConnected() && WasRead());
}
