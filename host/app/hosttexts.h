#pragma once
// The host program's own texts (its module's string table) in the suite's
// language.

#include "platform/host/plugin.h"
#include "platform/resources/modules.h"

#include <QString>

namespace hostapp {

enum TextId {
    Title = host::IDS_HOST_TITLE,
    NoPhone = host::IDS_HOST_NO_PHONE,
    PhoneMenu = 110,
    ChoosePhone = 111,
    NoPhoneItem = 112,
    Exit = 113,
    PhoneStatus = 114,
    NotLoaded = 115,
    NotStarted = 116,
    FileMissing = 117,
    NoEntryPoint = 118,
    NoDialog = 119,
    ServerUnreachable = 120,
    ChooseFolder = 121,
    NoImage = 122,
};

class HostTexts {
public:
    // The language is the suite key's Language (0 when it has none).
    HostTexts();
    QString text(int id) const;
    uint16_t language() const { return m_language; }

private:
    resources::HMODULE m_module = 0;
    uint16_t m_language = 0;
};

} // namespace hostapp
