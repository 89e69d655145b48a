#pragma once
// BSTR, VARIANT and SAFEARRAY of the component layer.
//
// A SAFEARRAY keeps its bounds in dimension order (bounds[0] is dimension 1)
// and its elements with the first dimension varying fastest: element (i, j)
// of an m x n array sits at (i - lbound1) + (j - lbound2) * m.
// A VARIANT owns what it holds: VariantClear (and its destructor) frees an
// array deeply; copying a VARIANT copies the array.

#include "platform/com/hresult.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace com {

using BSTR = QString;

using VARTYPE = uint16_t;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_ARRAY = 0x2000;

struct SAFEARRAYBOUND {
    uint32_t cElements = 0;
    int32_t lLbound = 0;
};

struct VARIANT;
struct SAFEARRAY;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        int16_t iVal;
        int32_t lVal;
        double dblVal;
        double date;
        int16_t boolVal;
        uint8_t bVal;
        SAFEARRAY* parray;
    };
    BSTR bstrVal;

    VARIANT() : lVal(0) {}
    ~VARIANT();
    VARIANT(const VARIANT& other);
    VARIANT& operator=(const VARIANT& other);
    VARIANT(VARIANT&& other) noexcept;
    VARIANT& operator=(VARIANT&& other) noexcept;
};

// Frees what the VARIANT holds (an array deeply) and makes it VT_EMPTY. A
// locked array is kept and SafeArrayDestroy's E_UNEXPECTED returned; the
// destructor frees it regardless.
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);

// Convenience constructors.
VARIANT variantFromI2(int16_t value);
VARIANT variantFromI4(int32_t value);
VARIANT variantFromDate(double value);
VARIANT variantFromBstr(const BSTR& value);
// VT_ARRAY|VT_UI1: a one-dimensional byte array with lower bound 0.
VARIANT variantFromBytes(const QByteArray& bytes);
// The bytes of a VT_ARRAY|VT_UI1 VARIANT (any one-dimensional bounds);
// false for any other VARIANT.
bool bytesFromVariant(const VARIANT& v, QByteArray* out);

struct SAFEARRAY {
    VARTYPE vt = VT_EMPTY;               // element type (VT_UI1, VT_VARIANT, VT_BSTR, VT_I4)
    std::vector<SAFEARRAYBOUND> bounds;  // dimension order
    uint32_t cbElements = 0;
    int32_t cLocks = 0;
    // Storage: bytes for VT_UI1 and VT_I4 (raw, little-endian elements),
    // VARIANTs for VT_VARIANT, texts for VT_BSTR.
    std::vector<uint8_t> bytes;
    std::vector<VARIANT> variants;
    std::vector<BSTR> texts;
};

// nullptr for an unsupported element type, zero dimensions, an upper bound
// beyond the index type or more than 2 GB of elements.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, uint32_t cDims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, int32_t lLbound, uint32_t cElements);
// E_INVALIDARG for a null array; DISP_E_BADINDEX for a dimension out of range
// (nDim is 1-based).
HRESULT SafeArrayGetLBound(const SAFEARRAY* psa, uint32_t nDim, int32_t* out);
HRESULT SafeArrayGetUBound(const SAFEARRAY* psa, uint32_t nDim, int32_t* out);
uint32_t SafeArrayGetDim(const SAFEARRAY* psa);
// Element access by indices in dimension order; DISP_E_BADINDEX out of
// bounds. pv points to uint8_t, int32_t, VARIANT or BSTR by element type.
HRESULT SafeArrayGetElement(const SAFEARRAY* psa, const int32_t* indices, void* pv);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const int32_t* indices, const void* pv);
// Raw access to VT_UI1/VT_I4 storage (VARIANT* for VT_VARIANT, BSTR* for
// VT_BSTR); counts locks.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
// E_UNEXPECTED (0x8000FFFF) while locked; frees deeply.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayCopy(const SAFEARRAY* psa, SAFEARRAY** out);

// Fault plan for tests: the next `count` calls of SafeArrayAccessData fail
// with `r` (0 count switches it off).
void failAccessData(HRESULT r, int count = 1);

} // namespace com
