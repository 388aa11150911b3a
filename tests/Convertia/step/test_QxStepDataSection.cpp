#include "test_QxStepSupport.h"

#include "support/QxTestAllocation.h"

#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

std::string Wrap(std::string const& data)
{
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((),'1');\nFILE_NAME('','',(),(),'','','');\n"
           "FILE_SCHEMA(());\nENDSEC;\nDATA;\n" +
           data;
}

std::vector<unsigned int> Numbers(QxStepFile const& file)
{
    std::vector<unsigned int> numbers;
    for (QxStepDataIndex::Entry const* e = file.Begin(); e != file.End(); ++e)
        numbers.push_back(e->first);
    return numbers;
}

// A data section, the instance numbers it leaves in the index and the messages of its read.
struct SectionCase {
    char const* data;
    std::vector<unsigned int> numbers;
    std::vector<std::string> messages;
};

template <std::size_t N>
void CheckSections(SectionCase const (&cases)[N])
{
    for (SectionCase const& c : cases) {
        QxStepFile file;
        StepTestLogger logger;
        EXPECT_EQ(StepReadText(Wrap(c.data), file, logger), 1000) << c.data;
        EXPECT_EQ(Numbers(file), c.numbers) << c.data;
        EXPECT_EQ(logger.lines, c.messages) << c.data;
    }
}

class RefusingTracker : public QxProgressTrackerInterface {
public:
    long Heartbeat() override { return ++calls >= 2 ? 4711 : 1000; }
    int calls = 0;
};

} // namespace

TEST(QxStepDataSection, OrderDuplicatesAndZero)
{
    QxStepFile file;
    StepTestLogger logger;
    ASSERT_EQ(StepReadText(Wrap("#3=A(1);#1=B('first');#2=C();#1=D('second');#0=E();#4=F(2);ENDSEC;"), file,
                           logger),
              1000);
    EXPECT_EQ(Numbers(file), (std::vector<unsigned int>{1, 2, 3, 4}));
    ASSERT_TRUE(file.IsPresent(1));
    EXPECT_EQ(static_cast<QxStepUnknown const*>(file.GetEntity(1))->GetParameterText(), "'first'");
    EXPECT_EQ(logger.lines, (std::vector<std::string>{"5:Error reading entity, skipped",
                                                      "4:Duplicate entity #1, later one ignored"}));
}

// Sections out of order, scrambled or in order but for short reversed runs, of
// sizes whose index leaves room to sort in or not: the index comes out in order
// and of a repeated number the first stays.
TEST(QxStepDataSection, ScrambledSectionsSortStably)
{
    struct Case {
        unsigned int count;
        bool local;
    } const cases[] = {{17, false}, {300, false}, {500, false}, {3000, false}, {3000, true}, {500, true}};
    for (Case const& c : cases) {
        unsigned int const count = c.count;
        auto number = [&c](unsigned int i) {
            return (c.local ? i / 5 * 5 + 4 - i % 5 : i * 7919u % c.count) + 1;
        };
        std::string data;
        for (unsigned int i = 0; i < count; ++i) {
            data += "#" + std::to_string(number(i)) + "=A('" + std::to_string(i) + "');";
            if (i % 5 == 0)
                data += "#" + std::to_string(number(i / 2)) + "=B('late');";
        }
        QxStepFile file;
        StepTestLogger logger;
        ASSERT_EQ(StepReadText(Wrap(data + "ENDSEC;"), file, logger), 1000) << count;
        std::vector<unsigned int> expected;
        for (unsigned int n = 1; n <= count; ++n)
            expected.push_back(n);
        ASSERT_EQ(Numbers(file), expected) << count << " " << c.local;
        for (unsigned int i = 0; i < count; ++i) {
            QxStepBase* entity = file.GetEntity(number(i));
            ASSERT_NE(entity, nullptr);
            EXPECT_EQ(static_cast<QxStepUnknown const*>(entity)->GetParameterText(), "'" + std::to_string(i) + "'")
                << count << " " << c.local << " " << i;
        }
    }
}

TEST(QxStepDataSection, DamagedInstancesAndEndings)
{
    SectionCase const cases[] = {
        // an unreadable attribute skips that instance only
        {"#1=A(1);#2=B(+1.0.0);#3=C(2);ENDSEC;", {1, 3}, {"5:Error reading entity #2, skipped"}},
        // a ";" inside a string does not end the skip
        {"#1=A(1);#2=B(1 'x;y');#3=C(2);ENDSEC;", {1, 3}, {"5:Error reading entity #2, skipped"}},
        // cut inside the last instance: earlier ones stay
        {"#1=A(1);#2=B(", {1},
         {"5:Error reading entity #2, skipped", "5:Unable to read entire data section",
          "0:Continuing with the data read in"}},
        // end of input right after a complete instance without ";": a missing ENDSEC
        {"#1=A(1);#2=B(2)", {1, 2}, {"5:Unable to read entire data section", "0:Continuing with the data read in"}},
        // ENDSEC without its ";" ends the section, keeping what was read
        {"#1=A(1);#2=B(2);ENDSEC END-ISO-10303-21;", {1, 2},
         {"5:Unable to read entire data section", "0:Continuing with the data read in"}},
        // further data sections and a parameter list after DATA go into one index
        {"#1=A(1);ENDSEC;DATA('n',('s'));#2=B(2);ENDSEC;END-ISO-10303-21;", {1, 2}, {}},
        {"#5=A(1);ENDSEC;\nEND-ISO-10303-21;\n", {5}, {}},
    };
    CheckSections(cases);
    QxStepFile file;
    StepTestLogger logger;
    EXPECT_EQ(StepReadText("ISO-10303-21;\nHEADER\nENDSEC;", file, logger), 1001);
    EXPECT_EQ(StepReadText("ISO-10303-22;\nHEADER;\nENDSEC;", file, logger), 1001);
}

TEST(QxStepDataSection, BadItemsAreSkippedToTheNextSemicolon)
{
    // The data section starts on line 8 of the wrapped text.
    SectionCase const cases[] = {
        // a stray token between instances: the keyword is passed over, its list is not
        {"#1=A(1);\nFOO(1,2);\n#2=B(2);\nENDSEC;", {1, 2},
         {"5:Error reading data section at line 9, column 4, skipped"}},
        // a "/" that opens no comment: up to the next ";", which ends #2
        {"#1=A(1);\n/ broken */ #2=B(2);\n#3=C(3);\nENDSEC;", {1, 3},
         {"5:Error reading data section at line 9, column 1, skipped"}},
        // an unexpected character
        {"#1=A(1);\n  @;#2=B(2);ENDSEC;", {1, 2}, {"5:Error reading data section at line 9, column 3, skipped"}},
        // a stray ";" is the whole bad item
        {"#1=A(1);;#2=B(2);ENDSEC;", {1, 2}, {"5:Error reading data section at line 8, column 9, skipped"}},
        // a ";" inside a stray string does not end the skip
        {"#1=A(1);'x;y';#2=B(2);ENDSEC;", {1, 2}, {"5:Error reading data section at line 8, column 9, skipped"}},
        // an instance without its ";" stays; the text after it up to the next ";" goes
        {"#1=A(1);#2=B(2) #3=C(3);#4=D(4);ENDSEC;", {1, 2, 4},
         {"5:Error reading data section at line 8, column 17, skipped"}},
        // one bad item after another, and a damaged instance among them
        {"#1=A(1);\n)\n;\r\n$;#2=B(+1.0.0);#3=C(3);ENDSEC;", {1, 3},
         {"5:Error reading data section at line 9, column 1, skipped",
          "5:Error reading data section at line 11, column 1, skipped", "5:Error reading entity #2, skipped"}},
        // a bad item that runs to the end of the input keeps what came before
        {"#1=A(1);\n@ #2=B(2)", {1},
         {"5:Error reading data section at line 9, column 1, skipped", "5:Unable to read entire data section",
          "0:Continuing with the data read in"}},
    };
    CheckSections(cases);
    EXPECT_EQ(QxNewDeletePool::LiveCount(), 0u);
}

TEST(QxStepDataSection, PositionsCountAcrossBlocksOfEveryInput)
{
    // Well past the block sizes of the file and the character input.
    std::string data;
    unsigned int const count = 20000;
    for (unsigned int i = 1; i <= count; ++i)
        data += "#" + std::to_string(i) + "=A(" + std::to_string(i) + ");\n";
    data += "   @;\n#" + std::to_string(count + 1) + "=B(1);\nENDSEC;\n";
    std::string const text = Wrap(data);
    std::string const expected = "5:Error reading data section at line " + std::to_string(8 + count) + ", column 4, skipped";

    char name[] = "/tmp/step_position_XXXXXX";
    int descriptor = mkstemp(name);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(descriptor);
    qxtest::MemoryInput characters(text);
    for (int source = 0; source < 3; ++source) {
        QxStepFile file;
        StepTestLogger logger;
        {
            QxStepInput in;
            if (source == 0)
                in.AttachMemory(text.data(), text.size());
            else if (source == 1)
                in.AttachInput(characters);
            else
                ASSERT_EQ(in.SetFile(name), 1000);
            ASSERT_EQ(file.Read(in, logger, nullptr), 1000) << source;
        }
        EXPECT_EQ(file.GetData().Size(), count + 1) << source;
        EXPECT_EQ(logger.lines, std::vector<std::string>{expected}) << source;
    }
    std::remove(name);
}

// Where the input's length is known the index takes one block of about the
// section's instance count, not the chain of blocks that doubling leaves; a
// section whose instances shrink towards its end, which the first ones
// misjudge, still reads whole and ends in a block not far above its count.
TEST(QxStepDataSection, IndexBlockIsSizedFromTheInput)
{
    unsigned int const count = 20000;
    std::string uniform, shrinking;
    for (unsigned int i = 1; i <= count; ++i) {
        std::string number = std::to_string(i);
        // Lines of one length, so the first instances foretell the rest.
        uniform += "#" + number + "=A('" + std::string(8 - number.size(), 'x') + "');\n";
        shrinking += "#" + number + "=A(" + (i <= 1500 ? "'" + std::string(300, 'y') + "'" : "1") + ");\n";
    }
    uniform = Wrap(uniform + "ENDSEC;\n");
    shrinking = Wrap(shrinking + "ENDSEC;\n");
    char name[] = "/tmp/step_index_XXXXXX";
    int descriptor = mkstemp(name);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(write(descriptor, uniform.data(), uniform.size()), static_cast<ssize_t>(uniform.size()));
    close(descriptor);

    struct Case {
        std::string const* text;
        bool fromFile;
        std::size_t blocks; // index blocks above 1024 entries; 0: any number
        double most;        // the last one's size against the count
    } const cases[] = {
        {&uniform, false, 1, 1.05},
        {&uniform, true, 1, 1.05},
        {&shrinking, false, 0, 1.5},
    };
    std::uint64_t const entry = sizeof(QxStepDataIndex::Entry);
    for (Case const& c : cases) {
        QxStepFile file;
        StepTestLogger logger;
        std::vector<std::uint64_t> blocks;
        {
            AllocationFailures observe(0);
            QxStepInput in;
            if (c.fromFile)
                ASSERT_EQ(in.SetFile(name), 1000);
            else
                in.AttachMemory(c.text->data(), c.text->size());
            std::uint64_t offset = 1, total = 0;
            EXPECT_TRUE(in.Low().GetExtent(offset, total));
            EXPECT_EQ(offset, 0u);
            EXPECT_EQ(total, c.text->size());
            ASSERT_EQ(file.Read(in, logger, nullptr), 1000);
            for (std::uint64_t bytes : AllocationFailures::Requests())
                if (bytes > 1024 * entry && bytes % entry == 0)
                    blocks.push_back(bytes);
        }
        EXPECT_EQ(file.GetData().Size(), count) << c.fromFile;
        EXPECT_TRUE(logger.lines.empty()) << c.fromFile;
        ASSERT_FALSE(blocks.empty());
        if (c.blocks)
            EXPECT_EQ(blocks.size(), c.blocks) << c.fromFile;
        EXPECT_GE(blocks.back(), count * entry) << c.fromFile;
        EXPECT_LE(blocks.back(), c.most * double(count * entry)) << c.fromFile;
    }
    std::remove(name);

    // A caller's character source cannot tell its length: the index doubles.
    qxtest::MemoryInput characters(uniform);
    QxStepInput in;
    in.AttachInput(characters);
    std::uint64_t offset = 0, total = 0;
    EXPECT_FALSE(in.Low().GetExtent(offset, total));
}

TEST(QxStepDataSection, RefusedHeartbeatReturnsItsCode)
{
    {
        QxStepFile file;
        StepTestLogger logger;
        RefusingTracker tracker;
        EXPECT_EQ(StepReadText(Wrap("#1=A(1);#2=B(2);#3=C(3);ENDSEC;"), file, logger, &tracker), 4711);
        EXPECT_EQ(Numbers(file), std::vector<unsigned int>{});
    }
    EXPECT_EQ(QxNewDeletePool::LiveCount(), 0u);
}

TEST(QxStepDataSection, BadInputNeverBreaksTheReader)
{
    std::string deep = "#1=A(" + std::string(100000, '(') + std::string(100000, ')') + ");#2=B(1);ENDSEC;";
    std::string longLine = "#1=A('" + std::string(10 * 1024 * 1024, 'x') + "');#2=B(1);ENDSEC;";
    std::string junk;
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 7919 + 13) & 0xFF);
    struct Case {
        std::string data;
        bool second; // instance #2 survives
    } const cases[] = {
        {"#1=A('abc);#2=B(1);ENDSEC;", false},
        {"#1=A('\\X\\');#2=B(1);ENDSEC;", true},
        {"#1=A('\\X');#2=B(1);ENDSEC;", true},
        {"#99999999999=A(1);#2=B(1);ENDSEC;", true},
        {"#-5=A(1);#2=B(1);ENDSEC;", true},
        {"#1=A(#77);#2=B(1);ENDSEC;", true},
        {deep, true},
        {longLine, true},
        {"#1=A('\xc3\xa9\xff');#2=B(1);ENDSEC;", true},
        {junk, false},
        {"#1=A(1);/* unterminated", false},
        {"#1=CARTESIAN_POINT('',(1.,2.,3.,4.));#2=B(1);ENDSEC;", true},
        {"#1=(CARTESIAN_POINT((1.))SI_UNIT(.X.);#2=B(1);ENDSEC;", true},
    };
    for (Case const& c : cases) {
        QxStepFile file;
        StepTestLogger logger;
        EXPECT_EQ(StepReadText(Wrap(c.data), file, logger), 1000) << c.data.substr(0, 60);
        EXPECT_EQ(file.IsPresent(2), c.second) << c.data.substr(0, 60);
    }
    EXPECT_EQ(QxNewDeletePool::LiveCount(), 0u);
}

TEST(QxStepDataSection, EveryCutOfASmallFile)
{
    std::string text = Wrap("#1=CARTESIAN_POINT('p',(1.,2.,3.));#2=(A()B(1,'x'));#3=C(#1,.T.,$,(1.5,*));"
                            "ENDSEC;END-ISO-10303-21;");
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        QxStepFile file;
        StepTestLogger logger;
        long status = StepReadText(text.substr(0, cut), file, logger);
        EXPECT_TRUE(status == 1000 || status == 1001) << cut;
        std::string written;
        if (status == 1000 && file.GetHeader().GetFileName() && file.GetHeader().GetSchema() &&
            file.GetHeader().GetDescription()) {
            EXPECT_EQ(StepWriteText(file, written), 1000) << cut;
        }
    }
    EXPECT_EQ(QxNewDeletePool::LiveCount(), 0u);
}

TEST(QxStepEntity, ViewsTypesAndFactory)
{
    // Two destructors and eight operations come first, then one view per type.
    auto first = &QxStepBase::Get_representation;
    auto last = &QxStepBase::Get_curve_style;
    std::uintptr_t raw[2];
    std::memcpy(raw, &first, sizeof(raw));
    EXPECT_EQ((raw[0] - 1) / sizeof(void*), 10u);
    std::memcpy(raw, &last, sizeof(raw));
    EXPECT_EQ((raw[0] - 1) / sizeof(void*), 256u);

    struct Case {
        char const* keyword;
        int type;
    } const cases[] = {{"CARTESIAN_POINT", 248}, {"DIRECTION", 249}, {"FILE_NAME", 7},
                       {"PRESENTATION_AREA", 250}, {"cartesian_point", 250}, {"A2PL3D", 250}};
    for (Case const& c : cases) {
        QxStdString keyword(c.keyword);
        QxFOIsOkay(keyword);
        QxStepBase* made = nullptr;
        ASSERT_EQ(CreateObject(keyword, made), 1000);
        EXPECT_EQ(made->GetType(), c.type) << c.keyword;
        QxStdString written;
        ASSERT_EQ(QxStepInstanceKeyword(made, written), 1000);
        EXPECT_TRUE(written == c.keyword) << c.keyword;
        delete made;
    }
    EXPECT_STREQ(QxStepEntityTypeString(155), "si_unit");
    EXPECT_EQ(QxStepEntityTypeString(247), nullptr);

    QxStepBase* made = nullptr;
    ASSERT_EQ(QxStepBase_file_name::Make(made), 1000);
    QxStepBase const* found = nullptr;
    EXPECT_EQ(ExtractClassInfo(made, QxStepType_file_name, found), 1000);
    EXPECT_EQ(found, made);
    EXPECT_NE(made->Get_file_name(), nullptr);
    EXPECT_EQ(made->Get_file_schema(), nullptr);
    EXPECT_FALSE(IsClassInfoPresent(made, QxStepType_file_schema));
    delete made;

    // The pool is forgotten only once nothing lives in it.
    ASSERT_EQ(QxStepBaseEfficientDirection::Make(made), 1000);
    QxNewDeletePool::CleanStepPool();
    EXPECT_NE(QxNewDeletePool::s_pNDPool, nullptr);
    delete made;
    QxNewDeletePool::CleanStepPool();
    EXPECT_EQ(QxNewDeletePool::s_pNDPool, nullptr);
}

namespace {

struct PoolProbe : QxNewDeletePool {
    virtual ~PoolProbe() {}
    virtual std::size_t Size() const = 0;
    virtual unsigned char* Bytes() = 0;
};

template <std::size_t N>
struct PoolBlock : PoolProbe {
    std::size_t Size() const override { return sizeof(*this); }
    unsigned char* Bytes() override { return bytes; }
    unsigned char bytes[N];
};

PoolProbe* MakeProbe(int kind)
{
    switch (kind % 5) {
    case 0:
        return new PoolBlock<1>;
    case 1:
        return new PoolBlock<40>;
    case 2:
        return new PoolBlock<200>;
    case 3:
        return new PoolBlock<504>; // the largest pooled slot
    default:
        return new PoolBlock<2000>; // a heap block of its own
    }
}

} // namespace

// A slot goes back under the size of the class its instance was made as, also
// when it is deleted through a base: instances of mixed sizes made again in the
// freed slots never overlap.
TEST(QxStepPool, FreedSlotsServeTheirOwnSize)
{
    std::size_t const before = QxNewDeletePool::LiveCount();
    std::vector<PoolProbe*> live;
    auto mark = [](PoolProbe* probe, unsigned char tag) {
        std::memset(probe->Bytes(), tag, probe->Size() - sizeof(PoolProbe));
    };
    for (int i = 0; i < 60; ++i)
        live.push_back(MakeProbe(i));
    for (std::size_t i = 0; i < live.size(); i += 2) {
        delete live[i];
        live[i] = MakeProbe(int(i) + 3);
    }
    for (std::size_t i = 0; i < live.size(); ++i)
        mark(live[i], static_cast<unsigned char>(i + 1));
    for (std::size_t i = 0; i < live.size(); ++i) {
        unsigned char const* bytes = live[i]->Bytes();
        std::size_t count = live[i]->Size() - sizeof(PoolProbe);
        for (std::size_t k = 0; k < count; ++k)
            ASSERT_EQ(bytes[k], static_cast<unsigned char>(i + 1)) << i;
    }
    EXPECT_EQ(QxNewDeletePool::LiveCount(), before + live.size());
    for (PoolProbe* probe : live)
        delete probe;
    EXPECT_EQ(QxNewDeletePool::LiveCount(), before);
}

// Thousands of instances of a real file carry one short name: the model keeps
// one copy of it, numbered out of order or not, writes every instance back as
// read, and gives all of its memory back when it goes.
TEST(QxStepDataSection, RepeatedNamesShareOneCopyAndRoundTrip)
{
    for (bool reversed : {false, true}) {
        std::string lines;
        int const count = 300;
        for (int k = 0; k < count; ++k) {
            int n = reversed ? count - k : k + 1;
            std::string number = std::to_string(n);
            if (n % 3 == 0)
                lines += "#" + number + "=CARTESIAN_POINT('NONE',(" + number + ".,2.,3.));\n";
            else if (n % 3 == 1)
                lines += "#" + number + "=VERTEX_POINT('NONE',#" + std::to_string(n + 2) + ");\n";
            else
                lines += "#" + number + "=AXIS2_PLACEMENT_3D('NONE',#" + std::to_string(n + 1) + ",$,$);\n";
        }
        std::string text = StepDataFile(lines);
        {
            QxStepFile file;
            StepTestLogger logger;
            ASSERT_EQ(StepReadText(text, file, logger), 1000);
            ASSERT_EQ(file.GetData().Size(), std::uint32_t(count));
            char const* pointName = static_cast<QxStep3Doubles const*>(file.GetEntity(3))->GetName();
            EXPECT_STREQ(pointName, "NONE");
            for (unsigned int n = 1; n <= unsigned(count); ++n) {
                QxStepBase const* instance = file.GetEntity(n);
                ASSERT_NE(instance, nullptr) << n;
                if (n % 3 == 1) {
                    ASSERT_NE(instance->Get_vertex_point(), nullptr) << n;
                    EXPECT_EQ(instance->Get_vertex_point()->name.c_str(), pointName) << n;
                } else if (n % 3 == 2) {
                    ASSERT_NE(instance->Get_axis2_placement_3d(), nullptr) << n;
                    EXPECT_EQ(instance->Get_axis2_placement_3d()->name.c_str(), pointName) << n;
                } else {
                    EXPECT_EQ(static_cast<QxStep3Doubles const*>(instance)->GetName(), pointName) << n;
                }
            }
            std::string written;
            ASSERT_EQ(StepWriteText(file, written), 1000);
            QxStepFile again;
            ASSERT_EQ(StepReadText(written, again, logger), 1000);
            std::string rewritten;
            ASSERT_EQ(StepWriteText(again, rewritten), 1000);
            EXPECT_EQ(written, rewritten);
            EXPECT_NE(written.find("#300 = CARTESIAN_POINT ('NONE', (300., 2., 3.));"), std::string::npos) << written;
            EXPECT_TRUE(logger.lines.empty());
        }
        EXPECT_EQ(QxNewDeletePool::LiveCount(), 0u);
    }
}

// An instance that found no memory is no bad instance: skipping it, as a bad
// one is skipped, reported a read that lost it as a success.
TEST(QxStepDataSection, AnInstanceWithoutMemoryEndsTheRead)
{
    char const* const texts[] = {"#5=SHAPE_REPRESENTATION('',(),#2);", "#5=(REPRESENTATION_CONTEXT('','')"
                                                                          "GEOMETRIC_REPRESENTATION_CONTEXT(3));"};
    for (char const* text : texts) {
        QxStepInput in;
        ASSERT_EQ(in.AttachMemory(text, std::strlen(text)), 1000);
        bool read = true;
        unsigned int number = 0;
        QxStepBase* instance = nullptr;
        gkos_SetAllocationFailures(-1);
        long const status = ReadEntity(in, read, number, instance);
        gkos_SetAllocationFailures(0);
        EXPECT_EQ(status, 1002) << text;
        EXPECT_FALSE(read) << text;
        EXPECT_EQ(instance, nullptr) << text;
        // With memory the same text reads.
        QxStepInput again;
        ASSERT_EQ(again.AttachMemory(text, std::strlen(text)), 1000);
        EXPECT_EQ(ReadEntity(again, read, number, instance), 1000) << text;
        EXPECT_TRUE(read) << text;
        EXPECT_EQ(number, 5u) << text;
        EXPECT_NE(instance, nullptr) << text;
        delete instance;
    }
}
