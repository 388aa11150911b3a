// The SAT boundary geometry records of vertex blends.

#include "SatTestSupport.h"

#include <string>

using sattest::Reader;
using sattest::Writer;

// The wrapper reads the record, the object is copied, and then the wrapper is moved. The moved
// wrapper and the bare copy are written separately, and both must give the text that was read.
TEST(QxSatBoundary, KindsReadAndWriteBack)
{
    struct Case {
        // The version decides the layout. At 105 a number follows the kind's name: with 2.5 the
        // circle ends there, with 0 the word cross and the rest follow. The texts for 104, 200 and
        // 700 have no such number.
        unsigned int version;
        char const* text; // as written
        QxSatTypeTag tag;
    } const cases[] = {
        {105, "circle 2.500000000000000 \n\n", QX_SAT_BOUNDARY_GEOM_CIRCLE},
        {105, "circle 0 cross 0 0 1 smooth non_smooth 1 \n\n", QX_SAT_BOUNDARY_GEOM_CIRCLE},
        {200, "circle non_cross 0 0 1 smooth smooth 1 \nnull_curve \ncylinder 0 1 forward \n",
         QX_SAT_BOUNDARY_GEOM_CIRCLE},
        {700, "circle non_cross 0 0 1 smooth smooth 1 \nstraight 0 0 0 1 0 0 I I \ntorus 1 2 3 0 1 reversed \n",
         QX_SAT_BOUNDARY_GEOM_CIRCLE},
        {700, "circle non_cross 0 0 1 smooth smooth 1 \nnull_curve \npipe nullbs forward 2 0 1 forward \n",
         QX_SAT_BOUNDARY_GEOM_CIRCLE},
        {700, "circle non_cross 0 0 1 smooth smooth 1 \nnull_curve \ngiven_twist 1 0 0 0 1 0 0 1 forward \n",
         QX_SAT_BOUNDARY_GEOM_CIRCLE},
        {700, "circle non_cross 0 0 1 smooth smooth 1 \nnull_curve \nTorus 0 1 forward \n", QX_SAT_BOUNDARY_GEOM_CIRCLE},
        {105, "pcurve 0 cross 0 0 1 smooth smooth 1 \n7 null_surface nullbs forward 3 ", QX_SAT_BOUNDARY_GEOM_PCURVE},
        {700, "plane cross 0 0 1 smooth smooth 1 \n1 0 0 2 3 \nnull_curve \n", QX_SAT_BOUNDARY_GEOM_PLANE},
        {104, "deg cross 0 0 1 smooth smooth 1 \n1 2 3 1 0 0 0 1 0 ", QX_SAT_BOUNDARY_GEOM_DEGENERATE},
    };
    for (Case const& c : cases) {
        Reader r(c.text, c.version);
        QxSatBoundaryGeomWrapper wrapper;
        ASSERT_EQ(1000, wrapper.Read(r.input)) << c.text;
        ASSERT_NE(nullptr, wrapper.Get());
        EXPECT_EQ(c.tag, wrapper.Get()->GetType());
        QxSatBoundaryGeomBase* copied = nullptr;
        // The copy has to be made before the move, which leaves the wrapper holding null. It
        // belongs to the caller and is deleted at the end of the loop.
        ASSERT_EQ(1000, wrapper.Get()->MakeCopy(copied));
        QxSatBoundaryGeomWrapper moved(std::move(wrapper));
        EXPECT_EQ(nullptr, wrapper.Get());
        Writer w(c.version);
        ASSERT_EQ(1000, moved.Write(w.output)) << c.text;
        EXPECT_EQ(c.text, w.sink.text);
        Writer wc(c.version);
        ASSERT_EQ(1000, wc.output.WriteBoundaryGeom(copied));
        EXPECT_EQ(c.text, wc.sink.text);
        delete copied;
    }
}

TEST(QxSatBoundary, BadBoundariesFail)
{
    // The text stops right after cylinder. The read fails, but the circle begun by then stays in
    // the wrapper.
    Reader old("circle cross 0 0 1 smooth smooth 1 null_curve cylinder ", 150);
    QxSatBoundaryGeomWrapper wrapper;
    EXPECT_EQ(1001, wrapper.Read(old.input));
    ASSERT_NE(nullptr, wrapper.Get()); // kept, partly read
    // Destory returns the wrapper, so Get can be chained to it, and calling it again on an empty
    // wrapper is allowed.
    EXPECT_EQ(nullptr, wrapper.Destory().Get());
    EXPECT_EQ(nullptr, wrapper.Destory().Get());
    Writer empty(700);
    EXPECT_EQ(1001, wrapper.Write(empty.output));
    EXPECT_EQ("", empty.sink.text);
    // A kind that is not known fails before an object is made, so the wrapper stays empty, unlike
    // after the cut circle above.
    Reader unknown("boundary_geom cross 0 0 1 smooth smooth 1 ", 700);
    EXPECT_EQ(1001, wrapper.Read(unknown.input));
    EXPECT_EQ(nullptr, wrapper.Get());
    Writer none(700);
    // A null boundary gives 1005 here, while the empty wrapper above gives 1001; callers that tell
    // the two apart depend on it.
    EXPECT_EQ(1005, none.output.WriteBoundaryGeom(nullptr));

    QxSatBoundaryGeomCircle circle;
    QxSatBoundaryGeomDegenerate deg;
    // Going through the tags by number shows that each type accepts just two of them, its own and
    // 16, which both share. Renumbering the tags breaks this test.
    for (int tag = 0; tag < 120; ++tag) {
        QxSatTypeTag t = static_cast<QxSatTypeTag>(tag);
        EXPECT_EQ(tag == 17 || tag == 16, circle.CanSafelyCastToType(t)) << tag;
        EXPECT_EQ(tag == 20 || tag == 16, deg.CanSafelyCastToType(t)) << tag;
    }
}
