#pragma once
// The host contract of a plug-in library, as the host loads it at run time.
//
// A plug-in library exports one factory with a plain C name,
//     extern "C" host::PluginObject* CorvinaCreatePlugin(host::Window* parent);
// which constructs the plug-in's dialog object with its parent (the
// constructor may throw, the phone connection's exception among others: the
// host catches it) and hands the host this object:
//     return host::makePlugin<MyDialog>(parent);
// The host then calls Init, passes the connected phone's name whenever it
// changes (NewPhone, or WM_NEW_PHONE to the dialog window), asks CloseOK
// before it exits and deletes the object, which deletes the dialog. The
// dialog is a PluginDialog, which keeps that contract.

#include "platform/host/dialog.h"
#include "platform/host/window.h"

#include <QString>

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

// The host program's module name, under which the plug-ins find its texts.
inline constexpr QLatin1String kHostModuleName("CVN50.exe");
// The host's texts that the plug-ins show too: its title and its name for
// no phone.
inline constexpr int IDS_HOST_TITLE = 102;
inline constexpr int IDS_HOST_NO_PHONE = 103;

using PluginFactory = PluginObject* (*)(Window* parent);
inline constexpr const char* kPluginFactoryName = "CorvinaCreatePlugin";

// Sends a phone name as WM_NEW_PHONE: a copy as a zero-terminated 8-bit
// (Windows-1252) text on the heap that the plug-in frees.
LRESULT sendNewPhone(Window* dialog, const QString& name);
// What a plug-in's WM_NEW_PHONE handler does with lParam: takes the text
// over and frees it; none for a null lParam.
std::optional<QString> takeNewPhoneText(LPARAM lParam);

// A plug-in's dialog as the host embeds it: Init makes it a modeless child
// of the host's page; the phone's name comes by NewPhone or by WM_NEW_PHONE
// (the text taken over and freed, then OnNewPhone); CloseOK is asked before
// the host closes; Enter and Escape never close it.
class PluginDialog : public Dialog {
public:
    explicit PluginDialog(DialogTemplate dialogTemplate);

    // Non-zero when the window was made.
    virtual int Init(Window* parent);
    // The connected phone's name, by the host's direct call.
    virtual void NewPhone(const QString& name) = 0;
    // TRUE lets the host close; FALSE means the user chose to stay.
    virtual int CloseOK() = 0;

protected:
    // WM_NEW_PHONE's name; none for a null lParam. NewPhone with a name
    // unless overridden (a null lParam changes nothing).
    virtual void OnNewPhone(const std::optional<QString>& name);
    void OnOK() override {}
    void OnCancel() override {}
};

// The host's object for a plug-in's dialog.
class PluginAdapter final : public PluginObject {
public:
    explicit PluginAdapter(std::unique_ptr<PluginDialog> dialog) : m_dialog(std::move(dialog)) {}
    int Init(Window* parent) override { return m_dialog->Init(parent); }
    void NewPhone(const QString& name) override { m_dialog->NewPhone(name); }
    Window* DialogWindow() override { return m_dialog->IsWindow() ? m_dialog.get() : nullptr; }
    int CloseOK() override { return m_dialog->CloseOK(); }
    PluginDialog& dialog() { return *m_dialog; }

private:
    std::unique_ptr<PluginDialog> m_dialog;
};

// What a plug-in's factory returns: its dialog D made with the parent.
template <class D> PluginObject* makePlugin(Window* parent)
{
    return new PluginAdapter(std::make_unique<D>(parent));
}

} // namespace host
