/*
 * Implements variants that own their contents and arrays that own their elements. Copying goes
 * round in a loop: VariantCopy calls SafeArrayCopy, which copies a vector of variants, whose copy
 * constructor calls VariantCopy again, so nested arrays are duplicated to the bottom. Moves hand
 * over the pointer and empty the source. Locks counted by SafeArrayAccessData and
 * SafeArrayUnaccessData hold back SafeArrayDestroy, and with it VariantClear, but not the
 * destructor or move assignment.
 */
#include "platform/com/variant.h"

#include "platform/com/faultplan.h"

#include <cstring>
#include <limits>
#include <new>

namespace com {

namespace {

// One plan for all arrays: the next access takes the fault, whichever array it is for.
detail::FaultPlan accessDataFaults;

static_assert(sizeof(SAFEARRAY*) <= sizeof(double), "the value union is copied as its widest member");

// For an array this copies the pointer and not the array. The caller must empty the source
// afterwards, as the moves do, or have ruled arrays out, as VariantCopy does. bstrVal lies outside
// the union and is copied apart.
void copyValueBits(VARIANT& to, const VARIANT& from)
{
    std::memcpy(&to.dblVal, &from.dblVal, sizeof(double));
}

bool holdsArray(const VARIANT& v)
{
    return (v.vt & VT_ARRAY) != 0;
}

uint32_t elementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_UI1: return 1;
    case VT_I4: return 4;
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_BSTR: return sizeof(BSTR);
    default: return 0;
    }
}

// Position of an element in storage, or -1 when an index lies outside its
// dimension. The first dimension varies fastest.
int64_t elementOffset(const SAFEARRAY& sa, const int32_t* indices)
{
    // For bounds of 3 from -1 and 2 from 5, (1, 6) gives 2 * 1 + 1 * 3 = 5. The 64-bit difference
    // can't overflow for any index and bound.
    int64_t offset = 0;
    int64_t stride = 1;
    for (size_t d = 0; d < sa.bounds.size(); ++d) {
        const int64_t rel = static_cast<int64_t>(indices[d]) - sa.bounds[d].lLbound;
        if (rel < 0 || rel >= sa.bounds[d].cElements)
            return -1;
        offset += rel * stride;
        stride *= sa.bounds[d].cElements;
    }
    return offset;
}

// Checks the arguments of a bound query and finds the dimension (1-based).
HRESULT findBound(const SAFEARRAY* psa, uint32_t nDim, const int32_t* out, const SAFEARRAYBOUND** bound)
{
    if (!psa || !out)
        return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->bounds.size())
        return DISP_E_BADINDEX;
    *bound = &psa->bounds[nDim - 1];
    return S_OK;
}

// Checks the arguments of an element access and finds the element.
HRESULT locateElement(const SAFEARRAY* psa, const int32_t* indices, const void* pv, int64_t* at)
{
    // indices must hold one entry per dimension; its length can't be checked here.
    if (!psa || !indices || !pv)
        return E_INVALIDARG;
    *at = elementOffset(*psa, indices);
    return *at < 0 ? DISP_E_BADINDEX : S_OK;
}

// Frees an array no matter its locks: for owners that go away.
void destroyArray(SAFEARRAY* psa)
{
    delete psa;
}

} // namespace

VARIANT::~VARIANT()
{
    if (holdsArray(*this))
        destroyArray(parray);
}

VARIANT::VARIANT(const VARIANT& other) : lVal(0)
{
    // vt is VT_EMPTY at this point, so VariantCopy has nothing to free in this object. Any failure
    // becomes std::bad_alloc, which an enclosing SafeArrayCopy turns back into E_OUTOFMEMORY when
    // a nested array is being copied.
    if (Failed(VariantCopy(this, &other)))
        throw std::bad_alloc();
}

VARIANT& VARIANT::operator=(const VARIANT& other)
{
    if (this != &other) {
        VARIANT copy(other);
        *this = std::move(copy);
    }
    return *this;
}

VARIANT::VARIANT(VARIANT&& other) noexcept : vt(other.vt), bstrVal(std::move(other.bstrVal))
{
    copyValueBits(*this, other);
    other.vt = VT_EMPTY;
    other.lVal = 0;
    other.bstrVal.clear();
}

VARIANT& VARIANT::operator=(VARIANT&& other) noexcept
{
    if (this != &other) {
        // The old array goes last: `other` may be one of its elements.
        SAFEARRAY* const old = holdsArray(*this) ? parray : nullptr;
        vt = other.vt;
        copyValueBits(*this, other);
        bstrVal = std::move(other.bstrVal);
        // other must be empty before the old array goes: as an element of it, other is destroyed
        // there and would free the array just taken over.
        other.vt = VT_EMPTY;
        other.lVal = 0;
        other.bstrVal.clear();
        destroyArray(old);
    }
    return *this;
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_INVALIDARG;
    // A locked array makes this return before any field changes, so the VARIANT still owns it and
    // can be cleared later.
    if (holdsArray(*v)) {
        const HRESULT r = SafeArrayDestroy(v->parray);
        if (Failed(r))
            return r;
    }
    v->vt = VT_EMPTY;
    v->lVal = 0;
    v->bstrVal.clear();
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    if (dest == src)
        return S_OK;
    // The whole copy is made before dest is cleared: src may be an element
    // of the array dest holds.
    VARIANT copy;
    if (holdsArray(*src)) {
        SAFEARRAY* array = nullptr;
        const HRESULT r = SafeArrayCopy(src->parray, &array);
        if (Failed(r))
            return r;
        copy.parray = array;
    } else {
        copyValueBits(copy, *src);
    }
    // copy owns the new array only once the array type is set; from then on its destructor frees
    // that array if clearing dest is refused.
    copy.vt = src->vt;
    copy.bstrVal = src->bstrVal;
    // src may be gone after this call and must not be read again. A locked array in dest stops the
    // copy and leaves dest as it was.
    const HRESULT cleared = VariantClear(dest);
    if (Failed(cleared))
        return cleared;
    *dest = std::move(copy);
    return S_OK;
}

VARIANT variantFromI2(int16_t value)
{
    VARIANT v;
    v.vt = VT_I2;
    v.iVal = value;
    return v;
}

VARIANT variantFromI4(int32_t value)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT variantFromDate(double value)
{
    VARIANT v;
    v.vt = VT_DATE;
    v.date = value;
    return v;
}

VARIANT variantFromBstr(const BSTR& value)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = value;
    return v;
}

VARIANT variantFromBytes(const QByteArray& bytes)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<uint32_t>(bytes.size()));
    if (!array)
        throw std::bad_alloc();
    // An empty vector may give a null data pointer, which memcpy must not get even for zero bytes.
    if (!bytes.isEmpty())
        std::memcpy(array->bytes.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
    VARIANT v;
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = array;
    return v;
}

bool bytesFromVariant(const VARIANT& v, QByteArray* out)
{
    // vt and parray are open fields that can disagree, so the array's own type is checked too. On
    // false, out is untouched.
    if (!out || v.vt != (VT_ARRAY | VT_UI1) || !v.parray || v.parray->vt != VT_UI1 ||
        v.parray->bounds.size() != 1)
        return false;
    const auto& bytes = v.parray->bytes;
    *out = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return true;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, uint32_t cDims, const SAFEARRAYBOUND* bounds)
{
    const uint32_t size = elementSize(vt);
    if (size == 0 || cDims == 0 || !bounds)
        return nullptr;
    // Every upper bound must fit the index type, and the whole array memory.
    const uint64_t limit = std::numeric_limits<int32_t>::max() / size;
    // Checking after each factor keeps count below 2^31, so its product with a 32-bit size can't
    // overflow 64 bits. For VT_I4 the limit is 2147483647 / 4 = 536870911 elements.
    uint64_t count = 1;
    for (uint32_t d = 0; d < cDims; ++d) {
        if (static_cast<int64_t>(bounds[d].lLbound) + bounds[d].cElements - 1 >
            std::numeric_limits<int32_t>::max())
            return nullptr;
        count *= bounds[d].cElements;
        if (count > limit)
            return nullptr;
    }
    try {
        auto* sa = new SAFEARRAY;
        sa->vt = vt;
        sa->cbElements = size;
        sa->bounds.assign(bounds, bounds + cDims);
        try {
            switch (vt) {
            case VT_VARIANT: sa->variants.resize(count); break;
            case VT_BSTR: sa->texts.resize(count); break;
            default: sa->bytes.resize(count * size); break;
            }
        } catch (...) {
            delete sa;
            throw;
        }
        return sa;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, int32_t lLbound, uint32_t cElements)
{
    // The struct takes the count first, the parameters the lower bound first.
    const SAFEARRAYBOUND bound{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayGetLBound(const SAFEARRAY* psa, uint32_t nDim, int32_t* out)
{
    const SAFEARRAYBOUND* bound = nullptr;
    if (const HRESULT r = findBound(psa, nDim, out, &bound); Failed(r))
        return r;
    *out = bound->lLbound;
    return S_OK;
}

// Worked out in 64 bits, as a signed bound plus an unsigned count would turn unsigned in 32. Lower
// bound -1 with 3 elements gives 1.
HRESULT SafeArrayGetUBound(const SAFEARRAY* psa, uint32_t nDim, int32_t* out)
{
    const SAFEARRAYBOUND* bound = nullptr;
    if (const HRESULT r = findBound(psa, nDim, out, &bound); Failed(r))
        return r;
    *out = static_cast<int32_t>(static_cast<int64_t>(bound->lLbound) + bound->cElements - 1);
    return S_OK;
}

uint32_t SafeArrayGetDim(const SAFEARRAY* psa)
{
    return psa ? static_cast<uint32_t>(psa->bounds.size()) : 0;
}

HRESULT SafeArrayGetElement(const SAFEARRAY* psa, const int32_t* indices, void* pv)
{
    int64_t at = 0;
    if (const HRESULT r = locateElement(psa, indices, pv, &at); Failed(r))
        return r;
    switch (psa->vt) {
    // pv must point to a constructed VARIANT, since what it holds is freed before the copy goes
    // in.
    case VT_VARIANT: return VariantCopy(static_cast<VARIANT*>(pv), &psa->variants[at]);
    case VT_BSTR: *static_cast<BSTR*>(pv) = psa->texts[at]; return S_OK;
    default: std::memcpy(pv, psa->bytes.data() + at * psa->cbElements, psa->cbElements); return S_OK;
    }
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const int32_t* indices, const void* pv)
{
    int64_t at = 0;
    if (const HRESULT r = locateElement(psa, indices, pv, &at); Failed(r))
        return r;
    switch (psa->vt) {
    // The old element is cleared on the way; if its own array is locked, the put fails and the
    // element stays.
    case VT_VARIANT: return VariantCopy(&psa->variants[at], static_cast<const VARIANT*>(pv));
    case VT_BSTR: psa->texts[at] = *static_cast<const BSTR*>(pv); return S_OK;
    default: std::memcpy(psa->bytes.data() + at * psa->cbElements, pv, psa->cbElements); return S_OK;
    }
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData)
        return E_INVALIDARG;
    // Looked at after the argument checks, so a call with a null argument uses up no fault, and
    // before the lock is counted.
    if (const auto fault = accessDataFaults.take()) {
        *ppvData = nullptr;
        return *fault;
    }
    switch (psa->vt) {
    case VT_VARIANT: *ppvData = psa->variants.data(); break;
    case VT_BSTR: *ppvData = psa->texts.data(); break;
    default: *ppvData = psa->bytes.data(); break;
    }
    // The count holds back destruction only: reading and putting elements go on while the array is
    // locked.
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks <= 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa)
        return S_OK;
    if (psa->cLocks > 0)
        return E_UNEXPECTED;
    destroyArray(psa);
    return S_OK;
}

HRESULT SafeArrayCopy(const SAFEARRAY* psa, SAFEARRAY** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!psa)
        return S_OK;
    try {
        auto* copy = new SAFEARRAY(*psa);
        // The locks belong to users of the original; with their count copied, SafeArrayDestroy
        // would refuse the new array.
        copy->cLocks = 0;
        *out = copy;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void failAccessData(HRESULT r, int count)
{
    accessDataFaults.set(r, count);
}

} // namespace com
