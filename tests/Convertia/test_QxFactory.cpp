/*
 * Exercises a factory that maps a key to a prototype object and builds new objects by calling
 * Create on the prototype found. Registration with AddFactory hands the prototype over only when
 * it answers 1000; after 1002 the caller still owns it. Build reports through its status and an
 * output pointer, so an unknown key is a success with a null result. Record::alive counts the
 * living objects across the tests, which turns a leak or a double delete into a failed comparison.
 */
#include "QxFactory.h"
#include "QxStdString.h"

#include "Modelcore/support/GkTestSupport.h"
#include "support/QxTestAllocation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A small record hierarchy built by type name.
class Record {
public:
    // Only this constructor counts. The Create overrides use plain new, so their objects are
    // counted; an implicitly copied Record would not be, and alive would then sink below the true
    // number.
    Record() { ++alive; }
    virtual ~Record() { --alive; }
    virtual long Create(Record*& made) const = 0;
    virtual char const* Kind() const = 0;
    static inline int alive = 0;
};

class FixedWidth : public Record {
public:
    long Create(Record*& made) const override
    {
        made = new FixedWidth;
        return 1000;
    }
    char const* Kind() const override { return "fixed_width"; }
};

class TwoEnds : public Record {
public:
    long Create(Record*& made) const override
    {
        made = new TwoEnds;
        return 1000;
    }
    char const* Kind() const override { return "two_ends"; }
};

// A prototype whose copies find no memory.
class Starved : public Record {
public:
    long Create(Record*& made) const override
    {
        made = nullptr;
        return 1002;
    }
    char const* Kind() const override { return "starved"; }
};

// Makes a checked key. QxFOIsOkay has to come before the text is read, because reading a string
// whose flag is still set ends the process.
QxStdString Key(char const* text)
{
    QxStdString key(text);
    QxFOIsOkay(key);
    return key;
}

// TearDown runs after the test body has destroyed its local factory, so prototypes must be gone by
// then, along with the objects the test deleted itself.
class QxFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, Record::alive); }
    void TearDown() override { EXPECT_EQ(0, Record::alive); }
};

TEST_F(QxFactoryTest, BuildsANewObjectOfTheRegisteredClass)
{
    QxFactory<QxStdString, Record> factory;
    EXPECT_TRUE(factory.IsEmpty());
    // The raw pointer is kept only for the comparison below. The factory owns the object once
    // AddFactory has answered 1000.
    FixedWidth* prototype = new FixedWidth;
    ASSERT_EQ(1000, factory.AddFactory(Key("fixed_width"), prototype));
    ASSERT_EQ(1000, factory.AddFactory(Key("two_ends"), new TwoEnds));
    EXPECT_FALSE(factory.IsEmpty());

    // Any non-null start value will do, as it is never followed. It shows that the result was
    // written by Build and not left over.
    Record* made = reinterpret_cast<Record*>(&made);
    EXPECT_EQ(1000, factory.Build(Key("fixed_width"), made));
    ASSERT_NE(nullptr, made);
    // A different address proves that a new object was made and the prototype itself was not
    // handed out, which would be deleted twice.
    EXPECT_NE(prototype, made);
    EXPECT_STREQ("fixed_width", made->Kind());
    delete made;

    EXPECT_EQ(1000, factory.Build(Key("two_ends"), made));
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("two_ends", made->Kind());
    delete made;

    // Set to non-null again, so the null below must come from the lookup that found nothing.
    made = reinterpret_cast<Record*>(&made);
    EXPECT_EQ(1000, factory.Build(Key("elliptical"), made));
    EXPECT_EQ(nullptr, made); // an unknown key is told by the null result
}

TEST_F(QxFactoryTest, FailedCreateIsReported)
{
    QxFactory<QxStdString, Record> factory;
    ASSERT_EQ(1000, factory.AddFactory(Key("starved"), new Starved));
    ReportCapture capture;
    Record* made = nullptr;
    EXPECT_EQ(1002, factory.Build(Key("starved"), made));
    EXPECT_EQ(nullptr, made);
    // One failure gives one report: the status is passed up from Create without a second message
    // on the way.
    EXPECT_EQ(1, capture.Count(1002));
    EXPECT_EQ(0u, capture.Text().find("QxFactory("));
}

TEST_F(QxFactoryTest, RejectedRegistrationsLeaveTheFactoryUnchanged)
{
    QxFactory<QxStdString, Record> factory;
    ReportCapture capture;
    EXPECT_EQ(1002, factory.AddFactory(Key("fixed_width"), nullptr));
    EXPECT_TRUE(factory.IsEmpty());

    QxStdString bad(static_cast<char const*>(nullptr));
    FixedWidth* prototype = new FixedWidth;
    // A key in the error state is refused like a null prototype, although the prototype is valid
    // here.
    EXPECT_EQ(1002, factory.AddFactory(bad, prototype));
    EXPECT_TRUE(factory.IsEmpty());
    EXPECT_EQ(2, capture.Count(1002));
    delete prototype; // still the caller's

    prototype = new FixedWidth;
    {
        // Key("x") is built inside this scope too, so the failure may hit the key or the factory's
        // own storage. Either way the answer is 1002 and the prototype stays with the caller.
        AllocationFailures fail(-1);
        EXPECT_EQ(1002, factory.AddFactory(Key("x"), prototype));
    }
    delete prototype;
}

TEST_F(QxFactoryTest, ReplacedPrototypeIsDeleted)
{
    QxFactory<QxStdString, Record> factory;
    ASSERT_EQ(1000, factory.AddFactory(Key("radius"), new FixedWidth));
    ASSERT_EQ(1000, factory.AddFactory(Key("radius"), new TwoEnds));
    // Two prototypes were registered under one key, and only the second is still alive.
    EXPECT_EQ(1, Record::alive);
    Record* made = nullptr;
    ASSERT_EQ(1000, factory.Build(Key("radius"), made));
    EXPECT_STREQ("two_ends", made->Kind());
    delete made;
}

TEST_F(QxFactoryTest, DestructionDeletesEachPrototypeOnce)
{
    {
        QxFactory<QxStdString, Record> factory;
        char const* const names[] = {"fixed_width", "functional", "two_ends", "elliptical"};
        for (char const* name : names)
            ASSERT_EQ(1000, factory.AddFactory(Key(name), new FixedWidth));
        EXPECT_EQ(4, Record::alive);
    }
    EXPECT_EQ(0, Record::alive);
}

} // namespace
