// Building B-reps element by element with the incremental constructor: a
// tetrahedron solid and a box, a lamina sheet, a closed circular edge, shared
// surfaces, and the state guards of the nested calls.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

using namespace gktest;

namespace {

// One context serves the tests and helpers below. The B-reps are deleted at the end of their
// tests, while the context lives until the program ends, so whatever is allocated through it has a
// valid context for as long as a test runs.
GkContext ctx{1000, 200, 200, 200};

// Vertices minus edges plus faces: 2 for a closed solid without handles, such as the box with 8 -
// 12 + 6, and 1 for an open sheet, such as two joined squares with 6 - 7 + 2. The sizes are cast
// before subtracting because unsigned values would wrap, as the tetrahedron's 4 - 6 shows.
long Euler(GkBrep* brep)
{
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    brep->GetFaces(faces);
    brep->GetEdges(edges);
    brep->GetVertices(vertices);
    return (long)vertices.GetSize() - (long)edges.GetSize() + (long)faces.GetSize();
}

// Kind 1 gives an end of the edge as a parameter on its curve. The node's point is left as
// constructed, so only the parameter carries information.
GkVertexNode ParameterNode(double t)
{
    GkVertexNode node;
    node.m_lKind = 1;
    node.m_dParameter = t;
    return node;
}

// Kind 0 gives an end as a position in space. SetLimits then has to find the matching curve
// parameter itself, which the closed circle test checks.
GkVertexNode PointNode(GkVector3d const& p)
{
    GkVertexNode node;
    node.m_lKind = 0;
    node.m_Point = p;
    return node;
}

// Announces planar faces over corner lists (counter-clockwise seen from the
// side the face's orientation argument names): each side becomes a new edge
// the first time and reuses that edge the second time. No vertex is passed:
// the loops find or make them.
class PolyhedronBuilder {
public:
    // The corner points are copied, but the constructor is held by reference and has to outlive
    // the builder. With share false every side gets an edge of its own, even where two faces meet.
    PolyhedronBuilder(GkBrepConstructor& c, std::vector<GkVector3d> const& points, bool share = true)
        : m_c(c), m_points(points), m_share(share)
    {
    }

    // Runs one complete face, from StartFace to EndFace, inside a shell that must already be open.
    // It needs at least three corners that are not all on one line, the first two distinct, since
    // both lengths are divided by. It stops at the first failure and leaves open what it had
    // started: a refused start or surface becomes 1001, while later calls pass on their own
    // status.
    long Face(std::vector<int> const& corners, GkOrTy orientation)
    {
        GkVector3d const o = m_points[corners[0]];
        GkVector3d x = m_points[corners[1]] - o;
        x = (1.0 / x.Length()) * x;
        // The operator * between two vectors is the cross product here. Summing over the whole fan
        // lets a triangle that turns backwards subtract itself. For the top of the L prism the
        // terms along z are 1, -1, 2 and 4, which add up to 6, twice its area of 3. A single
        // triangle could have given the opposite normal.
        GkVector3d n(0, 0, 0);
        for (size_t i = 1; i + 1 < corners.size(); ++i)
            n = n + (m_points[corners[i]] - o) * (m_points[corners[i + 1]] - o);
        n = (1.0 / n.Length()) * n;
        // The plane's origin is the first corner, so the outline may reach 2 units from there
        // along either axis. The L prism uses this fully: its top goes from (2, 0) to (0, 2).
        // Larger test solids need a larger domain.
        GkExtent2d const domain(GkVector2d(-2, -2), GkVector2d(2, 2));
        if (!m_c.StartFace(orientation))
            return 1001;
        // With n * x as the second axis, the first axis crossed with the second gives n again, so
        // the surface normal points to the side from which the corners run counter-clockwise.
        long status = m_c.SetFaceSurface(Plane(ctx, o, x, n * x, domain), domain);
        if (status != 1000 || !m_c.StartLoop())
            return 1001;
        for (size_t i = 0; i < corners.size(); ++i) {
            int const a = corners[i];
            int const b = corners[(i + 1) % corners.size()];
            // The smaller index comes first, so a side finds the same entry whichever way it is
            // walked: 3 to 1 and 1 to 3 both look up (1, 3).
            auto key = std::make_pair(a < b ? a : b, a < b ? b : a);
            auto found = m_share ? m_edges.find(key) : m_edges.end();
            if (found == m_edges.end()) {
                // The new edge's curve is drawn from a to b, the way this loop walks it, so its
                // orientation is 1. Passing no vertices leaves the joining of neighbouring sides
                // to the constructor.
                GkEdge* edge = m_c.StartEdge(1, nullptr, nullptr, nullptr);
                if (!edge)
                    return 1001;
                GkBSplineCurve* line = Line(ctx, m_points[a], m_points[b]);
                status = m_c.SetEdgeCurve(line, 0);
                // The line was made to end exactly at the two corners, so its whole natural
                // interval is the edge.
                if (status == 1000)
                    status = m_c.SetLimits(ParameterNode(line->GetNaturalInterval().GetMin()),
                                           ParameterNode(line->GetNaturalInterval().GetMax()));
                if (status != 1000)
                    return status;
                // The starting corner is kept with the edge, because the sorted key no longer
                // tells which way the curve runs. Without sharing, a later face overwrites the
                // entry with its own edge.
                m_edges[key] = {edge, a};
            } else {
                // The orientation is 1 if this loop walks the edge from its starting corner, else
                // 2. In the box, face {0, 2, 3, 1} makes the edge while going from 1 to 0; face
                // {0, 1, 5, 4} goes from 0 to 1 and so uses it with 2. The edge already has its
                // curve and limits, so EndEdge follows directly.
                GkOrTy const along = found->second.second == a ? 1 : 2;
                if (!m_c.StartEdge(along, found->second.first, nullptr, nullptr))
                    return 1001;
            }
            status = m_c.EndEdge();
            if (status != 1000)
                return status;
        }
        status = m_c.EndLoop();
        if (status == 1000)
            status = m_c.EndFace();
        return status;
    }

    // The two corners may be given in either order. A pair that no face has used yields null, and
    // the lookup leaves an empty entry for it.
    GkEdge* EdgeOf(int a, int b) { return m_edges[std::make_pair(a < b ? a : b, a < b ? b : a)].first; }

private:
    GkBrepConstructor& m_c;
    std::vector<GkVector3d> m_points;
    bool m_share;
    std::map<std::pair<int, int>, std::pair<GkEdge*, int>> m_edges;
};

// One solid with the results expected of it: f, e and v are the counts of faces, edges and
// vertices. The face lists must be wound consistently from outside, since both the edge directions
// and the surface normals are derived from them.
struct SolidCase {
    const char* name;
    std::vector<GkVector3d> points;
    std::vector<std::vector<int>> faces; // counter-clockwise seen from outside
    unsigned long f, e, v;
    double area, volume;
    GkVector3d centroid;
    // Guards the test that a normal points away from the mean of the corners. For the L prism that
    // mean is (1, 1, 0.5), which lies in the planes of the two notch faces, so the dot product
    // there would be 0 rather than positive.
    bool convex;
};

// An L-shaped prism: the hexagon's loop starts at a corner from which a fan
// has a triangle turning backwards.
SolidCase LPrism()
{
    // The L has area 3 and perimeter 8, so at height 1 the surface is 2 * 3 + 8 = 14 and the
    // volume 3. The centroid comes from a 2 by 1 rectangle and a unit square: x = (2 * 1 + 1 *
    // 0.5) / 3 = 5/6, and the same for y.
    SolidCase k{"L prism", {}, {}, 8, 18, 12, 14.0, 3.0, GkVector3d(5.0 / 6.0, 5.0 / 6.0, 0.5), false};
    double const xy[6][2] = {{2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}};
    for (double z : {0.0, 1.0})
        for (auto const& c : xy)
            k.points.push_back(GkVector3d(c[0], c[1], z));
    // The bottom runs through the outline backwards, so that it is counter-clockwise seen from
    // below.
    k.faces.push_back({0, 5, 4, 3, 2, 1});
    k.faces.push_back({6, 7, 8, 9, 10, 11});
    // The modulo closes the ring of side walls: for i = 5 the wall is {5, 0, 6, 11}.
    for (int i = 0; i < 6; ++i)
        k.faces.push_back({i, (i + 1) % 6, (i + 1) % 6 + 6, i + 6});
    return k;
}

TEST(BrepConstructor, SolidsBuiltFaceByFace)
{
    SolidCase const cases[] = {
        {"tetrahedron",
         {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)},
         {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}},
         4, 6, 4, 1.5 + std::sqrt(3.0) / 2.0, 1.0 / 6.0, GkVector3d(0.25, 0.25, 0.25), true},
        {"box",
         {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(1, 1, 0), GkVector3d(0, 0, 1),
          GkVector3d(1, 0, 1), GkVector3d(0, 1, 1), GkVector3d(1, 1, 1)},
         {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}},
         6, 12, 8, 6.0, 1.0, GkVector3d(0.5, 0.5, 0.5), true},
        LPrism(),
    };
    for (SolidCase const& k : cases) {
        SCOPED_TRACE(k.name);
        GkBrepConstructor c;
        GkBrep* brep = c.StartBrep(ctx, 1e-6);
        ASSERT_NE(nullptr, brep);
        // With a region open, StartShell makes a pair of shells, one in the infinite region and
        // one in this region. Without it there is a single shell, as in the sheet test.
        GkRegion* inside = c.StartRegion(0, nullptr);
        ASSERT_NE(nullptr, inside);
        GkShell* outer = nullptr;
        GkShell* inner = nullptr;
        ASSERT_EQ(1000, c.StartShell(outer, inner));
        EXPECT_EQ(brep->GetInfiniteRegion(), outer->GetRegion());
        EXPECT_EQ(inside, inner->GetRegion());
        PolyhedronBuilder builder(c, k.points);
        for (auto const& f : k.faces)
            ASSERT_EQ(1000, builder.Face(f, 1));
        ASSERT_EQ(1000, c.EndShell(0));
        ASSERT_EQ(1000, c.EndRegion());
        ASSERT_EQ(1000, c.EndBrep());
        EXPECT_EQ(1000, brep->ValidateCounts(k.f, k.e, k.v, 0, 0, k.e, 2, 2));
        EXPECT_EQ(2, Euler(brep));
        EXPECT_EQ(1000, brep->ValidatePointers());
        // Orientation 1: the upward side lies in the outside's shell.
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        GkVector3d centre(0, 0, 0);
        for (GkVector3d const& p : k.points)
            centre = centre + (1.0 / k.points.size()) * p;
        // Pairing faces[i] with k.faces[i] relies on GetFaces returning the faces in the order in
        // which they were built.
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            EXPECT_EQ(outer, faces[i]->GetUpwardFaceuse()->GetShell());
            EXPECT_EQ(inner, faces[i]->GetUpwardFaceuse()->GetOtherFaceuse()->GetShell());
            // ... and the surface normal points out of the solid.
            if (!k.convex)
                continue;
            GkTA<GkVertex*> corners(ctx);
            faces[i]->GetVertices(corners);
            ASSERT_EQ(k.faces[i].size(), corners.GetSize());
            GkVector3d normal;
            // Parameter (0, 0) is the plane's origin, the face's first corner; a plane has the
            // same normal everywhere, so one sample is enough.
            ASSERT_EQ(1000, faces[i]->GetSurfacePointer()->EvaluateNormal(GkVector2d(0, 0), 1, 1, normal));
            EXPECT_GT(normal.Dot(corners[0]->GetPoint() - centre), 0.0);
        }
        // Every vertex made where its edges meet.
        GkTA<GkVertex*> vertices(ctx);
        brep->GetVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            bool known = false;
            for (GkVector3d const& p : k.points)
                known = known || (vertices[i]->GetPoint() - p).Length() < 1e-12;
            EXPECT_TRUE(known);
        }
        // Area, volume and centroid of the polyhedron, from the origin and
        // from a point off it (the volume does not depend on the point).
        for (GkVector3d const& from : {GkVector3d(0, 0, 0), GkVector3d(3, -2, 5)}) {
            double area = 0.0;
            double volume = 0.0;
            GkVector3d centroid;
            GkVector3d moments[6];
            ASSERT_EQ(1000, brep->ComputeProperties(from, area, volume, centroid, moments, 0.0, 0.0, 0.0, 20.0, 0.0));
            EXPECT_NEAR(k.area, area, 1e-12);
            EXPECT_NEAR(k.volume, volume, 1e-12);
            EXPECT_NEAR(0.0, (centroid - k.centroid).Length(), 1e-12);
        }
        // A third use of an edge is refused and links nothing.
        GkEdge* shared = builder.EdgeOf(k.faces[0][0], k.faces[0][1]);
        GkShell* s1 = nullptr;
        GkShell* s2 = nullptr;
        // A second constructor is attached to the finished B-rep by setting its pointer, as
        // StartBrep would make a new one. A shell, a face and a loop must be open first, otherwise
        // StartEdge would be refused for that reason and not for the third use.
        GkBrepConstructor again;
        again.m_pBrep = brep;
        ASSERT_EQ(1000, again.StartShell(s1, s2));
        ASSERT_NE(nullptr, again.StartFace(1));
        ASSERT_NE(nullptr, again.StartLoop());
        {
            ReportCapture capture;
            EXPECT_EQ(nullptr, again.StartEdge(1, shared, nullptr, nullptr));
            EXPECT_EQ(1, capture.Count(1001));
        }
        GkTA<GkEdgeuse*> uses(ctx);
        shared->GetEdgeuses(uses);
        // Two faces with two sides each give four uses. A fifth would show that the refused call
        // had linked something before it failed.
        EXPECT_EQ(4u, uses.GetSize());
        delete brep;
    }
}

// Builds the box with share false, so that each face brings four edges of its own, then ends the
// shell once without and once with sewing.
TEST(BrepConstructor, EndShellSewsFacesMadeWithTheirOwnEdges)
{
    std::vector<GkVector3d> const points = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                            GkVector3d(1, 1, 0), GkVector3d(0, 0, 1), GkVector3d(1, 0, 1),
                                            GkVector3d(0, 1, 1), GkVector3d(1, 1, 1)};
    std::vector<std::vector<int>> const faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int sew = 0; sew < 2; ++sew) {
        SCOPED_TRACE(sew);
        GkBrepConstructor c;
        GkBrep* brep = c.StartBrep(ctx, 1e-6);
        ASSERT_NE(nullptr, c.StartRegion(0, nullptr));
        GkShell* outer = nullptr;
        GkShell* inner = nullptr;
        ASSERT_EQ(1000, c.StartShell(outer, inner));
        PolyhedronBuilder builder(c, points, false);
        for (auto const& f : faces)
            ASSERT_EQ(1000, builder.Face(f, 1));
        long status = 1000;
        {
            ReportCapture capture;
            status = c.EndShell(sew);
        }
        // Two outcomes are accepted when sewing is asked for: success, or a refusal that leaves
        // the shells open. After a refusal the shell is ended without sewing, and the unsewn
        // counts apply.
        bool sewn = sew && status == 1000;
        if (status != 1000) {
            // The sewing engine refused: the shells stay open, nothing was glued.
            EXPECT_TRUE(sew);
            EXPECT_EQ(outer, c.m_pFirstShell);
            EXPECT_EQ(inner, c.m_pSecondShell);
            EXPECT_EQ(1001, c.EndRegion());
            ASSERT_EQ(1000, c.EndShell(0));
        }
        ASSERT_EQ(1000, c.EndRegion());
        ASSERT_EQ(1000, c.EndBrep());
        if (sewn) {
            EXPECT_EQ(1000, brep->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
            EXPECT_EQ(2, Euler(brep));
        } else {
            // Unsewn, the 6 faces keep 6 * 4 = 24 lamina edges. There are still only two shells,
            // because the faces were all added to the one open pair.
            EXPECT_EQ(1000, brep->ValidateCounts(6, 24, 24, 0, 24, 0, 2, 2));
        }
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
    }
}

// Checks an edge that is described only by a curve in the surface's parameters. The constructor
// has to derive the curve in space from it, so the face's surface must be set before the edge
// curve.
TEST(BrepConstructor, AUVCurveOnANewEdgeIsLifted)
{
    GkBrepConstructor c;
    GkBrep* brep = c.StartBrep(ctx, 1e-6);
    GkShell* first = nullptr;
    GkShell* second = nullptr;
    ASSERT_EQ(1000, c.StartShell(first, second));
    ASSERT_NE(nullptr, c.StartFace(1));
    GkExtent2d const domain(GkVector2d(-2, -2), GkVector2d(2, 2));
    // u and v run along x and y from (0, 0, 2).
    GkSurface* plane = Plane(ctx, GkVector3d(0, 0, 2), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), domain);
    ASSERT_EQ(1000, c.SetFaceSurface(plane, domain));
    ASSERT_NE(nullptr, c.StartLoop());
    GkVector2d const uv[3] = {GkVector2d(0, 0), GkVector2d(1, 0), GkVector2d(0, 1)};
    for (int i = 0; i < 3; ++i) {
        GkEdge* edge = c.StartEdge(1, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, edge);
        GkVector2d const a = uv[i];
        GkVector2d const b = uv[(i + 1) % 3];
        GkBSplineCurve* trim = Line(ctx, GkVector3d(a.x, a.y, 0), GkVector3d(b.x, b.y, 0), 2);
        // The flag 1 marks the curve as lying in the surface's parameter plane. The edgeuse then
        // holds this very curve, while the edge owns a new one in space.
        ASSERT_EQ(1000, c.SetEdgeCurve(trim, 1));
        ASSERT_NE(nullptr, edge->GetCurve());
        EXPECT_EQ(static_cast<GkObject*>(edge), edge->GetCurve()->GetOwner());
        EXPECT_EQ(trim, c.m_pEdgeuse->GetUVTrimCurvePointer());
        GkVector3d start;
        GkExtent1d const natural = edge->GetCurve()->GetNaturalInterval();
        ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(natural.GetMin(), start));
        // The lifted curve has to start above its parameter point: (1, 0) in the plane becomes (1,
        // 0, 2) in space.
        EXPECT_NEAR(0.0, (start - GkVector3d(a.x, a.y, 2)).Length(), 1e-9);
        ASSERT_EQ(1000, c.SetLimits(PointNode(GkVector3d(a.x, a.y, 2)), PointNode(GkVector3d(b.x, b.y, 2))));
        ASSERT_EQ(1000, c.EndEdge());
    }
    EXPECT_EQ(c.m_pFace, static_cast<GkObject*>(plane->GetOwner()));
    ASSERT_EQ(1000, c.EndLoop());
    ASSERT_EQ(1000, c.EndFace());
    ASSERT_EQ(1000, c.EndShell(0));
    ASSERT_EQ(1000, c.EndBrep());
    // Three vertices rather than six: ends that meet at the same point were joined within the
    // loop.
    EXPECT_EQ(1000, brep->ValidateCounts(1, 3, 3, 0, 3, 0, 1, 1));
    GkTA<GkVertex*> vertices(ctx);
    brep->GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        EXPECT_NEAR(2.0, vertices[i]->GetPoint().z, 1e-9);
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}

TEST(BrepConstructor, ASheetKeepsBothSidesInOneShell)
{
    GkBrepConstructor c;
    GkBrep* brep = c.StartBrep(ctx, 1e-6);
    ASSERT_NE(nullptr, brep);
    GkShell* first = nullptr;
    // Starts with a non-null address that is never followed, so that the check below can tell a
    // cleared pointer from one left untouched.
    GkShell* second = reinterpret_cast<GkShell*>(&c); // must be cleared
    ASSERT_EQ(1000, c.StartShell(first, second));
    EXPECT_EQ(nullptr, second);
    PolyhedronBuilder builder(c, {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0),
                                  GkVector3d(0, 1, 0), GkVector3d(2, 0, 0), GkVector3d(2, 1, 0)});
    ASSERT_EQ(1000, builder.Face({0, 1, 2, 3}, 1));
    ASSERT_EQ(1000, builder.Face({1, 4, 5, 2}, 1)); // shares the edge 1-2
    ASSERT_EQ(1000, c.EndShell(0));
    ASSERT_EQ(1000, c.EndBrep());
    // Two squares have 8 sides, and sharing one leaves 7 edges: 6 lamina and 1 between two faces.
    // The 8 corners become 6 in the same way.
    EXPECT_EQ(1000, brep->ValidateCounts(2, 7, 6, 0, 6, 1, 1, 1));
    EXPECT_EQ(1, Euler(brep));
    EXPECT_EQ(1000, brep->ValidatePointers());
    GkTA<GkFaceuse*> faceuses(ctx);
    first->GetFaceuses(faceuses);
    EXPECT_EQ(4u, faceuses.GetSize());
    delete brep;
}

TEST(BrepConstructor, AClosedCircleMakesOneVertexAtItsStart)
{
    GkBrepConstructor c;
    GkBrep* brep = c.StartBrep(ctx, 1e-6);
    GkShell* first = nullptr;
    GkShell* second = nullptr;
    ASSERT_EQ(1000, c.StartShell(first, second));
    ASSERT_NE(nullptr, c.StartFace(1));
    GkExtent2d const domain(GkVector2d(-2, -2), GkVector2d(2, 2));
    ASSERT_EQ(1000, c.SetFaceSurface(Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), domain),
                                     domain));
    ASSERT_NE(nullptr, c.StartLoop());
    GkEdge* edge = c.StartEdge(1, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, edge);
    GkBSplineCurve* circle = nullptr;
    GkAxis2Placement base;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, base, 1.0, 0.0, 360.0, (GkNurbCircleParam)0, circle));
    ASSERT_EQ(1000, c.SetEdgeCurve(circle, 0));
    {
        ReportCapture capture;
        EXPECT_EQ(1001, c.SetEdgeCurve(circle, 0)); // the edge has its curve
    }
    GkExtent1d const natural = circle->GetNaturalInterval();
    // Both ends are the same point, which by itself could also mean an edge of no length. The
    // checks below require the limits to span the circle's full interval.
    ASSERT_EQ(1000, c.SetLimits(PointNode(GkVector3d(1, 0, 0)), PointNode(GkVector3d(1, 0, 0))));
    EXPECT_NEAR(natural.GetMin(), edge->GetInterval().GetMin(), 1e-12);
    EXPECT_EQ(natural.GetMax(), edge->GetInterval().GetMax());
    ASSERT_EQ(1000, c.EndEdge());
    ASSERT_EQ(1000, c.EndLoop());
    // A point hole.
    ASSERT_NE(nullptr, c.StartAndEndSingleVertexLoop(GkVector3d(0.5, 0, 0)));
    ASSERT_EQ(1000, c.EndFace());
    ASSERT_EQ(1000, c.EndShell(0));
    ASSERT_EQ(1000, c.EndBrep());
    EXPECT_EQ(1000, brep->ValidateCounts(1, 1, 2, 0, 1, 0, 1, 1));
    EXPECT_EQ(edge->GetVertex(), edge->GetOtherVertex(edge->GetVertex()));
    EXPECT_NEAR(0.0, (edge->GetVertex()->GetPoint() - GkVector3d(1, 0, 0)).Length(), 1e-12);
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}

// Gives the same surface to three faces in turn. The first face becomes its owner; the second use
// moves ownership to a composite face, and the third joins that. The faces have no loops, which
// EndFace accepts.
TEST(BrepConstructor, ASharedSurfaceMakesACompositeFace)
{
    GkBrepConstructor c;
    GkBrep* brep = c.StartBrep(ctx, 1e-6);
    GkShell* first = nullptr;
    GkShell* second = nullptr;
    ASSERT_EQ(1000, c.StartShell(first, second));
    GkExtent2d const domain(GkVector2d(-2, -2), GkVector2d(2, 2));
    GkSurface* plane = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), domain);
    GkFace* a = c.StartFace(1);
    ASSERT_EQ(1000, c.SetFaceSurface(plane, domain));
    EXPECT_EQ(static_cast<GkObject*>(a), plane->GetOwner());
    ASSERT_EQ(1000, c.EndFace());
    GkFace* b = c.StartFace(1);
    ASSERT_EQ(1000, c.SetFaceSurface(plane, domain));
    ASSERT_EQ(1000, c.EndFace());
    ASSERT_NE(nullptr, plane->GetOwner());
    EXPECT_TRUE(plane->GetOwner()->IsKindOf(GK_TYPE_CFACE));
    EXPECT_EQ(plane, b->GetSurfacePointer());
    GkFace* third = c.StartFace(2);
    ASSERT_EQ(1000, c.SetFaceSurface(plane, domain)); // joins the composite
    ASSERT_EQ(1000, c.EndFace());
    // Orientation 2 has no second shell to refer to here, since no region was opened, so the
    // upward side lies in the single shell as well.
    EXPECT_EQ(first, third->GetUpwardFaceuse()->GetShell());
    ASSERT_EQ(1000, c.EndShell(0));
    ASSERT_EQ(1000, c.EndBrep());
    delete brep;
}

// First tries the calls with nothing open, then opens one level at a time and checks that an outer
// level cannot be ended while an inner one is open. Refused calls must leave the state as it was,
// because the same constructor goes on to finish a valid B-rep.
TEST(BrepConstructor, CallsOutOfOrderAreRefused)
{
    GkBrepConstructor c;
    GkShell* s1 = nullptr;
    GkShell* s2 = nullptr;
    ReportCapture capture;
    // Nothing open.
    EXPECT_EQ(1001, c.EndBrep());
    EXPECT_EQ(nullptr, c.StartRegion(0, nullptr));
    EXPECT_EQ(1001, c.StartShell(s1, s2));
    EXPECT_EQ(nullptr, c.StartFace(1));
    EXPECT_EQ(nullptr, c.StartLoop());
    EXPECT_EQ(nullptr, c.StartAndEndSingleVertexLoop(GkVector3d(0, 0, 0)));
    EXPECT_EQ(nullptr, c.StartEdge(1, nullptr, nullptr, nullptr));
    EXPECT_EQ(1001, c.SetEdgeCurve(nullptr, 0));
    EXPECT_EQ(1001, c.SetLimits(ParameterNode(0), ParameterNode(1)));
    EXPECT_EQ(1001, c.EndEdge());
    EXPECT_EQ(1001, c.EndLoop());
    EXPECT_EQ(1001, c.EndFace());
    EXPECT_EQ(1001, c.EndShell(0));
    EXPECT_EQ(1001, c.EndRegion());
    EXPECT_EQ(1001, c.SetFaceSurface(nullptr, GkExtent2d()));

    GkBrep* brep = c.StartBrep(ctx, 1e-6);
    ASSERT_NE(nullptr, brep);
    EXPECT_EQ(nullptr, c.StartBrep(ctx, 1e-6));
    ASSERT_NE(nullptr, c.StartRegion(0, nullptr));
    EXPECT_EQ(nullptr, c.StartRegion(0, nullptr));
    ASSERT_EQ(1000, c.StartShell(s1, s2));
    EXPECT_EQ(1001, c.StartShell(s1, s2));
    EXPECT_EQ(1001, c.EndRegion()); // a shell is open
    ASSERT_NE(nullptr, c.StartFace(1));
    EXPECT_EQ(1001, c.EndShell(0)); // a face is open
    ASSERT_NE(nullptr, c.StartLoop());
    EXPECT_EQ(1001, c.EndFace()); // a loop is open
    EXPECT_EQ(1001, c.EndBrep());
    EXPECT_EQ(1001, c.EndLoop()); // no edge yet
    EXPECT_EQ(1001, c.EndEdge());
    ASSERT_NE(nullptr, c.StartEdge(1, nullptr, nullptr, nullptr));
    EXPECT_EQ(1001, c.SetLimits(ParameterNode(0), ParameterNode(1))); // no curve
    // Ending an edge that has no curve succeeds, and the edge stays current: the calls below still
    // give it a curve and limits and end it a second time.
    EXPECT_EQ(1000, c.EndEdge());
    // Closed properly, the loop's uses reach vertices the B-rep frees.
    GkBSplineCurve* circle = nullptr;
    GkAxis2Placement base;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, base, 1.0, 0.0, 360.0, (GkNurbCircleParam)0, circle));
    ASSERT_EQ(1000, c.SetEdgeCurve(circle, 0));
    GkExtent1d const natural = circle->GetNaturalInterval();
    ASSERT_EQ(1000, c.SetLimits(ParameterNode(natural.GetMin()), ParameterNode(natural.GetMax())));
    ASSERT_EQ(1000, c.EndEdge());
    ASSERT_EQ(1000, c.EndLoop());
    ASSERT_EQ(1000, c.EndFace());
    ASSERT_EQ(1000, c.EndShell(0));
    ASSERT_EQ(1000, c.EndRegion());
    ASSERT_EQ(1000, c.EndBrep());
    // The open region gives two regions and two shells, although a single face does not enclose
    // anything.
    EXPECT_EQ(1000, brep->ValidateCounts(1, 1, 1, 0, 1, 0, 2, 2));
    delete brep;
}

// A zero tolerance is reported once with 1005 but is not refused: the B-rep is still made, and it
// can be ended while empty.
TEST(BrepConstructor, StartBrepAssertsATinyTolerance)
{
    GkBrepConstructor c;
    ReportCapture capture;
    GkBrep* brep = c.StartBrep(ctx, 0.0);
    ASSERT_NE(nullptr, brep);
    EXPECT_EQ(1, capture.Count(1005));
    EXPECT_EQ(1000, c.EndBrep());
    delete brep;
}

} // namespace

// Compares measured areas and volumes with known ones. A box of side 2 has 6 * 4 = 24 and 8, and
// its flat faces are met exactly apart from rounding.
TEST(BrepProperties, PlanarAndCurvedFacesAreMeasuredThroughTheirMeshes)
{
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx, 2.0));
    ASSERT_NE(nullptr, box);
    double area = 0.0;
    double volume = 0.0;
    GkVector3d centroid;
    GkVector3d moments[6];
    ASSERT_EQ(1000, box->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, moments, 0.0, 0.0, 0.0, 20.0,
                                           0.0));
    EXPECT_NEAR(24.0, area, 1e-12);
    EXPECT_NEAR(8.0, volume, 1e-12);
    delete box;

    GkBrep* cylinder = BuildBrep(ctx, CylinderFaceSpec(ctx));
    ASSERT_NE(nullptr, cylinder);
    // An open tube of radius 1 and height 1 as a sheet of thickness 0.1:
    // its circles are cut every 20 degrees at most, so the area lies
    // between the 18-gon's and the exact one.
    const double pi = 3.14159265358979323846;
    ASSERT_EQ(1000, cylinder->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, moments, 0.1, 0.0, 0.0,
                                                20.0, 0.0));
    EXPECT_LE(area, 2 * pi * (1.0 + 1e-9));
    // Eighteen chords of a unit circle, each 2 * sin(10 degrees) long, give about 6.251 against
    // the exact 6.283. The factors around 1 leave room for rounding.
    EXPECT_GE(area, 36.0 * std::sin(pi / 18.0) * (1.0 - 1e-9));
    // An open sheet encloses nothing, so its volume is its area times the thickness of 0.1 passed
    // above. It is compared with the measured area, not the exact one, so the error of the mesh
    // cancels out.
    EXPECT_NEAR(0.1 * area, volume, 1e-12);
    EXPECT_NEAR(0.0, std::hypot(centroid.x, centroid.y), 1e-9);
    EXPECT_NEAR(0.5, centroid.z, 1e-9);
    delete cylinder;
}
