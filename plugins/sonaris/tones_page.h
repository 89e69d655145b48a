#pragma once
// CTonesMobileDlg: the ring-tone dialog's first page. It lists the phone's
// tones with the active one marked and shows the volume, the ring mode and
// the vibration; each change the user makes is written to the phone.

#include "platform/host/dialog.h"
#include "plugins/common/languageresource.h"
#include "plugins/sonaris/pagectrls.h"
#include "plugins/sonaris/play_panel.h"
#include "plugins/sonaris/sonaris_access.h"

class CTonesMobileDlg : public host::Dialog, public CSonarisAccess {
public:
    explicit CTonesMobileDlg(host::Window* parent = nullptr);
    ~CTonesMobileDlg() override;

    long GetVolume() const { return m_lVolume; }
    int Read();
    void InitControls();
    void InitTonesList();
    void UpdateControls();
    void UpdateTonesList(int write);
    void AddSoundModeNormal(int write);
    void UpdateSoundMode(int forceOn);
    void UpdateSlider();
    void WriteSoundMode();

    // The user's actions as the controls report them.
    void OnReleasedcaptureSliderVolume();
    void OnClickListTones();

    int soundMode() const { return m_nSoundMode; }
    int ringRadio() const { return m_nRingRadio; }
    int vibration() const { return m_bVibration; }
    sonaris::ListCtrl& tonesList() { return m_list; }
    sonaris::TrackBar& volumeSlider() { return m_slider; }
    sonaris::ComboBox& callsCombo() { return m_combo; }
    sonaris::OptionButton& ringButton(int index);
    sonaris::OptionButton& vibrationCheck() { return m_vibra; }
    CPlayOnMobileSubDlg& playPanel() { return m_play; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {}

private:
    void OnShowWindow(bool show);
    // The controls take the data (radio, check, slider).
    void showData();
    // The data takes the controls' state.
    void readData();

    host::Static m_settingsLabel;
    sonaris::ComboBox m_combo;
    host::Static m_tonesLabel;
    sonaris::ListCtrl m_list;
    host::Static m_volumeLabel;
    sonaris::TrackBar m_slider;
    host::Static m_ringGroup;
    sonaris::OptionButton m_radio[3];
    sonaris::OptionButton m_vibra;
    int m_bVibration = 0;
    int m_nRingRadio = -1;
    int m_nSoundMode = 33;
    long m_lVolume = 0;
    long m_lVolumeLow = 0;
    long m_lVolumeHigh = 4;
    CPlayOnMobileSubDlg m_play;
    CLanguageResource m_strings;
};
