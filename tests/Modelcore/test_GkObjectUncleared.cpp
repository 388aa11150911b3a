#include "GkContext.h"
#include "GkObject.h"
#include "../../Modelcore/src/GkObjectUncleared.h"
#include "gkos_error.h"
#include "gkos_memory.h"
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

// Every field written by the constructor, as the uncleared form requires.
class Filled : public GkObject {
public:
    Filled(long a, double b) : m_a(a), m_b(b) {}
    long m_a;
    double m_b;
    char m_bytes[3000] = {}; // past the size small blocks are cleared by hand
};

class Throwing : public GkObject {
public:
    explicit Throwing(int) { throw std::runtime_error("constructor"); }
};

unsigned long s_reported = 0;
int s_reports = 0;
void Record(unsigned long size)
{
    s_reported = size;
    ++s_reports;
}

class ObjectUnclearedTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        gkos_SetAllocationFailures(0);
        gkos_SetMemoryErrorCallback(nullptr);
    }
    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(ObjectUnclearedTest, ObjectKeepsContextAndConstructedFields)
{
    Filled* made = GkNewUncleared<Filled>(&ctx, 7L, 2.5);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(&ctx, made->GetContext());
    EXPECT_EQ(7L, made->m_a);
    EXPECT_EQ(2.5, made->m_b);
    EXPECT_EQ(0, made->m_bytes[0]);
    EXPECT_EQ(0, made->m_bytes[2999]);
    delete made;
}

// An exhausted heap fails the uncleared form exactly as the cleared one:
// the memory-error callback with the same size, then std::bad_alloc.
TEST_F(ObjectUnclearedTest, ExhaustionFailsAsTheClearedForm)
{
    gkos_SetMemoryErrorCallback(&Record);
    struct Case {
        bool uncleared;
    } cases[] = {{false}, {true}};
    unsigned long sizes[2] = {0, 0};
    for (const Case& c : cases) {
        s_reported = 0;
        s_reports = 0;
        gkos_SetAllocationFailures(1);
        bool threw = false;
        try {
            Filled* made = c.uncleared ? GkNewUncleared<Filled>(&ctx, 1L, 1.0) : new (ctx) Filled(1L, 1.0);
            delete made;
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        gkos_SetAllocationFailures(0);
        EXPECT_TRUE(threw) << c.uncleared;
        EXPECT_EQ(1, s_reports) << c.uncleared;
        sizes[c.uncleared] = s_reported;
    }
    EXPECT_EQ(sizes[0], sizes[1]);
}

TEST_F(ObjectUnclearedTest, ConstructorExceptionPropagates)
{
    EXPECT_THROW(GkNewUncleared<Throwing>(&ctx, 0), std::runtime_error);
    // The heap still serves the next object.
    Filled* made = GkNewUncleared<Filled>(&ctx, 3L, 4.0);
    EXPECT_EQ(3L, made->m_a);
    delete made;
}

} // namespace
