#pragma once
// CSXButton: the owner-drawn push button of the plug-in dialogs: a face with
// an icon or a bitmap and an optional caption, a disabled look, a black
// frame for the default button, an optional coloured corner mark, and an
// optional auto-repeat that keeps posting a registered message to the
// parent while the left mouse button is held down.

#include "platform/host/controls.h"
#include "platform/host/dc.h"
#include "plugins/common/export.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <cstdint>

class PLUGIN_EXPORT CSXButton : public host::Button {
public:
    CSXButton();
    ~CSXButton() override;

    // The icon resource id at cx by cy; TRUE when loaded (the bitmaps go).
    int SetIcon(unsigned id, int cx, int cy);
    // A bitmap resource scaled to cx by cy, without and with the mask colour
    // mapped to the button face; TRUE when both faces were made.
    int SetBitmap(unsigned id, int cx, int cy);
    int SetMaskedBitmap(unsigned id, int cx, int cy, host::COLORREF mask);
    void SetColorTab(host::COLORREF color);
    // Makes the button the dialog's default and sets the flag; the previous flag.
    int SetDefaultButton(int isDefault);
    // Offsets switch to the automatic layout, positions to the explicit one;
    // each gives the previous value.
    int SetImageOffset(int offset);
    int SetTextOffset(int offset);
    QPoint SetImagePos(QPoint position);
    QPoint SetTextPos(QPoint position);
    int HasImage() const;
    // A name switches auto-repeat on with that registered message; an empty
    // one switches it off.
    void SetMessageNameLeftButtonDown(const QString& name);
    // The auto-repeat interval; a running timer restarts with it.
    void SetIntervalNotifyLeftButtonDown(int32_t milliseconds);

    bool PreTranslateMessage(host::MSG* msg) override;
    void DrawItem(host::DRAWITEMSTRUCT* drawItem) override;

    // The state as the dialogs and tests see it.
    int autoPosition() const { return m_bAutoPosition; }
    int isDefault() const { return m_bDefault; }
    int isNotifying() const { return m_bNotify; }
    host::UINT registeredMessage() const { return m_nMessage; }
    host::UINT lastState() const { return m_nLastState; }
    host::UINT lastAction() const { return m_nLastAction; }
    int32_t interval() const { return m_nInterval; }
    bool repeatRunning() const { return m_nTimer != 0; }

protected:
    void OnLButtonDown(host::UINT flags, QPoint point);
    void OnLButtonUp(host::UINT flags, QPoint point);
    void OnTimer(uintptr_t id);

private:
    int SetBitmapCommon(unsigned id, int cx, int cy, host::COLORREF mask, int useMask);
    void CheckPointForCentering(QPoint& point, int width, int height) const;
    void Redraw();
    template <class T> T setLayout(T& member, T value, int autoPosition);

    int m_bAutoPosition = 1;
    QPoint m_ptImagePos{0, 0};
    QPoint m_ptTextPos{0, 0};
    int m_nImageOffset = 4;
    int m_nTextOffset = 8;
    QImage m_hIcon;
    QImage m_hBitmap;
    QImage m_hBitmapDisabled;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    uint8_t m_bColorTab = 0;
    host::COLORREF m_crColorTab = 0;
    int m_bDefault = 0;
    host::UINT m_nLastAction = 0;
    host::UINT m_nLastState = 0;
    int m_bNotify = 0;
    QString m_strMessageName;
    host::UINT m_nMessage = 0;
    uintptr_t m_nTimerId = 100;
    int32_t m_nInterval = 100;
    uintptr_t m_nTimer = 0;
};
