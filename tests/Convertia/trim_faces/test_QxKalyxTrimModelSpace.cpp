// Faces from loops given in model space: length and distance checks, gaps
// bridged by connectors on the surface, orientation from a rough UV image,
// and planar faces from polygons.

#include "QxKalyxTrim.h"

#include "GkAttribute.h"
#include "GkAxis2Placement.h"
#include "GkBSplineSurface.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkPlane.h"
#include "GkPoly.h"
#include "GkSphere.h"
#include "GkSurface.h"
#include "TrimRoad.h"
#include "support/KeepLogger.h"
#include "QxStdAutoPtr.h"
#include "gkos_memory.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

GkContext ctx{1000, 200, 200, 200};
double const kPi = 3.14159265358979323846;

GkBSplineCurve* Line(GkVector3d const& a, GkVector3d const& b)
{
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, c, 0);
    return c;
}

std::vector<GkBSplineCurve*> Rectangle(double x0, double y0, double x1, double y1, double z = 0.0)
{
    return {Line(GkVector3d(x0, y0, z), GkVector3d(x1, y0, z)), Line(GkVector3d(x1, y0, z), GkVector3d(x1, y1, z)),
            Line(GkVector3d(x1, y1, z), GkVector3d(x0, y1, z)), Line(GkVector3d(x0, y1, z), GkVector3d(x0, y0, z))};
}

std::vector<GkBSplineCurve*> Circle(double x, double y, double r, bool clockwise)
{
    GkAxis2Placement frame;
    frame.SetCanonical(GkVector3d(x, y, 0), GkVector3d(1, 0, 0), GkVector3d(0, clockwise ? -1 : 1, 0));
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, r, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC, c);
    return {c};
}

GkSurface* Plane()
{
    return new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                             GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 3)));
}

struct Road3d : trimtest::Road<QxKalyxTrimLoop3d> {
    explicit Road3d(double tolerance = 1e-6) : trimtest::Road<QxKalyxTrimLoop3d>(ctx, tolerance) {}
};

std::vector<GkOrTy> Orientations(GkFace* face)
{
    return trimtest::LoopOrientations(ctx, face);
}

// Model-space loops in every combination of the flags: one face whose outer
// loop runs counter-clockwise and whose hole runs clockwise.
TEST(TrimModelSpace, PlaneWithARectangleAndACircularHole)
{
    struct Case {
        bool ordered, oriented, holeFirst, holeClockwise;
    } const cases[] = {
        {true, true, false, true},
        {true, false, false, false}, // the orientation is repaired after the face is made
        {false, true, true, true},   // the order is repaired after the face is made
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ordered << c.oriented << c.holeFirst);
        Road3d road;
        std::vector<std::vector<GkBSplineCurve*>> loops = {Rectangle(0.5, 0.5, 3.5, 2.5),
                                                           Circle(2, 1.5, 0.5, c.holeClockwise)};
        if (c.holeFirst)
            std::swap(loops[0], loops[1]);
        ASSERT_EQ(1000, road.Make(Plane(), loops, c.ordered, c.oriented));
        GkFace* face = road.Face();
        ASSERT_NE(nullptr, face);
        EXPECT_EQ(1000, road.brep->ValidatePointers());
        EXPECT_EQ((std::vector<GkOrTy>{1, 2}), Orientations(face));
        GkTA<GkLoop*> faceLoops(ctx);
        face->GetLoops(faceLoops);
        EXPECT_EQ(2u, faceLoops.GetSize());
    }
}

// A gap of 20 tolerances between two sides is bridged by a connector lying
// on the surface; a gap of a tenth of a tolerance only moves the ends.
TEST(TrimModelSpace, GapsAreBridgedOrClosed)
{
    struct Case {
        double gap;
        char const* message;
        unsigned long edges;
    } const cases[] = {{2e-3, "    Inserting connecting curve", 5}, {1e-5, "    Tweaking curve ends", 4}};
    for (Case const& c : cases) {
        Road3d road(1e-4);
        std::vector<GkBSplineCurve*> loop = Rectangle(0.5, 0.5, 3.5, 2.5);
        delete loop[1];
        loop[1] = Line(GkVector3d(3.5, 0.5 + c.gap, 0), GkVector3d(3.5, 2.5, 0));
        ASSERT_EQ(1000, road.Make(Plane(), {loop}, true, true)) << c.gap;
        EXPECT_LE(1, road.logger.Count(c.message)) << c.gap;
        GkTA<GkEdge*> edges(ctx);
        road.Face()->GetEdges(edges);
        EXPECT_EQ(c.edges, edges.GetSize()) << c.gap;
        EXPECT_EQ(1000, road.brep->ValidatePointers());
    }
}

// The straight side y = 0 from x = 0 to `length`, as a line or raised to a
// cubic of one span.
GkBSplineCurve* Bottom(double length, unsigned long degree)
{
    GkBSplineCurve* c = Line(GkVector3d(0, 0, 0), GkVector3d(length, 0, 0));
    if (degree > 1)
        EXPECT_EQ(1000, c->DegreeElevate(degree));
    return c;
}

// The largest height off y = 0 of a curve lying along it, and the smallest x
// where it is more than 1e-12 off, over 20001 samples.
void Bend(GkBSplineCurve const* c, double& height, double& from)
{
    GkExtent1d const t = c->GetNaturalInterval();
    height = 0.0;
    from = 1e300;
    for (int i = 0; i <= 20000; ++i) {
        GkVector3d p;
        ASSERT_EQ(1000, c->EvaluatePoint(t.Evaluate(i / 20000.0), p));
        height = std::fmax(height, std::fabs(p.y));
        if (std::fabs(p.y) > 1e-12)
            from = std::fmin(from, p.x);
    }
}

// Closing a gap of 2e-3 at the corner (100, 0) of a loop, with the 3D
// tolerance at 1e-3: both ends go to the middle, (100, 1e-3), and the side
// running into the corner bends up to it only over its last tenth of a unit
// (a hundred times the move), not over its whole span, so the rest of it
// stays as given. Short spans and tiny moves are moved as they are.
TEST(TrimModelSpace, ClosingAGapBendsACurveOnlyNearItsEnd)
{
    struct Case {
        double length, move;
        unsigned long degree;
        bool confined;
    } const cases[] = {{100.0, 1e-3, 1, true}, {100.0, 1e-3, 3, true}, {100.0, 1e-3, 5, true},
                       {0.15, 1e-3, 3, false}, {100.0, 5e-8, 3, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.move << " " << c.degree);
        qxtest::KeepLogger logger;
        QxKalyxContext context(ctx, logger, 1e-3, 1e-9);
        QxStdAutoPtr<GkBSplineCurve> bottom(Bottom(c.length, c.degree));
        QxStdAutoPtr<GkBSplineCurve> side(
            Line(GkVector3d(c.length, 2 * c.move, 0), GkVector3d(c.length, c.length, 0)));
        unsigned long const before = bottom->GetNumberControlPoints();
        GkVector3d const middle(c.length, c.move, 0);
        ASSERT_EQ(1000, AdjustJoiningPoint(context, bottom.get(), side.get(), middle));
        EXPECT_EQ(1, logger.Count("    Tweaking curve ends", 1));
        GkVector3d s, e;
        ASSERT_EQ(1000, bottom->GetEnds(s, e, nullptr, nullptr));
        EXPECT_LE((e - middle).Length(), 1e-15);
        EXPECT_LE((s - GkVector3d(0, 0, 0)).Length(), 1e-15);
        ASSERT_EQ(1000, side->GetEnds(s, e, nullptr, nullptr));
        EXPECT_LE((s - middle).Length(), 1e-15);
        double height = 0, from = 0;
        Bend(bottom.get(), height, from);
        EXPECT_NEAR(c.move, height, 1e-15);
        EXPECT_EQ(before + (c.confined ? 1 : 0), bottom->GetNumberControlPoints());
        if (c.confined) {
            EXPECT_GE(from, c.length - 100 * c.move * (1 + 1e-9));
            EXPECT_LE(from, c.length - 90 * c.move);
        } else
            EXPECT_LT(from, c.length / 2);
    }
}

// The loop's area, closed across the gap of the case above on a 100 square:
// within 1e-8 of the square's, where bending the whole side would leave
// 0.05 (a line) or 0.025 (a cubic) out.
TEST(TrimModelSpace, AGapClosedAtACornerKeepsTheAreaTheSidesEnclose)
{
    for (unsigned long degree : {1ul, 3ul}) {
        SCOPED_TRACE(degree);
        Road3d road(1e-3);
        std::vector<GkBSplineCurve*> loop = Rectangle(0, 0, 100, 100);
        delete loop[0];
        delete loop[1];
        loop[0] = Bottom(100, degree);
        loop[1] = Line(GkVector3d(100, 2e-3, 0), GkVector3d(100, 100, 0));
        GkSurface* plane = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                             GkVector2d(1, 1), GkExtent2d(GkVector2d(-10, -10), GkVector2d(110, 110)));
        ASSERT_EQ(1000, road.Make(plane, {loop}, true, true));
        EXPECT_LE(1, road.logger.Count("    Tweaking curve ends"));
        GkFace* face = road.Face();
        ASSERT_NE(nullptr, face);
        GkFaceuse* up = nullptr;
        GkFaceuse* other = nullptr;
        face->GetFaceuses(up, other);
        ASSERT_NE(nullptr, up);
        double area = 0, volume = 0;
        GkTA<GkVector3d> moments(ctx);
        ASSERT_EQ(1000, face->ComputePreciseProperties(up->GetOrientation(), 1e-12, GkVector3d(0, 0, 0), 0.0, 0.0,
                                                       area, volume, moments));
        EXPECT_NEAR(10000.0, area, 1e-4);
    }
}

TEST(TrimModelSpace, AFourSidedLoopWithPairedShortSidesShrinksTheTolerance)
{
    qxtest::KeepLogger logger;
    QxKalyxContext context(ctx, logger, 1.0, 1e-9);
    QxKalyxSurface surface(context);
    ASSERT_EQ(1000, surface.SetupSurface(new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                            GkVector3d(0, 1, 0), GkVector2d(1, 1),
                                                            GkExtent2d(GkVector2d(0, 0), GkVector2d(2000, 2000)))));
    QxKalyxTrimLoop3d loop(context, &surface);
    QxStdVector<GkBSplineCurve*> given;
    for (GkBSplineCurve* c : Rectangle(0, 0, 1000, 0.001))
        given.push_back(c);
    QxFOIsOkay(given);
    ASSERT_EQ(1000, loop.SetupTrimLoop(given));
    ASSERT_EQ(1000, loop.CheckLoopLengthVersusTolerance());
    EXPECT_EQ(1, logger.Count("Paired short edges suggest very narrow surface relative to tolerance of 1", 0));
    EXPECT_EQ(1, logger.Count("Shrinking 3D tolerance from 1 to 2e-05 for this trimmed surface", 1));
    EXPECT_DOUBLE_EQ(2e-5, context.GetTolerance3d());
}

TEST(TrimModelSpace, LoopsOffTheSurface)
{
    // Off a plane: projected onto it, the tolerance kept.
    Road3d road(1e-3);
    ASSERT_EQ(1000, road.Make(Plane(), {Rectangle(0.5, 0.5, 3.5, 2.5, 0.25)}, true, true));
    EXPECT_EQ(1, road.logger.Count("Projecting trimming loop to planar surface", 1));
    EXPECT_EQ(1e-3, road.context.GetTolerance3d());
    // A hole far off the surface is refused.
    Road3d far(1e-3);
    std::vector<GkBSplineCurve*> hole = Rectangle(1, 1, 2, 2, 5.0);
    std::reverse(hole.begin(), hole.end());
    EXPECT_EQ(1001, far.Make(Plane(), {Rectangle(0.5, 0.5, 3.5, 2.5), hole}, true, true));
    EXPECT_EQ(1, far.logger.Count(
                     "Inner loop max distance is 5, which is drastically bigger than the 3D tolerance of 0.001", 1));
}

TEST(TrimModelSpace, DegenerateCurvesAreDroppedOrTheLoopRefused)
{
    Road3d road(1e-3);
    std::vector<GkBSplineCurve*> loop = Rectangle(0.5, 0.5, 3.5, 2.5);
    loop.insert(loop.begin() + 1, Line(GkVector3d(3.5, 0.5, 0), GkVector3d(3.5, 0.5 + 1e-4, 0)));
    ASSERT_EQ(1000, road.Make(Plane(), {loop}, true, true));
    EXPECT_EQ(1, road.logger.Count("3D Curve was degenerate (approx length 0.0001) -- deleting", 1));
    Road3d points(1e-3);
    EXPECT_EQ(2309, points.Make(Plane(),
                                {{Line(GkVector3d(1, 1, 0), GkVector3d(1, 1, 1e-4)),
                                  Line(GkVector3d(1, 1, 1e-4), GkVector3d(1, 1, 0))}},
                                true, true));
}

// A model-space loop given no surface is host input: it is refused, not a
// reason to end the process.
TEST(TrimModelSpace, ALoopWithoutASurfaceIsRefused)
{
    qxtest::KeepLogger logger;
    QxKalyxContext context(ctx, logger, 1e-6, 1e-9);
    QxKalyxTrimLoop3d loop(context, nullptr);
    QxStdVector<GkBSplineCurve*> given;
    for (GkBSplineCurve* c : Rectangle(0, 0, 1, 1))
        given.push_back(c);
    QxFOIsOkay(given);
    ASSERT_EQ(1000, loop.SetupTrimLoop(given));
    EXPECT_EQ(1005, loop.SetupNaturalOuterTrimLoop());
    EXPECT_EQ(1005, loop.CleanUp(false));
    QxTrimLoopStatus status = QX_TRIM_LOOP_OUTER;
    EXPECT_EQ(1005, loop.FindOrientation(status));
    EXPECT_EQ(1005, loop.FillInGaps());
}

TEST(TrimModelSpace, AFacetedPlaneFromPolygons)
{
    GkTA<GkVector3d> points(ctx);
    for (GkVector3d const& p : {GkVector3d(0, 0, 1), GkVector3d(4, 0, 1), GkVector3d(4, 3, 1), GkVector3d(0, 3, 1),
                                GkVector3d(1, 1, 1), GkVector3d(1, 2, 1), GkVector3d(2, 2, 1), GkVector3d(2, 1, 1)})
        points.Add(p);
    GkTA<unsigned int> counts(ctx);
    counts.Add(4);
    counts.Add(4);
    GkBrep* brep = nullptr;
    ASSERT_EQ(1000, CreateFacetedPlane(ctx, 1e-6, points, counts, brep));
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    ASSERT_EQ(1u, faces.GetSize());
    GkTA<GkEdge*> edges(ctx);
    faces[0]->GetEdges(edges);
    EXPECT_EQ(8u, edges.GetSize());
    EXPECT_EQ((std::vector<GkOrTy>{1, 2}), Orientations(faces[0]));
    double area = 0, volume = 0;
    GkVector3d centroid, moments[6];
    ASSERT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, moments, 0, 0, 0, 0, 0));
    EXPECT_NEAR(11.0, area, 1e-9);
    delete brep;

    struct Bad {
        std::vector<unsigned int> counts;
        double tolerance;
        long status;
    } const bad[] = {{{2}, 1e-6, 1007}, {{4, 5}, 1e-6, 1007}, {{4}, 0.0, 1007}, {{}, 1e-6, 1007}};
    for (Bad const& b : bad) {
        GkTA<unsigned int> c(ctx);
        for (unsigned int n : b.counts)
            c.Add(n);
        EXPECT_EQ(b.status, CreateFacetedPlane(ctx, b.tolerance, points, c, brep));
        EXPECT_EQ(nullptr, brep);
    }
    GkTA<GkVector3d> line(ctx);
    for (int i = 0; i < 3; ++i)
        line.Add(GkVector3d(i, 0, 0));
    GkTA<unsigned int> three(ctx);
    three.Add(3);
    EXPECT_EQ(1001, CreateFacetedPlane(ctx, 1e-6, line, three, brep));
}

TEST(TrimModelSpace, ACylinderPatchFromModelSpaceSides)
{
    double const r = 2.0;
    GkSurface* cylinder =
        new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), r, 0.0, 90.0, 3.0, 0, 0, 0);
    GkAxis2Placement low, high;
    low.SetCanonical(GkVector3d(0, 0, 0.5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    high.SetCanonical(GkVector3d(0, 0, 2.5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* bottom = nullptr;
    GkBSplineCurve* top = nullptr;
    GkBSplineCurve::CreateCircleSegment(ctx, 3, low, r, 10.0, 80.0, GK_NURB_CIRCLE_QUADRATIC, bottom);
    GkBSplineCurve::CreateCircleSegment(ctx, 3, high, r, 10.0, 80.0, GK_NURB_CIRCLE_QUADRATIC, top);
    GkExtent1d reversed;
    top->ReverseParameterization(top->GetNaturalInterval(), reversed);
    double const c10 = r * std::cos(kPi / 18), s10 = r * std::sin(kPi / 18);
    Road3d road(1e-6);
    ASSERT_EQ(1000, road.Make(cylinder,
                              {{bottom, Line(GkVector3d(s10, c10, 0.5), GkVector3d(s10, c10, 2.5)), top,
                                Line(GkVector3d(c10, s10, 2.5), GkVector3d(c10, s10, 0.5))}},
                              true, true));
    GkFace* face = road.Face();
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(1000, road.brep->ValidatePointers());
    EXPECT_EQ((std::vector<GkOrTy>{1}), Orientations(face));
}

// A band around a whole cylinder, bounded by two circles and crossing the
// seam: split at the seam, it gets a boundary along the seam line and
// stays one valid face of the band's area.
TEST(TrimSeams, ABandAroundACylinderIsCutAtItsSeam)
{
    double const r = 1.0;
    GkSurface* cylinder =
        new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), r, 0.0, 360.0, 2.0, 0, 0, 0);
    GkAxis2Placement low, high;
    low.SetCanonical(GkVector3d(0, 0, 0.5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    high.SetCanonical(GkVector3d(0, 0, 1.5), GkVector3d(1, 0, 0), GkVector3d(0, -1, 0));
    GkBSplineCurve* bottom = nullptr;
    GkBSplineCurve* top = nullptr;
    GkBSplineCurve::CreateCircleSegment(ctx, 3, low, r, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC, bottom);
    GkBSplineCurve::CreateCircleSegment(ctx, 3, high, r, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC, top);
    GkTA<unsigned long> sizes(ctx);
    sizes.Add(1);
    sizes.Add(1);
    GkTA<GkCurve*> curves(ctx);
    curves.Add(bottom);
    curves.Add(top);
    GkTA<GkOrTy> orientations(ctx);
    orientations.Add(1);
    orientations.Add(1);
    GkTA<GkVector3d> none(ctx);
    GkBrep* made = nullptr;
    qxtest::KeepLogger logger;
    long const status = QxKalyxTrimmingTools::TrimSurfaceWithModelSpaceCurves(
        ctx, 1e-6, sizes, curves, orientations, none, cylinder, cylinder->GetNaturalUVDomain(), 1, 1, 1, 1, 1e-6,
        made);
    QxStdAutoPtr<GkBrep> brep(made);
    ASSERT_EQ(1000, status);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    ASSERT_EQ(1u, faces.GetSize());
    EXPECT_EQ(1000, brep->ValidatePointers());
    EXPECT_EQ(1u, trimtest::SeamEdgeCount(ctx, faces[0]));
    EXPECT_EQ((std::vector<GkOrTy>{1}), Orientations(faces[0]));
}

} // namespace

namespace {

// Records the curves that let go of it, which a curve does when it is
// deleted; it outlives them all (a keeping attribute).
class ReleaseRecorder : public GkAttribute {
public:
    ReleaseRecorder() : GkAttribute(7001, GK_ATTR_SHARE_KEEP) {}
    void RemoveUser(GkAObject* user, int keep) override
    {
        released.push_back(user);
        GkAttribute::RemoveUser(user, keep);
    }
    bool Released(GkCurve const* curve) const
    {
        return std::find(released.begin(), released.end(), static_cast<GkAObject const*>(curve)) != released.end();
    }
    std::vector<GkAObject const*> released;
};

// The straight line between two points of the tent given by their x and
// y, both on one slope.
GkBSplineCurve* OnSlope(GkVector2d const& a, GkVector2d const& b)
{
    return Line(GkVector3d(a.x, a.y, -std::fabs(a.x - 1.0)), GkVector3d(b.x, b.y, -std::fabs(b.x - 1.0)));
}

// A smooth side over the crease of the tent: x = 1 + w t^3, y = y0 + h t,
// z = -|w| |t|^3 for t in [-1, 1], two cubic pieces meeting with equal
// first and second derivatives at t = 0, where the side runs along the
// crease. No kink of the curve splits it there, so the split at the crease
// cuts it in two.
GkBSplineCurve* OverTheCrease(double y0, double w, double h)
{
    double const d = std::fabs(w);
    GkTA<GkVector3d> points(ctx);
    points.Add(GkVector3d(1.0 - w, y0 - h, -d));
    points.Add(GkVector3d(1.0, y0 - 2.0 * h / 3.0, 0.0));
    points.Add(GkVector3d(1.0, y0, 0.0));
    points.Add(GkVector3d(1.0, y0 + 2.0 * h / 3.0, 0.0));
    points.Add(GkVector3d(1.0 + w, y0 + h, -d));
    GkTA<unsigned long> multiplicities(ctx);
    for (unsigned long m : {4ul, 1ul, 4ul})
        multiplicities.Add(m);
    GkTA<double> knots(ctx);
    for (double k : {-1.0, 0.0, 1.0})
        knots.Add(k);
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateCanonical(ctx, 3, 3, points, (GkBSplineCurveForm)0, multiplicities, knots,
                                    GK_KNOT_TYPE_GENERAL, nullptr, nullptr, c);
    return c;
}

} // namespace

// On a surface creased along a knot line the face made is split at the
// crease, which gives the pieces of a side over the crease curves of their
// own and deletes the side's given curve. When the clean-up then fails
// (here every loop runs clockwise although the loops are said to be
// oriented, so that none can be the outer loop), the failure must not look
// at the given curves any more: the deleted ones would be read after being
// freed.
TEST(TrimModelSpace, AFailureAfterTheSplitAtACreaseLeavesTheGivenCurvesAlone)
{
    struct Case {
        char const* what;
        bool outerClockwise;
        long status;
    } const cases[] = {
        {"outer loop counter-clockwise, hole clockwise", false, 1000},
        {"both loops clockwise", true, 1001},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        GkSurface* tent = trimtest::Tent(ctx);
        ASSERT_NE(nullptr, tent);
        // Seen from above, the outer loop runs from (0.5, 0.2) over the
        // crease to (1.5, 0.4), up to (1.5, 0.7), back over the crease to
        // (0.5, 0.8) and down, or the same way back; the hole lies on the
        // left slope and runs clockwise.
        std::vector<GkBSplineCurve*> loop;
        if (c.outerClockwise)
            loop = {OnSlope({0.5, 0.2}, {0.5, 0.8}), OverTheCrease(0.75, 0.5, -0.05),
                    OnSlope({1.5, 0.7}, {1.5, 0.4}), OverTheCrease(0.3, -0.5, -0.1)};
        else
            loop = {OverTheCrease(0.3, 0.5, 0.1), OnSlope({1.5, 0.4}, {1.5, 0.7}), OverTheCrease(0.75, -0.5, 0.05),
                    OnSlope({0.5, 0.8}, {0.5, 0.2})};
        std::vector<GkBSplineCurve*> const overTheCrease = {loop[c.outerClockwise ? 1 : 0],
                                                            loop[c.outerClockwise ? 3 : 2]};
        GkVector2d const hole[4] = {{0.55, 0.45}, {0.55, 0.6}, {0.8, 0.6}, {0.8, 0.45}};
        for (int i = 0; i < 4; ++i)
            loop.push_back(OnSlope(hole[i], hole[(i + 1) % 4]));
        ReleaseRecorder* recorder = new (ctx) ReleaseRecorder;
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkOrTy> orientations(ctx);
        for (GkBSplineCurve* curve : loop) {
            ASSERT_NE(nullptr, curve);
            curve->AddAttribute(recorder);
            curves.Add(curve);
            orientations.Add(1);
        }
        GkTA<unsigned long> sizes(ctx);
        sizes.Add(4);
        sizes.Add(4);
        GkTA<GkVector3d> none(ctx);
        GkBrep* made = nullptr;
        qxtest::KeepLogger logger;
        long const status = QxKalyxTrimmingTools::TrimSurfaceWithModelSpaceCurves(
            ctx, 1e-6, sizes, curves, orientations, none, tent, tent->GetNaturalUVDomain(), 1, 1, 1, 0, 1e-6, made);
        EXPECT_EQ(c.status, status);
        // The sides over the crease were replaced by their pieces.
        for (GkBSplineCurve const* side : overTheCrease)
            EXPECT_TRUE(recorder->Released(side));
        if (c.status == 1000) {
            ASSERT_NE(nullptr, made);
            GkTA<GkFace*> faces(ctx);
            made->GetFaces(faces);
            EXPECT_EQ(2u, faces.GetSize());
            EXPECT_EQ(1000, made->ValidatePointers());
        } else {
            EXPECT_EQ(nullptr, made);
        }
        delete made;
        delete recorder;
    }
}

namespace {

GkBSplineCurve* Arc(GkVector3d const& centre, GkVector3d const& x, GkVector3d const& y, double r, double from,
                    double to)
{
    GkAxis2Placement frame;
    frame.SetCanonical(centre, x, y);
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, r, from, to, GK_NURB_CIRCLE_QUADRATIC, c);
    return c;
}

} // namespace

// The seam and pole clean-up cuts edges of the given curves: a patch of a
// cylinder across its seam, and a loop on a sphere whose great-circle side
// runs over the north pole. Every given curve stays with the B-rep until the
// B-rep goes (the cut pieces share it), none is let go of on the way, and
// the trimming, run under the address sanitizer, reads none after it went.
TEST(TrimModelSpace, LoopsAcrossASeamAndOverAPoleKeepTheirCurvesWithTheBrep)
{
    double const d = kPi / 180.0;
    GkVector3d const o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    GkVector3d const right(std::cos(-45 * d), std::sin(-45 * d), 0), left(std::cos(45 * d), std::sin(45 * d), 0);
    GkVector3d const meridian(std::cos(30 * d), std::sin(30 * d), 0), opposite(-meridian.x, -meridian.y, 0);
    struct Case {
        char const* what;
        GkSurface* surface;
        std::vector<GkBSplineCurve*> loop;
        std::vector<GkOrTy> orientations;
        unsigned long faces;
    } cases[] = {
        {"cylinder patch from -45 to 45 degrees",
         new (ctx) GkCylinder(o, x, y, 1.0, 0.0, 360.0, 2.0, 0, 0, 0),
         {Arc(z * 0.5, right, left, 1.0, 0.0, 90.0), Line(left + z * 0.5, left + z * 1.5),
          Arc(z * 1.5, right, left, 1.0, 0.0, 90.0), Line(right + z * 1.5, right + z * 0.5)},
         {1, 1, 2, 1},
         2},
        {"sphere cap cut by a great circle over the pole",
         new (ctx) GkSphere(o, x, y, GkExtent2d(GkVector2d(0, -90), GkVector2d(360, 90)), 1.0, 0, 0, 0),
         {Arc(o, meridian, z, 1.0, 45.0, 135.0),
          Arc(z * std::sin(45 * d), opposite, z * opposite, std::cos(45 * d), 0.0, 180.0)},
         {1, 1},
         2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReleaseRecorder* recorder = new (ctx) ReleaseRecorder;
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkOrTy> orientations(ctx);
        for (unsigned long i = 0; i < c.loop.size(); ++i) {
            ASSERT_NE(nullptr, c.loop[i]);
            c.loop[i]->AddAttribute(recorder);
            curves.Add(c.loop[i]);
            orientations.Add(c.orientations[i]);
        }
        GkTA<unsigned long> sizes(ctx);
        sizes.Add(c.loop.size());
        GkTA<GkVector3d> none(ctx);
        GkBrep* made = nullptr;
        qxtest::KeepLogger logger;
        long const status = QxKalyxTrimmingTools::TrimSurfaceWithModelSpaceCurves(
            ctx, 1e-6, sizes, curves, orientations, none, c.surface, c.surface->GetNaturalUVDomain(), 1, 1, 1, 1,
            1e-6, made);
        ASSERT_EQ(1000, status);
        ASSERT_NE(nullptr, made);
        GkTA<GkFace*> faces(ctx);
        made->GetFaces(faces);
        EXPECT_EQ(c.faces, faces.GetSize());
        EXPECT_EQ(1000, made->ValidatePointers());
        EXPECT_TRUE(recorder->released.empty());
        delete made;
        for (GkBSplineCurve const* curve : c.loop)
            EXPECT_TRUE(recorder->Released(curve));
        delete recorder;
    }
}

// A quarter of the northern half of a unit sphere, bounded by the equator
// from x to y and the meridians through y and x, as a file gives it when the
// corner at the pole is put beside the pole: each meridian then runs a few
// degrees past the pole, towards -y and -x, the two cross at the pole and
// their ends are bridged over the far side. The tails beyond the crossing are
// no part of the face: it is the quarter, of area pi/2.
TEST(TrimModelSpace, MeridiansRunningPastAPoleAreCutAtThePole)
{
    GkVector3d const o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    struct Case {
        double pastY, pastX; // degrees each meridian runs past the pole
        double tolerance;
    } const cases[] = {{8.0, 1.5, 1e-3}, {1.5, 8.0, 1e-3}, {8.0, 0.0, 1e-3}, {0.0, 8.0, 1e-6}, {0.0, 0.0, 1e-6}};
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "past the pole " << c.pastY << " and " << c.pastX << " degrees");
        GkSurface* sphere =
            new (ctx) GkSphere(o, x, y, GkExtent2d(GkVector2d(0, -90), GkVector2d(360, 90)), 1.0, 0, 0, 0);
        // The second meridian starts past the pole: its frame is turned back by that much.
        double const back = c.pastX * kPi / 180.0;
        GkVector3d const start = z * std::cos(back) - x * std::sin(back);
        GkVector3d const across = z * std::sin(back) + x * std::cos(back);
        Road3d road(c.tolerance);
        ASSERT_EQ(1000, road.Make(sphere,
                                  {{Arc(o, x, y, 1.0, 0.0, 90.0), Arc(o, y, z, 1.0, 0.0, 90.0 + c.pastY),
                                    Arc(o, start, across, 1.0, 0.0, 90.0 + c.pastX)}},
                                  true, true));
        GkFace* face = road.Face();
        ASSERT_NE(nullptr, face);
        GkFaceuse* up = nullptr;
        GkFaceuse* other = nullptr;
        face->GetFaceuses(up, other);
        ASSERT_NE(nullptr, up);
        double area = 0, volume = 0;
        GkTA<GkVector3d> moments(ctx);
        ASSERT_EQ(1000, face->ComputePreciseProperties(up->GetOrientation(), 1e-10, o, 0.0, 0.0, area, volume,
                                                       moments));
        EXPECT_NEAR(kPi / 2, area, 1e-8);
    }
}

// A plate on a flat B-spline patch (u = x / 4, v = y / 3) whose left side is
// the line x = 0 and whose lower side x = 4 (y / 2)^5 leaves the corner at
// the origin close along that line. The lower side's trim is given as a
// face of a part gets it when the two faces at its left side lie a gap
// apart: wobbling 3e-4 about its edge, within the edge's tolerance of 1e-3,
// and so across the left side's trim near the corner: the loop crosses
// itself. The repair holds the trim a hair inside the side, within the
// tolerance of its edge, and the face meshes; a face whose trims keep to
// their sides is left alone.
TEST(TrimModelSpace, ATrimWobblingAcrossTheSideOfItsFaceIsHeldInside)
{
    GkTA<GkVector3d> points(ctx);
    GkTA<unsigned long> multiplicities(ctx);
    GkTA<double> knots(ctx);
    for (int k = 0; k <= 5; ++k)
        points.Add(GkVector3d(k == 5 ? 4 : 0, 0.4 * k, 0));
    multiplicities.Add(6);
    multiplicities.Add(6);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineCurve* lower = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCanonical(ctx, 3, 5, points, GK_BSPLINE_FORM_UNSPECIFIED, multiplicities,
                                                    knots, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, lower));
    GkBSplineSurface* patch = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(4, 0, 0),
                                                            GkVector3d(0, 3, 0), GkVector3d(4, 3, 0), patch));
    Road3d road(1e-3);
    ASSERT_EQ(1000, road.Make(patch,
                              {{lower, Line(GkVector3d(4, 2, 0), GkVector3d(4, 3, 0)),
                                Line(GkVector3d(4, 3, 0), GkVector3d(0, 3, 0)),
                                Line(GkVector3d(0, 3, 0), GkVector3d(0, 0, 0))}},
                              true, true));
    GkFace* face = road.Face();
    ASSERT_NE(nullptr, face);
    auto meshes = [&](int& failed) {
        GkPolyBrep* mesh = nullptr;
        unsigned long sewn = 0;
        failed = 0;
        long const status = Brep_to_PolyBrep_Conversion(ctx, road.brep, 0.005, 15.0, 0.0, 0.0, 0, 0, failed, mesh,
                                                        sewn);
        delete mesh;
        return status;
    };
    int changed = -1, failed = -1;
    ASSERT_EQ(1000, QxKalyxTrimmingTools::KeepTrimsInsideTheirSides(face, changed));
    EXPECT_EQ(0, changed);

    // The lower side's trim in its edge's parameter: u = s^5 and v = 2 s / 3,
    // wobbling in u.
    GkEdgeuse* use = nullptr;
    GkTA<GkEdgeuse*> uses(ctx);
    GkTA<GkLoopuse*> loopuses(ctx);
    face->GetUpwardLoopuses(loopuses);
    ASSERT_EQ(1u, loopuses.GetSize());
    loopuses[0]->GetEdgeuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkCurve const* curve = uses[i]->GetEdge()->GetCurve();
        if (curve->IsKindOf(14033) && static_cast<GkBSplineCurve const*>(curve)->GetDegree() == 5)
            use = uses[i];
    }
    ASSERT_NE(nullptr, use);
    GkExtent1d const I = use->GetEdge()->GetInterval();
    GkTA<GkVector3d> wobbly(ctx);
    GkTA<unsigned long> ones(ctx);
    GkTA<double> steps(ctx);
    int const n = 400;
    for (int k = 0; k <= n; ++k) {
        double const s = double(k) / n;
        double const wobble = k == 0 || k == n ? 0.0 : 0.75e-4 * std::sin(80.0 * s);
        wobbly.Add(GkVector3d(std::pow(s, 5) + wobble, 2 * s / 3, 0));
        ones.Add(k == 0 || k == n ? 2 : 1);
        steps.Add(I.Evaluate(s));
    }
    GkBSplineCurve* trim = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCanonical(ctx, 2, 1, wobbly, GK_BSPLINE_FORM_UNSPECIFIED, ones, steps,
                                                    GK_KNOT_TYPE_GENERAL, nullptr, nullptr, trim));
    use->SetUVTrimCurve(trim, 0.0);
    // The parts of the trim left of the side, sampled.
    auto across = [&] {
        GkBSplineCurve const* c = use->GetUVTrimCurve();
        GkExtent1d const J = c->GetNaturalInterval();
        int count = 0;
        for (int k = 1; k < 4000; ++k) {
            GkVector3d p;
            EXPECT_EQ(1000, c->EvaluatePoint(J.Evaluate(k / 4000.0), p));
            count += p.x < 0.0;
        }
        return count;
    };
    EXPECT_GT(across(), 0);

    ASSERT_EQ(1000, QxKalyxTrimmingTools::KeepTrimsInsideTheirSides(face, changed));
    EXPECT_EQ(1, changed);
    GkBSplineCurve const* held = use->GetUVTrimCurve();
    ASSERT_NE(nullptr, held);
    for (unsigned long k = 1; k + 1 < held->GetNumberControlPoints(); ++k) {
        GkVector3d p;
        double weight = 1;
        ASSERT_EQ(1000, held->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, k, p, weight));
        EXPECT_GT(p.x, 0.0) << k;
        EXPECT_LT(std::fabs(p.x - std::pow(1.5 * p.y, 5)), 0.25e-3) << k;
    }
    EXPECT_EQ(0, across());
    ASSERT_EQ(1000, meshes(failed));
    EXPECT_EQ(0, failed);
}

// A loop handed over whole or not at all: a growth refused halfway through
// left the first curve both in the face builder's list and with the loop,
// and each deleted it.
TEST(TrimModelSpace, ALoopRefusedRoomMidwayKeepsEveryCurve)
{
    qxtest::KeepLogger logger;
    QxKalyxContext context(ctx, logger, 1.0, 1e-9);
    QxKalyxSurface surface(context);
    ASSERT_EQ(1000, surface.SetupSurface(Plane()));
    QxKalyxTrimLoop3d loop(context, &surface);
    QxStdVector<GkBSplineCurve*> given;
    for (GkBSplineCurve* c : Rectangle(0.5, 0.5, 3.5, 2.5))
        given.push_back(c);
    ASSERT_EQ(1000, QxFOIsOkay(given));
    ASSERT_EQ(1000, loop.SetupTrimLoop(given));
    // Room for the sizes and the curves; the orientations must grow, and
    // their growth is refused.
    GkTA<unsigned long> sizes(ctx);
    sizes.SetDataSize(4);
    GkTA<GkCurve*> curves(ctx);
    curves.SetDataSize(8);
    GkTA<GkOrTy> orientations(ctx);
    gkos_SetAllocationFailures(1);
    bool refused = false;
    try {
        loop.TransferLoop(sizes, curves, orientations);
    } catch (std::bad_alloc const&) {
        refused = true;
    }
    gkos_SetAllocationFailures(0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(sizes.GetSize(), 0u);
    EXPECT_EQ(curves.GetSize(), 0u);
    EXPECT_EQ(orientations.GetSize(), 0u);
    // With room the whole loop goes, and the loop no longer owns it.
    ASSERT_EQ(1000, loop.TransferLoop(sizes, curves, orientations));
    ASSERT_EQ(sizes.GetSize(), 1u);
    EXPECT_EQ(sizes[0], 4u);
    ASSERT_EQ(curves.GetSize(), 4u);
    EXPECT_EQ(orientations.GetSize(), 4u);
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
}
