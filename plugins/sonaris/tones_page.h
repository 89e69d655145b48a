#pragma once
// CTonesMobileDlg: the ring-tone dialog's first page. It lists the phone's
// tones with the active one marked and shows the volume, the ring mode and
// the vibration; each change the user makes is written to the phone.

#include "platform/host/commonctrls.h"
#include "platform/host/dialog.h"
#include "platform/host/listctrls.h"
#include "plugins/common/languageresource.h"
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
    void OnClickListTones(int item);

    int soundMode() const { return m_nSoundMode; }
    int ringRadio() const { return m_nRingRadio; }
    int vibration() const { return m_bVibration; }
    host::ListCtrl& tonesList() { return m_list; }
    host::SliderCtrl& volumeSlider() { return m_slider; }
    host::ComboBox& callsCombo() { return m_combo; }
    host::RadioButton& ringButton(int index);
    host::CheckBox& vibrationCheck() { return m_vibra; }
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
    host::ComboBox m_combo;
    host::Static m_tonesLabel;
    host::ListCtrl m_list;
    host::Static m_volumeLabel;
    host::SliderCtrl m_slider;
    host::Static m_ringGroup;
    host::RadioButton m_radio[3];
    host::CheckBox m_vibra;
    int m_bVibration = 0;
    int m_nRingRadio = -1;
    int m_nSoundMode = 33;
    long m_lVolume = 0;
    long m_lVolumeLow = 0;
    long m_lVolumeHigh = 4;
    CPlayOnMobileSubDlg m_play;
    CLanguageResource m_strings;
};
