// Point and curve classification against faces: the unit square's point
// table, points in space, corners entered along and against their sector,
// lines across a square with a hole (in, out and on pieces with their
// parameters), face intersection and cutting curves by a face; the two
// corners a hole wall's seam vertex has on the wall, told apart by the side a
// curve leaves to.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkCurveClass.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <memory>

namespace {

using namespace gktest;

GkFace* FirstFace(GkContext const& ctx, GkBrep* brep)
{
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    return faces.GetSize() ? faces[0] : nullptr;
}

// The vertex at a point, or null.
GkVertex* VertexAt(GkContext const& ctx, GkBrep* brep, GkVector3d const& p)
{
    GkTA<GkVertex*> vertices(ctx);
    brep->GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if ((vertices[i]->GetPoint() - p).Length() < 1e-9)
            return vertices[i];
    return nullptr;
}

// The edge between two points, or null.
GkEdge* EdgeBetween(GkContext const& ctx, GkBrep* brep, GkVector3d const& a, GkVector3d const& b)
{
    GkVertex* va = VertexAt(ctx, brep, a);
    GkVertex* vb = VertexAt(ctx, brep, b);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVertex* s = edges[i]->GetVertex();
        GkVertex* e = edges[i]->GetOtherVertex(s);
        if ((s == va && e == vb) || (s == vb && e == va))
            return edges[i];
    }
    return nullptr;
}

class FaceClassify : public ::testing::Test {
protected:
    void Build(TopoImageSpec (*make)(GkContext const&))
    {
        spec = make(ctx);
        brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        face = FirstFace(ctx, brep);
        ASSERT_NE(nullptr, face);
    }
    void TearDown() override { delete brep; }

    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
    GkBrep* brep = nullptr;
    GkFace* face = nullptr;
};

struct PointCase {
    GkVector2d uv;
    int findBoundary;
    GkPointClassType code;
    GkVector3d edgeFrom, edgeTo; // for 103
    GkVector3d vertex;           // for 104
    double t;                    // edge parameter for 103
};

TEST_F(FaceClassify, UnitSquarePointTable)
{
    Build(LaminaSquareSpec);
    const GkVector3d o(0, 0, 0), x(1, 0, 0), xy(1, 1, 0), y(0, 1, 0);
    const PointCase cases[] = {
        {GkVector2d(0.5, 0.5), 0, 102, o, o, o, 0},
        {GkVector2d(0.3, 0.8), 1, 102, o, o, o, 0},
        {GkVector2d(0.99, 0.02), 0, 102, o, o, o, 0},
        {GkVector2d(0.5, 0.0), 1, 103, o, x, o, 0.5},
        {GkVector2d(1.0, 0.25), 1, 103, x, xy, o, 0.25},
        {GkVector2d(0.0, 0.0), 1, 104, o, o, o, 0},
        {GkVector2d(1.0, 1.0), 1, 104, o, o, xy, 0},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uv.x << ", " << c.uv.y << " boundary " << c.findBoundary);
        for (int uvRay = 1; uvRay >= 0; --uvRay) {
            GkPointClass result;
            ASSERT_EQ(1000, face->PointClassify(c.uv, c.findBoundary, uvRay, result));
            ASSERT_EQ(c.code, result.GetPointClass()) << "uv ray " << uvRay;
            if (c.code == 102) {
                EXPECT_EQ(face, result.GetObject());
            }
            if (c.code == 103) {
                GkEdge* edge = EdgeBetween(ctx, brep, c.edgeFrom, c.edgeTo);
                ASSERT_NE(nullptr, edge);
                EXPECT_EQ(edge, result.GetObject());
                GkVector3d at;
                ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(result.GetTParam(), at));
                EXPECT_NEAR(0.0, (at - GkVector3d(c.uv.x, c.uv.y, 0)).Length(), 1e-6);
            }
            if (c.code == 104) {
                EXPECT_EQ(VertexAt(ctx, brep, c.vertex), result.GetObject());
            }
        }
    }
}

TEST_F(FaceClassify, PointsInAHoleAreOutside)
{
    Build(FaceWithHoleSpec);
    struct Row {
        GkVector2d uv;
        GkPointClassType code;
    };
    const Row rows[] = {
        {GkVector2d(0.5, 0.5), 102}, {GkVector2d(1.5, 1.5), 100}, {GkVector2d(1.2, 1.9), 100},
        {GkVector2d(2.5, 1.5), 102}, {GkVector2d(1.5, 2.5), 102}, {GkVector2d(0.2, 2.9), 102},
    };
    for (const Row& r : rows) {
        for (int uvRay = 1; uvRay >= 0; --uvRay) {
            GkPointClass result;
            ASSERT_EQ(1000, face->PointClassify(r.uv, 0, uvRay, result));
            EXPECT_EQ(r.code, result.GetPointClass()) << r.uv.x << ", " << r.uv.y << " uv ray " << uvRay;
        }
    }
}

TEST_F(FaceClassify, PointsInSpace)
{
    Build(LaminaSquareSpec);
    struct Row {
        GkVector3d p;
        double tolerance;
        int findBoundary;
        long status;
        GkPointClassType code;
    };
    const Row rows[] = {
        {GkVector3d(0.5, 0.5, 0.0), 1e-6, 0, 1000, 102},
        {GkVector3d(0.25, 0.75, 0.1), 0.2, 0, 1000, 102}, // projects straight down
        {GkVector3d(0.5, 0.0, 0.0), 1e-6, 1, 1000, 103},
        {GkVector3d(1.0, 1.0, 0.0), 1e-6, 1, 1000, 104},
        // The plane ends with the face: nothing to project onto.
        {GkVector3d(3.0, 3.0, 0.0), 1e-6, 0, 1001, 100},
    };
    for (const Row& r : rows) {
        GkPointClass result;
        result.SetPointClass(107);
        EXPECT_EQ(r.status, face->Point3DClassify(r.p, r.tolerance, r.findBoundary, result))
            << r.p.x << ", " << r.p.y << ", " << r.p.z;
        EXPECT_EQ(r.code, result.GetPointClass()) << r.p.x << ", " << r.p.y << ", " << r.p.z;
    }
}

// A point of the holed plate in space gets the record the face's ray gives
// at its uv, whole: on the face (no uv carried), or, in the hole, the empty
// class. Points within a hair of the hole's edge, which the trims' parity
// cannot tell, are the ray's: the empty class on either side.
TEST_F(FaceClassify, PointsInSpaceOnAndOffAHoledPlate)
{
    Build(FaceWithHoleSpec);
    struct Row {
        GkVector3d p;
        GkPointClassType code;
    };
    const Row rows[] = {
        {GkVector3d(0.5, 0.5, 0.0), 102},  {GkVector3d(2.5, 1.5, 1e-7), 102}, {GkVector3d(1.5, 2.5, 0.0), 102},
        {GkVector3d(1.5, 1.5, 0.0), 100},  {GkVector3d(1.2, 1.9, -1e-7), 100}, {GkVector3d(1.999, 1.5, 0.0), 100},
        {GkVector3d(2.001, 1.5, 0.0), 102}, {GkVector3d(1.5, 1.0 + 1e-9, 0.0), 100},
        {GkVector3d(1.5, 1.0 - 1e-9, 0.0), 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.p.x << ", " << r.p.y << ", " << r.p.z);
        GkPointClass result;
        result.SetPointClass(107);
        result.SetTParam(7.0);
        ASSERT_EQ(1000, face->Point3DClassify(r.p, 1e-6, 0, result));
        GkPointClass ray;
        ASSERT_EQ(1000, face->PointClassify(GkVector2d(r.p.x, r.p.y), 0, 0, ray));
        EXPECT_EQ(r.code, result.GetPointClass());
        EXPECT_EQ(ray.GetPointClass(), result.GetPointClass());
        EXPECT_EQ(ray.GetObject(), result.GetObject());
        EXPECT_EQ(r.code == 102 ? static_cast<GkObject*>(face) : nullptr, result.GetObject());
        EXPECT_EQ(ray.GetDeviation(), result.GetDeviation());
        EXPECT_EQ(ray.GetTParam(), result.GetTParam());
        EXPECT_EQ(ray.GetUVParam().x, result.GetUVParam().x);
        EXPECT_EQ(ray.GetUVParam().y, result.GetUVParam().y);
        EXPECT_EQ(0.0, result.GetTParam());
    }
}

TEST_F(FaceClassify, VertexSectorAlongAndAgainstACorner)
{
    Build(LaminaSquareSpec);
    GkVertex* corner = VertexAt(ctx, brep, GkVector3d(0, 0, 0));
    ASSERT_NE(nullptr, corner);
    struct Row {
        GkVector3d to;
        bool inside;
    };
    const Row rows[] = {
        {GkVector3d(1, 1, 0), true},    // along the bisector into the corner
        {GkVector3d(-1, -1, 0), false}, // along the outer bisector
        {GkVector3d(1, 0.1, 0), true},
        {GkVector3d(-1, 0.5, 0), false},
    };
    for (const Row& r : rows) {
        std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 0, 0), r.to));
        std::unique_ptr<GkBSplineCurve> uvLine(Line(ctx, GkVector3d(0, 0, 0), r.to, 2));
        const GkExtent1d range = line->GetNaturalInterval();
        for (int withUV = 0; withUV < 2; ++withUV) {
            GkVertexuse* sector = nullptr;
            int unsure = -1;
            ASSERT_EQ(1000, face->FindVertexSector(corner, withUV ? *uvLine : *line, nullptr, range.GetMin(), 1, 1e-6,
                                                   1, sector, unsure));
            EXPECT_EQ(r.inside, sector != nullptr) << r.to.x << ", " << r.to.y << " uv " << withUV;
            if (sector) {
                EXPECT_EQ(corner, sector->GetVertex());
            }
        }
        // Arriving at the corner from the far end: direction 2 from the top.
        std::unique_ptr<GkBSplineCurve> back(Line(ctx, r.to, GkVector3d(0, 0, 0)));
        GkVertexuse* sector = nullptr;
        int unsure = 0;
        ASSERT_EQ(1000, face->FindVertexSector(corner, *back, nullptr, back->GetNaturalInterval().GetMax(), 2, 1e-6, 1,
                                               sector, unsure));
        EXPECT_EQ(r.inside, sector != nullptr);
    }
    ReportCapture capture;
    GkVertexuse* sector = nullptr;
    int unsure = 0;
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0)));
    EXPECT_EQ(1006, face->FindVertexSector(nullptr, *line, nullptr, 0.0, 1, 1e-6, 1, sector, unsure));
}

// The wall of a hole through the box runs once round from its seam: at the
// top of the seam it has one corner on each side, and a curve leaving down the
// wall belongs to the corner on the side it turns to; one leaving up the wall
// belongs to neither.
TEST(FaceClassifyWall, SeamVertexCornerBySide)
{
    GkContext ctx{1000, 200, 200, 200};
    const double r = 0.5;
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, r));
    ASSERT_TRUE(holed);
    GkTA<GkFace*> faces(ctx);
    holed->GetFaces(faces);
    GkFace* wall = nullptr;
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (faces[i]->GetSurface() && faces[i]->GetSurface()->GetType() == 15013)
            wall = faces[i];
    ASSERT_NE(nullptr, wall);
    const GkVector3d top(r, 0.0, 1.0);
    GkVertex* vertex = VertexAt(ctx, holed.get(), top);
    ASSERT_NE(nullptr, vertex);

    // The corners on the wall, by the side of the domain they sit on, and the
    // way into the wall from each.
    const GkExtent2d domain = wall->GetUVDomain();
    GkTA<GkVertexuse*> uses(ctx);
    vertex->GetVertexuses(uses);
    GkVertexuse* low = nullptr;
    GkVertexuse* high = nullptr;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        if (uses[i]->GetFaceuse() != wall->GetUpwardFaceuse())
            continue;
        GkVector2d uv;
        ASSERT_EQ(1000, uses[i]->ComputeUVPoint(uv));
        // The wall turns round the axis along its second parameter.
        if (std::fabs(uv.y - domain.GetMin().y) < 1e-9)
            low = uses[i];
        else if (std::fabs(uv.y - domain.GetMax().y) < 1e-9)
            high = uses[i];
    }
    ASSERT_NE(nullptr, low);
    ASSERT_NE(nullptr, high);
    GkVector2d lowUV, highUV;
    ASSERT_EQ(1000, low->ComputeUVPoint(lowUV));
    ASSERT_EQ(1000, high->ComputeUVPoint(highUV));
    GkVector3d a, b;
    ASSERT_EQ(1000, wall->GetSurface()->EvaluatePoint(GkVector2d(lowUV.x, lowUV.y + 1e-6), a));
    ASSERT_EQ(1000, wall->GetSurface()->EvaluatePoint(lowUV, b));
    GkVector3d towardLow = a - b;
    ASSERT_EQ(1000, towardLow.Unitize());
    // Round the axis from the seam the wall's tangent is along y.
    EXPECT_NEAR(0.0, towardLow.x, 1e-4);
    EXPECT_NEAR(0.0, towardLow.z, 1e-12);
    const GkVector3d down(0.0, 0.0, -1.0);

    struct Row {
        GkVector3d direction;
        GkVertexuse* corner;
    };
    const Row rows[] = {
        {towardLow + down, low},
        {-1.0 * towardLow + down, high},
        {towardLow + 0.2 * down, low},
        {-1.0 * towardLow + 3.0 * down, high},
        {towardLow - down, nullptr},
        {-1.0 * towardLow - down, nullptr},
    };
    for (const Row& row : rows) {
        std::unique_ptr<GkBSplineCurve> line(Line(ctx, top, top + 0.1 * row.direction));
        GkVertexuse* sector = nullptr;
        int unsure = -1;
        ASSERT_EQ(1000, wall->FindVertexSector(vertex, *line, nullptr, line->GetNaturalInterval().GetMin(), 1, 1e-6,
                                               1, sector, unsure));
        EXPECT_EQ(row.corner, sector) << row.direction.x << ", " << row.direction.y << ", " << row.direction.z;
        EXPECT_EQ(0, unsure);
        // Arriving along the same line from its far end picks the same corner.
        std::unique_ptr<GkBSplineCurve> back(Line(ctx, top + 0.1 * row.direction, top));
        ASSERT_EQ(1000, wall->FindVertexSector(vertex, *back, nullptr, back->GetNaturalInterval().GetMax(), 2, 1e-6,
                                               1, sector, unsure));
        EXPECT_EQ(row.corner, sector) << row.direction.x << ", " << row.direction.y << ", " << row.direction.z;
    }
}

// Curves leaving a point inside the hole's top rim, by the side they turn
// to, on the wall and on the cube's top around the hole: down along the wall
// (or across it at a slant) they enter the wall, up they leave it, whether
// the curve runs on the surface or off it; on the top they enter it going
// away from the axis and leave it into the hole. A curve nearly along the
// rim is decided by stepping along it, and one ending within a few
// tolerances of the rim leaves the answer unsure. Arriving along the same
// curve from its far end gives the same side.
TEST(FaceClassifyWall, CurveLeavingTheRimBySide)
{
    GkContext ctx{1000, 200, 200, 200};
    const double r = 0.5;
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, r));
    ASSERT_TRUE(holed);
    GkTA<GkFace*> faces(ctx);
    holed->GetFaces(faces);
    GkFace* wall = nullptr;
    GkFace* top = nullptr;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        const GkSurface* surface = faces[i]->GetSurface();
        GkVector3d p;
        ASSERT_EQ(1000, surface->EvaluatePoint(faces[i]->GetUVDomain().GetMin(), p));
        if (surface->GetType() == 15013)
            wall = faces[i];
        else if (surface->GetType() == 15011 && std::fabs(p.z - 1.0) < 1e-12) {
            GkVector3d q;
            ASSERT_EQ(1000, surface->EvaluatePoint(faces[i]->GetUVDomain().GetMax(), q));
            if (std::fabs(q.z - 1.0) < 1e-12)
                top = faces[i];
        }
    }
    ASSERT_NE(nullptr, wall);
    ASSERT_NE(nullptr, top);
    GkTA<GkEdge*> edges(ctx);
    wall->GetEdges(edges);
    GkEdge* rim = nullptr;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVector3d p;
        const GkEdge* e = edges[i];
        ASSERT_EQ(1000, e->GetCurve()->EvaluatePoint(e->GetInterval().Evaluate(0.5), p));
        if (std::fabs(p.z - 1.0) < 1e-12 && std::fabs(std::hypot(p.x, p.y) - r) < 1e-12)
            rim = edges[i];
    }
    ASSERT_NE(nullptr, rim);
    const double t = rim->GetInterval().Evaluate(0.3);
    GkVector3d d[2];
    ASSERT_EQ(1000, rim->GetCurve()->Evaluate(t, 1, 0, d));
    const GkVector3d at = d[0];
    GkVector3d along = d[1];
    ASSERT_EQ(1000, along.Unitize());
    const GkVector3d down(0.0, 0.0, -1.0);
    GkVector3d toAxis = GkVector3d(0.0, 0.0, at.z) - at;
    ASSERT_EQ(1000, toAxis.Unitize());
    const GkVector3d out = -1.0 * toAxis;
    const double tolerance = 1e-6;

    struct Row {
        const GkFace* face;
        GkVector3d direction;
        double length;
        int inside, unsure;
    };
    const Row rows[] = {
        {wall, down, 0.5, 1, 0},                      // a ruling of the wall
        {wall, -1.0 * down, 0.5, 0, 0},               // up, off the solid's top
        {wall, down + along, 0.1, 1, 0},              // slanting down either way
        {wall, down - 1.7 * along, 0.1, 1, 0},        //
        {wall, along - 0.7 * down, 0.1, 0, 0},        // slanting up
        {wall, down + 0.3 * toAxis, 0.1, 1, 0},       // down, off the surface into the hole
        {wall, along + 0.2 * down, 0.1, 1, 0},        // nearly along the rim: stepped
        {wall, -1.0 * along - 0.2 * down, 0.1, 0, 0}, //
        {wall, down, 3.0 * tolerance, 1, 1},          // ending before the first step
        {top, out, 0.3, 1, 0},                        // away from the hole
        {top, toAxis, 0.3, 0, 0},                     // into it
        {top, out - 1.5 * along, 0.1, 1, 0},          // slanting either way
        {top, toAxis + along, 0.1, 0, 0},             //
        {top, out + 0.4 * down, 0.1, 1, 0},           // off the plane, below it
        {top, along + 0.2 * out, 0.1, 1, 0},          // nearly along the rim: stepped
        {top, out, 3.0 * tolerance, 1, 1},            // ending before the first step
    };
    for (const Row& row : rows) {
        GkVector3d u = row.direction;
        ASSERT_EQ(1000, u.Unitize());
        SCOPED_TRACE(testing::Message() << (row.face == wall ? "wall " : "top ") << u.x << ", " << u.y << ", "
                                        << u.z << " length " << row.length);
        std::unique_ptr<GkBSplineCurve> line(Line(ctx, at, at + row.length * u));
        int inside = -1, unsure = -1;
        ASSERT_EQ(1000, row.face->EdgeCurveOnClassify(rim, t, *line, line->GetNaturalInterval(), 1, tolerance,
                                                      inside, unsure));
        EXPECT_EQ(row.inside, inside);
        EXPECT_EQ(row.unsure, unsure);
        std::unique_ptr<GkBSplineCurve> back(Line(ctx, at + row.length * u, at));
        ASSERT_EQ(1000, row.face->EdgeCurveOnClassify(rim, t, *back, back->GetNaturalInterval(), 2, tolerance,
                                                      inside, unsure));
        EXPECT_EQ(row.inside, inside);
        EXPECT_EQ(row.unsure, unsure);
    }
}

struct Piece {
    double from, to; // as fractions of the line
    GkPointClassType interior;
};

void ExpectPieces(const GkCurveClass& cc, const std::vector<Piece>& pieces, const GkExtent1d& range)
{
    ASSERT_EQ(pieces.size(), cc.GetSize());
    for (unsigned long i = 0; i < cc.GetSize(); ++i) {
        EXPECT_NEAR(range.Evaluate(pieces[i].from), cc[i].m_sExtent.GetMin(), 1e-7) << "piece " << i;
        EXPECT_NEAR(range.Evaluate(pieces[i].to), cc[i].m_sExtent.GetMax(), 1e-7) << "piece " << i;
        EXPECT_EQ(pieces[i].interior, cc[i].m_sInteriorClass.GetPointClass()) << "piece " << i;
    }
}

TEST_F(FaceClassify, LineAcrossAHoleInParameterSpaceAndInSpace)
{
    Build(FaceWithHoleSpec);
    // v = 1.5 from u = -1 to u = 4: out, in, out (the hole), in, out.
    const std::vector<Piece> across = {
        {0.0, 0.2, 100}, {0.2, 0.4, 102}, {0.4, 0.6, 100}, {0.6, 0.8, 102}, {0.8, 1.0, 100}};
    {
        std::unique_ptr<GkBSplineCurve> uv(Line(ctx, GkVector3d(-1, 1.5, 0), GkVector3d(4, 1.5, 0), 2));
        GkCurveClass cc(uv.get(), uv->GetNaturalInterval(), uv.get(), 1e-6, 0, nullptr);
        ASSERT_EQ(1000, face->CurveOnClassify(1, cc, 0, nullptr));
        ExpectPieces(cc, across, uv->GetNaturalInterval());
        // The breakpoints lie on the edges at their middles.
        EXPECT_EQ(103, cc[1].m_sStartClass.GetPointClass());
        EXPECT_EQ(EdgeBetween(ctx, brep, GkVector3d(0, 0, 0), GkVector3d(0, 3, 0)), cc[1].m_sStartClass.GetObject());
        EXPECT_NEAR(0.5, cc[1].m_sStartClass.GetTParam(), 1e-9);
        EXPECT_EQ(EdgeBetween(ctx, brep, GkVector3d(1, 1, 0), GkVector3d(1, 2, 0)), cc[1].m_sEndClass.GetObject());
    }
    {
        std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(-1, 1.5, 0), GkVector3d(4, 1.5, 0)));
        GkCurveClass cc(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
        ASSERT_EQ(1000, face->CurveOnClassify(1, cc, 0, nullptr));
        ExpectPieces(cc, across, line->GetNaturalInterval());
    }
    {
        // Through two corners of the hole along its diagonal, starting inside.
        std::unique_ptr<GkBSplineCurve> uv(Line(ctx, GkVector3d(0.5, 0.5, 0), GkVector3d(2.5, 2.5, 0), 2));
        GkCurveClass cc(uv.get(), uv->GetNaturalInterval(), uv.get(), 1e-6, 0, nullptr);
        ASSERT_EQ(1000, face->CurveOnClassify(1, cc, 0, nullptr));
        ExpectPieces(cc, {{0.0, 0.25, 102}, {0.25, 0.75, 100}, {0.75, 1.0, 102}}, uv->GetNaturalInterval());
        EXPECT_EQ(104, cc[1].m_sStartClass.GetPointClass());
        EXPECT_EQ(VertexAt(ctx, brep, GkVector3d(1, 1, 0)), cc[1].m_sStartClass.GetObject());
        EXPECT_EQ(VertexAt(ctx, brep, GkVector3d(2, 2, 0)), cc[1].m_sEndClass.GetObject());
    }
    {
        // Along the hole's lower edge: on the edge between its corners.
        std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0.5, 1, 0), GkVector3d(2.5, 1, 0)));
        GkCurveClass cc(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
        ASSERT_EQ(1000, face->CurveOnClassify(1, cc, 0, nullptr));
        ExpectPieces(cc, {{0.0, 0.25, 102}, {0.25, 0.75, 103}, {0.75, 1.0, 102}}, line->GetNaturalInterval());
        EXPECT_EQ(EdgeBetween(ctx, brep, GkVector3d(1, 1, 0), GkVector3d(2, 1, 0)), cc[1].m_sInteriorClass.GetObject());
    }
}

TEST_F(FaceClassify, IsoLinesAcrossAHoleGiveTwoPieces)
{
    Build(FaceWithHoleSpec);
    GkTA<unsigned long> counts(ctx);
    GkTA<GkVector3d> points(ctx);
    GkTA<GkBSplineCurve*> curves(ctx);
    ASSERT_EQ(1000, face->ExtractUVCurves(ctx, face->GetSurface(), GkVector2d(1.5, 0), GkVector2d(1.5, 3), 1e-3, 15.0,
                                          counts, &points, &curves));
    ASSERT_EQ(2u, counts.GetSize());
    ASSERT_EQ(2u, curves.GetSize());
    const double ends[2][2] = {{0, 1}, {2, 3}};
    for (int k = 0; k < 2; ++k) {
        const GkExtent1d range = curves[k]->GetNaturalInterval();
        GkVector3d a, b;
        ASSERT_EQ(1000, curves[k]->EvaluatePoint(range.GetMin(), a));
        ASSERT_EQ(1000, curves[k]->EvaluatePoint(range.GetMax(), b));
        EXPECT_NEAR(0.0, (a - GkVector3d(1.5, ends[k][0], 0)).Length(), 1e-6);
        EXPECT_NEAR(0.0, (b - GkVector3d(1.5, ends[k][1], 0)).Length(), 1e-6);
        delete curves[k];
    }
    EXPECT_EQ(points.GetSize(), counts[0] + counts[1]);
}

TEST_F(FaceClassify, CuttingCurvesByTheFace)
{
    Build(FaceWithHoleSpec);
    GkTA<GkCurve*> input(ctx);
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(-1, 1.5, 0), GkVector3d(4, 1.5, 0)));
    std::unique_ptr<GkBSplineCurve> outside(Line(ctx, GkVector3d(-1, 5, 0), GkVector3d(4, 5, 0)));
    input.Add(line.get());
    input.Add(outside.get());
    GkTA<GkCurve*> pieces(ctx);
    pieces.Add(nullptr); // emptied on success
    const double tolerance = 1e-6;
    ASSERT_EQ(1000, face->CreateCurvesByTrimming(ctx, &tolerance, &input, nullptr, &pieces, nullptr, 0));
    ASSERT_EQ(2u, pieces.GetSize());
    double lengths = 0.0;
    for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
        lengths += pieces[i]->ApproximateLength(pieces[i]->GetNaturalInterval(), 4);
        delete pieces[i];
    }
    EXPECT_NEAR(2.0, lengths, 1e-6);

    ReportCapture capture;
    EXPECT_EQ(1005, face->CreateCurvesByTrimming(ctx, nullptr, nullptr, nullptr, &pieces, nullptr, 0));
    EXPECT_EQ(1, capture.Count(1005));
}

// Two lamina squares: the unit square in z = 0 and an upright square in
// x = 0.5 over y in [0.25, 0.75], z in [-1, 1]; they cross along
// y in [0.25, 0.75] on the line x = 0.5, z = 0.
TopoImageSpec CrossingSquaresSpec(GkContext const& context)
{
    TopoImageSpec spec;
    spec.points = {GkVector3d(0, 0, 0),       GkVector3d(1, 0, 0),       GkVector3d(1, 1, 0),
                   GkVector3d(0, 1, 0),       GkVector3d(0.5, 0.25, -1), GkVector3d(0.5, 0.75, -1),
                   GkVector3d(0.5, 0.75, 1), GkVector3d(0.5, 0.25, 1)};
    AddRingEdges(context, spec, {0, 1, 2, 3});
    AddRingEdges(context, spec, {4, 5, 6, 7});
    spec.faces.push_back(PlanarFace(context, spec, {0, 1, 2, 3}));
    spec.faces.push_back(PlanarFace(context, spec, {4, 5, 6, 7}));
    return spec;
}

TEST_F(FaceClassify, CrossingSquaresIntersect)
{
    Build(CrossingSquaresSpec);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    ASSERT_EQ(2u, faces.GetSize());
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkCurve*> uvCurves(ctx);
    GkTA<GkCurve*> otherUVCurves(ctx);
    GkTA<GkVector3d> points(ctx);
    GkTA<GkCurveClass*> classes(ctx);
    GkTA<GkCurveClass*> otherClasses(ctx);
    ASSERT_EQ(1000, faces[0]->FaceIntersect(ctx, faces[1], 1e-6, 1.0, curves, &uvCurves, &otherUVCurves, &points,
                                            &classes, &otherClasses));
    ASSERT_EQ(1u, curves.GetSize());
    // Two planes meet in a straight line that carries no UV curves.
    EXPECT_EQ(0u, uvCurves.GetSize());
    EXPECT_EQ(0u, otherUVCurves.GetSize());
    const GkExtent1d range = curves[0]->GetNaturalInterval();
    GkVector3d a, b;
    ASSERT_EQ(1000, curves[0]->EvaluatePoint(range.GetMin(), a));
    ASSERT_EQ(1000, curves[0]->EvaluatePoint(range.GetMax(), b));
    if (a.y > b.y)
        std::swap(a, b);
    EXPECT_NEAR(0.0, (a - GkVector3d(0.5, 0.25, 0)).Length(), 1e-5);
    EXPECT_NEAR(0.0, (b - GkVector3d(0.5, 0.75, 0)).Length(), 1e-5);
    // The classifications keep their curves alive and take them along.
    ASSERT_EQ(1u, classes.GetSize());
    ASSERT_EQ(1u, otherClasses.GetSize());
    EXPECT_NE(nullptr, classes[0]->GetCurve());
    GkVector3d p;
    EXPECT_EQ(1000, otherClasses[0]->GetCurve()->EvaluatePoint(otherClasses[0]->GetInterval().GetMin(), p));
    for (GkTA<GkCurve*>* list : {&curves, &uvCurves, &otherUVCurves})
        for (unsigned long i = 0; i < list->GetSize(); ++i)
            delete (*list)[i];
    delete classes[0];
    delete otherClasses[0];

    // Without classification outputs nothing stays behind (the leak check
    // of the sanitizer build sees to it).
    ASSERT_EQ(1000, faces[0]->FaceIntersect(ctx, faces[1], 1e-6, 1.0, curves, nullptr, nullptr, nullptr, nullptr,
                                            nullptr));
    ASSERT_EQ(1u, curves.GetSize());
    delete curves[0];
}

TEST_F(FaceClassify, CylinderWithASeam)
{
    Build(CylinderFaceSpec);
    const GkExtent2d domain = face->GetUVDomain();
    struct Row {
        double fu, fv; // fractions of the domain
        int findBoundary;
        GkPointClassType code;
    };
    const Row rows[] = {
        {0.5, 0.5, 0, 102}, {0.1, 0.9, 0, 102}, {0.93, 0.2, 0, 102}, {0.5, 0.0, 1, 103}, {0.0, 0.5, 1, 103},
    };
    for (const Row& r : rows) {
        const GkVector2d uv(domain.GetMin().x + r.fu * domain.GetSize().x, domain.GetMin().y + r.fv * domain.GetSize().y);
        for (int uvRay = 1; uvRay >= 0; --uvRay) {
            GkPointClass result;
            ASSERT_EQ(1000, face->PointClassify(uv, r.findBoundary, uvRay, result)) << r.fu << ", " << r.fv;
            EXPECT_EQ(r.code, result.GetPointClass()) << r.fu << ", " << r.fv << " uv ray " << uvRay;
        }
    }
}

} // namespace
