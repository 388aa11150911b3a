/*
 * Checks the shared base helpers of the library: assertions, raw and pooled storage, locale and
 * number conversion, the error-state check, sequence helpers, a scope guard and list nodes. Two
 * observers recur: ReportCapture collects the codes and text of reported errors, and
 * AllocationFailures records the size of requests and can refuse them, so it is created just
 * before the call under test. Checks that end the process run as death tests, which match the exit
 * status and the message. Code 1000 stands for success throughout. The pool pointer and the
 * current locale are shared state, so a test that changes one puts it back before it ends.
 */
#include "QxCommon.h"
#include "QxSpxCurve.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"
#include "QxStdMap.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxTranslatorGeneric.h"

#include "GkMemPool.h"
#include "Modelcore/support/GkTestSupport.h"
#include "support/QxTestAllocation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

extern "C" {
// Declared by hand with C linkage so that the QxSpxStack test can put blocks into the workspace
// and count them.
void* S_alloc(stacks* workspace, int slot, unsigned long size);
long S_count(stacks const* workspace);
}

namespace {

using ::testing::ExitedWithCode;

// ---------------------------------------------------------------------------
// Assertions
// ---------------------------------------------------------------------------

TEST(QxAssert, TrueConditionDoesNothing)
{
    ReportCapture capture;
    qx_assert(true, "QxDemo", 10u);
    qx_assert(1, "QxDemo", 10u);
    EXPECT_TRUE(capture.codes.empty());
}

TEST(QxAssertDeathTest, FalseConditionEndsWithStatusOne)
{
    // The anchors ^ and $ demand that this line is the whole error output, so an extra report
    // would fail the test.
    EXPECT_EXIT(qx_assert(false, "QxDemo", 42u), ExitedWithCode(1), "^Assertation failure in QxDemo, line 42\n$");
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so a line number formatted
    // as signed would come out negative here.
    EXPECT_EXIT(qx_assert(0, "QxDemo", 4000000000u), ExitedWithCode(1),
                "Assertation failure in QxDemo, line 4000000000\n");
}

TEST(QxAssert2, TrueConditionAnswersSuccessSilently)
{
    ReportCapture capture;
    // Standard error is captured separately from the reports because a failed qx_assert2 writes to
    // both; success must leave both empty.
    testing::internal::CaptureStderr();
    EXPECT_EQ(1000, qx_assert2(true, "QxDemo", 17u, 2329L));
    EXPECT_EQ(1000, qx_assert2(1, "QxDemo", 17u, 1005L));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_TRUE(capture.codes.empty());
}

TEST(QxAssert2, FalseConditionReportsAndAnswersTheCode)
{
    ReportCapture capture;
    testing::internal::CaptureStderr();
    EXPECT_EQ(2329, qx_assert2(false, "QxDemo", 17u, 2329L));
    EXPECT_EQ("Assertation failure in QxDemo, line 17\n", testing::internal::GetCapturedStderr());
    // One failure gives two reports in a fixed order: the general assert code 1005 first, then the
    // caller's own code.
    ASSERT_EQ(2u, capture.codes.size());
    EXPECT_EQ(1005, capture.codes[0]);
    EXPECT_EQ(2329, capture.codes[1]);
    std::string text = capture.Text();
    // The line number is padded to six characters, hence four blanks before 17. Position 0 shows
    // that the report naming the caller's module comes first.
    EXPECT_EQ(0u, text.find("QxDemo(    17): Error - Assert Failure\n"
                            "                  Message=Assert Failure - Continuing\n"));
    // The second report names QxCommon as its place, not the caller. Its line number is left out
    // of the check, so edits to that source do not break the test.
    EXPECT_NE(std::string::npos, text.find("QxCommon("));
    EXPECT_NE(std::string::npos, text.find("): Error #  2329"));
}

TEST(QxAssert2, FalseConditionWithSuccessCodeNeverAnswersSuccess)
{
    ReportCapture capture;
    testing::internal::CaptureStderr();
    // A failed check must not look like success to a caller that tests for 1000, so 1005 is
    // answered instead.
    EXPECT_EQ(1005, qx_assert2(false, "QxDemo", 5u, 1000L));
    EXPECT_EQ(1005, qx_assert2(0, "QxDemo", 5u, 1000L));
    testing::internal::GetCapturedStderr();
    // Two calls with two reports apiece give four: the substitute 1005 is also what the second
    // report carries.
    EXPECT_EQ(4, capture.Count(1005));
    EXPECT_EQ(0, capture.Count(1000));
}

TEST(QxFailureDeathTest, WritesTwoLinesAndEndsWithStatusOne)
{
    EXPECT_EXIT(qx_failure("Unknown unit type", "QxUnits", 1065u), ExitedWithCode(1),
                "^Assertation failure in QxUnits, line 1065:\n    Unknown unit type\n$");
}

// ---------------------------------------------------------------------------
// Raw storage
// ---------------------------------------------------------------------------

TEST(QxStringReserve, GrowthRule)
{
    // Zero capacity becomes the larger of 7 and the need: 6 gives 7, 20 gives 20. Otherwise the
    // capacity doubles until it covers the need: 7 for 15 goes 14, 28, and 16 for 100 goes 32, 64,
    // 128. A need equal to the capacity, as in 7 and 7, keeps the number.
    struct Case {
        std::uint32_t capacity, needed, expected;
    } const cases[] = {{0, 0, 7}, {0, 20, 20}, {0, 6, 7}, {7, 15, 28}, {7, 7, 7}, {7, 8, 14}, {16, 100, 128}};
    for (Case const& c : cases) {
        std::uint32_t capacity = c.capacity;
        char* buffer = nullptr;
        if (capacity) {
            buffer = new char[capacity + 1];
            // The sample text has 16 letters, so the copy is capped there; the buffer has one byte
            // more than its capacity for a terminator.
            std::memcpy(buffer, "abcdefghijklmnop", capacity < 16 ? capacity : 16);
        }
        char* before = buffer;
        // Created after the starting buffer, so that the single request recorded below is the one
        // QxStringReserve makes.
        AllocationFailures observe(0);
        // The count of leading characters that must survive the move: 5, or 0 when there is no
        // buffer yet, in which case the comparison below covers nothing.
        std::uint32_t keep = capacity < 5 ? capacity : 5;
        ASSERT_TRUE(QxStringReserve(capacity, buffer, keep, c.needed)) << c.capacity << " " << c.needed;
        EXPECT_EQ(c.expected, capacity) << c.capacity << " " << c.needed;
        ASSERT_EQ(1u, observe.Requests().size());
        EXPECT_EQ(c.expected + 1u, observe.Requests()[0]); // one byte for the terminator
        // Holds for the 7 and 7 case too: a need equal to the capacity still moves the text to a
        // new block. Only a need below the capacity is left alone, as the next test shows.
        EXPECT_NE(before, buffer);
        EXPECT_EQ(0, std::memcmp(buffer, "abcdefghijklmnop", keep));
        delete[] buffer;
    }
}

TEST(QxStringReserve, NeededBelowCapacityChangesNothing)
{
    std::uint32_t capacity = 8;
    char* buffer = new char[9];
    char* before = buffer;
    AllocationFailures observe(0);
    EXPECT_TRUE(QxStringReserve(capacity, buffer, 3, 7));
    EXPECT_EQ(8u, capacity);
    EXPECT_EQ(before, buffer);
    EXPECT_TRUE(observe.Requests().empty());
    delete[] buffer;
}

TEST(QxStringReserve, FailedGrowthKeepsCapacityAndBuffer)
{
    std::uint32_t capacity = 7;
    char* buffer = new char[8];
    std::memcpy(buffer, "abcdefg", 7);
    char* before = buffer;
    {
        // The inner scope ends the refusal before the checks. A false answer must leave the old
        // block with the caller, who still has to delete it.
        AllocationFailures fail(1);
        EXPECT_FALSE(QxStringReserve(capacity, buffer, 7, 15));
    }
    // The capacity still describes the block the caller holds.
    EXPECT_EQ(7u, capacity);
    EXPECT_EQ(before, buffer);
    EXPECT_EQ(0, std::memcmp(buffer, "abcdefg", 7));
    delete[] buffer;

    std::uint32_t none = 0;
    char* empty = nullptr;
    AllocationFailures fail(1);
    // The same rule with nothing allocated yet: capacity stays 0 and the pointer stays null, so a
    // later attempt starts from a valid state.
    EXPECT_FALSE(QxStringReserve(none, empty, 0, 3));
    EXPECT_EQ(0u, none);
    EXPECT_EQ(nullptr, empty);
}

TEST(QxStringReserveDeathTest, HugeRequestEndsTheProcess)
{
    // A need of 2^31 - 1 ends the process instead of answering false, so callers cannot handle
    // this case as an ordinary allocation failure.
    EXPECT_EXIT(
        {
            std::uint32_t capacity = 0;
            char* buffer = nullptr;
            QxStringReserve(capacity, buffer, 0, 2147483647u);
        },
        ExitedWithCode(1), "Assertation failure in QxCommon, line ");
}

TEST(QxAllocate, AsksForTheFullProduct)
{
    AllocationFailures observe(0);
    void* block = QxAllocate(24, 5);
    ASSERT_NE(nullptr, block);
    // Writes all 24 x 5 = 120 bytes, so a memory checker would notice a block shorter than the
    // product.
    std::memset(block, 1, 120);
    QxFree(block);
    ASSERT_EQ(1u, observe.Requests().size());
    EXPECT_EQ(120u, observe.Requests()[0]);
    // Releasing null must do nothing.
    QxFree(nullptr);
}

TEST(QxAllocate, ProductBeyondThirtyTwoBitsIsNotTruncated)
{
    // 16 x 2^28 is 2^32: a 32-bit product would ask for nothing.
    AllocationFailures refuse(-1);
    // Refusing the request lets the test see the size asked for without really taking 4 GiB.
    EXPECT_EQ(nullptr, QxAllocate(16, 0x10000000u));
    ASSERT_EQ(1u, refuse.Requests().size());
    EXPECT_EQ(std::uint64_t(1) << 32, refuse.Requests()[0]);
}

TEST(QxAllocate, ProductBeyondTheAddressRangeFails)
{
    AllocationFailures observe(0);
    // The product is 2^64 - 2^33 + 1. It still fits an unsigned 64-bit number, so a test for
    // wrap-around alone would let it through; it is the limit on object size, 2^63 - 1, that it
    // exceeds.
    EXPECT_EQ(nullptr, QxAllocate(0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_TRUE(observe.Requests().empty()); // refused before any allocator is asked
}

TEST(QxAllocate, RefusedRequestGivesNull)
{
    AllocationFailures fail(1);
    EXPECT_EQ(nullptr, QxAllocate(4, 4));
    // The argument 1 refuses the first request alone, so the same call now succeeds while the
    // observer is still in place.
    void* block = QxAllocate(4, 4);
    EXPECT_NE(nullptr, block);
    QxFree(block);
}

TEST(QxStrDup, CopiesTheTextWithItsTerminator)
{
    char* copy = QxStrDup("hello");
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("hello", copy);
    // The copy belongs to the caller and is released with the array form of delete.
    delete[] copy;
    AllocationFailures fail(1);
    EXPECT_EQ(nullptr, QxStrDup("hello"));
    ASSERT_EQ(1u, fail.Requests().size());
    // Five letters and the terminator.
    EXPECT_EQ(6u, fail.Requests()[0]);
}

// ---------------------------------------------------------------------------
// Pooled objects
// ---------------------------------------------------------------------------

struct PoolProbe : QxNewDelete {
    // Storage comes from the operator new inherited from QxNewDelete, so a plain new of this type
    // exercises the pool; the constructor then writes over the zeroed bytes.
    explicit PoolProbe(int v) : value(v) {}
    int value;
};

TEST(QxNewDelete, PoolIsCreatedOnceAndCleaned)
{
    ReportCapture capture;
    // The pool is one static pointer for the whole process. This precondition fails if an earlier
    // test left its pool behind.
    ASSERT_EQ(nullptr, QxNewDelete::s_pPool);
    // Cleaning and compacting must be harmless, and must not create a pool, when there is none.
    QxNewDelete::CleanQXPool();
    QxNewDelete::CompactQXPool();
    EXPECT_EQ(nullptr, QxNewDelete::s_pPool);

    QxNewDelete::CreateQXPool();
    GkMemPool* pool = QxNewDelete::s_pPool;
    ASSERT_NE(nullptr, pool);
    // A second creation keeps the existing pool; replacing it would lose the first one.
    QxNewDelete::CreateQXPool();
    EXPECT_EQ(pool, QxNewDelete::s_pPool);
    QxNewDelete::CompactQXPool();
    QxNewDelete::CleanQXPool();
    EXPECT_EQ(nullptr, QxNewDelete::s_pPool);
    EXPECT_TRUE(capture.codes.empty());
}

TEST(QxNewDelete, MemoryIsZeroedWithAndWithoutPool)
{
    for (int withPool = 0; withPool < 2; ++withPool) {
        if (withPool)
            QxNewDelete::CreateQXPool();
        // Calls the operator directly, so no constructor runs that could hide bytes left unzeroed.
        unsigned char* block = static_cast<unsigned char*>(QxNewDelete::operator new(64));
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(0, block[i]) << withPool;
        QxNewDelete::operator delete(block);
        PoolProbe* probe = new PoolProbe(7);
        EXPECT_EQ(7, probe->value);
        delete probe;
        // Runs in both passes; in the first there is no pool and the call does nothing.
        QxNewDelete::CleanQXPool();
    }
}

TEST(QxNewDelete, ObjectOutlivesItsPool)
{
    QxNewDelete::CreateQXPool();
    PoolProbe* probe = new PoolProbe(3);
    QxNewDelete::CleanQXPool();
    delete probe; // released to the general heap whatever pool is current
}

TEST(QxNewDelete, PlacementReturnsThePlace)
{
    alignas(PoolProbe) unsigned char place[sizeof(PoolProbe)];
    PoolProbe* probe = new (static_cast<void*>(place)) PoolProbe(9);
    EXPECT_EQ(static_cast<void*>(place), static_cast<void*>(probe));
    EXPECT_EQ(9, probe->value);
    // The object sits in a local array, so its destructor is called by hand; delete would try to
    // release storage that was not allocated.
    probe->~PoolProbe();
}

// ---------------------------------------------------------------------------
// Small utilities
// ---------------------------------------------------------------------------

TEST(QxGuardedBorderSpace, UntouchedBlockIsDestroyedSilently)
{
    ReportCapture capture;
    {
        // The inner scope makes the destructor, which checks the bytes, run before the reports are
        // examined.
        QxGuardedBorderSpace guard;
        guard.AssertValid();
        EXPECT_EQ(32u, sizeof guard);
        unsigned char const* bytes = reinterpret_cast<unsigned char const*>(&guard);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ('Z', bytes[i]);
    }
    EXPECT_TRUE(capture.codes.empty());
}

TEST(QxGuardedBorderSpaceDeathTest, OverwrittenByteEndsTheProcess)
{
    // Nothing in the block calls AssertValid, so the exit comes from the destructor's own check at
    // the closing brace. Byte 4 lies inside the 32 guarded ones.
    EXPECT_EXIT(
        {
            QxGuardedBorderSpace guard;
            reinterpret_cast<unsigned char*>(&guard)[4] = 'A';
        },
        ExitedWithCode(1), "Assertation failure in QxCommon, line ");
}

TEST(QxTempLocale, RestoresWhatWasInForce)
{
    std::string before = std::setlocale(LC_ALL, nullptr);
    // A zero argument asks for the thread's current locale without changing it.
    locale_t threadBefore = uselocale((locale_t)0);
    {
        QxTempLocale c("C");
        EXPECT_STREQ(".", std::localeconv()->decimal_point);
        {
            // A name that cannot be opened leaves the locale in force, here the outer C locale,
            // and its end must not disturb that one either.
            QxTempLocale unknown("no-such-locale");
            EXPECT_STREQ(".", std::localeconv()->decimal_point);
        }
        // The process-wide locale is not touched.
        EXPECT_EQ(before, std::setlocale(LC_ALL, nullptr));
    }
    EXPECT_EQ(before, std::setlocale(LC_ALL, nullptr));
    EXPECT_EQ(threadBefore, uselocale((locale_t)0));
}

// The first installed locale whose decimal separator is not a point, or null.
char const* CommaLocale()
{
    static char const* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"};
    for (char const* name : names) {
        // Opening a locale object does not make it current, so probing has no side effect. The
        // object is freed at once because only the name, held in static storage, is returned.
        locale_t probe = newlocale(LC_ALL_MASK, name, (locale_t)0);
        if (probe) {
            freelocale(probe);
            return name;
        }
    }
    return nullptr;
}

TEST(QxNumberText, FormatsAndParsesWithAPoint)
{
    char buffer[64];
    // The # flag keeps trailing zeros: 16 significant digits are the 1 and fifteen decimals.
    // Without it, as in the next two cases, they are dropped.
    QxDoubleToString(buffer, "%#.16g ", 1.5);
    EXPECT_STREQ("1.500000000000000 ", buffer);
    QxDoubleToString(buffer, "%g ", 0.25);
    EXPECT_STREQ("0.25 ", buffer);
    QxDoubleToString(buffer, "%.18g ", 2.0);
    EXPECT_STREQ("2 ", buffer);
    QxDoubleToString(buffer, "%#.15g", -3.0);
    EXPECT_STREQ("-3.00000000000000", buffer);

    // Leading blanks are skipped and parsing stops at the first character that cannot belong to
    // the number; text with no number gives 0.
    EXPECT_EQ(3.25, QxStringToDouble("  3.25abc"));
    EXPECT_EQ(-1.0e-3, QxStringToDouble("-1.0E-3"));
    EXPECT_EQ(0.0, QxStringToDouble("abc"));
    EXPECT_EQ(0.0, QxStringToDouble(""));
}

TEST(QxNumberText, PointEvenUnderACommaLocale)
{
    char const* name = CommaLocale();
    if (!name)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    locale_t comma = newlocale(LC_ALL_MASK, name, (locale_t)0);
    // Makes the comma locale current for this thread, so the two conversions below would use a
    // comma if they followed it.
    locale_t previous = uselocale(comma);
    char buffer[64];
    QxDoubleToString(buffer, "%g", 2.5);
    double parsed = QxStringToDouble("2.5");
    {
        QxTempLocale c("C");
        EXPECT_STREQ(".", std::localeconv()->decimal_point);
    }
    // The end of QxTempLocale must bring back the comma locale that was in force, not the default
    // one.
    EXPECT_STRNE(".", std::localeconv()->decimal_point);
    // The thread must leave the comma locale before it is freed, since freeing a locale in use is
    // undefined.
    uselocale(previous);
    freelocale(comma);
    EXPECT_STREQ("2.5", buffer);
    EXPECT_EQ(2.5, parsed);
}

TEST(QxDegreesToRadians, DividesThenMultiplies)
{
    EXPECT_EQ(3.141592653589793, QxDegreesToRadians(180.0));
    // Compared exactly, so the expected value uses the same order of operations; multiplying
    // before dividing may round differently.
    EXPECT_EQ(90 / 180.0 * 3.141592653589793, QxDegreesToRadians(90.0));
    EXPECT_EQ(0.0, QxDegreesToRadians(0.0));
}

TEST(QxSpxStack, OpensAndClosesTheWorkspace)
{
    QxSpxStack stack;
    stacks* workspace = stack();
    ASSERT_NE(nullptr, workspace);
    EXPECT_EQ(0, S_count(workspace));
    ASSERT_NE(nullptr, S_alloc(workspace, 3, 100));
    ASSERT_NE(nullptr, S_alloc(workspace, 24, 10));
    EXPECT_EQ(2, S_count(workspace));
    // The holder's end releases both blocks (the leak check would see them).
}

// ---------------------------------------------------------------------------
// Error-state check
// ---------------------------------------------------------------------------

enum Colour { RED, GREEN };

TEST(QxFOIsOkay, PlainValuesAreSound)
{
    EXPECT_EQ(1000, QxFOIsOkay(true));
    EXPECT_EQ(1000, QxFOIsOkay(3));
    EXPECT_EQ(1000, QxFOIsOkay(3L));
    EXPECT_EQ(1000, QxFOIsOkay(3u));
    EXPECT_EQ(1000, QxFOIsOkay(2.5));
    EXPECT_EQ(1000, QxFOIsOkay(GREEN));
    int i = 0;
    int* pointer = &i;
    EXPECT_EQ(1000, QxFOIsOkay(pointer));
    // Plain pointers, null included, count as sound values; what they point to is not examined.
    char const* text = nullptr;
    EXPECT_EQ(1000, QxFOIsOkay(text));
    QxLinkedListNode<unsigned int>* node = nullptr;
    EXPECT_EQ(1000, QxFOIsOkay(node));
}

TEST(QxFOIsOkay, LibraryObjectsAnswerTheirState)
{
    QxStdString fresh;
    QxStdVector<int> vector;
    QxStdMap<int, int> map;
    EXPECT_EQ(1000, QxFOIsOkay(fresh));
    EXPECT_EQ(1000, QxFOIsOkay(vector));
    EXPECT_EQ(1000, QxFOIsOkay(map));

    // A string built from a null pointer keeps the error in itself, to be answered at the next
    // check.
    QxStdString bad(static_cast<char const*>(nullptr));
    EXPECT_EQ(1002, QxFOIsOkay(bad));
    {
        AllocationFailures fail(1);
        // The refused allocation is not answered here; the vector remembers it and gives 1002 when
        // asked.
        vector.push_back(1);
    }
    EXPECT_EQ(1002, QxFOIsOkay(vector));

    QxOptional<QxStdString> absent;
    EXPECT_EQ(1000, QxFOIsOkay(absent));
    EXPECT_EQ(0u, absent.Get().size());
}

TEST(QxFOIsOkay, PairChecksFirstThenSecond)
{
    QxStdPair<QxStdString, QxStdString> pair;
    // Gives the first member an error, while the second stays sound but unchecked.
    pair.first = static_cast<char const*>(nullptr);
    pair.second = "fine";
    ReportCapture capture;
    EXPECT_EQ(1002, QxFOIsOkay(pair));
    ASSERT_EQ(1u, capture.codes.size());
    EXPECT_EQ(1002, capture.codes[0]);
    EXPECT_NE(std::string::npos, capture.Text().find("QxStdMap("));
    // NotDirty turns true once an object has been checked, so false proves that the check stopped
    // at the first member.
    EXPECT_FALSE(pair.second.NotDirty()); // second was not examined

    // Checking the outer pair must reach the string two levels down, which shows as its NotDirty
    // turning from false to true.
    QxStdPair<int, QxStdPair<double, QxStdString>> nested;
    nested.second.second = "x";
    EXPECT_FALSE(nested.second.second.NotDirty());
    EXPECT_EQ(1000, QxFOIsOkay(nested));
    EXPECT_TRUE(nested.second.second.NotDirty());
}

// A neutral object kind that is not sound.
class BrokenShell : public QxSpxObject {
public:
    // The broken kinds answer different codes, so the result of a check tells which override was
    // reached.
    long IsOkay() const override { return 2329; }
};

class BrokenCurve : public QxSpxCurve {
public:
    long IsOkay() const override { return 2317; }
};

class BrokenSurface : public QxSpxSurface {
public:
    long IsOkay() const override { return 2326; }
};

class AskedPoint : public QxSpxPoint {
public:
    long IsOkay() const override
    {
        ++asked;
        return 2329;
    }
    // Mutable because IsOkay is const but has to count its calls.
    mutable int asked = 0;
};

TEST(QxFOIsOkay, NeutralObjectsAnswerTheirOwnCheck)
{
    QxSpxObject const* none = nullptr;
    BrokenShell* noShell = nullptr;
    // The object form accepts null as sound, unlike the curve and surface forms tested further on.
    EXPECT_EQ(1000, QxFOIsOkay(none));
    EXPECT_EQ(1000, QxFOIsOkay(noShell));

    BrokenShell shell;
    QxSpxObject* asObject = &shell;
    EXPECT_EQ(2329, QxFOIsOkay(&shell));
    EXPECT_EQ(2329, QxFOIsOkay(asObject));

    BrokenCurve curve;
    BrokenSurface surface;
    QxSpxCurve* asCurve = &curve;
    EXPECT_EQ(2317, QxFOIsOkay(&curve));
    EXPECT_EQ(2317, QxFOIsOkay(asCurve));
    EXPECT_EQ(2326, QxFOIsOkay(&surface));

    AskedPoint point;
    // A point pointer is treated as a plain value: the answer is 1000 although IsOkay would give
    // 2329, and the count confirms that it was not called.
    EXPECT_EQ(1000, QxFOIsOkay(&point));
    EXPECT_EQ(0, point.asked);

    // Elements of a vector are checked through the same forms when copied.
    QxStdVector<QxSpxObject*> objects;
    objects.push_back(&shell);
    // Adding a pointer does not check its object, so the vector is sound; copying does, and the
    // object's 2329 shows up as the copy's own 1002.
    EXPECT_EQ(1000, QxFOIsOkay(objects));
    QxStdVector<QxSpxObject*> copy(objects);
    EXPECT_EQ(1002, QxFOIsOkay(copy));
}

TEST(QxFOIsOkayDeathTest, CurveAndSurfaceFormsRefuseNull)
{
    BrokenCurve* noCurve = nullptr;
    BrokenSurface* noSurface = nullptr;
    EXPECT_EXIT(QxFOIsOkay(noCurve), ExitedWithCode(1), "Assertation failure in QxSpxCurve, line ");
    EXPECT_EXIT(QxFOIsOkay(noSurface), ExitedWithCode(1), "Assertation failure in QxSpxSurface, line ");
}

// ---------------------------------------------------------------------------
// Sequence helpers
// ---------------------------------------------------------------------------

TEST(QxPtrDiff, CountsElements)
{
    // Left unset on purpose: only addresses are used, no element is read.
    double values[8];
    EXPECT_EQ(0u, QxPtrDiff(values, values));
    EXPECT_EQ(3u, QxPtrDiff(values + 3, values));
    double const* first = values;
    EXPECT_EQ(8u, QxPtrDiff(first + 8, first));
    char text[10];
    EXPECT_EQ(7u, QxPtrDiff(text + 7, text + 0));
    QxStdVector<int> empty;
    EXPECT_EQ(0u, QxPtrDiff(empty.end(), empty.begin()));
}

TEST(QxPtrDiffDeathTest, LaterOneBeforeEarlierEndsTheProcess)
{
    int values[4];
    // The later position goes first. Swapped, the difference would be -1, which an unsigned count
    // cannot hold, so the process ends.
    EXPECT_EXIT(QxPtrDiff(values + 1, values + 2), ExitedWithCode(1), "Assertation failure in QxCommon, line ");
}

TEST(QxStdSwap, ExchangesValuesAndClasses)
{
    int a = 1, b = 2;
    QxStdSwap(a, b);
    EXPECT_EQ(2, a);
    EXPECT_EQ(1, b);
    QxStdPair<int, double> p(1, 1.5), q(2, 2.5);
    QxStdSwap(p, q);
    EXPECT_EQ(2, p.first);
    EXPECT_EQ(1.5, q.second);
}

TEST(QxStdReverse, ReversesInPlace)
{
    int none[1] = {9};
    // An empty range must not touch the element its bounds point at.
    QxStdReverse(none, none);
    EXPECT_EQ(9, none[0]);
    QxStdReverse(none, none + 1);
    EXPECT_EQ(9, none[0]);
    int two[2] = {1, 2};
    QxStdReverse(two, two + 2);
    EXPECT_EQ(2, two[0]);
    EXPECT_EQ(1, two[1]);
    int three[3] = {1, 2, 3};
    QxStdReverse(three, three + 3);
    EXPECT_EQ(3, three[0]);
    EXPECT_EQ(2, three[1]);
    EXPECT_EQ(1, three[2]);
}

TEST(QxStdMinMax, TieAnswersTheSecondArgument)
{
    int x = 4, y = 4, z = 5;
    // Compares addresses, since by value a tie would look the same whichever argument came back.
    EXPECT_EQ(&y, &QxStdMin(x, y));
    EXPECT_EQ(&y, &QxStdMax(x, y));
    EXPECT_EQ(&x, &QxStdMin(x, z));
    EXPECT_EQ(&z, &QxStdMax(x, z));
    unsigned u = 3, v = 2;
    EXPECT_EQ(&v, &QxStdMin(u, v));
    // A NaN makes every ordered comparison false, so both functions fall through to the second
    // argument, as they do on a tie.
    double n = 0.0 / 0.0, d = 1.0;
    EXPECT_EQ(&d, &QxStdMin(n, d));
    EXPECT_EQ(&d, &QxStdMax(n, d));
}

// ---------------------------------------------------------------------------
// Scope guard and list nodes
// ---------------------------------------------------------------------------

struct Tracked {
    explicit Tracked(int& deaths) : count(&deaths) {}
    // Virtual, so that deleting a TrackedChild through a Tracked pointer also runs the child's
    // destructor.
    virtual ~Tracked() { ++*count; }
    int* count;
};

struct TrackedChild : Tracked {
    TrackedChild(int& deaths, int& childDeaths) : Tracked(deaths), child(&childDeaths) {}
    ~TrackedChild() override { ++*child; }
    int* child;
};

typedef QxStdVector<Tracked*> TrackedVector;
typedef QxShieldContainerOfPointers<TrackedVector, Tracked* const*> TrackedGuard;

TEST(QxShieldContainerOfPointers, ArmedGuardDeletesEveryObjectSkippingNull)
{
    int deaths = 0, childDeaths = 0;
    {
        TrackedVector objects;
        // Declared after the vector, so it is destroyed first, while the elements can still be
        // read. It is armed while the vector is empty and still covers what is added later.
        TrackedGuard guard(objects);
        objects.push_back(new Tracked(deaths));
        objects.push_back(nullptr);
        objects.push_back(new TrackedChild(deaths, childDeaths));
        // Needed before the guard ends: reading a changed but unchecked vector ends the process,
        // as the last guard test shows.
        ASSERT_EQ(1000, QxFOIsOkay(objects));
    }
    // Two real objects, one of them a child: the base destructor runs twice, the child's once, and
    // the null entry adds nothing.
    EXPECT_EQ(2, deaths);
    EXPECT_EQ(1, childDeaths);
}

TEST(QxShieldContainerOfPointers, ReleasedGuardDeletesNothing)
{
    int deaths = 0;
    Tracked* kept = nullptr;
    {
        TrackedVector objects;
        TrackedGuard guard(objects);
        objects.push_back(new Tracked(deaths));
        ASSERT_EQ(1000, QxFOIsOkay(objects));
        kept = objects[0];
        guard.Release();
    }
    EXPECT_EQ(0, deaths);
    // After Release the objects belong to the caller again, so the test deletes this one itself.
    delete kept;
    EXPECT_EQ(1, deaths);

    TrackedVector empty;
    {
        // An untouched empty vector needs no check before the guard ends.
        TrackedGuard guard(empty);
    }
}

TEST(QxShieldContainerOfPointersDeathTest, UncheckedContainerEndsTheProcess)
{
    EXPECT_EXIT(
        {
            int deaths = 0;
            TrackedVector objects;
            TrackedGuard guard(objects);
            objects.push_back(new Tracked(deaths));
        },
        ExitedWithCode(1), "Assertation failure in QxStdVector, line ");
}

struct CountedValue {
    CountedValue() { ++alive; }
    ~CountedValue() { --alive; }
    // Counts the living values. Nodes hold a value of this type, so it tells how many nodes exist.
    static inline int alive = 0;
};

TEST(QxLinkedListNode, AddLinksAtTheTail)
{
    // These nodes are local variables, so Cleanup, which deletes followers, must not be called on
    // them.
    QxLinkedListNode<unsigned int> head, second, third, fourth;
    EXPECT_EQ(nullptr, head.following);
    head.Add(&second);
    EXPECT_EQ(&second, head.following);
    // Called on the head, yet the new node goes behind second: Add links at the end of the chain
    // and replaces no existing link.
    head.Add(&third);
    EXPECT_EQ(&third, second.following);

    // A chain can be appended as a whole.
    QxLinkedListNode<unsigned int> a, b;
    a.Add(&b);
    head.Add(&a);
    EXPECT_EQ(&a, third.following);
    EXPECT_EQ(&b, a.following);
    (void)fourth;
}

TEST(QxLinkedListNode, CleanupDeletesTheFollowers)
{
    ASSERT_EQ(0, CountedValue::alive);
    QxLinkedListNode<CountedValue>* head = new QxLinkedListNode<CountedValue>;
    head->Add(new QxLinkedListNode<CountedValue>);
    head->Add(new QxLinkedListNode<CountedValue>);
    EXPECT_EQ(3, CountedValue::alive);
    head->Cleanup();
    // The node Cleanup is called on survives, taking the count from 3 to 1; its owner deletes it
    // separately.
    EXPECT_EQ(1, CountedValue::alive);
    delete head;
    EXPECT_EQ(0, CountedValue::alive);

    // A long chain is cleaned up without deep recursion.
    QxLinkedListNode<unsigned int>* chain = new QxLinkedListNode<unsigned int>;
    QxLinkedListNode<unsigned int>* tail = chain;
    for (unsigned i = 0; i < 100000; ++i) {
        // Links through the tail pointer directly, building the chain in one pass without a call
        // to Add for each node.
        tail->following = new QxLinkedListNode<unsigned int>;
        tail = tail->following;
        tail->value = i;
    }
    chain->Cleanup();
    delete chain;
}

} // namespace
