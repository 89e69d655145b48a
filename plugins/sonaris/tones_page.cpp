/*
 * Carries the ring-tone settings between the phone, the page's fields and its controls. Read fills
 * the fields from the phone, UpdateControls passes them on to the controls, and the handlers bound
 * in the constructor take a user's change back to the phone. The controls exist only from
 * OnInitDialog on, so the refresh methods test IsWindow before touching them. UpdateControls does
 * not refill the list once data was read; InitTonesList has to be called for that.
 */
#include "plugins/sonaris/tones_page.h"

#include "platform/host/services.h"
#include "plugins/sonaris/sonaris.h"
#include "plugins/sonaris/sonaris_ids.h"
#include "plugins/sonaris/tone_icons.h"

using namespace sonaris;

namespace {

host::DialogTemplate tonesTemplate()
{
    return host::DialogTemplate{IDD_TONES, QSize(340, 220), QStringLiteral("MS Sans Serif"), 8, {}};
}

} // namespace

CTonesMobileDlg::CTonesMobileDlg(host::Window*)
    : host::Dialog(tonesTemplate()), m_strings(PluginLanguageResource(kModuleName))
{
    // The ring buttons and the vibration box share one handler, because the phone takes both
    // settings as one number.
    for (int id : {IDC_RING_ON, IDC_RING_OFF, IDC_RING_BEEP, IDC_VIBRATION})
        onCommand(id, [this] { WriteSoundMode(); });
    onNotify(host::NM_RELEASEDCAPTURE, IDC_VOLUME, [this](host::NMHDR*) {
        OnReleasedcaptureSliderVolume();
        return host::LRESULT(0);
    });
    onNotify(host::NM_CLICK, IDC_TONES, [this](host::NMHDR* header) {
        OnClickListTones(reinterpret_cast<host::NMITEMACTIVATE*>(header)->iItem);
        return host::LRESULT(0);
    });
    onMessage(host::WM_SHOWWINDOW, [this](host::WPARAM w, host::LPARAM) {
        Default();
        OnShowWindow(w != 0);
        return host::LRESULT(0);
    });
}

CTonesMobileDlg::~CTonesMobileDlg()
{
    DestroyWindow();
}

host::RadioButton& CTonesMobileDlg::ringButton(int index)
{
    return m_radio[std::clamp(index, 0, 2)];
}

bool CTonesMobileDlg::OnInitDialog()
{
    // The page sits in a tab control inside the ring-tone dialog. Under another parent the cast
    // gives null, which UpdateControls and OnShowWindow allow for. UpdateControls asks this parent
    // for the phone's name, so it is set first.
    Window* tab = GetParent();
    SetRtParent(dynamic_cast<CSonarisDlg*>(tab ? tab->GetParent() : nullptr));

    m_play.Create(this);
    m_play.MoveWindow(QRect(230, 250, 70, 76));
    m_play.ShowWindow(host::SW_SHOW);
    m_play.SetTonParent(this);

    m_settingsLabel.Create(m_strings.LoadString(IDS_SETTINGS_FOR), host::SS_LEFT, QRect(10, 8, 120, 18), this,
                           IDC_SETTINGS_FOR);
    m_combo.Create(QRect(130, 4, 200, 24), this, IDC_CALLS);
    m_tonesLabel.Create(m_strings.LoadString(IDS_TONES_LABEL), host::SS_LEFT, QRect(10, 36, 200, 18), this,
                        IDC_TONES_LABEL);
    m_list.Create(QRect(10, 56, 210, 270), this, IDC_TONES);
    m_list.SetHeaderVisible(false);
    m_list.InsertColumn(0, QString(), 210 - 20);
    m_list.SetImages({toneIcon(false), toneIcon(true)});
    m_volumeLabel.Create(m_strings.LoadString(IDS_VOLUME), host::SS_LEFT, QRect(240, 56, 200, 18), this,
                         IDC_VOLUME_LABEL);
    m_slider.Create(host::TBS_AUTOTICKS, QRect(240, 76, 200, 36), this, IDC_VOLUME);
    m_slider.SetPageSize(1);
    m_ringGroup.Create(m_strings.LoadString(IDS_RING_GROUP), host::SS_LEFT, QRect(240, 124, 200, 18), this,
                       IDC_RING_GROUP);
    const int ids[3] = {IDC_RING_ON, IDC_RING_OFF, IDC_RING_BEEP};
    const int texts[3] = {IDS_RING_ON, IDS_RING_OFF, IDS_RING_BEEP};
    for (int i = 0; i < 3; ++i)
        m_radio[i].Create(m_strings.LoadString(texts[i]), QRect(250, 146 + 22 * i, 180, 20), this, ids[i]);
    m_vibra.Create(m_strings.LoadString(IDS_VIBRATION), QRect(250, 216, 180, 20), this, IDC_VIBRATION);
    UpdateControls();
    return true;
}

void CTonesMobileDlg::showData()
{
    if (!IsWindow())
        return;
    for (int i = 0; i < 3; ++i)
        m_radio[i].SetCheck(m_nRingRadio == i);
    m_vibra.SetCheck(m_bVibration);
}

void CTonesMobileDlg::readData()
{
    if (!IsWindow())
        return;
    // With no button checked this stays -1, which WriteSoundMode sends as ring on.
    m_nRingRadio = -1;
    for (int i = 0; i < 3; ++i)
        if (m_radio[i].GetCheck())
            m_nRingRadio = i;
    m_bVibration = m_vibra.GetCheck();
}

void CTonesMobileDlg::InitControls()
{
    m_nSoundMode = rlx::SoundRingOn | rlx::SoundVibrationOff;
    m_lVolume = 0;
    m_lVolumeLow = 0;
    m_lVolumeHigh = 4;
    if (m_combo.IsWindow()) {
        m_combo.ResetContent();
        m_combo.AddString(m_strings.LoadString(IDS_ALL_CALLS));
        m_combo.SetCurSel(0);
    }
    InitTonesList();
    showData();
}

// Lists the fixed tones first and the user-defined ones after them. With 5 fixed and 2
// user-defined tones, rows 5 and 6 begin with 06 and 07 and end in 01 and 02. UpdateTonesList
// searches for that ending, so both texts must be built alike.
void CTonesMobileDlg::InitTonesList()
{
    if (!m_list.IsWindow())
        return;
    m_list.DeleteAllItems();
    const QString melody = m_strings.LoadString(IDS_MELODY);
    const QString userdef = m_strings.LoadString(IDS_USERDEF);
    const long fixed = NumberFixRt();
    const long userdefs = NumberUserdefRt();
    for (long r = 0; r < fixed; ++r)
        m_list.InsertItem(static_cast<int>(r), QStringLiteral("%1   %2").arg(r + 1, 2, 10, QChar(u'0')).arg(melody), 0);
    for (long k = 1; k <= userdefs; ++k)
        m_list.InsertItem(static_cast<int>(fixed + k - 1),
                          QStringLiteral("%1   %2 %3")
                              .arg(fixed + k, 2, 10, QChar(u'0'))
                              .arg(userdef)
                              .arg(k, 2, 10, QChar(u'0')),
                          0);
    showData();
}

void CTonesMobileDlg::UpdateControls()
{
    if (!IsWindow())
        return;
    // While WasRead() is false, each call puts the defaults back and refills the list.
    if (!WasRead())
        InitControls();
    UpdateTonesList(0);
    UpdateSoundMode(0);
    UpdateSlider();
    const bool enabled = WasRead() && IsConnected();
    m_slider.EnableWindow(enabled);
    m_volumeLabel.EnableWindow(enabled);
    m_list.EnableWindow(enabled);
    m_combo.EnableWindow(enabled);
    // On a K18 the ring and vibration controls stay disabled even when connected; without a parent
    // dialog the model is not checked.
    const bool modes = enabled && (!RtParent() || RtParent()->GetPhoneName() != QStringLiteral("K18"));
    for (auto& radio : m_radio)
        radio.EnableWindow(modes);
    m_vibra.EnableWindow(modes);
    m_play.EnableButtons(enabled);
    showData();
}

// Returns 1 when all three queries worked, and 0 without a connection or after a failed call. The
// fields are set as the answers come in, so a failure at GetSoundMode leaves the new volume and
// tone in place.
int CTonesMobileDlg::Read()
{
    host::WaitCursor wait;
    if (!IsConnected())
        return 0;
    try {
        rlx::IATC* phone = PhoneOf(*this);
        int32_t low = 0;
        int32_t high = 0;
        CheckCall(phone->GetRange(rlx::RangeVolume, &low, &high));
        m_lVolumeLow = low;
        m_lVolumeHigh = high;
        int32_t tone = 0;
        int32_t volume = 0;
        CheckCall(phone->GetRingTone(&tone, &volume));
        m_lVolume = volume;
        UpdateRtIndex(tone, 0);
        int32_t mode = 0;
        CheckCall(phone->GetSoundMode(&mode));
        m_nSoundMode = mode;
        return 1;
    } catch (com::_com_error& error) {
        CComError::TraceComError(error);
        return 0;
    }
}

// Marks the active tone's row and, if asked, writes the choice to the phone. Rows count from 0 and
// tones from FirstUsedIndexRt(): if that is 1, tone 7 is row 6. An index of -1 means no tone, and
// nothing changes.
void CTonesMobileDlg::UpdateTonesList(int write)
{
    const long index = RtIndex();
    if (index == -1 || !m_list.IsWindow())
        return;
    const long row = index - FirstUsedIndexRt();
    m_list.SetItemSelected(static_cast<int>(row), true);
    m_list.SetItemImage(static_cast<int>(row), 1);
    const QString userdef = m_strings.LoadString(IDS_USERDEF);
    const QString text = m_list.GetItemText(static_cast<int>(row), 0);
    // Stays 0 for a fixed tone. The two-digit form keeps tone 1 from matching tone 10, as 01 is
    // not part of 10.
    long active = 0;
    for (long k = 1; k <= NumberUserdefRt() && !text.isEmpty(); ++k)
        if (text.contains(QStringLiteral("%1 %2").arg(userdef).arg(k, 2, 10, QChar(u'0')))) {
            active = k;
            break;
        }
    SetUserdefRtActive(active);
    const int rows = m_list.GetItemCount();
    for (int r = 0; r < rows; ++r)
        if (r != row) {
            m_list.SetItemSelected(r, false);
            m_list.SetItemImage(r, 0);
        }
    if (write)
        WriteSelectedSonaris();
}

// Splits the mode's bits into the ring button and the vibration box. Mode 34 (2 + 32) shows the
// second button and no vibration; with forceOn it becomes 33 and shows the first. If several ring
// bits are set the lowest wins, and with none the second button is checked.
void CTonesMobileDlg::UpdateSoundMode(int forceOn)
{
    const int mode = m_nSoundMode;
    int ring = 0;
    if (forceOn)
        ring = 1;
    else if (mode & 1)
        ring = 1;
    else if (mode & 2)
        ring = 2;
    else if (mode & 4)
        ring = 4;
    int vibration = forceOn ? 1 : 0;
    if (mode & 16)
        vibration = 16;
    else if (mode & 32)
        vibration = 32;
    else if (mode & 64)
        vibration = 64;
    m_nRingRadio = ring == 1 ? 0 : ring == 4 ? 2 : 1;
    m_bVibration = vibration == 16 || vibration == 64;
    if (forceOn)
        m_nSoundMode = ring | vibration;
    showData();
}

void CTonesMobileDlg::AddSoundModeNormal(int write)
{
    // Tested before UpdateSoundMode(1), which sets bit 1 itself; afterwards the test would never
    // ask for a write.
    const bool mustWrite = write && !(m_nSoundMode & 1);
    UpdateSoundMode(1);
    if (mustWrite && IsConnected()) {
        try {
            CheckCall(PhoneOf(*this)->SetSoundMode(m_nSoundMode));
        } catch (com::_com_error& error) {
            CComError::TraceComError(error);
        }
    }
}

void CTonesMobileDlg::WriteSoundMode()
{
    host::WaitCursor wait;
    readData();
    // The second button gives 2, the third 4, the first or none 1. The third button with vibration
    // sends 4 + 16 = 20.
    int mode = m_nRingRadio == 1 ? 2 : m_nRingRadio == 2 ? 4 : 1;
    mode |= m_bVibration ? 16 : 32;
    m_nSoundMode = mode;
    try {
        CheckCall(PhoneOf(*this)->SetSoundMode(mode));
    } catch (com::_com_error& error) {
        CComError::TraceComError(error);
    }
}

void CTonesMobileDlg::UpdateSlider()
{
    if (!m_slider.IsWindow())
        return;
    m_slider.SetRange(static_cast<int>(m_lVolumeLow), static_cast<int>(m_lVolumeHigh));
    m_slider.SetPos(static_cast<int>(m_lVolume));
}

void CTonesMobileDlg::OnReleasedcaptureSliderVolume()
{
    readData();
    m_lVolume = m_slider.GetPos();
    WriteSelectedSonaris();
}

// Enter on the slider writes its value, which covers changes made with the keyboard. The base
// handler is not called, so Enter leaves the page open.
void CTonesMobileDlg::OnOK()
{
    if (m_slider.hasFocus()) {
        m_lVolume = m_slider.GetPos();
        WriteSelectedSonaris();
    }
}

void CTonesMobileDlg::OnClickListTones(int row)
{
    // A click beside the rows can report -1, which must not be turned into a tone index.
    if (row < 0 || row >= m_list.GetItemCount())
        return;
    UpdateRtIndex(row + FirstUsedIndexRt(), 0);
    UpdateTonesList(1);
}

void CTonesMobileDlg::OnShowWindow(bool show)
{
    if (!show)
        return;
    if (RtParent()) {
        if (WasRead() && IsConnected())
            m_list.SetFocus();
        else
            m_settingsLabel.SetFocus();
        UpdateControls();
    } else {
        m_settingsLabel.SetFocus();
    }
}
