#pragma once
// CClipSelectDlg: the write sheet's choice of the clip, a run of consecutive
// notes of one track and channel. A bar stands for all the channel's notes
// and a marker on it for the clip; two pairs of buttons move the clip's start
// and end note by note, faster while held, and dragging the marker moves the
// whole clip. Its own play panel writes the clip and plays it on the PC.

#include "platform/host/controls.h"
#include "platform/host/dialog.h"
#include "plugins/common/languageresource.h"
#include "plugins/common/sxbutton.h"
#include "plugins/sonaris/clip_play.h"

class CMidiTrack;

// A framed box of one colour: the bar and the clip marker.
class ClipBox : public host::Static {
public:
    explicit ClipBox(host::COLORREF fill) : m_fill(fill) {}

protected:
    void OnPaint(host::DC& dc) override;

private:
    host::COLORREF m_fill;
};

class CClipSelectDlg : public host::Dialog {
public:
    explicit CClipSelectDlg(host::Window* parent = nullptr);
    ~CClipSelectDlg() override;

    void SetCurFile(const QString& file, CMidiTrack* track, int channel);
    // Writes the clip file and gives it to the play panel; false when the
    // file could not be written.
    bool WriteClip();
    void EnableClipControls(int enable);
    void UpdateClip();
    int ClipFromFractions();

    // The moves of the buttons; each one step with the acceleration.
    enum Move { GreenLeft, GreenRight, RedLeft, RedRight };
    void Step(Move move);
    // A click of a move button: the acceleration starts again, then a step.
    void Click(Move move);

    int start() const { return m_nStart; }
    int end() const { return m_nEnd; }
    int repeatInterval() const { return m_nRepeatInterval; }
    QRect markerRect() const { return m_marker.windowRect(); }
    CClipPlayDlg& clipPanel() { return m_clipPlay; }
    CSXButton& moveButton(Move move) { return m_move[move]; }

    // The drag of the marker, in the dialog's client pixels.
    void OnLButtonDown(QPoint point);
    void OnMouseMove(bool leftDown, QPoint point);
    void OnLButtonUp();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    int NoteCount() const;
    void PlaceMarker(int left, int width);

    ClipBox m_bar{host::RGB(47, 111, 159)};
    ClipBox m_marker{host::RGB(240, 192, 48)};
    CSXButton m_move[4];
    host::Static m_startIcon;
    host::Static m_endIcon;
    int m_nRepeatInterval = 200;
    int m_nBaseInterval = 200;
    int m_nRepeatCount = 0;
    int m_nRepeatDivisor = 4;
    QString m_strChannelFile;
    int m_nLastDragX = 0;
    int m_nDragTotal = 0;
    int m_nClipLength = 0;
    double m_dStartFraction = 0;
    double m_dEndFraction = 0;
    int m_bDragging = 0;
    int m_nStart = 0;
    int m_nEnd = 0;
    CMidiTrack* m_pTrack = nullptr;
    int m_nChannel = 0;
    CClipPlayDlg m_clipPlay;
    CLanguageResource m_strings;
};
