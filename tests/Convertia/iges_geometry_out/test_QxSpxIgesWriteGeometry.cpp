// The IGES creator's geometry writers: the entities each neutral object
// becomes, their parameter data as the file model holds it, the order of the
// DE numbers, and the extent they leave behind.

#include "QxSpxIgesWrite.h"

#include "iges_file/IgesTestSupport.h"
#include "support/NeutralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

// The shell writers set this state; the geometry tests set it directly.
class QxSpxIgesCreatorGeometryProbe {
public:
    // Analytic surfaces get their own entity types when this flag is true; with it false the same
    // surfaces go out as type 128.
    static void SetInsideShell(QxSpxIgesCreator& creator, bool value) { creator.insideShell = value; }
    static std::int32_t SystemLabelCount(QxSpxIgesCreator const& creator) { return creator.systemLabelCount; }
};

namespace {

using igestest::S;
using igestest::Str;
using neutral_test::P;

double const s_pi = 3.141592653589793;

// A creator over its own file model, ready to write.
struct Output {
    // The constructor uses EXPECT because the ASSERT macros return from the enclosing function,
    // which a constructor does not allow. Prelude runs here, so a test can start writing at once.
    explicit Output(double tolerance = 0.001) : creator(file, tolerance)
    {
        EXPECT_EQ(1000, creator.Prelude(S("geometry.igs")));
    }

    // (DE, type) of every entity, in ascending DE order.
    std::vector<std::pair<unsigned, int>> Entities() const
    {
        std::vector<std::pair<unsigned, int>> list;
        for (auto const* e = file.BeginDirectory(); e != file.EndDirectory(); ++e)
            list.emplace_back(e->first, e->second->entityType);
        return list;
    }

    // The kinds of the parameter values: I integer, R real, S string, D default.
    std::string Kinds(unsigned de) const
    {
        std::string kinds;
        // The word keeps an entity without parameter data apart from one whose record is empty,
        // which gives an empty string.
        if (!file.ParametersPresent(de))
            return "missing";
        QxFreeFormattedData const& record = file.GetParameters(de);
        for (std::uint32_t i = 0; i < record.Size(); ++i) {
            switch (record.GetTag(i)) {
            case FFDInteger:
                kinds += 'I';
                break;
            case FFDReal:
                kinds += 'R';
                break;
            case FFDString:
                kinds += 'S';
                break;
            default:
                kinds += 'D';
                break;
            }
        }
        return kinds;
    }

    // The values read in file order, integers and reals alike.
    std::vector<double> Values(unsigned de) const
    {
        // An entity without parameter data gives an empty list, so a comparison with expected
        // values fails instead of reading a record that is not there.
        std::vector<double> values;
        if (!file.ParametersPresent(de))
            return values;
        QxFreeFormattedData const& record = file.GetParameters(de);
        QxFFDIterator it(record);
        for (std::uint32_t i = 0; i < record.Size(); ++i) {
            // The tag decides which getter is called, as integers and reals are read differently.
            // The odd fallback values would stand out in a failed comparison, and Mismatch is
            // checked before the iterator moves on.
            if (record.GetTag(i) == FFDInteger)
                values.push_back(it.GetInteger(-999));
            else
                values.push_back(it.GetReal(-999.0));
            EXPECT_FALSE(it.Mismatch());
            it++;
        }
        return values;
    }

    QxIgesDirectoryEntry const& Entry(unsigned de) const { return file.GetDirectory(de); }

    // The model must stay declared before the creator: members are constructed in declaration
    // order, and the creator is built over this one.
    QxIgesFile file;
    QxSpxIgesCreator creator;
};

void ExpectValuesNear(std::vector<double> const& expected, std::vector<double> const& actual, double tolerance)
{
    // A differing size leaves this helper at once, before the loop could index past the shorter
    // list. The calling test itself goes on.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "value " << i;
}

void ExpectExtent(minmaxbox const& box, double x0, double y0, double z0, double x1, double y1, double z1,
                  double tolerance = 1e-12)
{
    // The arguments are the three minima followed by the three maxima, not one pair for each axis.
    EXPECT_NEAR(x0, box.xmin, tolerance);
    EXPECT_NEAR(y0, box.ymin, tolerance);
    EXPECT_NEAR(z0, box.zmin, tolerance);
    EXPECT_NEAR(x1, box.xmax, tolerance);
    EXPECT_NEAR(y1, box.ymax, tolerance);
    EXPECT_NEAR(z1, box.zmax, tolerance);
}

// Positions (from 0, the type number included) of the pointers in the
// parameter data of the entity types these writers make.
std::vector<std::uint32_t> PointerPositions(int type, std::vector<double> const& values)
{
    std::vector<std::uint32_t> positions;
    switch (type) {
    case 102:
        // Value 1 is the number of members and the pointers follow it: {102, 3, 1, 3, 5} gives
        // positions 2, 3 and 4.
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(values.at(1)); ++i)
            positions.push_back(2 + i);
        break;
    case 140:
        // The base surface comes last, after the normal and the distance, as in {140, 0, 0, 1, 3,
        // 1}.
        positions.push_back(5);
        break;
    case 190:
    case 192:
    case 194:
    case 198:
        // The location point comes first, then the normal or axis direction. A sphere has no axis,
        // so its single pointer is the centre.
        positions = {1, 2};
        break;
    case 196:
        positions = {1};
        break;
    default:
        break;
    }
    return positions;
}

// Every entity refers only to entities written before it, and the DE numbers
// run 1, 3, 5, ... without holes.
void ExpectBackwardReferences(Output const& out)
{
    // An entity takes two directory lines, which is why the numbers go up by two.
    unsigned expectedDE = 1;
    for (auto const& entity : out.Entities()) {
        unsigned de = entity.first;
        EXPECT_EQ(expectedDE, de);
        expectedDE += 2;
        QxIgesDirectoryEntry const& entry = out.Entry(de);
        std::vector<std::int32_t> references;
        references.push_back(entry.transformationMatrix);
        // A colour from 0 up is a plain number; a negative one is the negated DE of a colour
        // entity, so -13 refers to DE 13. The level is read the same way.
        if (entry.colorNumber < 0)
            references.push_back(-entry.colorNumber);
        if (entry.level < 0)
            references.push_back(-entry.level);
        std::vector<double> values = out.Values(de);
        for (std::uint32_t position : PointerPositions(entity.second, values))
            references.push_back(static_cast<std::int32_t>(values.at(position)));
        for (std::int32_t reference : references) {
            // Zero stands for no reference, such as an entry without a transformation matrix.
            if (reference == 0)
                continue;
            EXPECT_LT(static_cast<unsigned>(reference), de) << "entity " << de << " type " << entity.second;
            EXPECT_TRUE(out.file.DirectoryPresent(static_cast<unsigned>(reference)));
        }
    }
}

std::vector<std::pair<unsigned, int>> Types(std::initializer_list<int> types)
{
    // Types({110, 110, 102}) gives (1, 110), (3, 110), (5, 102), the form in which
    // Output::Entities lists the model.
    std::vector<std::pair<unsigned, int>> list;
    unsigned de = 1;
    for (int type : types) {
        list.emplace_back(de, type);
        de += 2;
    }
    return list;
}

QxSpxCompositeCurve* Chain(std::vector<std::pair<point, point>> const& lines)
{
    // The lines need not meet, which is how the tests make gaps. The chain takes over the curves
    // added to it; the chain itself belongs to the caller, who holds it in an auto pointer or adds
    // it to another chain.
    QxSpxCompositeCurve* chain = new QxSpxCompositeCurve;
    for (auto const& line : lines)
        EXPECT_EQ(1000, chain->AddCurve(new QxSpxStraight(line.first, line.second)));
    return chain;
}

// A degree-1 NURBS segment from a to b over [0, 1], made on the workspace.
curve* LineRecord(stacks* workspace, point const& a, point const& b)
{
    curve* c = nullptr;
    EXPECT_EQ(1000, MakeRawCurve(workspace, c));
    // The sizes are the highest point index, the degree and the highest knot index. They must fit
    // together: 1 + 1 + 1 = 3 here, for two points and four knots.
    EXPECT_EQ(0, U_curchk(c, 1, 1, 3, "test", workspace));
    cpoint* points = nullptr;
    double* knots = nullptr;
    // The pointers lead into the record's own arrays, so this has to follow the call that sizes
    // them.
    U_curpwu(c, &points, &knots);
    A_poicpt(a, &points[0]);
    A_poicpt(b, &points[1]);
    double const k[4] = {0.0, 0.0, 1.0, 1.0};
    for (int i = 0; i < 4; ++i)
        knots[i] = k[i];
    return c;
}

// A line whose NURBS form comes in two pieces with a step between them.
class TwoPieceCurve : public QxSpxStraight {
public:
    // The base class sees one line from the start of the first piece to the end of the second, so
    // the step between b and c shows up nowhere but in the NURBS form.
    TwoPieceCurve(point const& a, point const& b, point const& c, point const& d)
        : QxSpxStraight(a, d), first(a), firstEnd(b), second(c), last(d)
    {
    }
    long MakeNurbs(stacks* workspace, QxSpxCurveNurbsMode, double, QxStdVector<curve*>& curves) const override
    {
        // Both records live on the caller's workspace; the vector carries just the pointers. The
        // mode and the tolerance have no influence on the pieces.
        curves.push_back(LineRecord(workspace, first, firstEnd));
        curves.push_back(LineRecord(workspace, second, last));
        return QxFOIsOkay(curves);
    }

private:
    point first, firstEnd, second, last;
};

// A line that cannot be converted to NURBS.
class UnconvertibleCurve : public QxSpxStraight {
public:
    UnconvertibleCurve(point const& a, point const& b) : QxSpxStraight(a, b) {}
    // The vector stays empty and the failure status is what the writer should pass on. A test
    // reaches this override by turning straight writing off, since a line otherwise goes out
    // without conversion.
    long MakeNurbs(stacks*, QxSpxCurveNurbsMode, double, QxStdVector<curve*>&) const override { return 1001; }
};

QxCoordinateSystem System(point const& origin)
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetStandardSystem(origin));
    return system;
}

} // namespace

// ===========================================================================
// Points, lines, copious data, directions
// ===========================================================================

TEST(QxSpxIgesWriteGeometry, LineBecomesOne110CarryingItsAttributes)
{
    Output out;
    // The line is a local object and takes over the attribute allocated for it.
    QxSpxStraight line(P(0, 0, 0), P(1, 2, 3));
    line.AddAttribute(new QxSpxColor(100.0, 0.0, 0.0));
    ASSERT_EQ(1000, out.creator.WriteCurve(static_cast<QxSpxCurve const*>(&line)));

    EXPECT_EQ(Types({110}), out.Entities());
    EXPECT_EQ("IRRRRRR", out.Kinds(1));
    EXPECT_EQ((std::vector<double>{110, 0, 0, 0, 1, 2, 3}), out.Values(1));
    // Colour components are percentages. Pure red matches the fixed IGES colour 2, so no colour
    // entity is written and the model holds the line alone.
    EXPECT_EQ(2, out.Entry(1).colorNumber);
    EXPECT_EQ(0, out.Entry(1).subordinateEntitySwitch);
    EXPECT_EQ(0, out.Entry(1).entityUseFlag);
    EXPECT_EQ(0, out.Entry(1).formNumber);
    ExpectExtent(out.creator.GetExtent(), 0, 0, 0, 1, 2, 3);

    // The P line as the file writer puts it out.
    std::string text;
    ASSERT_EQ(1000, igestest::WriteText(out.file, text));
    EXPECT_NE(std::string::npos, text.find(igestest::PLine("110,0.,0.,0.,1.,2.,3.;", 1, 1)));
}

TEST(QxSpxIgesWriteGeometry, LineWithoutStraightWritingBecomesABSplineCurve)
{
    Output out;
    out.creator.SetStraightWriting(false);
    QxSpxStraight line(P(0, 0, 0), P(1, 2, 3));
    ASSERT_EQ(1000, out.creator.WriteCurve(static_cast<QxSpxCurve const*>(&line)));

    EXPECT_EQ(Types({126}), out.Entities());
    // The groups are seven integers, four knots, two weights, two points, the parameter range and
    // the plane normal: 7 + 4 + 2 + 6 + 2 + 3 = 24 values.
    EXPECT_EQ("IIIIIII" "RRRR" "RR" "RRRRRR" "RR" "RRR", out.Kinds(1));
    std::vector<double> values = out.Values(1);
    ASSERT_EQ(24u, values.size());
    // K = 1, M = 1, planar 0, open, polynomial, not periodic.
    EXPECT_EQ((std::vector<double>{126, 1, 1, 0, 0, 1, 0}), std::vector<double>(values.begin(), values.begin() + 7));
    // The parameter range is the conversion's choice, so it is taken from the result. The checks
    // ask that both end knots are doubled and that the range near the end of the record repeats
    // them.
    double const t0 = values[7];
    double const t1 = values[10];
    EXPECT_EQ(t0, values[8]);
    EXPECT_EQ(t1, values[9]);
    // Both weights are 1 and the points follow unchanged. The normal stays zero because the planar
    // flag is 0.
    ExpectValuesNear({1, 1, 0, 0, 0, 1, 2, 3, t0, t1, 0, 0, 0},
                     std::vector<double>(values.begin() + 11, values.end()), 1e-15);
}

TEST(QxSpxIgesWriteGeometry, PointsDirectionsAndCopiousData)
{
    Output out;
    QxSpxPoint p(3.0, -12.0, 4.0);
    p.AddAttribute(new QxSpxColor(0.0, 0.0, 100.0));
    ASSERT_EQ(1000, out.creator.WritePoint(&p));
    point raw = P(-1, 0.5, 2);
    ASSERT_EQ(1000, out.creator.WritePoint(&raw));

    QxStdVector<point> points;
    points.push_back(P(1, 2, 3));
    points.push_back(P(4, 5, 20));
    ASSERT_EQ(1000, QxFOIsOkay(points));
    // The points are written with this colour passed in, yet the entry keeps colour 0, as checked
    // below.
    QxSpxColor ignored(100.0, 0.0, 0.0);
    // The writers return the DE number of the entity they finish through this argument; one
    // variable serves the calls in turn.
    unsigned de = 0;
    ASSERT_EQ(1000, out.creator.WritePoints(points, 0, 0, &ignored, de));
    EXPECT_EQ(5u, de);

    // A direction serves another entity only; it does not widen the extent.
    ASSERT_EQ(1000, out.creator.WriteVector(P(0, 100, 0), 1, 0, de));
    EXPECT_EQ(7u, de);
    // The second argument is the subordinate switch. A direction that is not subordinate is
    // refused with 1005, and neither the model nor the returned DE number changes.
    EXPECT_EQ(1005, out.creator.WriteVector(P(0, 0, 1), 0, 0, de));
    EXPECT_EQ(7u, de);

    EXPECT_EQ(Types({116, 116, 106, 123}), out.Entities());
    EXPECT_EQ("IRRR", out.Kinds(1));
    EXPECT_EQ((std::vector<double>{116, 3, -12, 4}), out.Values(1));
    EXPECT_EQ(4, out.Entry(1).colorNumber);
    EXPECT_EQ((std::vector<double>{116, -1, 0.5, 2}), out.Values(3));
    EXPECT_EQ(0, out.Entry(3).colorNumber);
    EXPECT_EQ("IIIRRRRRR", out.Kinds(5));
    // The first 2 says that the data are x, y, z triples, the second 2 counts the points. The form
    // number 2 agrees with the first.
    EXPECT_EQ((std::vector<double>{106, 2, 2, 1, 2, 3, 4, 5, 20}), out.Values(5));
    EXPECT_EQ(2, out.Entry(5).formNumber);
    EXPECT_EQ(0, out.Entry(5).colorNumber);
    // The direction keeps the length it was given; it is not scaled to 1.
    EXPECT_EQ((std::vector<double>{123, 0, 100, 0}), out.Values(7));
    EXPECT_EQ(1, out.Entry(7).subordinateEntitySwitch);
    // The lowest z written is 2, yet the minimum is 0: the extent starts out holding the origin,
    // and the points just widen it.
    ExpectExtent(out.creator.GetExtent(), -1, -12, 0, 4, 5, 20);
}

// ===========================================================================
// Circular arcs
// ===========================================================================

TEST(QxSpxIgesWriteGeometry, FullCircleIsAPlacementAndAnArc)
{
    Output out;
    QxSpxCircle circle;
    // The arguments are the centre, the x and y axes of the circle's plane, the radius and the
    // start and end angles in radians.
    ASSERT_EQ(1000, circle.SetCircle(P(1, 2, 3), P(1, 0, 0), P(0, 1, 0), 2.0, 0.0, 2.0 * s_pi));
    ASSERT_EQ(1000, out.creator.WriteCurve(static_cast<QxSpxCurve const*>(&circle)));

    EXPECT_EQ(Types({124, 100}), out.Entities());
    // The placement carries the standard frame to the centre.
    EXPECT_EQ("I" + std::string(12, 'R'), out.Kinds(1));
    // The values are three rows of four, a matrix row followed by its shift, so the centre 1, 2, 3
    // stands at the end of the rows.
    ExpectValuesNear({124, 1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3}, out.Values(1), 1e-15);
    EXPECT_EQ(0, out.Entry(1).subordinateEntitySwitch);
    EXPECT_EQ(0, out.Entry(1).transformationMatrix);

    EXPECT_EQ("IRRRRRRR", out.Kinds(3));
    std::vector<double> arc = out.Values(3);
    // In its own plane the arc has height 0, centre (0, 0) and start (2, 0). For a full circle the
    // end equals the start; it gets a tolerance because the sine of a rounded full turn is not
    // exactly zero.
    EXPECT_EQ((std::vector<double>{100, 0, 0, 0, 2, 0}), std::vector<double>(arc.begin(), arc.begin() + 6));
    EXPECT_NEAR(2.0, arc[6], 1e-14);
    EXPECT_NEAR(0.0, arc[7], 1e-14);
    EXPECT_EQ(1, out.Entry(3).transformationMatrix);

    // The extent may be larger than the circle, so most bounds are one-sided: it must cover x from
    // -1 to 3 and y from 0 to 4. The upper limit on z ensures that a flat circle does not widen it
    // noticeably across its plane.
    minmaxbox const& extent = out.creator.GetExtent();
    EXPECT_LE(extent.xmin, -1.0 + 1e-9);
    EXPECT_GE(extent.xmax, 3.0 - 1e-9);
    EXPECT_LE(extent.ymin, 0.0);
    EXPECT_GE(extent.ymax, 4.0 - 1e-9);
    EXPECT_LE(extent.zmin, 0.0);
    EXPECT_GE(extent.zmax, 3.0);
    EXPECT_LT(extent.zmax, 3.01);
}

TEST(QxSpxIgesWriteGeometry, ArcOfAQuarterTurn)
{
    Output out;
    QxSpxCircle circle;
    ASSERT_EQ(1000, circle.SetCircle(P(0, 0, 0), P(0, 1, 0), P(-1, 0, 0), 3.0, 0.0, s_pi / 2.0));
    unsigned de = 0;
    // The arguments after the curve are the closed flag, the subordinate switch and the use flag.
    // The returned number is the arc's, not that of the placement written before it.
    ASSERT_EQ(1000, out.creator.WriteCurve(&circle, false, 1, 5, de));
    EXPECT_EQ(3u, de);
    // Start (3, 0) and end (0, 3) in the arc's own plane; the placement turns
    // its x axis onto the circle's.
    ExpectValuesNear({100, 0, 0, 0, 3, 0, 0, 3}, out.Values(3), 1e-14);
    // The columns of the matrix are the circle's axes: the first is (0, 1, 0), the second (-1, 0,
    // 0).
    ExpectValuesNear({124, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, out.Values(1), 1e-15);
    // The status values passed in go to the arc alone; its placement keeps zeros.
    EXPECT_EQ(1, out.Entry(3).subordinateEntitySwitch);
    EXPECT_EQ(5, out.Entry(3).entityUseFlag);
    EXPECT_EQ(0, out.Entry(1).subordinateEntitySwitch);
    EXPECT_EQ(0, out.Entry(1).entityUseFlag);
}

// The circle's attribute entities come before its placement, and the
// placement, pointing to the attribute transform, still points backwards.
TEST(QxSpxIgesWriteGeometry, CircleAttributesAreWrittenBeforeItsPlacement)
{
    Output out;
    QxSpxCircle circle;
    ASSERT_EQ(1000, circle.SetCircle(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 1.0, 0.0, s_pi));
    // This grey matches none of the fixed colours, so it becomes a colour entity, DE 1, and the
    // arc refers to it as -1.
    circle.AddAttribute(new QxSpxColor(50.0, 50.0, 50.0));
    double const identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double const shift[3] = {10, 0, 0};
    circle.AddAttribute(new QxSpxTransformProperty(identity, shift));
    ASSERT_EQ(1000, out.creator.WriteCurve(static_cast<QxSpxCurve const*>(&circle)));

    EXPECT_EQ(Types({314, 124, 124, 100}), out.Entities());
    // The attribute transform, then the placement applied before it.
    ExpectValuesNear({124, 1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0}, out.Values(3), 0.0);
    EXPECT_EQ(0, out.Entry(3).transformationMatrix);
    // The transforms are chained: the arc points to its placement, DE 5, and that to the attribute
    // transform, DE 3. A point of the arc is therefore placed first and shifted by 10 along x
    // afterwards.
    EXPECT_EQ(3, out.Entry(5).transformationMatrix);
    EXPECT_EQ(5, out.Entry(7).transformationMatrix);
    EXPECT_EQ(-1, out.Entry(7).colorNumber);
    // The placement itself carries no attributes.
    EXPECT_EQ(0, out.Entry(5).colorNumber);
    ExpectBackwardReferences(out);
}

// ===========================================================================
// NURBS curves and surfaces
// ===========================================================================

TEST(QxSpxIgesWriteGeometry, RationalBSplineCurveParameters)
{
    Output out;
    QxSpxStack ws;
    curve* c = nullptr;
    ASSERT_EQ(1000, MakeRawCurve(ws(), c));
    // Three points of degree 2 need six knots; the call takes the highest indices, 2 and 5.
    ASSERT_EQ(0, U_curchk(c, 2, 2, 5, "test", ws()));
    cpoint* points = nullptr;
    double* knots = nullptr;
    U_curpwu(c, &points, &knots);
    // With the square root of one half as the weight of the corner point, this is an exact quarter
    // of the unit circle. In the file the corner appears as plain 1, 1, 0 with its weight in the
    // separate list, not multiplied into it.
    double const w = std::sqrt(0.5);
    A_weight(P(1, 0, 0), 1.0, &points[0]);
    A_weight(P(1, 1, 0), w, &points[1]);
    A_weight(P(0, 1, 0), 1.0, &points[2]);
    double const k[6] = {0, 0, 0, 2, 2, 2};
    for (int i = 0; i < 6; ++i)
        knots[i] = k[i];

    ASSERT_EQ(1000, out.creator.WriteCurve(c));
    EXPECT_EQ(Types({126}), out.Entities());
    EXPECT_EQ("IIIIIII" "RRRRRR" "RRR" "RRRRRRRRR" "RR" "RRR", out.Kinds(1));
    // Open, rational: PROP2 = 0, PROP3 = 0.
    ExpectValuesNear({126, 2, 2, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 1, w, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 2, 0, 0, 0},
                     out.Values(1), 1e-15);
    ExpectExtent(out.creator.GetExtent(), 0, 0, 0, 1, 1, 0, 1e-15);
}

// The overload for a raw record takes status values and a colour directly, as such a record has no
// attributes of its own.
TEST(QxSpxIgesWriteGeometry, ClosedPolynomialBSplineCurve)
{
    Output out;
    QxSpxStack ws;
    curve* c = nullptr;
    ASSERT_EQ(1000, MakeRawCurve(ws(), c));
    ASSERT_EQ(0, U_curchk(c, 3, 1, 5, "test", ws()));
    cpoint* points = nullptr;
    double* knots = nullptr;
    U_curpwu(c, &points, &knots);
    // The last corner repeats the first, and that makes the closed flag 1 in the expected values.
    // Weights that are all 1 set the polynomial flag after it.
    point const corners[4] = {P(0, 0, -1), P(4, 0, -1), P(4, 3, -1), P(0, 0, -1)};
    for (int i = 0; i < 4; ++i)
        A_poicpt(corners[i], &points[i]);
    double const k[6] = {0, 0, 1, 2, 3, 3};
    for (int i = 0; i < 6; ++i)
        knots[i] = k[i];

    QxSpxColor green(0.0, 100.0, 0.0);
    unsigned de = 0;
    ASSERT_EQ(1000, out.creator.WriteCurve(c, 1, 5, &green, de));
    EXPECT_EQ(1u, de);
    EXPECT_EQ((std::vector<double>{126, 3, 1, 0, 1, 1, 0, 0, 0, 1, 2, 3, 3, 1, 1, 1, 1,
                                   0, 0, -1, 4, 0, -1, 4, 3, -1, 0, 0, -1, 0, 3, 0, 0, 0}),
              out.Values(1));
    EXPECT_EQ(3, out.Entry(1).colorNumber);
    EXPECT_EQ(1, out.Entry(1).subordinateEntitySwitch);
    EXPECT_EQ(5, out.Entry(1).entityUseFlag);
    // All points lie at z = -1, but the maximum is 0 because the extent includes the origin.
    ExpectExtent(out.creator.GetExtent(), 0, 0, -1, 4, 3, 0);
}

// Weights and points run with the first (u) index fastest.
TEST(QxSpxIgesWriteGeometry, RationalBSplineSurfaceParameters)
{
    Output out;
    QxSpxStack ws;
    surface* s = nullptr;
    ASSERT_EQ(1000, MakeRawSurface(ws(), s));
    // Two points along u (degree 1), three along v (degree 2).
    ASSERT_EQ(0, U_surchk(s, 1, 2, 1, 2, 3, 5, "test", ws()));
    cpoint** rows = nullptr;
    double* ku = nullptr;
    double* kv = nullptr;
    U_surpwu(s, &rows, &ku, &kv);
    // The z value encodes the indices as 10 * i + j, so the order of the points can be read from
    // the result: 0, 10, 1, 11, 2, 12 shows i, the u index, changing fastest. The single weight 2
    // at i = 1, j = 1 must come fourth for the same reason.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            A_weight(P(i, j, 10 * i + j), (i == 1 && j == 1) ? 2.0 : 1.0, &rows[i][j]);
    double const knotsU[4] = {0, 0, 2, 2};
    double const knotsV[6] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 4; ++i)
        ku[i] = knotsU[i];
    for (int i = 0; i < 6; ++i)
        kv[i] = knotsV[i];

    ASSERT_EQ(1000, out.creator.WriteSurface(s));
    EXPECT_EQ(Types({128}), out.Entities());
    EXPECT_EQ("IIIIIIIIII" "RRRR" "RRRRRR" "RRRRRR" + std::string(18, 'R') + "RRRR", out.Kinds(1));
    // After the type come the highest indices and the degrees for u and v, five flags, both knot
    // lists, the weights, the points and the two parameter ranges. The third flag is 0 because one
    // weight differs from 1.
    ExpectValuesNear({128, 1, 2, 1, 2, 0, 0, 0, 0, 0,
                      0, 0, 2, 2,
                      0, 0, 0, 1, 1, 1,
                      1, 1, 1, 2, 1, 1,
                      0, 0, 0, 1, 0, 10, 0, 1, 1, 1, 1, 11, 0, 2, 2, 1, 2, 12,
                      0, 2, 0, 1},
                     out.Values(1), 1e-15);
    ExpectExtent(out.creator.GetExtent(), 0, 0, 0, 1, 2, 12);
}

// ===========================================================================
// Composite curves and split NURBS forms
// ===========================================================================

TEST(QxSpxIgesWriteGeometry, CompositeGapsAreBridgedBeyondTwentyTolerances)
{
    double const tolerance = 0.001;
    // The limit is 20 * 0.001 = 0.02: a gap of 0.03 gets a line of its own, a gap of 0.01 is left
    // as it is. The bridging line is written between its neighbours, so the member list 1, 3, 5
    // follows the path of the curve.
    struct Case {
        double gap;
        std::vector<std::pair<unsigned, int>> entities;
        std::vector<double> composite;
    } const cases[] = {
        {30 * tolerance, Types({110, 110, 110, 102}), {102, 3, 1, 3, 5}},
        {10 * tolerance, Types({110, 110, 102}), {102, 2, 1, 3}},
    };
    for (Case const& c : cases) {
        Output out(tolerance);
        QxStdAutoPtr<QxSpxCompositeCurve> chain(Chain({{P(0, 0, 0), P(1, 0, 0)}, {P(1 + c.gap, 0, 0), P(2, 0, 0)}}));
        chain->AddAttribute(new QxSpxColor(0.0, 100.0, 100.0));
        ASSERT_EQ(1000, out.creator.WriteCurve(static_cast<QxSpxCurve const*>(chain.get())));
        EXPECT_EQ(c.entities, out.Entities()) << c.gap;
        unsigned last = c.entities.back().first;
        EXPECT_EQ(c.composite, out.Values(last));
        EXPECT_EQ(7, out.Entry(last).colorNumber);
        EXPECT_EQ(0, out.Entry(last).subordinateEntitySwitch);
        // The loop stops before the last entity, the composite. Its members are subordinate and
        // have no colour, since the chain's colour belongs to the 102.
        for (std::size_t i = 0; i + 1 < c.entities.size(); ++i) {
            EXPECT_EQ(1, out.Entry(c.entities[i].first).subordinateEntitySwitch);
            EXPECT_EQ(0, out.Entry(c.entities[i].first).colorNumber);
        }
        // The bridge runs from the end of the first line to the start of the second, with the very
        // same coordinates, hence the zero tolerance.
        if (c.entities.size() == 4)
            ExpectValuesNear({110, 1, 0, 0, 1 + c.gap, 0, 0}, out.Values(3), 0.0);
        ExpectBackwardReferences(out);
    }
}

TEST(QxSpxIgesWriteGeometry, ClosedCompositeGetsItsClosingLineFirst)
{
    Output out;
    // The two lines meet at (1, 0, 0) but end at (1, 1, 0), away from the start. Writing the chain
    // as closed has to add the way back.
    QxStdAutoPtr<QxSpxCompositeCurve> chain(Chain({{P(0, 0, 0), P(1, 0, 0)}, {P(1, 0, 0), P(1, 1, 0)}}));
    unsigned de = 0;
    ASSERT_EQ(1000, out.creator.WriteCurve(chain.get(), true, 0, 0, de));
    EXPECT_EQ(7u, de);
    EXPECT_EQ(Types({110, 110, 110, 102}), out.Entities());
    // The closing line runs from the end of the chain to its start and is member 1 of the
    // composite, so the loop begins at (1, 1, 0).
    EXPECT_EQ((std::vector<double>{110, 1, 1, 0, 0, 0, 0}), out.Values(1));
    EXPECT_EQ((std::vector<double>{110, 0, 0, 0, 1, 0, 0}), out.Values(3));
    EXPECT_EQ((std::vector<double>{102, 3, 1, 3, 5}), out.Values(7));

    // Open, the same chain has no closing line.
    Output open;
    ASSERT_EQ(1000, open.creator.WriteCurve(chain.get(), false, 0, 0, de));
    EXPECT_EQ(Types({110, 110, 102}), open.Entities());
}

// A composite nested in a closed composite is an open stretch of the outer
// loop: only the outermost chain is closed.
TEST(QxSpxIgesWriteGeometry, OnlyTheOutermostCompositeCloses)
{
    Output out;
    QxStdAutoPtr<QxSpxCompositeCurve> outer(new QxSpxCompositeCurve);
    ASSERT_EQ(1000, outer->AddCurve(Chain({{P(0, 0, 0), P(1, 0, 0)}, {P(1, 0, 0), P(1, 1, 0)}})));
    // This line brings the outer loop back to its start, so no closing line is due. An inner chain
    // treated as closed would show up as an extra 110 from (1, 1, 0) to the origin.
    ASSERT_EQ(1000, outer->AddCurve(new QxSpxStraight(P(1, 1, 0), P(0, 0, 0))));
    unsigned de = 0;
    ASSERT_EQ(1000, out.creator.WriteCurve(outer.get(), true, 0, 0, de));
    // The inner chain leaves no 102 of its own; its two lines are listed directly among the outer
    // members.
    EXPECT_EQ(Types({110, 110, 110, 102}), out.Entities());
    EXPECT_EQ((std::vector<double>{110, 0, 0, 0, 1, 0, 0}), out.Values(1));
    EXPECT_EQ((std::vector<double>{110, 1, 1, 0, 0, 0, 0}), out.Values(5));
    EXPECT_EQ((std::vector<double>{102, 3, 1, 3, 5}), out.Values(7));
}

TEST(QxSpxIgesWriteGeometry, SingleMemberCompositeIsAnOrdinaryCurve)
{
    Output out;
    // One member makes no chain, so there is no 102. The line also goes out as a 126 although
    // straight writing is on.
    QxStdAutoPtr<QxSpxCompositeCurve> chain(Chain({{P(0, 0, 0), P(2, 0, 0)}}));
    chain->AddAttribute(new QxSpxColor(100.0, 100.0, 0.0));
    ASSERT_EQ(1000, out.creator.WriteCurve(static_cast<QxSpxCurve const*>(chain.get())));
    // Written through its NURBS form, with the composite's attributes.
    EXPECT_EQ(Types({126}), out.Entities());
    EXPECT_EQ(5, out.Entry(1).colorNumber);
    EXPECT_EQ(0, out.Entry(1).subordinateEntitySwitch);

    // A composite without members is refused with 1001, and the model stays empty.
    Output empty;
    QxSpxCompositeCurve none;
    EXPECT_EQ(1001, empty.creator.WriteCurve(static_cast<QxSpxCurve const*>(&none)));
    EXPECT_TRUE(empty.Entities().empty());
}

// A member that fails ends the write with its status; the gap fillers not yet
// written are given back (the leak checker of the sanitizer build watches).
TEST(QxSpxIgesWriteGeometry, FailingMemberReleasesTheGapFillers)
{
    Output out;
    // With straight writing off the members and the fillers all go through their NURBS form, so
    // the failing conversion is reached and the fillers appear as 126.
    out.creator.SetStraightWriting(false);
    QxStdAutoPtr<QxSpxCompositeCurve> chain(new QxSpxCompositeCurve);
    ASSERT_EQ(1000, chain->AddCurve(new UnconvertibleCurve(P(0, 0, 0), P(1, 0, 0))));
    ASSERT_EQ(1000, chain->AddCurve(new QxSpxStraight(P(2, 0, 0), P(3, 0, 0))));
    // The chain needs three fillers, for the gaps 1 to 2 and 3 to 4 and for the way back from 5 to
    // 0. The last of these is written first; the other two are still waiting when the first member
    // fails.
    ASSERT_EQ(1000, chain->AddCurve(new QxSpxStraight(P(4, 0, 0), P(5, 0, 0))));
    unsigned de = 0;
    EXPECT_EQ(1001, out.creator.WriteCurve(chain.get(), true, 0, 0, de));
    // Only the closing filler, written before the failing member, is there.
    EXPECT_EQ(Types({126}), out.Entities());

    // Failing at the last member: what was written stays, the 102 is missing.
    Output late;
    QxStdAutoPtr<QxSpxCompositeCurve> second(new QxSpxCompositeCurve);
    ASSERT_EQ(1000, second->AddCurve(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0))));
    ASSERT_EQ(1000, second->AddCurve(new UnconvertibleCurve(P(2, 0, 0), P(3, 0, 0))));
    late.creator.SetStraightWriting(false);
    EXPECT_EQ(1001, late.creator.WriteCurve(second.get(), false, 0, 0, de));
    // These are the first line and the filler from 1 to 2. The status comes from the second
    // member, after which nothing more is written.
    EXPECT_EQ(Types({126, 126}), late.Entities());
}

TEST(QxSpxIgesWriteGeometry, NurbsPiecesThatDoNotMeetAreBridged)
{
    // The pieces are 1 apart in the first case and 0.0005 in the second, half the tolerance of
    // 0.001. The bridge is a 110 even though straight writing is off for the curve itself.
    struct Case {
        point secondStart;
        std::vector<std::pair<unsigned, int>> entities;
    } const cases[] = {
        {P(1, 1, 0), Types({126, 110, 126, 102})},
        {P(1, 0.0005, 0), Types({126, 126, 102})},
    };
    for (Case const& c : cases) {
        Output out(0.001);
        out.creator.SetStraightWriting(false);
        TwoPieceCurve curve(P(0, 0, 0), P(1, 0, 0), c.secondStart, P(2, 1, 0));
        curve.AddAttribute(new QxSpxColor(100.0, 0.0, 100.0));
        ASSERT_EQ(1000, out.creator.WriteCurve(static_cast<QxSpxCurve const*>(&curve)));
        EXPECT_EQ(c.entities, out.Entities());
        unsigned last = c.entities.back().first;
        if (c.entities.size() == 4) {
            EXPECT_EQ((std::vector<double>{110, 1, 0, 0, 1, 1, 0}), out.Values(3));
            EXPECT_EQ((std::vector<double>{102, 3, 1, 3, 5}), out.Values(last));
        } else {
            // Two pieces still need a composite to join them when no bridge lies between them.
            EXPECT_EQ((std::vector<double>{102, 2, 1, 3}), out.Values(last));
        }
        // The pieces are subordinate and plain; the chain carries the colour.
        for (std::size_t i = 0; i + 1 < c.entities.size(); ++i) {
            EXPECT_EQ(1, out.Entry(c.entities[i].first).subordinateEntitySwitch);
            EXPECT_EQ(0, out.Entry(c.entities[i].first).colorNumber);
        }
        EXPECT_EQ(6, out.Entry(last).colorNumber);
        ExpectBackwardReferences(out);
    }
}

// Curves other than lines, arcs and chains go out as their NURBS form.
TEST(QxSpxIgesWriteGeometry, EllipseIsABSplineCurve)
{
    Output out;
    QxSpxEllipse ellipse;
    ASSERT_EQ(1000, ellipse.SetEllipse(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 3.0, 1.0, 0.0, s_pi));
    ellipse.AddAttribute(new QxSpxColor(0.0, 0.0, 0.0));
    ASSERT_EQ(1000, out.creator.WriteCurve(static_cast<QxSpxCurve const*>(&ellipse)));
    // The number of NURBS pieces is up to the conversion. One piece must be a lone 126, several
    // must end in a 102, and no composite may appear before the last entity.
    auto entities = out.Entities();
    ASSERT_FALSE(entities.empty());
    for (std::size_t i = 0; i + 1 < entities.size(); ++i)
        EXPECT_NE(102, entities[i].second);
    EXPECT_EQ(entities.size() == 1 ? 126 : 102, entities.back().second);
    EXPECT_EQ(1, out.Entry(entities.back().first).colorNumber);
    minmaxbox const& extent = out.creator.GetExtent();
    // The half ellipse reaches from -3 to 3 in x and up to 1 in y; the extent has to cover that
    // and may be larger.
    EXPECT_LE(extent.xmin, -3.0 + 1e-9);
    EXPECT_GE(extent.xmax, 3.0 - 1e-9);
    EXPECT_GE(extent.ymax, 1.0 - 1e-9);
}

// ===========================================================================
// Transforms, coordinate systems, unbounded planes
// ===========================================================================

TEST(QxSpxIgesWriteGeometry, CoordinateSystemsAreLabelledTransforms)
{
    Output out;
    QxCoordinateSystem placed;
    ASSERT_EQ(1000, placed.SetSystem(P(1, 2, 3), P(0, 1, 0), P(-1, 0, 0), P(0, 0, 1)));
    QxSpxCoordinateSystem first(placed);
    QxSpxCoordinateSystem second(System(P(0, 0, 0)));
    second.AddAttribute(new QxSpxColor(100.0, 0.0, 0.0));
    // This system brings its own label and is written between the two unlabelled ones, to show
    // that it does not use up a running number.
    QxSpxCoordinateSystem own(System(P(5, 5, 5)));
    QxSpxLabel* label = new QxSpxLabel;
    ASSERT_EQ(1000, label->SetLabel(S("MINE"), 4));
    own.AddAttribute(label);

    ASSERT_EQ(1000, out.creator.WriteCoordinateSystem(&first));
    ASSERT_EQ(1000, out.creator.WriteCoordinateSystem(&own));
    unsigned de = 0;
    // A coordinate system as a 124 ignores the status values it is given.
    ASSERT_EQ(1000, out.creator.WriteCoordinateSystem(&second, 1, 5, de));
    EXPECT_EQ(5u, de);

    EXPECT_EQ(Types({124, 124, 124}), out.Entities());
    // The axes of the system are the matrix columns and its origin is the fourth value of the
    // rows, the same layout as a circle's placement.
    ExpectValuesNear({124, 0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3}, out.Values(1), 1e-15);
    EXPECT_EQ("SYSTEM", Str(out.Entry(1).entityLabel));
    EXPECT_EQ(1, out.Entry(1).entitySubscriptNumber);
    EXPECT_EQ("MINE", Str(out.Entry(3).entityLabel));
    EXPECT_EQ(4, out.Entry(3).entitySubscriptNumber);
    EXPECT_EQ("SYSTEM", Str(out.Entry(5).entityLabel));
    // The second generated label gets 2 although its entity is the third: MINE keeps its own
    // subscript 4 and leaves the counter alone.
    EXPECT_EQ(2, out.Entry(5).entitySubscriptNumber);
    EXPECT_EQ(2, out.Entry(5).colorNumber);
    EXPECT_EQ(0, out.Entry(5).subordinateEntitySwitch);
    EXPECT_EQ(0, out.Entry(5).entityUseFlag);
    EXPECT_EQ(2, QxSpxIgesCreatorGeometryProbe::SystemLabelCount(out.creator));
    // The objects keep their own chains.
    EXPECT_EQ(nullptr, first.GetFirstAttribute());
    EXPECT_EQ(nullptr, FindAttribute<QxSpxLabel>(second.GetFirstAttribute()));
}

TEST(QxSpxIgesWriteGeometry, CoordinateSystemWithADisplaySizeIsAPlane)
{
    Output out;
    QxSpxCoordinateSystem system(System(P(1, 2, 3)));
    QxSpxPlaneDisplaySize* small = new QxSpxPlaneDisplaySize;
    ASSERT_EQ(1000, small->SetPlaneDisplaySize(2.0));
    QxSpxPlaneDisplaySize* large = new QxSpxPlaneDisplaySize;
    ASSERT_EQ(1000, large->SetPlaneDisplaySize(7.5));
    // The order of these two calls matters, since the later size, 7.5, is the one written.
    system.AddAttribute(small);
    system.AddAttribute(large);
    unsigned de = 0;
    ASSERT_EQ(1000, out.creator.WriteCoordinateSystem(&system, 0, 5, de));
    EXPECT_EQ(Types({108}), out.Entities());
    // The groups are the type, the four plane coefficients, a boundary pointer that is 0 here, the
    // position of the display symbol and its size.
    EXPECT_EQ("IRRRRIRRRR", out.Kinds(1));
    // z = 3 through (1, 2, 3); the last display size counts.
    EXPECT_EQ((std::vector<double>{108, 0, 0, 1, 3, 0, 1, 2, 3, 7.5}), out.Values(1));
    // A plane takes over the use flag it is given, unlike a coordinate system written as a 124. It
    // also gets no generated label, so the counter stays at 0.
    EXPECT_EQ(5, out.Entry(1).entityUseFlag);
    EXPECT_EQ(0, QxSpxIgesCreatorGeometryProbe::SystemLabelCount(out.creator));
}

// ===========================================================================
// Surfaces
// ===========================================================================

TEST(QxSpxIgesWriteGeometry, AnalyticSurfacesInsideAShell)
{
    QxSpxPlane plane;
    ASSERT_EQ(1000, plane.SetPlane(System(P(1, 2, 3)), -1, 1, -1, 1, 1.0));
    QxSpxInvertedSurface inverted;
    ASSERT_EQ(1000, inverted.SetBaseSurface(&plane));
    QxSpxCylinder cylinder;
    ASSERT_EQ(1000, cylinder.SetCylinder(System(P(0, 0, 0)), 2.0, 2.0, 0.0, 5.0, 1.0));
    QxSpxCylinder elliptic;
    // The two radii differ, and the 192 holds just one, so this cylinder has to take its NURBS
    // form even inside a shell.
    ASSERT_EQ(1000, elliptic.SetCylinder(System(P(0, 0, 0)), 2.0, 1.0, 0.0, 5.0, 1.0));
    QxSpxCone cone;
    // The semi-angle is given in radians but written in degrees: a sixth of pi becomes 30 in the
    // expected record.
    ASSERT_EQ(1000, cone.SetCone(System(P(0, 0, 1)), 1.0, s_pi / 6.0, 0.0, 1.0, 1.0));
    QxSpxSphere sphere;
    ASSERT_EQ(1000, sphere.SetSphere(P(0, 0, -4), 5.0));
    QxSpxTorus torus;
    ASSERT_EQ(1000, torus.SetTorus(System(P(0, 0, 0)), 5.0, 1.0));
    QxSpxTorus degenerate;
    // The major radius 1 is smaller than the minor radius 2, a shape that goes out as a 128
    // instead of a 198.
    ASSERT_EQ(1000, degenerate.SetDegenerateTorus(System(P(0, 0, 0)), 1.0, 2.0, true));

    // The standard systems' x axes are not the ones the reader derives from
    // the axis alone: those surfaces take the parametrised form 1 with the x
    // axis as reference direction, so that they read back with their own
    // parameters. The sphere about the global axes and the inverted plane
    // (read back as a plane) keep the plain form.
    struct Case {
        // An empty value list means that just the entity types and the form are compared, as for
        // the surfaces that become a 128.
        char const* name;
        QxSpxSurface const* surface;
        std::vector<std::pair<unsigned, int>> entities;
        std::vector<double> values;
        int form;
    } const cases[] = {
        {"plane", &plane, Types({116, 123, 123, 190}), {190, 1, 3, 5}, 1},
        {"inverted plane", &inverted, Types({116, 123, 190}), {190, 1, 3}, 0},
        {"cylinder", &cylinder, Types({116, 123, 123, 192}), {192, 1, 3, 2, 5}, 1},
        {"elliptic cylinder", &elliptic, Types({128}), {}, 0},
        {"cone", &cone, Types({116, 123, 123, 194}), {194, 1, 3, 1, 30, 5}, 1},
        {"sphere", &sphere, Types({116, 196}), {196, 1, 5}, 0},
        {"torus", &torus, Types({116, 123, 123, 198}), {198, 1, 3, 5, 1, 5}, 1},
        {"degenerate torus", &degenerate, Types({128}), {}, 0},
    };
    for (Case const& c : cases) {
        // A new creator for every case makes the DE numbers start at 1 again, which the expected
        // pointers rely on.
        Output out;
        QxSpxIgesCreatorGeometryProbe::SetInsideShell(out.creator, true);
        unsigned de = 0;
        ASSERT_EQ(1000, out.creator.WriteSurface(c.surface, 0, 0, de)) << c.name;
        EXPECT_EQ(c.entities, out.Entities()) << c.name;
        EXPECT_EQ(c.entities.back().first, de) << c.name;
        EXPECT_EQ(c.form, out.Entry(de).formNumber) << c.name;
        // In all form 1 cases the reference direction is the third entity, after the location and
        // the axis, and therefore DE 5.
        if (c.form == 1)
            EXPECT_EQ((std::vector<double>{123, 1, 0, 0}), out.Values(5)) << c.name;
        if (!c.values.empty())
            ExpectValuesNear(c.values, out.Values(de), 1e-12);
        // A lone 128 has no helper entities. Otherwise DE 1 is the location point, which is
        // subordinate, while the surface keeps the switch 0 it was given.
        if (c.entities.size() > 1) {
            EXPECT_EQ(1, out.Entry(1).subordinateEntitySwitch) << c.name;
            EXPECT_EQ(0, out.Entry(de).subordinateEntitySwitch) << c.name;
        }
        ExpectBackwardReferences(out);

        // Outside a shell every surface is a 128.
        Output outside;
        ASSERT_EQ(1000, outside.creator.WriteSurface(c.surface)) << c.name;
        EXPECT_EQ(Types({128}), outside.Entities()) << c.name;
    }

    // Location points and directions of the plane and its inversion.
    Output both;
    QxSpxIgesCreatorGeometryProbe::SetInsideShell(both.creator, true);
    unsigned de = 0;
    ASSERT_EQ(1000, both.creator.WriteSurface(&plane, 0, 0, de));
    // The plane used DE 1 to 7, so the inverted one starts at 9 and its normal is DE 11. The
    // inversion shows in the reversed direction, while the base plane is the same.
    ASSERT_EQ(1000, both.creator.WriteSurface(&inverted, 0, 0, de));
    EXPECT_EQ((std::vector<double>{116, 1, 2, 3}), both.Values(1));
    EXPECT_EQ((std::vector<double>{123, 0, 0, 1}), both.Values(3));
    EXPECT_EQ((std::vector<double>{123, 0, 0, -1}), both.Values(11));
    // The extent holds the location points only.
    ExpectExtent(both.creator.GetExtent(), 0, 0, 0, 1, 2, 3);
}

// An elliptic cone has no IGES form of its own: it goes to its NURBS form,
// and the status of that conversion is the writer's (the neutral cone may
// refuse an elliptic section). Cones of semi-angle 0 or a quarter turn are
// refused by the cone setters already.
TEST(QxSpxIgesWriteGeometry, EllipticConeIsABSplineInsideAShell)
{
    QxSpxCone cone;
    ASSERT_EQ(1000, cone.SetCone(System(P(0, 0, 0)), 2.0, 1.0, s_pi / 6.0, 0.0, 1.0, 1.0));
    Output out;
    QxSpxIgesCreatorGeometryProbe::SetInsideShell(out.creator, true);
    unsigned de = 0;
    QxSpxStack ws;
    surface* record = nullptr;
    // The conversion is run here first to learn its status, so the test holds whether or not the
    // cone accepts the section. On failure the writer must return that same status and leave the
    // model empty.
    long conversion = cone.MakeNurbs(ws(), 0.0001, record);
    EXPECT_EQ(conversion, out.creator.WriteCone(&cone, 0, 0, de));
    EXPECT_EQ(conversion == 1000 ? Types({128}) : Types({}), out.Entities());
}

// A surface of revolution keeps its exact form, and with it its parameters
// (the generatrix's and the angle in radians), inside and outside shells.
TEST(QxSpxIgesWriteGeometry, SurfaceOfRevolutionKeepsItsExactForm)
{
    QxSpxStraight generatrix(P(1, 0, 0), P(2, 0, 3));
    QxSpxSurfaceOfRevolution revolved;
    ASSERT_EQ(1000, revolved.Create(P(0, 0, 0), P(0, 0, 1), &generatrix, 0.0, s_pi));
    revolved.AddAttribute(new QxSpxColor(100.0, 100.0, 100.0));
    for (bool insideShell : {false, true}) {
        // The trace adds the flag to failure messages, as both passes run the same checks.
        SCOPED_TRACE(insideShell);
        Output out;
        QxSpxIgesCreatorGeometryProbe::SetInsideShell(out.creator, insideShell);
        unsigned de = 0;
        ASSERT_EQ(1000, out.creator.WriteSurface(&revolved, 1, 0, de));
        // The axis is the first 110 and the generatrix the second; the surface refers to both, so
        // it comes last.
        EXPECT_EQ(Types({110, 110, 120}), out.Entities());
        EXPECT_EQ(5u, de);
        EXPECT_EQ(8, out.Entry(5).colorNumber);
        EXPECT_EQ(1, out.Entry(5).subordinateEntitySwitch);
        EXPECT_EQ(0, out.Entry(3).colorNumber) << "the generatrix does not carry the surface's colour";
        // The half turn reaches x = -2 and y = 2: the extent holds the surface.
        minmaxbox const& extent = out.creator.GetExtent();
        // The far end of the generatrix, (2, 0, 3), turns through (0, 2, 3) to (-2, 0, 3). An
        // extent taken from the generatrix alone would miss both.
        EXPECT_GE(extent.xmax, 2.0 - 1e-9);
        EXPECT_LE(extent.xmin, -2.0 + 1e-9);
        EXPECT_GE(extent.ymax, 2.0 - 1e-9);
        EXPECT_GE(extent.zmax, 3.0 - 1e-9);
    }
}

// The extent grows by the size of the offset whatever its sign.
TEST(QxSpxIgesWriteGeometry, OffsetSurfaceWidensTheExtentByTheDistanceSize)
{
    QxSpxPlane plane;
    ASSERT_EQ(1000, plane.SetPlane(System(P(0, 0, 0)), 0, 1, 0, 1, 1.0));
    struct Case {
        bool explicitNormal;
        double distance;
        std::vector<double> values;
    } const cases[] = {
        {true, -2.0, {140, 0, 0.6, 0.8, -2, 1}},
        {false, 3.0, {140, 0, 0, 1, 3, 1}},
    };
    for (Case const& c : cases) {
        QxSpxSurface* base = nullptr;
        ASSERT_EQ(1000, plane.MakeCopy(base));
        QxSpxOffsetSurface offset;
        if (c.explicitNormal) {
            ASSERT_EQ(1000, offset.Create(base, 0.0, 0.6, 0.8, c.distance));
        } else {
            ASSERT_EQ(1000, offset.Create(base, c.distance));
        }
        // The base can be deleted before the offset is used, so the offset surface works on a copy
        // of its own.
        delete base;
        offset.AddAttribute(new QxSpxColor(0.0, 0.0, 100.0));

        Output out;
        ASSERT_EQ(1000, out.creator.WriteSurface(static_cast<QxSpxSurface const*>(&offset)));
        EXPECT_EQ(Types({128, 140}), out.Entities());
        // The record holds the normal, the signed distance and the DE of the base. Without an
        // explicit normal the plane's own, (0, 0, 1), is written.
        ExpectValuesNear(c.values, out.Values(3), 1e-12);
        EXPECT_EQ(1, out.Entry(1).subordinateEntitySwitch);
        EXPECT_EQ(0, out.Entry(1).colorNumber);
        EXPECT_EQ(4, out.Entry(3).colorNumber);
        double const d = std::fabs(c.distance);
        // The plane covers 0 to 1 in x and y at z = 0. With the distance -2 the box grows by 2 on
        // every side, to -2 and 3 in x and y and to -2 and 2 in z.
        ExpectExtent(out.creator.GetExtent(), -d, -d, -d, 1 + d, 1 + d, d);

        // Without offset writing the surface goes out as its NURBS form.
        Output plain;
        plain.creator.SetOffsetSurfaceWriting(false);
        ASSERT_EQ(1000, plain.creator.WriteSurface(static_cast<QxSpxSurface const*>(&offset)));
        EXPECT_EQ(Types({128}), plain.Entities());
    }
}

// A mixture of everything: entities are numbered in the order they are
// completed and each refers only to entities before it.
TEST(QxSpxIgesWriteGeometry, ReferencedEntitiesComeFirst)
{
    Output out;
    QxSpxCircle circle;
    ASSERT_EQ(1000, circle.SetCircle(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 1.0, 0.0, s_pi));
    circle.AddAttribute(new QxSpxColor(30.0, 30.0, 30.0));
    double const identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double const shift[3] = {0, 0, 7};
    circle.AddAttribute(new QxSpxTransformProperty(identity, shift));
    QxStdAutoPtr<QxSpxCompositeCurve> chain(new QxSpxCompositeCurve);
    QxSpxCurve* copy = nullptr;
    // The copy carries the colour and the transform along, and the chain takes it over; adding the
    // local circle itself would have the chain delete an object it must not.
    ASSERT_EQ(1000, circle.MakeCopy(copy));
    ASSERT_EQ(1000, chain->AddCurve(copy));
    // The line starts where the arc ends and stops at (1, 0.5, 0), half a unit from the arc's
    // start, so the closed chain needs a closing line. The arc's shift by 7 in z causes no bridge
    // between the two.
    ASSERT_EQ(1000, chain->AddCurve(new QxSpxStraight(P(-1, 0, 0), P(1, 0.5, 0))));
    chain->AddAttribute(new QxSpxColor(10.0, 20.0, 30.0));
    unsigned de = 0;
    ASSERT_EQ(1000, out.creator.WriteCurve(chain.get(), true, 0, 0, de));

    QxSpxPlane plane;
    ASSERT_EQ(1000, plane.SetPlane(System(P(0, 0, 0)), 0, 1, 0, 1, 1.0));
    QxSpxSurface* base = nullptr;
    ASSERT_EQ(1000, plane.MakeCopy(base));
    QxSpxOffsetSurface offset;
    ASSERT_EQ(1000, offset.Create(base, 1.0));
    delete base;
    // The flag is set after the chain is written and makes the offset's base a 190 instead of a
    // 128.
    QxSpxIgesCreatorGeometryProbe::SetInsideShell(out.creator, true);
    ASSERT_EQ(1000, out.creator.WriteSurface(&offset, 0, 0, de));

    // The closing line, the arc (colour, transform, placement, arc), the
    // line, the chain's colour and the chain; then the offset's base plane
    // (location, normal, reference direction, plane) and the offset.
    EXPECT_EQ(Types({110, 314, 124, 124, 100, 110, 314, 102, 116, 123, 123, 190, 140}), out.Entities());
    // DE 9 is the arc and 11 the line; the colour and transform entities between them are no
    // members of the chain.
    EXPECT_EQ((std::vector<double>{102, 3, 1, 9, 11}), out.Values(15));
    EXPECT_EQ(-13, out.Entry(15).colorNumber);
    EXPECT_EQ(7, out.Entry(9).transformationMatrix);
    EXPECT_EQ(5, out.Entry(7).transformationMatrix);
    EXPECT_EQ(23, static_cast<int>(out.Values(25).at(5)));
    ExpectBackwardReferences(out);
}

// What the writers put into the file model survives the file: written out and
// read back, every entity has the same directory entry and parameters.
TEST(QxSpxIgesWriteGeometry, WrittenEntitiesReadBackUnchanged)
{
    Output out;
    QxSpxCircle circle;
    ASSERT_EQ(1000, circle.SetCircle(P(1, 2, 3), P(0, 0, 1), P(1, 0, 0), 0.25, 0.5, 4.0));
    circle.AddAttribute(new QxSpxColor(12.5, 50.0, 75.0));
    ASSERT_EQ(1000, out.creator.WriteCurve(static_cast<QxSpxCurve const*>(&circle)));
    // Very small and very large coordinates test the number format, and the gap of 0.5 adds a
    // bridging line to the entities compared.
    QxStdAutoPtr<QxSpxCompositeCurve> chain(Chain({{P(0, 0, 0), P(1e-7, 2, 0)}, {P(1e-7, 2.5, 0), P(-3e5, 2, 1)}}));
    ASSERT_EQ(1000, out.creator.WriteCurve(static_cast<QxSpxCurve const*>(chain.get())));
    QxSpxPlane plane;
    ASSERT_EQ(1000, plane.SetPlane(System(P(0.1, 0.2, 0.3)), 0, 1, 0, 2, 1.0));
    QxSpxSurface* base = nullptr;
    ASSERT_EQ(1000, plane.MakeCopy(base));
    QxSpxOffsetSurface offset;
    ASSERT_EQ(1000, offset.Create(base, -0.125));
    delete base;
    ASSERT_EQ(1000, out.creator.WriteSurface(static_cast<QxSpxSurface const*>(&offset)));
    QxSpxCoordinateSystem system(System(P(4, 5, 6)));
    ASSERT_EQ(1000, out.creator.WriteCoordinateSystem(&system));
    // Postlude has to come after the last entity and before the model is written out.
    ASSERT_EQ(1000, out.creator.Postlude());

    std::string text;
    ASSERT_EQ(1000, igestest::WriteText(out.file, text));
    QxIgesFile back;
    igestest::KeepLogger log;
    ASSERT_EQ(1000, igestest::ReadText(text, back, log));
    ASSERT_EQ(out.file.CountDirectoryEntities(), back.CountDirectoryEntities());
    for (auto const& entity : out.Entities()) {
        unsigned de = entity.first;
        // A missing entity stops the test here, before the entry and the record are fetched for
        // it.
        ASSERT_TRUE(back.DataPresent(de)) << de;
        QxIgesDirectoryEntry const& written = out.Entry(de);
        QxIgesDirectoryEntry const& read = back.GetDirectory(de);
        EXPECT_EQ(written.entityType, read.entityType) << de;
        EXPECT_EQ(written.formNumber, read.formNumber) << de;
        EXPECT_EQ(written.transformationMatrix, read.transformationMatrix) << de;
        EXPECT_EQ(written.colorNumber, read.colorNumber) << de;
        EXPECT_EQ(written.subordinateEntitySwitch, read.subordinateEntitySwitch) << de;
        EXPECT_EQ(written.entityUseFlag, read.entityUseFlag) << de;
        // Labels come back right-justified in their 8 columns.
        std::string label = Str(read.entityLabel);
        // A label of blanks alone has no first other character; the whole length is then erased,
        // so it compares equal to an empty label.
        label.erase(0, label.find_first_not_of(' ') == std::string::npos ? label.size() : label.find_first_not_of(' '));
        EXPECT_EQ(Str(written.entityLabel), label) << de;
        EXPECT_EQ(written.entitySubscriptNumber, read.entitySubscriptNumber) << de;
        // Reals travel with 15 significant digits.
        QxFreeFormattedData const& original = out.file.GetParameters(de);
        QxFreeFormattedData const& record = back.GetParameters(de);
        ASSERT_EQ(original.Size(), record.Size()) << de;
        for (std::uint32_t i = 0; i < record.Size(); ++i) {
            // A real must come back as a real even when its value is whole, so the kinds are
            // compared before the numbers.
            ASSERT_EQ(original.GetTag(i), record.GetTag(i)) << de << " value " << i;
            if (record.GetTag(i) != FFDInteger && record.GetTag(i) != FFDReal)
                continue;
            double before = record.GetTag(i) == FFDInteger ? original.GetInteger(i) : original.GetReal(i);
            double after = record.GetTag(i) == FFDInteger ? record.GetInteger(i) : record.GetReal(i);
            // The tolerance is relative above 1 and absolute below: -3e5 may differ by 3e-9, while
            // 1e-7 may differ by 1e-14.
            EXPECT_NEAR(before, after, 1e-14 * std::fmax(1.0, std::fabs(before))) << de << " value " << i;
        }
    }
}
