// Fuzz target of Dravick's VARIANT conversions: the input describes a
// VARIANT (its type, the array's element type, dimensions, bounds and
// elements) that goes through the list and byte readers; what they make
// goes back into a VARIANT and is read again.
//
// Input: byte 0 picks the reader, byte 1 the VARIANT's type, byte 2 the
// array's element type and its number of dimensions, then per dimension a
// lower bound and a count, then per element a type byte and its value.

#include "fuzz/fuzz_input.h"
#include "phoneclient/dravick/dravick.h"
#include "platform/rlx/testing/phone_double.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int32_t small() { return static_cast<int8_t>(byte()); }
    QString text()
    {
        const size_t n = byte() % 16;
        QString t;
        for (size_t i = 0; i < n; ++i)
            t += QChar(static_cast<char16_t>(byte() | byte() << 8));
        return t;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

const com::VARTYPE kElementTypes[] = {com::VT_VARIANT, com::VT_UI1, com::VT_BSTR, com::VT_I4};
const com::VARTYPE kVariantTypes[] = {
    com::VT_EMPTY, com::VT_I2, com::VT_I4,   com::VT_DATE,
    com::VT_BSTR,  com::VT_R8, com::VT_NULL, com::VT_ARRAY | com::VT_VARIANT};

com::VARIANT element(Input& in)
{
    com::VARIANT v;
    v.vt = kVariantTypes[in.byte() % std::size(kVariantTypes)];
    switch (v.vt) {
    case com::VT_I2: v.iVal = static_cast<int16_t>(in.small() * 257); break;
    case com::VT_I4: v.lVal = in.small() * 65537; break;
    case com::VT_DATE:
    case com::VT_R8: v.dblVal = in.small() * 1000.5; break;
    case com::VT_BSTR: v.bstrVal = in.text(); break;
    case com::VT_ARRAY | com::VT_VARIANT:
        v.parray = com::SafeArrayCreateVector(com::VT_VARIANT, 0, in.byte() % 3);
        break;
    default: break;
    }
    if ((v.vt & com::VT_ARRAY) && !v.parray)
        v.vt = com::VT_EMPTY;
    return v;
}

com::VARIANT variantOf(Input& in)
{
    com::VARIANT v;
    const uint8_t kind = in.byte();
    const uint8_t shape = in.byte();
    const com::VARTYPE elementType = kElementTypes[shape % std::size(kElementTypes)];
    const uint32_t dims = (shape >> 2) % 4; // 0 gives no array
    if (dims == 0) {
        v = element(in);
        return v;
    }
    std::vector<com::SAFEARRAYBOUND> bounds(dims);
    for (auto& b : bounds) {
        b.lLbound = in.small();
        b.cElements = in.byte() % 9;
    }
    com::SAFEARRAY* array = com::SafeArrayCreate(elementType, dims, bounds.data());
    if (!array)
        return v;
    if (elementType == com::VT_VARIANT)
        for (auto& e : array->variants)
            e = element(in);
    else if (elementType == com::VT_BSTR)
        for (auto& t : array->texts)
            t = in.text();
    else
        for (auto& b : array->bytes)
            b = in.byte();
    // The VARIANT's own type may disagree with its array's.
    v.vt = (kind & 1) ? (com::VT_ARRAY | com::VT_UI1) : (com::VT_ARRAY | com::VT_VARIANT);
    v.parray = array;
    return v;
}

CDravick& connection()
{
    static QTemporaryDir home;
    static CDravick* made = [] {
        qputenv("CORVINA_HOME", home.path().toLocal8Bit());
        com::RegisterClassObject(rlx::CLSID_ATCPhone, {}, [](com::ComPtr<com::IUnknown>* out) {
            *out = std::make_shared<rlx::testing::PhoneDouble>();
            return com::S_OK;
        });
        return new CDravick;
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInputText(data, 0); // boxes answered silently
    CDravick& dravick = connection();
    Input in(data, size);
    const uint8_t reader = in.byte();
    com::VARIANT v = variantOf(in);
    switch (reader % 4) {
    case 0: {
        CPBEntries entries;
        dravick.bVariantPBEntriesToCPBEntries(&v, entries);
        com::VARIANT back;
        if (dravick.bCPBEntriesToVariantPBEntries(entries, &back)) {
            CPBEntries again;
            dravick.bVariantPBEntriesToCPBEntries(&back, again);
        }
        break;
    }
    case 1: {
        CSMList messages;
        dravick.bVariantSMListToCSMList(&v, messages);
        QString text;
        for (int32_t i = 0; i < messages.GetSize(); ++i) {
            messages.GetAt(i);
            messages.bDateDateToCString(messages.m_dtDate, text);
            double date = 0;
            messages.bDateCStringToDate(text, date);
        }
        break;
    }
    case 2: {
        COperators operators;
        dravick.bVariantOperatorsToCOperators(&v, operators);
        break;
    }
    default: {
        unsigned char* buffer = nullptr;
        int32_t length = 0;
        if (dravick.bVariantVT_UI1ToUnsignedChar(&v, &buffer, length)) {
            com::VARIANT back;
            dravick.bUnsignedCharToVariantVT_UI1(buffer, length, &back);
            delete[] buffer;
        }
        break;
    }
    }
    return 0;
}
