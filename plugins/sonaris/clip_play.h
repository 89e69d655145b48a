#pragma once
// CClipPlayDlg: a Play and Stop panel that plays a MIDI file on the PC. Its
// window is larger than the part its parent shows: below the picture and the
// two buttons lie the clip's first and last note in two edits, two hidden
// radio buttons and an Info button that shows the player's status.

#include "platform/host/dialog.h"
#include "plugins/common/languageresource.h"
#include "plugins/common/sxbutton.h"
#include "plugins/sonaris/mci_end_relay.h"
#include "plugins/sonaris/engine/mci_player.h"
#include "platform/host/commonctrls.h"

#include <memory>

class CClipSelectDlg;

class CClipPlayDlg : public host::Dialog, public CMciPlayer {
public:
    explicit CClipPlayDlg(host::Window* parent = nullptr);
    ~CClipPlayDlg() override;

    void SetFrom(int n);
    void SetTo(int n);
    void GetFromTo(int* from, int* to);
    void EnablePlay(int enable);
    void EnablePlayStop(int enable);

    // Attached to a clip choice, Play first writes the clip.
    void AttachClipSelect(CClipSelectDlg* select) { m_pClipSelect = select; m_bAttached = select ? 1 : 0; }

    void OnButtonPlay();
    void OnButtonStop();
    // The player's status, four lines.
    QString StatusText();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    // The edits and the radio index from the texts, or the texts from them.
    void UpdateData(bool fromControls);

    host::Edit m_to;
    host::Edit m_from;
    host::IconStatic m_picture;
    host::RadioButton m_radio;
    host::RadioButton m_radio2;
    CSXButton m_stop;
    CSXButton m_play;
    host::Button m_info;
    QString m_strFrom;
    QString m_strTo;
    int m_nRadio = -1;
    CLanguageResource m_strings;
    std::unique_ptr<MciEndRelay> m_relay;
    CClipSelectDlg* m_pClipSelect = nullptr;
    int m_bAttached = 0;
};
