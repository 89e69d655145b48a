/*
 * Hands a phone's name from the host to a plug-in dialog as a heap text whose ownership travels in
 * lParam. sendNewPhone allocates it; the handler set in the constructor has takeNewPhoneText free
 * it and passes the result through OnNewPhone to NewPhone.
 */
#include "platform/host/plugin.h"

#include "platform/system/cp1252.h"

#include <cstring>

namespace host {

LRESULT sendNewPhone(Window* dialog, const QString& name)
{
    // Without a window no handler would take the text over, so this returns before allocating.
    if (!dialog || !dialog->IsWindow())
        return 0;
    const QByteArray bytes = platform::toCp1252(name);
    char* text = new char[static_cast<size_t>(bytes.size()) + 1];
    // Copies the terminating zero too: a 3-byte name takes 4 bytes.
    std::memcpy(text, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
    return dialog->SendMessage(WM_NEW_PHONE, 0, reinterpret_cast<LPARAM>(text));
}

PluginDialog::PluginDialog(DialogTemplate dialogTemplate) : Dialog(std::move(dialogTemplate))
{
    onMessage(WM_NEW_PHONE, [this](WPARAM, LPARAM lParam) {
        OnNewPhone(takeNewPhoneText(lParam));
        return LRESULT(0);
    });
}

int PluginDialog::Init(Window* parent)
{
    return Create(parent) ? 1 : 0;
}

void PluginDialog::OnNewPhone(const std::optional<QString>& name)
{
    if (name)
        NewPhone(*name);
}

std::optional<QString> takeNewPhoneText(LPARAM lParam)
{
    if (lParam == 0)
        return std::nullopt;
    const char* text = reinterpret_cast<const char*>(lParam);
    const QString name = platform::fromCp1252(QByteArray(text));
    delete[] text;
    return name;
}

} // namespace host
