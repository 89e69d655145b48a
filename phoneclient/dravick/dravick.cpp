/*
 * Connects to the phone server and keeps all live connections on the same settings. Construction
 * creates the phone object, reads the suite's registry values, sends language, port and SMS
 * options in that order, and then enters the object in a process-wide list. The two methods for
 * all instances walk that list by position and send one new value to each entry that holds a phone
 * object. A failing server call becomes a COM exception in check and ends in an error box within
 * the same method, whereas a phone object that cannot be created is thrown to the caller as
 * CConnectMobileException.
 */
#include "phoneclient/dravick/dravick.h"

#include "phoneclient/common/tracefile.h"
#include "platform/registry/registry.h"
#include "phoneclient/common/registryhelper.h"
#include "platform/registry/key.h"

#include <algorithm>
#include <mutex>
#include <vector>

com::BSTR CDravick::m_bstrPort;
// A construction puts this back to 0; a port change only ever raises it, so a 1 from an earlier
// change stays until then.
int CDravick::m_bSetComPort = 0;

namespace {

// The live connections in the order they were made. The objects themselves
// are kept, not their phone objects, so that a connection made again or
// assigned to still receives, and a copy going away takes no one else's
// place. The connections live on their program's user-interface thread; the
// lock only keeps a stray one made on another thread from tearing the list.
struct LiveList {
    std::mutex mutex;
    std::vector<CDravick*> objects;
};

LiveList& live()
{
    // Built on first use, so a connection constructed during static initialisation already finds
    // the list ready.
    static LiveList list;
    return list;
}

// The object at a place of the list, or null past its end.
CDravick* liveAt(size_t i)
{
    std::lock_guard guard(live().mutex);
    // The lock covers this one lookup, so the list can shrink between two calls and a caller must
    // expect null even below a count it took before.
    return i < live().objects.size() ? live().objects[i] : nullptr;
}

size_t liveCount()
{
    std::lock_guard guard(live().mutex);
    return live().objects.size();
}

void validityFor(int32_t choice, int32_t* out)
{
    const int32_t table[5][4] = {{0, 0, 0, 0}, {12, 0, 0, 0}, {144, 0, 0, 0}, {0, 48, 0, 0}, {0, 0, 7, 0}};
    // Choice 3 gives 0, 48, 0, 0; a choice such as 9 falls back to row 0 and gives four zeros.
    const int32_t* row = choice >= 1 && choice <= 4 ? table[choice] : table[0];
    std::copy(row, row + 4, out);
}

// Raises a failed call with the server's error information.
void check(int32_t hr)
{
    if (hr < 0)
        CComError::ThrowCurrent(hr);
}

} // namespace

CDravick::CDravick()
{
    m_bSetComPort = 0;
    m_bstrPort = QStringLiteral("");
    bConnectMobile();
    // Entered last: when bConnectMobile throws, the destructor does not run, and an earlier entry
    // would stay behind as a dangling pointer.
    std::lock_guard guard(live().mutex);
    live().objects.push_back(this);
}

CDravick::CDravick(const CDravick& other) : m_ptrIAtc(other.m_ptrIAtc) {}

CDravick& CDravick::operator=(const CDravick& other)
{
    // The list is not touched, so a listed connection keeps its place and an unlisted copy stays
    // unlisted.
    m_ptrIAtc = other.m_ptrIAtc.shared();
    return *this;
}

CDravick::~CDravick()
{
    {
        std::lock_guard guard(live().mutex);
        auto& objects = live().objects;
        const auto it = std::find(objects.begin(), objects.end(), this);
        // A copy was never entered, so the search finds nothing and no other entry is erased.
        if (it != objects.end())
            objects.erase(it);
    }
    m_ptrIAtc.reset();
}

int32_t CDravick::LiveConnectionCount()
{
    return static_cast<int32_t>(liveCount());
}

int CDravick::bConnectMobile()
{
    // Each connection reads the trace's settings again, as a dialog does.
    renewLibraryTrace();
    libraryTrace().Trace(3, "CDravick::bConnectMobile CreateInstance entering.");
    // The old phone object goes first; if the creation below fails, the connection is left empty
    // rather than with its former phone.
    m_ptrIAtc.reset();
    com::ComPtr<com::IUnknown> unknown;
    com::HRESULT hr = com::CoCreateInstance(rlx::CLSID_ATCPhone, nullptr, com::CLSCTX_ALL, &unknown);
    // One result runs through creation, OleRun and the interface query. Each step runs only after
    // a success, so the first failure is the one judged below.
    if (com::Succeeded(hr))
        hr = com::OleRun(unknown);
    if (com::Succeeded(hr)) {
        com::ComPtr<rlx::IATC> atc;
        hr = com::QueryInterface(unknown, &atc);
        if (com::Succeeded(hr))
            m_ptrIAtc = atc;
    }
    unknown.reset();
    libraryTrace().Trace(3, "CDravick::bConnectMobile CreateInstance leaving.");
    if (com::Failed(hr))
        throw CConnectMobileException(hr == com::E_OUTOFMEMORY ? OutOfMemory : CreateFailed);
    return bSetSettings();
}

int CDravick::bSetSettings()
{
    int result = 1;
    int32_t language = 2057;
    QString serviceCentre;
    QString port;
    int32_t validity[4] = {0, 0, 0, 0};

    CRegistryHelper helper;
    int32_t found = 0;
    // A missing language is no failure: 2057 stays and the result is untouched, unlike the values
    // read below.
    if (helper.ReadDword(found, QString::fromLatin1(registry::kLanguageValue), registry::HKEY_LOCAL_MACHINE,
                         registry::kSuiteKey))
        language = found;

    // Texts of at most 254 characters: a 255-byte buffer with its NUL.
    constexpr uint32_t kTextBuffer = 255;
    const registry::Key key(registry::HKEY_LOCAL_MACHINE, QString::fromLatin1(registry::kSuiteKey),
                                   registry::KEY_QUERY_VALUE);
    // Without the suite key this block is skipped, and the calls go out with an empty port, an
    // empty service centre and four zeros.
    if (key) {
        if (const auto choice = key.number(QStringLiteral("SMSVP")))
            validityFor(*choice, validity);
        else
            result = 0;
        if (const auto useCentre = key.number(QStringLiteral("UseSMSC"))) {
            // The number is required only for the value 2; with any other value the centre stays
            // empty and SMSCNr is not read.
            if (*useCentre == 2) {
                if (const auto number = key.text(QStringLiteral("SMSCNr"), kTextBuffer))
                    serviceCentre = *number;
                else
                    result = 0;
            }
        } else {
            result = 0;
        }
        if (const auto value = key.text(QStringLiteral("Port"), kTextBuffer))
            port = *value;
        else
            result = 0;
        // One missing value ends the method before the first server call, so the phone is not left
        // with half of the settings.
        if (!result)
            return 0;
    }

    com::VARIANT validityVariant;
    try {
        check(m_ptrIAtc->SetLanguage(language));
        // The first failing call leaves the try block, so a refused port also withholds the SMS
        // options.
        check(m_ptrIAtc->SetPort(port));
        if (bLongValidPeriodSMSToVariant(validity, validityVariant))
            check(m_ptrIAtc->SetSMSOptions(validityVariant, serviceCentre));
    } catch (com::_com_error& error) {
        CComError::ReportError(error);
        result = 0;
    }
    com::VariantClear(&validityVariant);
    return result;
}

int CDravick::bLongValidPeriodSMSToVariant(int32_t* const validity, com::VARIANT& out)
{
    try {
        com::VARIANT local;
        com::SAFEARRAY* vector = com::SafeArrayCreateVector(com::VT_UI1, 0, 16);
        if (!vector)
            CComError::ThrowError(com::E_OUTOFMEMORY);
        local.vt = com::VT_ARRAY | com::VT_UI1;
        local.parray = vector;
        void* data = nullptr;
        const com::HRESULT hr = com::SafeArrayAccessData(vector, &data);
        if (com::Failed(hr) || !data)
            CComError::ThrowError(com::Failed(hr) ? hr : com::E_POINTER);
        auto* bytes = static_cast<uint8_t*>(data);
        for (int n = 0; n < 4; ++n) {
            const auto value = static_cast<uint32_t>(validity ? validity[n] : 0);
            // Lowest byte first: 144 becomes 90 00 00 00, and the second number starts at byte 4.
            for (int b = 0; b < 4; ++b)
                bytes[4 * n + b] = static_cast<uint8_t>(value >> (8 * b));
        }
        com::SafeArrayUnaccessData(vector);
        // The output is touched only now that the array is complete; a failure above leaves it as
        // it was.
        com::VariantClear(&out);
        out = std::move(local);
        return 1;
    } catch (com::_com_error& error) {
        CComError::ReportError(error);
        return 0;
    }
}

void CDravick::SelectPortForAllInstances(const QString& port)
{
    const com::BSTR bstr = port;
    // Remembered before the walk, so the port is kept even when no connection is live or a call
    // fails.
    m_bstrPort = bstr;
    const size_t count = liveCount();
    for (size_t i = 0; i < count; ++i) {
        CDravick* connection = liveAt(i);
        if (!connection)
            break; // the list grew shorter meanwhile
        // Calling through an empty pointer would raise E_POINTER and show a box for this entry.
        if (!connection->m_ptrIAtc)
            continue;
        try {
            check(connection->m_ptrIAtc->SetPort(bstr));
        } catch (com::_com_error& error) {
            if (error.Error() == com::RPC_E_WRONG_THREAD)
                m_bSetComPort = 1;
            else
                CComError::ReportError(error);
        }
    }
}

void CDravick::SetSMSOptionsForAllInstances(int32_t* const validity, const QString& serviceCentre)
{
    const com::BSTR number = serviceCentre;
    com::VARIANT validityVariant;
    // Converted once, and the same VARIANT serves the whole walk; a failed conversion has shown
    // its own box and nothing is sent.
    if (!bLongValidPeriodSMSToVariant(validity, validityVariant))
        return;
    const size_t count = liveCount();
    for (size_t i = 0; i < count; ++i) {
        CDravick* connection = liveAt(i);
        if (!connection)
            break;
        if (!connection->m_ptrIAtc)
            continue;
        try {
            check(connection->m_ptrIAtc->SetSMSOptions(validityVariant, number));
        } catch (com::_com_error& error) {
            // A connection of another thread is passed over here without raising m_bSetComPort.
            if (error.Error() != com::RPC_E_WRONG_THREAD)
                CComError::ReportError(error);
        }
    }
    com::VariantClear(&validityVariant);
}
