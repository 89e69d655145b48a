#pragma once
// CMelodiesDlg: the ring-tone dialog's second page. The user opens a MIDI
// file and transmits it to one of the phone's user-defined tone slots, makes
// a user-defined tone the active one and plays it on the phone.

#include "platform/host/dialog.h"
#include "platform/host/listctrls.h"
#include "plugins/common/languageresource.h"
#include "phoneclient/common/registryhelper.h"
#include "plugins/sonaris/clip_play.h"
#include "plugins/sonaris/clip_select.h"
#include "plugins/sonaris/engine/midi_file.h"
#include "plugins/sonaris/play_panel.h"
#include "plugins/sonaris/sonaris_access.h"

class CMelodiesDlg : public host::Dialog, public CRegistryHelper, public CSonarisAccess {
public:
    explicit CMelodiesDlg(host::Window* parent = nullptr);
    ~CMelodiesDlg() override;

    void InitControls();
    void UpdateControls();
    int SelectedFileIsValid(const QString& path) const;
    QString GetCurFile() const { return m_strCurPath; }
    // No melody opened, or the one opened was transmitted or saved: closing
    // loses nothing.
    int CloseOk() const { return m_strCurPath.isEmpty() || m_bDone; }
    void UpdateComboTone();
    long GetCurIndex();
    long GetOrigIndex();
    long GetVolume() const;
    void UpdateSoundModeOrig();
    void SetSoundModeToOrig();
    void SetUserdefRtActive(long k);

    enum MelodySubSheet { Open = 0, Edit = 1, Write = 2 };
    void SwitchToSubSheet(MelodySubSheet sheet);
    void InitTracksList();
    void UpdateTrackChannelInfo();
    void UpdateTracksList();
    void SetCurFileInSubDlgs();
    // The edit sheet's panel plays the whole entry: from 0 to its length.
    void UpdatePlayOnCClip();
    void OnClickListTracks(int item);
    // Ends a play on the PC (the dialog goes, the sheet changes).
    void StopPreview();
    CClipPlayDlg& clipPanel() { return m_clipPlay; }
    CClipSelectDlg& clipSelect() { return m_clipSelect; }

    // The file the user confirmed in the open dialog: read, split into one
    // file per track and channel; false (with the user told) when it is no
    // usable MIDI file, and the previous file stays.
    bool OpenMelody(const QString& path);
    // Open: the open dialog, then the file the user confirmed.
    void OnButtonOpen();
    // Transmit: the current file to the chosen slot; true when the phone
    // took it.
    bool OnButtonWrite();
    // Save: the clip into a MIDI file the user names; true when written.
    bool OnButtonSave();
    // The ring-tone web page in the user's browser; true when it was opened.
    bool OnButtonInternet();
    void OnCheckToneActive();
    void OnSelchangeComboTone();

    long activeUserdef() const { return m_lActiveUserdef; }
    long keptSoundMode() const { return m_lSoundModeOrig; }
    host::ComboBox& slotCombo() { return m_slot; }
    host::CheckBox& toneActiveCheck() { return m_toneActive; }
    CSXButton& transmitButton() { return m_transmit; }
    CPlayOnMobileSubDlg& playPanel() { return m_play; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void OnShowWindow(bool show);
    bool writeMelody(const QString& file);

    CSXButton m_open;
    host::Static m_currentFileLabel;
    host::Static m_currentFile;
    host::Static m_slotGroup;
    CSXButton m_transmit;
    host::ComboBox m_slot;
    host::CheckBox m_toneActive;
    CPlayOnMobileSubDlg m_play;
    CSXButton m_internet;
    CSXButton m_edit;
    CSXButton m_back;
    host::Static m_selectTrack;
    host::ListCtrl m_tracks;
    host::Static m_fileLabel;
    host::Static m_file;
    CClipPlayDlg m_clipPlay;
    CSXButton m_continue;
    CSXButton m_save;
    host::Static m_selectClip;
    host::Static m_trackChannelLabel;
    host::Static m_trackChannel;
    CClipSelectDlg m_clipSelect;
    MelodySubSheet m_sheet = Open;
    int m_nCurEntry = 0;
    long m_lActiveUserdef = 0;
    QString m_strCurPath;
    long m_lToneOrig = -1;
    long m_lSoundModeOrig = -1;
    CLanguageResource m_strings;
    CMidiFile m_midi;
    int m_bDone = 0;
};
