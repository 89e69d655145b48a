#include "pelmora/phone/atc.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/foundation/registry_funktions_settings.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phone/rlx_link.h"
#include "platform/com/hresult.h"
#include "platform/errors/numbers.h"

namespace ATC {

namespace {

const QString CRLF = QStringLiteral("\r\n");

[[noreturn]] void raiseServerMissing(const QString& cause)
{
    const auto& t = prog().LanguageTexts;
    QString description = t[601] + CRLF + t[602];
    if (!cause.isEmpty())
        description = cause + CRLF + description;
    vb::Raise(ErrorsCode::AppErrorCode::NoPhoneCommandObject, QStringLiteral("ATCTEST"), description);
}

} // namespace

com::ComPtr<rlx::IATC> ATCObject()
{
    ProgramState& p = prog();
    if (!p.ATCObject) {
        p.ATCObject = com::CreateObject<rlx::IATC>(rlx::CLSID_ATCPhone);
        // A new object knows no port yet: the next command must send it, even
        // when the setting did not change since the old object got it.
        p.ATCPortActive.clear();
        RLX::ObtainFileStore(p.RLXFileStore);
    }
    return p.ATCObject;
}

bool ATCTest(com::ComPtr<rlx::IATC>& reference)
{
    const bool ok = trapped("RLX", "ATCTest", false, [&] {
        try {
            reference = com::CreateObject<rlx::IATC>(rlx::CLSID_ATCPhone);
        } catch (const vb::Error& e) {
            raiseServerMissing(e.Description);
        }
        if (!reference)
            raiseServerMissing({});
        return true;
    });
    if (!ok)
        reference.reset();
    return ok;
}

bool InitPhoneLink()
{
    ProgramState& p = prog();
    const bool ok = ATCTest(p.ATCObject);
    if (ok)
        RLX::ObtainFileStore(p.RLXFileStore);
    try {
        // The port at start-up; ATCPortActive stays empty, so the first
        // command sends the port once more.
        ATCObject()->SetPort(p.Port);
    } catch (...) {
    }
    return ok;
}

bool SetATCPort()
{
    return trapped("ATC", "SetATCPort", false, [] {
        ProgramState& p = prog();
        const bool refreshed = Registry_funktions::GetATCPort();
        // Made first: a new object forgets the port the old one had.
        const auto atc = ATCObject();
        if (refreshed && p.Port != p.ATCPortActive) {
            const com::HRESULT set = atc->SetPort(p.Port);
            if (set == com::E_INVALIDARG) {
                // A port the PC does not have: the box names it and where
                // the port is set.
                Mobile::SetPhoneConnected(false);
                const ErrorsCode::UserAction port(
                    QStringLiteral("The mobile's port %1 cannot be used.").arg(p.Port), {},
                    QStringLiteral("The port is the registry value Port of HKEY_LOCAL_MACHINE\\%1: set it to the "
                                   "port the mobile is on (with regtool), then choose Test mobile.")
                        .arg(Registry_funktions::SuiteKey));
                try {
                    com::raise(set);
                } catch (const vb::Error& refused) {
                    ErrorsCode::ErrorHandler(refused, QStringLiteral("ATC"), QStringLiteral("SetATCPort"));
                }
                return false;
            }
            com::check(set);
            p.ATCPortActive = p.Port;
        }
        return true;
    });
}

bool ATCInfo()
{
    const auto read = [] {
        if (!SetATCPort())
            return false;
        ProgramState& p = prog();
        const auto atc = ATCObject();
        com::BSTR text;
        com::check(atc->GetManufacturer(&text));
        p.MobileManufacturer = text;
        text.clear();
        com::check(atc->GetPhoneName(&text));
        p.MobileModel = text;

        int32_t first = 0;
        int32_t last = 0;
        com::check(atc->GetRange(rlx::RangeCalendar, &first, &last));
        const int16_t first16 = vb::checked16(first);
        const int16_t last16 = vb::checked16(last);
        // The places are numbered by the indexes: the last index is the count,
        // one more when the numbering starts at 0.
        const int16_t capacity = first16 != 0 ? last16 : vb::checked16(last + 1LL);

        p.GlobalMaxMobileEntries = capacity;
        p.MobileCapacity = capacity;
        p.MobileIndexRange.First = first16;
        p.MobileIndexRange.Last = last16;
        return true;
    };
    return trapped("ATC", "ATCInfo", false, [&] {
        try {
            return read();
        } catch (...) {
            // The phone did not answer: the status bar says so while the box
            // tells why.
            Mobile::SetPhoneConnected(false);
            throw;
        }
    });
}

} // namespace ATC
