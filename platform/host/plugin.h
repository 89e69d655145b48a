#pragma once
// The host contract of a plug-in library, as the host loads it at run time.
//
// A plug-in library exports one factory with a plain C name,
//     extern "C" host::PluginObject* CorvinaCreatePlugin(host::Window* parent);
// which constructs the plug-in's dialog object with its parent (the
// constructor may throw, the phone connection's exception among others: the
// host catches it) and hands the host this object. The host then calls Init,
// passes the connected phone's name whenever it changes (NewPhone, or
// WM_NEW_PHONE to the dialog window), asks CloseOK before it exits and
// deletes the object, which deletes the dialog.

#include "platform/host/window.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace host {

class PluginObject {
public:
    virtual ~PluginObject() = default;
    // The dialog as a modeless child of the parent; non-zero on success.
    virtual int Init(Window* parent) = 0;
    // The phone's name by the direct call.
    virtual void NewPhone(const QString& name) = 0;
    // The dialog's window (the target of WM_NEW_PHONE); null before Init.
    virtual Window* DialogWindow() = 0;
    // TRUE lets the host close; FALSE means the user chose to stay.
    virtual int CloseOK() = 0;
};

using PluginFactory = PluginObject* (*)(Window* parent);
inline constexpr const char* kPluginFactoryName = "CorvinaCreatePlugin";

// Sends a phone name as WM_NEW_PHONE: a copy as a zero-terminated 8-bit
// (Windows-1252) text on the heap that the plug-in frees.
LRESULT sendNewPhone(Window* dialog, const QString& name);
// What a plug-in's WM_NEW_PHONE handler does with lParam: takes the text
// over and frees it; none for a null lParam.
std::optional<QString> takeNewPhoneText(LPARAM lParam);

// The object for a dialog class D: its constructor with the parent, and the
// dialog's three calls (member functions, or anything callable with the
// dialog first: SetMobileName(CString) takes its name by value).
template <class D> class PluginAdapter final : public PluginObject {
public:
    using Init_t = std::function<int(D&, Window*)>;
    using Phone_t = std::function<void(D&, const QString&)>;
    using Close_t = std::function<int(D&)>;

    PluginAdapter(Window* parent, Init_t init, Phone_t phone, Close_t close)
        : m_dialog(std::make_unique<D>(parent)), m_init(std::move(init)), m_phone(std::move(phone)),
          m_close(std::move(close))
    {
    }
    int Init(Window* parent) override { return m_init(*m_dialog, parent); }
    void NewPhone(const QString& name) override { m_phone(*m_dialog, name); }
    Window* DialogWindow() override { return m_dialog->IsWindow() ? m_dialog.get() : nullptr; }
    int CloseOK() override { return m_close(*m_dialog); }
    D& dialog() { return *m_dialog; }

private:
    std::unique_ptr<D> m_dialog;
    Init_t m_init;
    Phone_t m_phone;
    Close_t m_close;
};

} // namespace host
