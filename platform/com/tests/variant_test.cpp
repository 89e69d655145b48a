/*
 * Exercises variants and arrays through their public calls and, where layout or locks matter,
 * through the fields themselves. An array is held in ArrayPtr, handed to a VARIANT or destroyed by
 * hand, with one owner at a time, since two would free it twice. Access faults are a shared plan,
 * so the fixture switches it off after each test. The tests go from bounds and storage order
 * through ownership and copying to locks and planned failures.
 */
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <memory>

using namespace com;

namespace {

struct ArrayDeleter {
    void operator()(SAFEARRAY* psa) const
    {
        // SafeArrayDestroy refuses a locked array, so an assertion that stops a test between
        // access and release would leak it without this reset.
        psa->cLocks = 0;
        SafeArrayDestroy(psa);
    }
};
using ArrayPtr = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

class ComVariantTest : public ::testing::Test {
protected:
    void TearDown() override { failAccessData(S_OK, 0); }
};

TEST_F(ComVariantTest, TwoDimensionalLayoutWithLowerBounds)
{
    // 3 x 2 array with bounds (-1..1, 5..6): the first dimension varies fastest.
    const SAFEARRAYBOUND bounds[] = {{3, -1}, {2, 5}};
    ArrayPtr sa(SafeArrayCreate(VT_I4, 2, bounds));
    ASSERT_TRUE(sa);
    EXPECT_EQ(SafeArrayGetDim(sa.get()), 2u);
    EXPECT_EQ(sa->cbElements, 4u);
    int32_t lb = 0, ub = 0;
    ASSERT_EQ(SafeArrayGetLBound(sa.get(), 1, &lb), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(sa.get(), 1, &ub), S_OK);
    EXPECT_EQ(lb, -1);
    EXPECT_EQ(ub, 1);
    ASSERT_EQ(SafeArrayGetLBound(sa.get(), 2, &lb), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(sa.get(), 2, &ub), S_OK);
    EXPECT_EQ(lb, 5);
    EXPECT_EQ(ub, 6);
    EXPECT_EQ(SafeArrayGetLBound(sa.get(), 0, &lb), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(sa.get(), 3, &ub), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(nullptr, 1, &ub), E_INVALIDARG);

    for (int32_t j = 5; j <= 6; ++j)
        for (int32_t i = -1; i <= 1; ++i) {
            const int32_t at[] = {i, j};
            // Each value tells its indices: (-1, 5) holds 49 and (1, 6) holds 61, so a swapped or
            // shifted index shows up as another number.
            const int32_t value = 10 * j + i;
            ASSERT_EQ(SafeArrayPutElement(sa.get(), at, &value), S_OK);
        }
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(sa.get(), &data), S_OK);
    const auto* values = static_cast<const int32_t*>(data);
    // Reads the storage directly: offset 2 + 1 * 3 = 5 must hold 61, the value put at (1, 6).
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(values[i + j * 3], 10 * (j + 5) + (i - 1));
    ASSERT_EQ(SafeArrayUnaccessData(sa.get()), S_OK);

    // One step past each end of each dimension. At (2, 5) the first index lies 3 past its lower
    // bound, which is not below the 3 elements; without a check per dimension it would land on
    // (-1, 6).
    const int32_t outside[][2] = {{-2, 5}, {2, 5}, {0, 4}, {0, 7}};
    for (const auto& at : outside) {
        SCOPED_TRACE(testing::Message() << at[0] << "," << at[1]);
        int32_t value = 0;
        EXPECT_EQ(SafeArrayGetElement(sa.get(), at, &value), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayPutElement(sa.get(), at, &value), DISP_E_BADINDEX);
    }
}

TEST_F(ComVariantTest, ElementTypesAndCreationLimits)
{
    const struct {
        VARTYPE vt;
        uint32_t size;
    } kinds[] = {{VT_UI1, 1}, {VT_I4, 4}, {VT_VARIANT, sizeof(VARIANT)}, {VT_BSTR, sizeof(BSTR)}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.vt);
        ArrayPtr sa(SafeArrayCreateVector(k.vt, 1, 4));
        ASSERT_TRUE(sa);
        EXPECT_EQ(sa->cbElements, k.size);
    }
    const SAFEARRAYBOUND one{1, 0};
    EXPECT_EQ(SafeArrayCreate(VT_R8, 1, &one), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &one), nullptr);
    // 0x7FFFFFFF + 2 - 1 is 0x80000000, one more than int32_t holds.
    EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0x7FFFFFFF, 2), nullptr); // upper bound beyond the index type
    // Each bound alone fits, but 0x10000 * 0x10000 is 2^32 elements; a 32-bit product would wrap
    // to 0 and pass.
    const SAFEARRAYBOUND huge[] = {{0x10000, 0}, {0x10000, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_UI1, 2, huge), nullptr);

    ArrayPtr texts(SafeArrayCreateVector(VT_BSTR, 0, 2));
    const int32_t at = 1;
    const BSTR text = QStringLiteral("Anna");
    ASSERT_EQ(SafeArrayPutElement(texts.get(), &at, &text), S_OK);
    BSTR back;
    ASSERT_EQ(SafeArrayGetElement(texts.get(), &at, &back), S_OK);
    EXPECT_EQ(back, text);
}

TEST_F(ComVariantTest, EmptyFirstDimension)
{
    // A listing without rows: two columns, no rows.
    const SAFEARRAYBOUND bounds[] = {{0, 0}, {2, 0}};
    ArrayPtr sa(SafeArrayCreate(VT_VARIANT, 2, bounds));
    ASSERT_TRUE(sa);
    int32_t ub = 0;
    ASSERT_EQ(SafeArrayGetUBound(sa.get(), 1, &ub), S_OK);
    // With no elements the upper bound is 0 + 0 - 1 = -1, so a loop from lower to upper bound runs
    // zero times. The second dimension keeps its own bounds although nothing is stored.
    EXPECT_EQ(ub, -1);
    ASSERT_EQ(SafeArrayGetUBound(sa.get(), 2, &ub), S_OK);
    EXPECT_EQ(ub, 1);
    const int32_t at[] = {0, 0};
    VARIANT v;
    EXPECT_EQ(SafeArrayGetElement(sa.get(), at, &v), DISP_E_BADINDEX);
}

TEST_F(ComVariantTest, VariantsOwnTheirArraysDeeply)
{
    // An array of variants holding texts and a nested byte array.
    const SAFEARRAYBOUND bounds[] = {{2, 0}, {1, 0}};
    VARIANT outer;
    outer.vt = VT_ARRAY | VT_VARIANT;
    outer.parray = SafeArrayCreate(VT_VARIANT, 2, bounds);
    ASSERT_TRUE(outer.parray);
    const int32_t first[] = {0, 0}, second[] = {1, 0};
    // SafeArrayPutElement copies, so name and content keep their own data and free it themselves.
    const VARIANT name = variantFromBstr(QStringLiteral("a.vcf"));
    const VARIANT content = variantFromBytes(QByteArray("\x01\x02", 2));
    ASSERT_EQ(SafeArrayPutElement(outer.parray, first, &name), S_OK);
    ASSERT_EQ(SafeArrayPutElement(outer.parray, second, &content), S_OK);

    VARIANT copy(outer);
    ASSERT_NE(copy.parray, outer.parray);
    // A copy as well: the change made to it reaches the array in copy only through
    // SafeArrayPutElement.
    VARIANT element;
    ASSERT_EQ(SafeArrayGetElement(copy.parray, second, &element), S_OK);
    // Changing the copy leaves the original alone.
    element.parray->bytes[0] = 9;
    ASSERT_EQ(SafeArrayPutElement(copy.parray, second, &element), S_OK);
    VARIANT original;
    ASSERT_EQ(SafeArrayGetElement(outer.parray, second, &original), S_OK);
    QByteArray bytes;
    ASSERT_TRUE(bytesFromVariant(original, &bytes));
    EXPECT_EQ(bytes, QByteArray("\x01\x02", 2));
    ASSERT_EQ(SafeArrayGetElement(copy.parray, first, &element), S_OK);
    EXPECT_EQ(element.vt, VT_BSTR);
    EXPECT_EQ(element.bstrVal, QStringLiteral("a.vcf"));

    VARIANT assigned = variantFromI4(5);
    assigned = copy;
    EXPECT_EQ(assigned.vt, VT_ARRAY | VT_VARIANT);
    // Moving must leave the source VT_EMPTY, otherwise two destructors would free one array.
    VARIANT moved(std::move(assigned));
    EXPECT_EQ(assigned.vt, VT_EMPTY);
    EXPECT_EQ(moved.vt, VT_ARRAY | VT_VARIANT);
    moved = std::move(outer);
    EXPECT_EQ(outer.vt, VT_EMPTY);

    EXPECT_EQ(VariantClear(&moved), S_OK);
    EXPECT_EQ(moved.vt, VT_EMPTY);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST_F(ComVariantTest, AVariantTakesAnElementOfTheArrayItHolds)
{
    // v = v(0): the element lives inside the array that the assignment frees.
    const struct {
        const char* way;
        void (*assign)(VARIANT& holder, VARIANT& element);
    } ways[] = {
        {"copy", [](VARIANT& holder, VARIANT& element) { holder = element; }},
        {"move", [](VARIANT& holder, VARIANT& element) { holder = std::move(element); }},
        {"VariantCopy",
         [](VARIANT& holder, VARIANT& element) { ASSERT_EQ(VariantCopy(&holder, &element), S_OK); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        VARIANT holder;
        holder.vt = VT_ARRAY | VT_VARIANT;
        holder.parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
        ASSERT_TRUE(holder.parray);
        holder.parray->variants[0] = variantFromBytes("picture");
        // The assignment frees the array that the second argument lives in, so from here only
        // holder may be read.
        w.assign(holder, holder.parray->variants[0]);
        QByteArray bytes;
        ASSERT_TRUE(bytesFromVariant(holder, &bytes));
        EXPECT_EQ(bytes, "picture");
    }
}

TEST_F(ComVariantTest, BytesRoundTrip)
{
    // The explicit length keeps the zero byte inside the data; the empty array covers the bounds 0
    // to -1.
    for (const QByteArray& data : {QByteArray(), QByteArray("BM\0\x7f", 4)}) {
        SCOPED_TRACE(data.size());
        const VARIANT v = variantFromBytes(data);
        EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1);
        // Starting values that match no expected result, so a call that leaves them alone fails
        // the checks.
        int32_t lb = 1, ub = 0;
        ASSERT_EQ(SafeArrayGetLBound(v.parray, 1, &lb), S_OK);
        ASSERT_EQ(SafeArrayGetUBound(v.parray, 1, &ub), S_OK);
        EXPECT_EQ(lb, 0);
        EXPECT_EQ(ub, data.size() - 1);
        // Filled beforehand, so that an empty result has to replace it.
        QByteArray back("x");
        ASSERT_TRUE(bytesFromVariant(v, &back));
        EXPECT_EQ(back, data);
    }
    // Bytes with another lower bound still count; other variants don't.
    VARIANT shifted;
    shifted.vt = VT_ARRAY | VT_UI1;
    shifted.parray = SafeArrayCreateVector(VT_UI1, 3, 2);
    // The bounds are 3 to 4, and the two bytes assigned directly match the two elements created.
    shifted.parray->bytes = {7, 8};
    QByteArray out;
    EXPECT_TRUE(bytesFromVariant(shifted, &out));
    EXPECT_EQ(out, QByteArray("\x07\x08", 2));
    EXPECT_FALSE(bytesFromVariant(variantFromBstr(QStringLiteral("text")), &out));
    EXPECT_FALSE(bytesFromVariant(VARIANT(), &out));
}

TEST_F(ComVariantTest, LocksFaultsAndDestroy)
{
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, 3);
    ASSERT_TRUE(sa);
    void* data = nullptr;

    // The plan covers two calls. Each returns the fault, hands out null and takes no lock; the
    // third goes through.
    failAccessData(E_OUTOFMEMORY, 2);
    EXPECT_EQ(SafeArrayAccessData(sa, &data), E_OUTOFMEMORY);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(SafeArrayAccessData(sa, &data), E_OUTOFMEMORY);
    EXPECT_EQ(sa->cLocks, 0);

    ASSERT_EQ(SafeArrayAccessData(sa, &data), S_OK);
    EXPECT_EQ(data, sa->bytes.data());
    // Locks nest, so each access needs a release of its own before the array can be destroyed.
    ASSERT_EQ(SafeArrayAccessData(sa, &data), S_OK);
    EXPECT_EQ(sa->cLocks, 2);
    EXPECT_EQ(SafeArrayDestroy(sa), E_UNEXPECTED);

    // A variant holding a locked array keeps it on VariantClear.
    VARIANT holder;
    holder.vt = VT_ARRAY | VT_UI1;
    // From here holder owns sa. The refused VariantClear must leave the array in place, as the
    // calls below still use it.
    holder.parray = sa;
    EXPECT_EQ(VariantClear(&holder), E_UNEXPECTED);
    EXPECT_EQ(holder.vt, VT_ARRAY | VT_UI1);

    // The copy is unlocked.
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(sa, &copy), S_OK);
    EXPECT_EQ(copy->cLocks, 0);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);

    EXPECT_EQ(SafeArrayUnaccessData(sa), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(sa), S_OK);
    // Two releases match the two accesses; a third is refused and doesn't take the count below
    // zero.
    EXPECT_EQ(SafeArrayUnaccessData(sa), E_UNEXPECTED);
    EXPECT_EQ(VariantClear(&holder), S_OK);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);

    // Count 0 cancels the fault armed just before, so the next access succeeds.
    failAccessData(E_FAIL, 1);
    failAccessData(E_FAIL, 0);
    SAFEARRAY* other = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    ASSERT_EQ(SafeArrayAccessData(other, &data), S_OK);
    EXPECT_EQ(data, other->variants.data());
    EXPECT_EQ(SafeArrayUnaccessData(other), S_OK);
    EXPECT_EQ(SafeArrayDestroy(other), S_OK);
}

} // namespace
