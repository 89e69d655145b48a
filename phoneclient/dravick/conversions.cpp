// The conversions between the phone server's VARIANT arrays and Dravick's
// record classes.

#include "phoneclient/dravick/dravick.h"

#include <cstring>

using namespace com;

namespace {

// A list VARIANT's array when it has the layout: two dimensions of VARIANT
// elements with at least `columns` columns. Its rows through `rows`.
// Another kind of VARIANT: no array and `other` set.
SAFEARRAY* listArray(const VARIANT& list, uint32_t columns, int64_t* rows, bool* other)
{
    *other = list.vt != (VT_ARRAY | VT_VARIANT) || !list.parray;
    if (*other)
        return nullptr;
    SAFEARRAY* array = list.parray;
    if (array->vt != VT_VARIANT || SafeArrayGetDim(array) != 2)
        return nullptr;
    int32_t low1 = 0, high1 = 0, low2 = 0, high2 = 0;
    if (Failed(SafeArrayGetLBound(array, 1, &low1)) || Failed(SafeArrayGetUBound(array, 1, &high1)) ||
        Failed(SafeArrayGetLBound(array, 2, &low2)) || Failed(SafeArrayGetUBound(array, 2, &high2)))
        return nullptr;
    *rows = static_cast<int64_t>(high1) - low1 + 1;
    const int64_t cols = static_cast<int64_t>(high2) - low2 + 1;
    if (*rows < 0 || cols < columns)
        return nullptr;
    return array;
}

// Reads a list VARIANT into a collection: every element of the columns read
// must have its column's type, or nothing is added. The input is cleared in
// every case.
template <class Collection, class Fill>
int readList(VARIANT* list, Collection& collection, const std::vector<VARTYPE>& types, Fill fill)
{
    if (!list)
        return 0;
    int result = 1;
    int64_t rows = 0;
    bool other = false;
    if (SAFEARRAY* array = listArray(*list, static_cast<uint32_t>(types.size()), &rows, &other)) {
        void* data = nullptr;
        if (Failed(SafeArrayAccessData(array, &data)) || (!data && rows > 0)) {
            VariantClear(list);
            return 0;
        }
        const auto* elements = static_cast<const VARIANT*>(data);
        const auto at = [&](int64_t r, size_t c) -> const VARIANT& {
            return elements[r + static_cast<int64_t>(c) * rows];
        };
        for (int64_t r = 0; r < rows && result; ++r)
            for (size_t c = 0; c < types.size(); ++c)
                if (at(r, c).vt != types[c])
                    result = 0;
        if (result)
            for (int64_t r = 0; r < rows; ++r) {
                fill(collection, [&](size_t c) -> const VARIANT& { return at(r, c); });
                collection.Add();
            }
        SafeArrayUnaccessData(array);
    } else if (!other) {
        result = 0;
    }
    VariantClear(list);
    return result;
}

// Fills a new array through its locked data and hands it to `out` as a
// VARIANT of type vt; a failure destroys the array and gives FALSE.
template <class Fill>
int fillNewArray(SAFEARRAY* array, VARTYPE vt, bool hasElements, VARIANT* out, Fill fill)
{
    if (!array)
        return 0;
    void* data = nullptr;
    if (Failed(SafeArrayAccessData(array, &data)) || (!data && hasElements)) {
        SafeArrayDestroy(array);
        return 0;
    }
    fill(data);
    if (Failed(SafeArrayUnaccessData(array))) {
        SafeArrayDestroy(array);
        return 0;
    }
    VARIANT made;
    made.vt = vt;
    made.parray = array;
    *out = std::move(made);
    return 1;
}

} // namespace

int CDravick::bVariantPBEntriesToCPBEntries(VARIANT* list, CPBEntries& entries)
{
    return readList(list, entries, {VT_I2, VT_BSTR, VT_BSTR, VT_BSTR}, [](CPBEntries& e, auto column) {
        e.m_nIndex = column(0).iVal;
        e.m_strText1 = column(1).bstrVal;
        e.m_strText2 = column(2).bstrVal;
        e.m_strText3 = column(3).bstrVal;
    });
}

int CDravick::bVariantSMListToCSMList(VARIANT* list, CSMList& messages)
{
    return readList(list, messages, {VT_I4, VT_I4, VT_BSTR, VT_DATE, VT_BSTR}, [](CSMList& m, auto column) {
        m.m_lIndex = column(0).lVal;
        m.m_lStatus = column(1).lVal;
        m.m_strText1 = column(2).bstrVal;
        m.m_dtDate = column(3).date;
        m.m_strText2 = column(4).bstrVal;
    });
}

int CDravick::bVariantOperatorsToCOperators(VARIANT* list, COperators& operators)
{
    return readList(list, operators, {VT_I4, VT_BSTR, VT_BSTR}, [](COperators& o, auto column) {
        o.m_lValue = column(0).lVal;
        o.m_strText1 = column(1).bstrVal;
        o.m_strText2 = column(2).bstrVal;
    });
}

int CDravick::bCPBEntriesToVariantPBEntries(CPBEntries& entries, VARIANT* list)
{
    if (!list)
        return 0;
    const int32_t rows = entries.GetSize();
    const SAFEARRAYBOUND bounds[2] = {{static_cast<uint32_t>(rows), 0}, {4, 0}};
    return fillNewArray(SafeArrayCreate(VT_VARIANT, 2, bounds), VT_ARRAY | VT_VARIANT, rows > 0, list,
                        [&](void* data) {
                            auto* elements = static_cast<VARIANT*>(data);
                            for (int32_t i = 0; i < rows; ++i) {
                                entries.GetAt(i);
                                elements[i].vt = VT_I2;
                                elements[i].iVal = entries.m_nIndex;
                                elements[i + rows] = variantFromBstr(entries.m_strText1);
                                elements[i + 2 * rows] = variantFromBstr(entries.m_strText2);
                                elements[i + 3 * rows] = variantFromBstr(entries.m_strText3);
                            }
                        });
}

int CDravick::bVariantVT_UI1ToUnsignedChar(VARIANT* bytes, unsigned char** buffer, int32_t& length)
{
    if (!bytes)
        return 0;
    int result = 0;
    SAFEARRAY* array = bytes->vt == (VT_ARRAY | VT_UI1) ? bytes->parray : nullptr;
    int32_t low = 0, high = 0;
    if (array && buffer && array->vt == VT_UI1 && SafeArrayGetDim(array) == 1 &&
        Succeeded(SafeArrayGetLBound(array, 1, &low)) && Succeeded(SafeArrayGetUBound(array, 1, &high))) {
        const int64_t count = std::max<int64_t>(static_cast<int64_t>(high) - low + 1, 0);
        void* data = nullptr;
        if (Succeeded(SafeArrayAccessData(array, &data))) {
            if (data || count == 0) {
                auto* copy = new unsigned char[static_cast<size_t>(count)];
                if (count > 0)
                    std::memcpy(copy, data, static_cast<size_t>(count));
                *buffer = copy;
                length = static_cast<int32_t>(count);
                result = 1;
            }
            SafeArrayUnaccessData(array);
        }
    }
    VariantClear(bytes);
    return result;
}

int CDravick::bUnsignedCharToVariantVT_UI1(unsigned char* buffer, int32_t& length, VARIANT* bytes)
{
    if (!bytes || length < 0 || (!buffer && length > 0))
        return 0;
    return fillNewArray(SafeArrayCreateVector(VT_UI1, 0, static_cast<uint32_t>(length)), VT_ARRAY | VT_UI1,
                        length > 0, bytes, [&](void* data) {
                            if (length > 0)
                                std::memcpy(data, buffer, static_cast<size_t>(length));
                        });
}
