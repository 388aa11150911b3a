/*
 * Checks a single-owner pointer and an optional value holder. Probe objects count their own
 * destruction through a reference given by the test, so each test can tell exactly when the
 * pointer deletes, hands over or keeps its object. The optional tests follow a presence flag that
 * is separate from the stored value: assignment and Set raise it, and assigning from an absent
 * source lowers it. Where the value is a string, its own check flag and error state remain in
 * force inside the optional.
 */
#include "QxStdAutoPtr.h"
#include "QxStdMap.h"
#include "QxStdString.h"
#include "QxTranslatorGeneric.h"

#include "Modelcore/support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The counter belongs to the test and must outlive the probe, so the tests declare it before the
// holder.
struct Probe {
    explicit Probe(int& deaths) : count(&deaths) {}
    // Has to be virtual: a holder of Probe may delete a DerivedProbe, and only then does the
    // derived destructor run as well.
    virtual ~Probe() { ++*count; }
    int* count;
};

struct DerivedProbe : Probe {
    DerivedProbe(int& deaths, int& derivedDeaths) : Probe(deaths), derived(&derivedDeaths) {}
    ~DerivedProbe() override { ++*derived; }
    int* derived;
};

// Pooled, without virtual operations: its memory must go back through the
// exchange allocator (a mismatch would be caught by the address sanitizer).
struct PooledRecord : QxNewDelete {
    PooledRecord() : value(11) {}
    ~PooledRecord() { ++deaths; }
    int value;
    static inline int deaths = 0;
};

// ---------------------------------------------------------------------------
// Single-owner pointer
// ---------------------------------------------------------------------------

TEST(QxStdAutoPtr, EmptyHolder)
{
    QxStdAutoPtr<Probe> holder(nullptr);
    EXPECT_EQ(nullptr, holder.get());
    // Releasing an empty holder yields null and leaves it empty, so it may be repeated.
    EXPECT_EQ(nullptr, holder.release());
    EXPECT_EQ(nullptr, holder.get());
}

TEST(QxStdAutoPtr, ResetDeletesTheOldObject)
{
    int deaths = 0;
    {
        QxStdAutoPtr<Probe> holder(new Probe(deaths));
        holder.reset(nullptr);
        EXPECT_EQ(1, deaths);
        EXPECT_EQ(nullptr, holder.get());
    }
    // The holder's destructor has run by now. The count is still 1, so reset(nullptr) left nothing
    // behind to be deleted again.
    EXPECT_EQ(1, deaths);

    int p = 0, q = 0;
    {
        Probe* second = new Probe(q);
        QxStdAutoPtr<Probe> holder(new Probe(p));
        holder.reset(second);
        EXPECT_EQ(1, p);
        EXPECT_EQ(0, q);
        EXPECT_EQ(second, holder.get());
        EXPECT_EQ(second, holder.operator->());
        EXPECT_EQ(second, &*holder);
        // Without a test for the same pointer, the holder would delete the object and go on
        // holding its dead address; q would be 1 here and the destructor would delete again.
        holder.reset(second); // the object already held is kept
        EXPECT_EQ(0, q);
    }
    EXPECT_EQ(1, q);
}

TEST(QxStdAutoPtr, ReleasedObjectOutlivesTheHolder)
{
    int deaths = 0;
    Probe* kept = nullptr;
    {
        QxStdAutoPtr<Probe> holder(new Probe(deaths));
        kept = holder.release();
    }
    // After release the holder has no claim left, and deleting the object is the test's job.
    EXPECT_EQ(0, deaths);
    delete kept;
    EXPECT_EQ(1, deaths);
}

TEST(QxStdAutoPtr, BaseHolderDeletesTheDerivedObject)
{
    int deaths = 0, derivedDeaths = 0;
    {
        QxStdAutoPtr<Probe> base(nullptr);
        {
            QxStdAutoPtr<DerivedProbe> derived(new DerivedProbe(deaths, derivedDeaths));
            // release empties the derived holder before the base holder takes the pointer, so at
            // no time do two holders own it. The inner scope ends first and deletes nothing.
            base.reset(derived.release());
        }
        EXPECT_EQ(0, deaths);
    }
    EXPECT_EQ(1, deaths);
    EXPECT_EQ(1, derivedDeaths);
}

// Runs the same steps in two rounds, first without and then with a pool created beforehand. The
// class must work both ways.
TEST(QxStdAutoPtr, PooledObjectGoesBackToThePool)
{
    // The counter is static, so a repeated run in the same process would start from the old total.
    PooledRecord::deaths = 0;
    for (int withPool = 0; withPool < 2; ++withPool) {
        if (withPool)
            QxNewDelete::CreateQXPool();
        {
            // The inner block ends before CleanQXPool, so the record is given back first and the
            // pool is cleaned up after it.
            QxStdAutoPtr<PooledRecord> holder(new PooledRecord);
            EXPECT_EQ(11, holder->value);
        }
        QxNewDelete::CleanQXPool();
    }
    EXPECT_EQ(2, PooledRecord::deaths);
}

TEST(QxStdAutoPtr, UnwindingDeletesTheObject)
{
    int deaths = 0;
    try {
        // The throw leaves the scope without reaching its end; the holder's destructor runs during
        // unwinding and brings the count to 1.
        QxStdAutoPtr<Probe> holder(new Probe(deaths));
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(1, deaths);
}

// ---------------------------------------------------------------------------
// Optional value
// ---------------------------------------------------------------------------

enum Unit { INCHES = 1, MILLIMETRES = 2 };

TEST(QxOptional, StartsAbsentWithAZeroValue)
{
    QxOptional<int> number;
    QxOptional<double> real;
    QxOptional<bool> flag;
    QxOptional<Probe*> pointer;
    EXPECT_FALSE(number.IsDataPresent());
    EXPECT_EQ(0, number.Get());
    EXPECT_EQ(0.0, real.Get());
    EXPECT_FALSE(flag.Get());
    EXPECT_EQ(nullptr, pointer.Get());
    QxOptional<QxStdString> text;
    EXPECT_FALSE(text.IsDataPresent());
    // The check on the optional reaches the string inside it. After that, size() may be read.
    EXPECT_EQ(1000, QxFOIsOkay(text));
    EXPECT_EQ(0u, text.Get().size());
}

TEST(QxOptional, AssignmentAndSetMakeItPresent)
{
    QxOptional<double> a, b;
    a = 2.5;
    EXPECT_TRUE(a.IsDataPresent());
    EXPECT_EQ(2.5, a.Get());
    EXPECT_EQ(1000, b.Set(0.75));
    EXPECT_TRUE(b.IsDataPresent());
    EXPECT_EQ(0.75, b.Get());

    // Two template arguments and an enum show that the value may be a composite; its first member
    // arrives unchanged.
    QxOptional<QxStdPair<Unit, double>> unit;
    EXPECT_EQ(1000, unit.Set(QxStdPair<Unit, double>(MILLIMETRES, 1.0)));
    EXPECT_EQ(MILLIMETRES, unit.Get().first);
}

// Presence, not the value, is what an absent source passes on. Code that calls Get without
// IsDataPresent would read the stale 5 below.
TEST(QxOptional, AbsentSourceMakesTheTargetAbsent)
{
    QxOptional<int> target, absent;
    target = 5;
    target = absent;
    EXPECT_FALSE(target.IsDataPresent());
    EXPECT_EQ(5, target.Get()); // the earlier value stays

    QxOptional<int> present;
    present = 8;
    target = present;
    EXPECT_TRUE(target.IsDataPresent());
    EXPECT_EQ(8, target.Get());
    QxOptional<int> copy(present);
    EXPECT_TRUE(copy.IsDataPresent());
    EXPECT_EQ(8, copy.Get());
}

TEST(QxOptional, StringValuesNeedTheCheck)
{
    QxOptional<QxStdString> source, target;
    QxStdString name("part");
    QxFOIsOkay(name);
    source = name;
    // source was never checked itself. Copying from it is allowed, but the new string in target
    // needs its own check before it is read.
    target = source;
    EXPECT_FALSE(target.Get().NotDirty());
    EXPECT_EQ(1000, QxFOIsOkay(target));
    EXPECT_TRUE(target.Get().NotDirty());
    EXPECT_STREQ("part", target.Get().c_str());
}

TEST(QxOptional, SetOfAStringInErrorReports1002)
{
    QxOptional<QxStdString> text;
    QxStdString bad(static_cast<char const*>(nullptr));
    ReportCapture capture;
    // Set answers 1002 and still marks the value as present: presence says that a value was given,
    // not that it is usable.
    EXPECT_EQ(1002, text.Set(bad));
    EXPECT_TRUE(text.IsDataPresent());
    EXPECT_TRUE(text.Get().InError());
    // Asserted, not just expected, because the next line indexes the first element.
    ASSERT_EQ(1u, capture.codes.size());
    EXPECT_EQ(1002, capture.codes[0]);
    EXPECT_EQ(0u, capture.Text().find("QxTranslatorGeneric("));
    // The stored string's error state is sticky.
    EXPECT_EQ(1002, text.Set(QxStdString("later")));
    EXPECT_EQ(1002, QxFOIsOkay(text));
}

} // namespace
