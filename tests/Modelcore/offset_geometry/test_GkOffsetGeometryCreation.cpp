// The offset geometry creation: the surfaces of offset faces, the closing
// surfaces along edges and at vertices, and the local operation's given
// surfaces.

#include "support/GkSlotIndex.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkOffsetExecutive.h"
#include "GkOffsetGeometryCreation.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace gktest;

namespace {

// Each test gets its own instance, so the context is built before the body runs and destroyed
// after it. Whatever a test allocates in the context has to be deleted inside the body. The tests
// build a small solid, pick a face, edgeuse or vertex out of it by geometry, call the offset
// creation on it and then measure the surface that comes back by sampling points.
class OffsetGeometry : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

// Every point of the surface over a 7 x 7 grid of its natural domain.
std::vector<GkVector3d> Samples(GkSurface const& surface)
{
    std::vector<GkVector3d> points;
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    // Both ends are included: i = 0 gives the domain's minimum and i = 6 its maximum, so the
    // boundary of a surface is tested as well as its inside. On a domain from 0 to 2, i = 3 gives
    // 1. The u index runs slowest, and this order matters where two sample lists are compared
    // entry by entry.
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            GkVector2d const uv(domain.GetMin().x + (domain.GetMax().x - domain.GetMin().x) * i / 6.0,
                                domain.GetMin().y + (domain.GetMax().y - domain.GetMin().y) * j / 6.0);
            GkVector3d p;
            // A fatal assertion cannot be used in a function that returns a value. After a failure
            // the point is still added, so the list keeps its 49 entries and the indices stay in
            // step.
            EXPECT_EQ(1000, surface.EvaluatePoint(uv, p));
            points.push_back(p);
        }
    return points;
}

// The faceuse of the face whose normal points out of the solid.
GkFaceuse* OutwardFaceuse(GkFace* face)
{
    GkFaceuse* upward = nullptr;
    GkFaceuse* other = nullptr;
    // The order of the two arguments carries the meaning: the faceuse put in the first is the one
    // the helpers below take as outward. The second is needed only to complete the call.
    face->GetFaceuses(upward, other);
    return upward;
}

// The face whose outward normal at the middle of its surface's domain is the
// given direction.
GkFace* FaceWithNormal(GkBrep const& brep, GkVector3d const& normal)
{
    GkTA<GkFace*> faces(*brep.GetContext());
    brep.GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        // The surface must be set on every face of the B-rep, since its domain is read without a
        // check.
        GkSurface const* s = faces[i]->GetSurface();
        GkExtent2d const domain = s->GetNaturalUVDomain();
        GkVector2d const mid((domain.GetMin().x + domain.GetMax().x) / 2, (domain.GetMin().y + domain.GetMax().y) / 2);
        GkVector3d p, n;
        s->EvaluatePoint(mid, p);
        s->EvaluateNormal(mid, 1, 1, n);
        // EvaluateNormal answers for the surface, not for the face. A faceuse of orientation 2
        // runs against its surface, so a bottom face lying on a surface with normal +z is turned
        // here to give -z. Without the flip such a face would be found under the opposite
        // direction.
        if (OutwardFaceuse(faces[i])->GetOrientation() == 2)
            n = -n;
        // The test on the next line reads the dot product as a cosine, which holds only for unit
        // vectors. The bound 0.999 accepts about 2.6 degrees, far less than the 90 degrees between
        // the faces of a box. Where several faces share a direction, the first in the order of
        // GetFaces wins.
        n.Unitize();
        if (n.Dot(normal) > 0.999)
            return faces[i];
    }
    return nullptr;
}

// The edgeuse of the outward faceuse of the face with normal a that runs on
// the edge it shares with the face of normal b.
GkEdgeuse* SharedEdgeuse(GkBrep const& brep, GkVector3d const& a, GkVector3d const& b)
{
    GkFace* fa = FaceWithNormal(brep, a);
    GkFace* fb = FaceWithNormal(brep, b);
    if (!fa || !fb)
        return nullptr;
    GkTA<GkEdgeuse*> uses(*brep.GetContext());
    // Only the loop of the first face is walked, so the edgeuse returned belongs to the face of
    // normal a. Swapping a and b gives the use of the same edge on the other face.
    OutwardFaceuse(fa)->GetEdgeuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkTA<GkFace*> faces(*brep.GetContext());
        uses[i]->GetEdge()->GetFaces(faces);
        unsigned long where = 0;
        // The index that FindElement writes is not needed, only whether the second face is among
        // the faces at this edge. Faces that exist but do not touch give a null result, which is
        // why the tests assert on it.
        if (faces.FindElement(fb, where))
            return uses[i];
    }
    return nullptr;
}

// A free edge of the B-rep's context carrying the curve over its natural
// interval.
GkEdge* FreeEdge(GkBrep* owner, GkBSplineCurve* curve)
{
    // The cast selects the allocation that takes an owning object, which places the edge in the
    // context of the B-rep. The edge is not joined to the topology of the solid, so the tests
    // delete it themselves, before the B-rep.
    GkEdge* edge = new (static_cast<GkObject*>(owner)) GkEdge;
    edge->SetCurve(curve);
    curve->SetOwner(edge);
    // The interval is read from the curve just attached, so the edge covers the whole curve. Later
    // readers of GetInterval can evaluate that curve at any parameter in the range.
    edge->SetInterval(curve->GetNaturalInterval());
    return edge;
}

// Builds a free edge on the circular arc about a centre. Both end points must lie at the same
// distance from the centre, and their order sets the direction of the edge: X to Y and Y to X
// cover the same points as opposite edges. If the arc cannot be made, the test is marked failed
// and null is returned.
GkEdge* ArcEdge(GkBrep* owner, GkVector3d const& centre, GkVector3d const& from, GkVector3d const& to)
{
    GkBSplineCurve* arc = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(*owner->GetContext(), 3, centre, from, to,
                                                        GK_NURB_CIRCLE_QUADRATIC, arc));
    return arc ? FreeEdge(owner, arc) : nullptr;
}

// Finds a vertex by position rather than by index, so the tests do not depend on the order in
// which the B-rep lists its vertices. The match is within 1e-9, and null means that no vertex lies
// there.
GkVertex* VertexAt(GkBrep const& brep, GkVector3d const& point)
{
    GkTA<GkVertex*> vertices(*brep.GetContext());
    brep.GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if (vertices[i]->GetPoint().DistanceBetween(point) < 1e-9)
            return vertices[i];
    return nullptr;
}

// ---- virtual slots ---------------------------------------------------------

// Answers each operation with a code of its own, to show which slot a call
// through the base reaches.
class Recording : public GkLocalOperationGeometryCreation {
public:
    Recording(GkTA<GkFace*> const& faces, GkTA<GkSurface*> const& surfaces, int* destroyed)
        : GkLocalOperationGeometryCreation(1.0, 1e-4, faces, surfaces), m_pDestroyed(destroyed)
    {
    }
    // Counts through a pointer to the test's own variable, because the object is gone by the time
    // the count is read.
    ~Recording() override { ++*m_pDestroyed; }
    GkStatus VertexOffset(const GkContext&, const GkVertex*, const GkTA<GkEdge*>&, GkTA<GkCurve*>&, GkTA<GkOrTy>&,
                          GkSurface*&) override
    {
        // The codes 2, 3 and 4 returned by the three overrides equal the slot numbers expected in
        // the test below, so a call landing in the wrong slot shows up as a wrong number.
        return 2;
    }
    GkStatus EdgeuseOffset(const GkContext&, GkOffsetExecutive*, const GkEdgeuse*, const GkEdgeuse*, GkEdgeuse*,
                           GkEdgeuse*, GkSurface*&, GkTA<GkCurve*>&, GkTA<GkOrTy>&, GkSSIData&) override
    {
        return 3;
    }
    GkStatus FaceuseOffset(const GkContext&, const GkFaceuse*, int, GkTA<GkSurface*>&, GkSSIData&) override
    {
        return 4;
    }

private:
    int* m_pDestroyed;
};

// Checks the virtual layout in two ways: by the slot number of each method in both classes, and by
// calling through a base pointer to see which override answers. The derived class must keep the
// numbers of the base, or callers that hold only a base pointer would reach the wrong operation.
TEST_F(OffsetGeometry, VirtualSlotsOfBothClasses)
{
    EXPECT_SLOT(2, &GkOffsetGeometryCreation::VertexOffset);
    EXPECT_SLOT(3, &GkOffsetGeometryCreation::EdgeuseOffset);
    EXPECT_SLOT(4, &GkOffsetGeometryCreation::FaceuseOffset);
    EXPECT_SLOT(2, &GkLocalOperationGeometryCreation::VertexOffset);
    EXPECT_SLOT(3, &GkLocalOperationGeometryCreation::EdgeuseOffset);
    EXPECT_SLOT(4, &GkLocalOperationGeometryCreation::FaceuseOffset);

    GkTA<GkFace*> faces(ctx);
    GkTA<GkSurface*> surfaces(ctx);
    int destroyed = 0;
    GkOffsetGeometryCreation* base = new Recording(faces, surfaces, &destroyed);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    GkTA<GkSurface*> out(ctx);
    GkSurface* surface = nullptr;
    GkSSIData ssi;
    // Null pointers will do for the topology here, since the overrides ignore their arguments and
    // only return their code.
    EXPECT_EQ(2, base->VertexOffset(ctx, nullptr, edges, curves, orientations, surface));
    EXPECT_EQ(3, base->EdgeuseOffset(ctx, nullptr, nullptr, nullptr, nullptr, nullptr, surface, curves, orientations,
                                     ssi));
    EXPECT_EQ(4, base->FaceuseOffset(ctx, nullptr, 1, out, ssi));
    // Deleting through the base pointer runs the derived destructor only if the base destructor is
    // virtual; the counter going from 0 to 1 proves that it did.
    delete base;
    EXPECT_EQ(1, destroyed);

    GkOffsetGeometryCreation const plain(0.25, 1e-5);
    EXPECT_EQ(0.25, plain.GetOffsetDistance());
    EXPECT_EQ(1e-5, plain.GetApproximationTol());
    // Two degrees in radians: 2 x pi / 180 = 0.0349066. The radians are compared exactly, while
    // the value in degrees is allowed a rounding error from the conversion.
    EXPECT_EQ(0.03490658503988659, plain.GetTangencyTolRadians());
    EXPECT_NEAR(2.0, plain.GetTangencyTolDegrees(), 1e-15);
}

// ---- face offsets ------------------------------------------------------------

TEST_F(OffsetGeometry, PlanarFaceOffsetsToAPlaneAtTheDistance)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    GkFace* top = FaceWithNormal(*cube, GkVector3d(0, 0, 1));
    ASSERT_NE(nullptr, top);
    GkOffsetGeometryCreation creation(0.5, 1e-6);
    GkFaceuse* faceuses[2] = {nullptr, nullptr};
    // Both faceuses of the one face are fetched, so the same surface is offset once to each side.
    top->GetFaceuses(faceuses[0], faceuses[1]);
    // The outward faceuse moves up by d, the inward one down by d.
    for (int k = 0; k < 2; ++k) {
        GkTA<GkSurface*> surfaces(ctx);
        GkSSIData ssi;
        ASSERT_EQ(1000, creation.FaceuseOffset(ctx, faceuses[k], 1, surfaces, ssi));
        ASSERT_EQ(1u, surfaces.GetSize());
        EXPECT_EQ(GK_TYPE_PLANE, surfaces[0]->GetType());
        // The top of the unit cube lies at z = 1 and the distance is 0.5, so orientation 1 must
        // land at 1 + 0.5 = 1.5 and the other at 1 - 0.5 = 0.5. The expected value follows the
        // orientation, not the position in the array.
        double const z = faceuses[k]->GetOrientation() == 1 ? 1.5 : 0.5;
        for (GkVector3d const& p : Samples(*surfaces[0]))
            EXPECT_NEAR(z, p.z, 1e-12);
        EXPECT_EQ(0u, ssi.m_aCurves.GetSize());
        // The surfaces handed out belong to the caller, so each round frees its own before the
        // list goes out of scope.
        delete surfaces[0];
    }
    delete cube;
}

TEST_F(OffsetGeometry, QuarterCylinderFilletOffsetsAwayFromItsAxis)
{
    // A fillet of radius 1 about the z axis between the planes x = 0 and y = 0.
    GkAxis2Placement placement;
    GkBSplineCurve* arc = nullptr;
    // The arc runs from 0 to 90 degrees in the default placement, so the sweep along z covers x >=
    // 0, y >= 0 only. That is why the samples below are also checked for their signs.
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 1.0, 0.0, 90.0, GK_NURB_CIRCLE_QUADRATIC,
                                                        arc));
    GkBSplineSurface* fillet = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateLinearSweep(ctx, *arc, GkVector3d(0, 0, 1), fillet));
    // The arc can go as soon as the sweep exists; everything below uses the swept surface alone.
    delete arc;
    // The face and faceuse are bare objects on the stack with no loop, edge or B-rep. This offset
    // therefore has to work from the surface and the orientation alone.
    GkFace face;
    face.SetSurface(fillet);
    GkFaceuse faceuse;
    faceuse.SetFace(&face);
    GkExtent2d const domain = fillet->GetNaturalUVDomain();
    GkVector3d normal;
    // Whether the surface normal points to or from the axis depends on how the sweep was
    // parametrised. It is measured at one corner and compared with the radial direction there
    // instead of being assumed.
    ASSERT_EQ(1000, fillet->EvaluateNormal(domain.GetMin(), 1, 1, normal));
    GkVector3d corner;
    fillet->EvaluatePoint(domain.GetMin(), corner);
    // The faceuse whose normal leaves the axis offsets to radius 1.5, the
    // other to radius 0.5.
    int const outward = normal.Dot(GkVector3d(corner.x, corner.y, 0.0)) > 0.0 ? 1 : 2;
    GkOffsetGeometryCreation creation(0.5, 1e-6);
    for (int orientation = 1; orientation <= 2; ++orientation) {
        faceuse.SetOrientation(orientation);
        GkTA<GkSurface*> surfaces(ctx);
        GkSSIData ssi;
        ASSERT_EQ(1000, creation.FaceuseOffset(ctx, &faceuse, 1, surfaces, ssi));
        ASSERT_EQ(1u, surfaces.GetSize());
        // The radius is 1 and the distance 0.5, giving 1 + 0.5 when the faceuse's normal leaves
        // the axis and 1 - 0.5 when it points at it. If the surface normal at the corner points
        // outward, orientation 1 is the one that yields 1.5.
        double const radius = orientation == outward ? 1.5 : 0.5;
        for (GkVector3d const& p : Samples(*surfaces[0])) {
            EXPECT_NEAR(radius, std::hypot(p.x, p.y), 1e-6);
            EXPECT_GE(p.x, -1e-6);
            EXPECT_GE(p.y, -1e-6);
        }
        delete surfaces[0];
    }
    // The face lives until the end of the test, longer than the surface. It has to let go of the
    // surface first, or its destructor would run while it holds a pointer to freed memory.
    face.SetSurface(nullptr);
    delete fillet;
}

// Offsets into two surfaces, neither of which can be copied.
class UncopyableSurface : public GkSurface {
public:
    // All instances made from one base share this counter, so it tells how many surfaces are alive
    // at any moment, including those created inside the offset.
    explicit UncopyableSurface(int* alive) : m_pAlive(alive) { ++*m_pAlive; }
    ~UncopyableSurface() override { --*m_pAlive; }
    long CopyAndAddAnalytics(const GkContext&, GkSurface*& copy) const override
    {
        // The output is set to null along with the failure code, so the caller has no copy to use
        // or release.
        copy = nullptr;
        return 1001;
    }
    long CreateOffsetSurface(const GkContext&, double, double, GkTA<GkSurface*>& results) const override
    {
        // Two results are needed for the test below: the copy fails on the first, and the second
        // shows what happens to an entry that the loop has not reached yet.
        results.RemoveAll();
        results.Add(new UncopyableSurface(m_pAlive));
        results.Add(new UncopyableSurface(m_pAlive));
        return 1000;
    }

private:
    int* m_pAlive;
};

TEST_F(OffsetGeometry, AFailedAnalyticCopyLeavesNoFreedSurfaceInTheList)
{
    // Declared outside the inner block so that it can be read after the base surface on the stack
    // has been destroyed too.
    int alive = 0;
    {
        UncopyableSurface base(&alive);
        GkFace face;
        face.SetSurface(&base);
        GkFaceuse faceuse;
        faceuse.SetFace(&face);
        faceuse.SetOrientation(1);
        GkOffsetGeometryCreation creation(0.5, 1e-6);
        GkTA<GkSurface*> surfaces(ctx);
        GkSSIData ssi;
        ReportCapture capture;
        EXPECT_EQ(1001, creation.FaceuseOffset(ctx, &faceuse, 1, surfaces, ssi));
        EXPECT_EQ(1, capture.Count(1001));
        // The list keeps its length after the failure: the released entry is set to null in place
        // rather than taken out, so a caller can walk the whole list and delete each entry.
        ASSERT_EQ(2u, surfaces.GetSize());
        // The first was released with its failed copy; the second, never
        // reached, is still the caller's.
        EXPECT_EQ(nullptr, surfaces[0]);
        EXPECT_NE(nullptr, surfaces[1]);
        // The base makes 1, its two offsets raise the count to 3, and releasing the first brings
        // it back to 2: the base and the second offset.
        EXPECT_EQ(2, alive);
        // Deleting the null first entry does nothing, so no test for null is needed. The count
        // drops to 1 here and to 0 when the base leaves the block.
        for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
            delete surfaces[i];
        // The base is a stack object, so the face is detached from it before either of them is
        // destroyed.
        face.SetSurface(nullptr);
    }
    EXPECT_EQ(0, alive);
}

TEST_F(OffsetGeometry, LocalOperationHandsOutCopiesOfTheGivenSurfaces)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    GkFace* top = FaceWithNormal(*cube, GkVector3d(0, 0, 1));
    GkFace* bottom = FaceWithNormal(*cube, GkVector3d(0, 0, -1));
    ASSERT_NE(nullptr, top);
    ASSERT_NE(nullptr, bottom);
    GkSurface* first = nullptr;
    GkSurface* second = nullptr;
    // The given surfaces are chosen so that the answer shows which was used: the first lies at z =
    // 0, the second at z = 1. The face they are paired with is the top one in both cases.
    ASSERT_EQ(1000, bottom->GetSurface()->Copy(ctx, first));
    ASSERT_EQ(1000, top->GetSurface()->Copy(ctx, second));
    GkTA<GkFace*> faces(ctx);
    GkTA<GkSurface*> given(ctx);
    // Faces and surfaces are paired by index, so the two lists must have the same length and
    // order. The top face is entered twice on purpose, as (top, first) and (top, second), to fix
    // which pairing counts for a duplicate.
    faces.Add(top);
    faces.Add(top);
    given.Add(first);
    given.Add(second);
    auto* creation = new GkLocalOperationGeometryCreation(0.5, 1e-6, faces, given);
    // The lists are the creation's own: the caller may reuse its arrays.
    faces.RemoveAll();
    given.RemoveAll();
    EXPECT_EQ(2u, creation->GetFaces().GetSize());
    EXPECT_EQ(2u, creation->GetSurfaces().GetSize());
    EXPECT_EQ(0.5, creation->GetDistance());
    EXPECT_EQ(1e-6, creation->GetTolerance());

    GkSSIData ssi;
    GkTA<GkSurface*> once(ctx);
    GkTA<GkSurface*> twice(ctx);
    ASSERT_EQ(1000, creation->FaceuseOffset(ctx, OutwardFaceuse(top), 0, once, ssi));
    // The same question is asked twice so that the two answers can be compared as pointers. Each
    // call must make a new copy, because the caller deletes every surface it receives; a shared
    // one would be freed twice.
    ASSERT_EQ(1000, creation->FaceuseOffset(ctx, OutwardFaceuse(top), 0, twice, ssi));
    ASSERT_EQ(1u, once.GetSize());
    ASSERT_EQ(1u, twice.GetSize());
    EXPECT_NE(first, once[0]);
    EXPECT_NE(once[0], twice[0]);
    // The first pairing holds: the answer lies where the bottom face's surface is.
    for (GkVector3d const& p : Samples(*once[0]))
        EXPECT_NEAR(0.0, p.z, 1e-12);
    EXPECT_EQ(0u, ssi.m_aCurves.GetSize());
    {
        ReportCapture capture;
        GkTA<GkSurface*> none(ctx);
        // A face that is not in the list is an error, not a face left unmoved: the call gives 1001
        // and adds nothing to the result.
        EXPECT_EQ(1001, creation->FaceuseOffset(ctx, OutwardFaceuse(bottom), 0, none, ssi));
        EXPECT_EQ(0u, none.GetSize());
    }
    delete once[0];
    delete twice[0];
    // The order of the deletions is part of the test. The copies and the creation go first, and
    // only then is the first given surface sampled, which would fail if either had taken it along.
    delete creation;
    // The caller's surfaces outlive the handed-out ones and the creation.
    for (GkVector3d const& p : Samples(*first))
        EXPECT_NEAR(0.0, p.z, 1e-12);
    delete first;
    delete second;
    delete cube;
}

// ---- edge offsets ------------------------------------------------------------

TEST_F(OffsetGeometry, CubeEdgeClosesWithAQuarterCylinderAboutTheEdge)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    // The edge x = 1, y = 1 between the faces of normals +x and +y.
    GkEdgeuse* E = SharedEdgeuse(*cube, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    ASSERT_NE(nullptr, E);
    // The radial edgeuse is the use of the same edge on the neighbouring face. The pair E and P
    // tells the creation which two faces are moving apart.
    GkEdgeuse* P = E->GetRadial();
    GkTA<GkFace*> none(ctx);
    GkTA<GkSurface*> noSurfaces(ctx);
    // The executive needs a geometry creation of its own, so it gets one with empty lists. The
    // calls under test go to the separate object below, which has the same distance and tolerance.
    GkLocalOperationGeometryCreation unused(0.5, 1e-6, none, noSurfaces);
    GkOffsetExecutive executive(ctx, 0, &unused, cube);
    GkOffsetGeometryCreation creation(0.5, 1e-6);
    GkSurface* surface = nullptr;
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    GkSSIData ssi;
    ASSERT_EQ(1000,
              creation.EdgeuseOffset(ctx, &executive, E, P, nullptr, nullptr, surface, curves, orientations, ssi));
    ASSERT_NE(nullptr, surface);
    // The exact piece, recognised as a cylinder.
    EXPECT_EQ(15013, surface->GetType());
    EXPECT_EQ(0u, curves.GetSize());
    for (GkVector3d const& p : Samples(*surface)) {
        // The distance to the line x = 1, y = 1 must equal the offset distance everywhere, and the
        // two bounds after it keep the piece in the quarter outside the cube. It runs from (1.5,
        // 1, z), on the offset of the +x face, to (1, 1.5, z), on that of the +y face.
        EXPECT_NEAR(0.5, std::hypot(p.x - 1.0, p.y - 1.0), 1e-6);
        EXPECT_GE(p.x, 1.0 - 1e-6);
        EXPECT_GE(p.y, 1.0 - 1e-6);
        // The piece may not run past the ends of the edge, z = 0 and z = 1, since the corners
        // there are closed by surfaces of their own.
        EXPECT_GE(p.z, -1e-6);
        EXPECT_LE(p.z, 1.0 + 1e-6);
    }
    delete surface;
    delete cube;
}

TEST_F(OffsetGeometry, LaminaEdgeGetsNoSurface)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    GkEdgeuse* E = SharedEdgeuse(*cube, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    ASSERT_NE(nullptr, E);
    GkTA<GkFace*> none(ctx);
    GkTA<GkSurface*> noSurfaces(ctx);
    GkLocalOperationGeometryCreation unused(0.5, 1e-6, none, noSurfaces);
    GkOffsetExecutive executive(ctx, 0, &unused, cube);
    GkOffsetGeometryCreation creation(0.5, 1e-6);
    GkSurface* surface = nullptr;
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    GkSSIData ssi;
    ReportCapture capture;
    // A null partner means there is no second face to close against. The call still succeeds,
    // leaves the surface null and reports nothing, so a caller must read a null surface as no
    // closing needed and not as an error.
    EXPECT_EQ(1000,
              creation.EdgeuseOffset(ctx, &executive, E, nullptr, nullptr, nullptr, surface, curves, orientations,
                                     ssi));
    EXPECT_EQ(nullptr, surface);
    EXPECT_TRUE(capture.codes.empty());
    delete cube;
}

TEST_F(OffsetGeometry, ConcaveAndClosedGapsGetNoSurface)
{
    // The stud [1, 2]^2 x [1, 2] on the slab [0, 3]^2 x [0, 1]: its foot
    // along x = 2, z = 1 is a concave edge.
    GkBrep* block = stud_block(ctx, 1);
    ASSERT_NE(nullptr, block);
    GkTA<GkEdge*> edges(ctx);
    block->GetEdges(edges);
    GkEdgeuse* foot = nullptr;
    for (unsigned long i = 0; i < edges.GetSize() && !foot; ++i) {
        GkVector3d mid;
        // The edge is recognised by its middle point, (2, 1.5, 1), because the foot has no index
        // that can be relied on. Halfway along the interval gives the middle of a straight edge in
        // either direction.
        edges[i]->GetCurve()->EvaluatePoint(edges[i]->GetInterval().Evaluate(0.5), mid);
        if (mid.DistanceBetween(GkVector3d(2, 1.5, 1)) < 1e-9) {
            GkTA<GkEdgeuse*> uses(ctx);
            // An edge has uses on both sides of its faces. The one whose faceuse has orientation 1
            // is taken, and the loops stop at the first that fits.
            edges[i]->GetEdgeuses(uses);
            for (unsigned long k = 0; k < uses.GetSize() && !foot; ++k)
                if (uses[k]->GetFaceuse()->GetOrientation() == 1)
                    foot = uses[k];
        }
    }
    ASSERT_NE(nullptr, foot);
    GkTA<GkFace*> none(ctx);
    GkTA<GkSurface*> noSurfaces(ctx);
    GkLocalOperationGeometryCreation unused(0.5, 1e-6, none, noSurfaces);
    GkOffsetExecutive executive(ctx, 0, &unused, block);
    GkOffsetGeometryCreation creation(0.5, 1e-6);
    GkSurface* surface = nullptr;
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    GkSSIData ssi;
    ReportCapture capture;
    // With distance 0.5 the stud's side moves to x = 2.5 and the slab's top to z = 1.5. The two
    // offsets run into each other instead of leaving a gap, so there is nothing to close.
    EXPECT_EQ(1000, creation.EdgeuseOffset(ctx, &executive, foot, foot->GetRadial(), nullptr, nullptr, surface,
                                           curves, orientations, ssi));
    EXPECT_EQ(nullptr, surface);
    // Offset edges lying on one another close the gap already.
    GkEdgeuse* convex = SharedEdgeuse(*block, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    // The slab and the stud each have faces of normals +x and +y, and the helper takes the first
    // of each direction. They share an edge only if both come from the same part, which this line
    // makes sure of.
    ASSERT_NE(nullptr, convex);
    double const before = convex->GetEdge()->GetTolerance();
    // The same edgeuse is passed as both offset edgeuses, so the two offset edges coincide exactly
    // and the gap between them is zero. Neither a surface nor a wider edge tolerance may come out
    // of that.
    EXPECT_EQ(1000, creation.EdgeuseOffset(ctx, &executive, convex, convex->GetRadial(), convex, convex, surface,
                                           curves, orientations, ssi));
    EXPECT_EQ(nullptr, surface);
    EXPECT_EQ(before, convex->GetEdge()->GetTolerance());
    EXPECT_TRUE(capture.codes.empty());
    delete block;
}

TEST_F(OffsetGeometry, ExtensionProblemsAreWarningsThatLetTheOffsetGoOn)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    GkEdgeuse* convex = SharedEdgeuse(*cube, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    ASSERT_NE(nullptr, convex);
    GkTA<GkFace*> none(ctx);
    GkTA<GkSurface*> noSurfaces(ctx);
    GkLocalOperationGeometryCreation unused(0.5, 1e-6, none, noSurfaces);
    GkOffsetExecutive executive(ctx, 0, &unused, cube);
    // Turns on the extending of faces to meet at convex edges. The same edge that got a quarter
    // cylinder earlier now takes another path, which needs offset edgeuses to work on.
    executive.SetExtendConvexEdges(1);
    GkOffsetGeometryCreation creation(0.5, 1e-6);
    GkSurface* surface = nullptr;
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    GkSSIData ssi;
    {
        // Without offset edgeuses the convex edge cannot be mated.
        ReportCapture capture;
        EXPECT_EQ(1000, creation.EdgeuseOffset(ctx, &executive, convex, convex->GetRadial(), nullptr, nullptr, surface,
                                               curves, orientations, ssi));
        EXPECT_EQ(nullptr, surface);
        // The trouble is visible only in the report, as one entry of code 1024, while the return
        // value stays 1000. Code that looks at the status alone will not notice it, and the null
        // surface is the other sign.
        EXPECT_EQ(1, capture.Count(1024));
        EXPECT_NE(std::string::npos,
                  capture.Text().find("Message=Problem Extending Convex Edge - Will be Fixed Later\n"));
    }
    delete cube;
    // The edges of a sheet are lamina edges: extended instead of mated.
    GkBrep* sheet = BuildBrep(ctx, QuadSheetSpec(ctx, 1));
    ASSERT_NE(nullptr, sheet);
    GkTA<GkEdge*> sheetEdges(ctx);
    sheet->GetEdges(sheetEdges);
    ASSERT_LT(0u, sheetEdges.GetSize());
    GkEdgeuse* rim = sheetEdges[0]->GetPrimaryEdgeuse();
    // A precondition of the second case: only a lamina edge leads to the extending branch, whose
    // message differs from the one for convex edges.
    ASSERT_TRUE(rim->GetEdge()->IsLamina());
    {
        ReportCapture capture;
        EXPECT_EQ(1000, creation.EdgeuseOffset(ctx, &executive, rim, nullptr, nullptr, nullptr, surface, curves,
                                               orientations, ssi));
        EXPECT_EQ(nullptr, surface);
        EXPECT_EQ(1, capture.Count(1024));
        EXPECT_NE(std::string::npos,
                  capture.Text().find("Message=Problem Extending Lamina/Tangent Edge - Will be Fixed Later\n"));
    }
    delete sheet;
}

TEST_F(OffsetGeometry, CylinderRimClosesWithATorusAboutTheRim)
{
    // Radius 2, height 3: the top rim is the circle of radius 2 at z = 3.
    GkBrep* solid = cylinder(ctx, GkVector3d(0, 0, 0), 2.0, 3.0);
    ASSERT_NE(nullptr, solid);
    GkFace* lid = FaceWithNormal(*solid, GkVector3d(0, 0, 1));
    ASSERT_NE(nullptr, lid);
    GkTA<GkEdgeuse*> uses(ctx);
    OutwardFaceuse(lid)->GetEdgeuses(uses);
    // The lid is bounded by a single closed edge, so its outward faceuse has exactly one edgeuse.
    // That edgeuse starts and ends at the same vertex and carries the whole rim.
    ASSERT_EQ(1u, uses.GetSize());
    GkEdgeuse* E = uses[0];
    GkTA<GkFace*> none(ctx);
    GkTA<GkSurface*> noSurfaces(ctx);
    GkLocalOperationGeometryCreation unused(0.5, 1e-6, none, noSurfaces);
    GkOffsetExecutive executive(ctx, 0, &unused, solid);
    GkOffsetGeometryCreation creation(0.5, 1e-6);
    GkSurface* surface = nullptr;
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    GkSSIData ssi;
    ASSERT_EQ(1000, creation.EdgeuseOffset(ctx, &executive, E, E->GetRadial(), nullptr, nullptr, surface, curves,
                                           orientations, ssi));
    ASSERT_NE(nullptr, surface);
    // The exact piece: a circular arc revolved about the cylinder's axis.
    EXPECT_EQ(15020, surface->GetType());
    for (GkVector3d const& p : Samples(*surface)) {
        // Working with the distance from the axis reduces the torus to a plane figure: in (rho, z)
        // the rim is the point (2, 3) and the surface a quarter circle of radius 0.5 about it. A
        // point with rho = 2.3 and z = 3.4 passes, as 0.3 and 0.4 give 0.5.
        double const rho = std::hypot(p.x, p.y);
        EXPECT_NEAR(0.5, std::hypot(rho - 2.0, p.z - 3.0), 1e-6);
        EXPECT_GE(rho, 2.0 - 1e-6);
        EXPECT_GE(p.z, 3.0 - 1e-6);
    }
    delete surface;
    delete solid;
}

TEST_F(OffsetGeometry, ReplacedEdgeCurvesKeepTheEdgeDirection)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    GkEdgeuse* E = SharedEdgeuse(*cube, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    ASSERT_NE(nullptr, E);
    GkEdge* edge = E->GetEdge();
    GkOffsetGeometryCreation creation(0.5, 1e-6);
    // The original end points are kept by value, because the second case below moves the edge and
    // its curve can no longer supply them.
    GkVector3d A0, A1;
    ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(edge->GetInterval().GetMin(), A0));
    ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(edge->GetInterval().GetMax(), A1));
    // Makes a fresh copy for each call, since the UV curve passed in may become the edgeuse's own,
    // as the last case checks. Passing the present trim curve itself would mix up the old one and
    // the new one.
    auto uvCopy = [&]() {
        GkCurve* copy = nullptr;
        EXPECT_EQ(1000, E->GetUVTrimCurve()->Copy(ctx, copy));
        return static_cast<GkBSplineCurve*>(copy);
    };
    {
        // Ends on the old ends, in reverse: the edge already has this curve.
        GkBSplineCurve* same = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, A1, A0, same, 0));
        // The pointers are remembered rather than the shape: the old curves must stay in place,
        // not be replaced by equal ones.
        GkCurve* const before = edge->GetCurve();
        GkBSplineCurve* const uvBefore = E->GetUVTrimCurvePointer();
        EXPECT_EQ(1000, creation.ReplaceEdgeCurves(E, same, uvCopy(), nullptr));
        EXPECT_EQ(before, edge->GetCurve());
        EXPECT_EQ(uvBefore, E->GetUVTrimCurvePointer());
    }
    {
        // A curve a little off the edge running against it is turned round,
        // and the vertices follow it.
        GkVector3d const shift(0.01, 0.01, 0.0);
        GkBSplineCurve* moved = nullptr;
        // Drawn from the A1 end to the A0 end, against the edge, and moved by about 0.014 in all.
        // That is far enough to count as a new curve, so this call must replace it and not return
        // early like the case above.
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, A1 + shift, A0 + shift, moved, 0));
        EXPECT_EQ(1000, creation.ReplaceEdgeCurves(E, moved, uvCopy(), nullptr));
        EXPECT_EQ(moved, edge->GetCurve());
        EXPECT_EQ(edge, moved->GetOwner());
        GkVector3d start, tangent;
        ASSERT_EQ(1000, E->NormalizedEvaluate(0.0, 0, start, nullptr));
        GkVector3d values[2];
        // One derivative is asked for, so the array holds two entries: the point and then the
        // tangent. At the start of the curve the point must now be A0 moved by the shift, and a
        // positive product with A1 - A0 shows that the direction was turned.
        ASSERT_EQ(1000, moved->Evaluate(moved->GetNaturalInterval().GetMin(), 1, 1, values));
        EXPECT_NEAR(0.0, values[0].DistanceBetween(A0 + shift), 1e-12);
        EXPECT_GT(values[1].Dot(A1 - A0), 0.0);
        // The vertex must sit on the new curve as well. It is compared with the edgeuse's own
        // start, which takes the edgeuse's direction into account.
        EXPECT_NEAR(0.0, E->GetVertexuse()->GetVertex()->GetPoint().DistanceBetween(start), 1e-12);
    }
    {
        // Without a 3-D curve only the UV trim curve changes.
        GkCurve* const before = edge->GetCurve();
        GkBSplineCurve* uv = uvCopy();
        EXPECT_EQ(1000, creation.ReplaceEdgeCurves(E, nullptr, uv, nullptr));
        EXPECT_EQ(before, edge->GetCurve());
        EXPECT_EQ(uv, E->GetUVTrimCurve());
    }
    // An edgeuse has no gap to itself; the opposite edge of the face lies a
    // unit away from every point of it.
    EXPECT_EQ(0, creation.HaveTangentGaps(10, E, E));
    // The face is a square with four edges, so two steps along its loop reach the edge opposite.
    // It is parallel to the first and about one unit away, which is a gap at each sampled place.
    GkEdgeuse* opposite = E->GetCCWEdgeuse()->GetCCWEdgeuse();
    EXPECT_EQ(1, creation.HaveTangentGaps(10, E, opposite));
    delete cube;
}

TEST_F(OffsetGeometry, ExtendedEdgeCurveIsCutAtTheInputEdgeEnds)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    GkEdgeuse* E = SharedEdgeuse(*cube, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    ASSERT_NE(nullptr, E);
    GkTA<GkFace*> none(ctx);
    GkTA<GkSurface*> noSurfaces(ctx);
    GkLocalOperationGeometryCreation unused(0.5, 1e-6, none, noSurfaces);
    GkOffsetExecutive executive(ctx, 3, &unused, cube);
    GkOffsetGeometryCreation creation(0.5, 1e-6);
    // The offset of the edge on the +x face, made far too long; no
    // neighbouring offset geometry exists yet, so the input edge's own end
    // points cut it.
    GkBSplineCurve* line = nullptr;
    // The line runs 21 units from z = -10 to z = 11, parallel to the edge and 0.5 away from it in
    // x. Both ends lie far outside the edge, so each of them has to be cut.
    ASSERT_EQ(1000,
              GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1.5, 1, -10), GkVector3d(1.5, 1, 11), line, 0));
    int found = 0;
    GkExtent1d range;
    EXPECT_EQ(1000, creation.TrimExtendedEdge(ctx, &executive, E, E->GetRadial(), nullptr, nullptr, line, nullptr,
                                              nullptr, found, range));
    // The range has meaning only when it was found, so the test stops here otherwise.
    ASSERT_EQ(1, found);
    GkVector3d low, high;
    // The range is in the parameters of the long line, so it is turned back into points before
    // comparing. If the line ran over 0 to 1, the cuts would be 10/21 and 11/21. The edge's ends
    // (1, 1, 0) and (1, 1, 1) appear on the line as (1.5, 1, 0) and (1.5, 1, 1).
    ASSERT_EQ(1000, line->EvaluatePoint(range.GetMin(), low));
    ASSERT_EQ(1000, line->EvaluatePoint(range.GetMax(), high));
    EXPECT_NEAR(0.0, low.DistanceBetween(GkVector3d(1.5, 1, 0)), 1e-9);
    EXPECT_NEAR(0.0, high.DistanceBetween(GkVector3d(1.5, 1, 1)), 1e-9);
    delete line;
    delete cube;
}

TEST_F(OffsetGeometry, FaceDomainSnapsToItsSurface)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    GkFace* top = FaceWithNormal(*cube, GkVector3d(0, 0, 1));
    ASSERT_NE(nullptr, top);
    GkSurface* const surface = top->GetSurface();
    GkExtent2d trimmed;
    // The extent of the trim curves is taken before the face's domain is disturbed, to serve as
    // the expected answer.
    ASSERT_EQ(1000, top->CalculateUVDomainFromTrimCurves(trimmed));
    // A domain off the trim curves is fitted back to them, on the surface it has.
    top->SetUVDomain(GkExtent2d(GkVector2d(-5, -5), GkVector2d(5, 5)));
    GkOffsetGeometryCreation creation(0.5, 1e-6);
    // With null for the surface the face keeps the one it has, and only its domain is worked out
    // again.
    EXPECT_EQ(1000, creation.UpdateFaceSurfaceDomain(top, nullptr));
    EXPECT_EQ(surface, top->GetSurface());
    GkExtent2d const natural = surface->GetNaturalUVDomain();
    GkExtent2d const got = top->GetUVDomain();
    // The domain has to stay within the natural one, since a face may not claim parameters where
    // its surface is not defined.
    EXPECT_TRUE(got.IsContainedBy(natural));
    EXPECT_NEAR(trimmed.GetMin().x, got.GetMin().x, 1e-12);
    EXPECT_NEAR(trimmed.GetMax().y, got.GetMax().y, 1e-12);
    delete cube;
}

// ---- vertex offsets ----------------------------------------------------------

TEST_F(OffsetGeometry, CubeCornerClosesWithASphereOctant)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    GkVector3d const P(1, 1, 1);
    GkVertex* corner = VertexAt(*cube, P);
    ASSERT_NE(nullptr, corner);
    // The ends of the three quarter cylinders around the corner; in the
    // second case the arc in z = 1 runs 10 degrees past both neighbours'
    // planes and is cut back to them.
    GkVector3d const X = P + GkVector3d(0.5, 0, 0), Y = P + GkVector3d(0, 0.5, 0), Z = P + GkVector3d(0, 0, 0.5);
    double const a = 10.0 * 3.141592653589793 / 180.0;
    for (int overshoot = 0; overshoot <= 1; ++overshoot) {
        SCOPED_TRACE(overshoot);
        GkTA<GkEdge*> edges(ctx);
        if (overshoot) {
            GkAxis2Placement placement;
            // The axes are the world's x and y turned back by 10 degrees, so an arc of 110 degrees
            // from there runs from -10 to 100 degrees in world terms. It passes through X and Y
            // and overshoots each by 10 degrees.
            placement.SetCanonical(P, GkVector3d(std::cos(a), -std::sin(a), 0),
                                   GkVector3d(std::sin(a), std::cos(a), 0));
            GkBSplineCurve* arc = nullptr;
            ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 0.5, 0.0, 110.0,
                                                                GK_NURB_CIRCLE_QUADRATIC, arc));
            edges.Add(FreeEdge(cube, arc));
        } else {
            edges.Add(ArcEdge(cube, P, X, Y));
        }
        // The edges follow one another head to tail, X to Y, Y to Z and Z to X, and so form a
        // closed loop around the gap.
        edges.Add(ArcEdge(cube, P, Y, Z));
        edges.Add(ArcEdge(cube, P, Z, X));
        GkOffsetGeometryCreation creation(0.5, 1e-6);
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkOrTy> orientations(ctx);
        GkSurface* surface = nullptr;
        ASSERT_EQ(1000, creation.VertexOffset(ctx, corner, edges, curves, orientations, surface));
        ASSERT_NE(nullptr, surface);
        EXPECT_EQ(3u, curves.GetSize());
        EXPECT_EQ(3u, orientations.GetSize());
        for (GkVector3d const& p : Samples(*surface)) {
            // The distance to the vertex puts each point on the sphere, and the three bounds after
            // it leave just the octant that points away from the cube.
            EXPECT_NEAR(0.5, p.DistanceBetween(P), 1e-6);
            EXPECT_GE(p.x, 1.0 - 1e-6);
            EXPECT_GE(p.y, 1.0 - 1e-6);
            EXPECT_GE(p.z, 1.0 - 1e-6);
        }
        // Every boundary curve ends on the octant's corners X, Y, Z.
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkExtent1d const interval = curves[i]->GetNaturalInterval();
            for (double t : {interval.GetMin(), interval.GetMax()}) {
                GkVector3d end;
                ASSERT_EQ(1000, curves[i]->EvaluatePoint(t, end));
                // An end may lie on any one of the three corners, as neither the order nor the
                // direction of the curves is fixed. An arc left uncut would end about 0.087 away
                // from X or Y, the chord of 10 degrees at radius 0.5, and fail by a wide margin.
                double const nearest =
                    std::min({end.DistanceBetween(X), end.DistanceBetween(Y), end.DistanceBetween(Z)});
                EXPECT_NEAR(0.0, nearest, 1e-9);
            }
        }
        // The boundary curves and the surface belong to the caller. They and the edges are freed
        // inside the loop, because the second round uses the same cube again.
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        delete surface;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            delete edges[i];
    }
    delete cube;
}

TEST_F(OffsetGeometry, NoGapOrAPlaneSectorAtAVertex)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    GkVector3d const P(1, 1, 1);
    GkVertex* corner = VertexAt(*cube, P);
    ASSERT_NE(nullptr, corner);
    GkOffsetGeometryCreation creation(0.5, 1e-6);
    GkVector3d const X = P + GkVector3d(0.5, 0, 0), Y = P + GkVector3d(0, 0.5, 0);
    {
        // The same arc both ways round leaves no gap.
        GkTA<GkEdge*> edges(ctx);
        edges.Add(ArcEdge(cube, P, X, Y));
        // This edge covers the same points as the one before in the other direction. Together they
        // close a loop that encloses no area, so success with a null surface is expected.
        edges.Add(ArcEdge(cube, P, Y, X));
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkOrTy> orientations(ctx);
        GkSurface* surface = nullptr;
        EXPECT_EQ(1000, creation.VertexOffset(ctx, corner, edges, curves, orientations, surface));
        EXPECT_EQ(nullptr, surface);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            delete edges[i];
    }
    {
        // One arc and the two radii to its ends bound a plane sector.
        GkTA<GkEdge*> edges(ctx);
        edges.Add(ArcEdge(cube, P, X, Y));
        GkBSplineCurve* line = nullptr;
        // With the next line this completes the loop P to X, X to Y, Y to P. The pointer can be
        // used again below, since the edge already holds the first line.
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, P, X, line, 0));
        edges.Add(FreeEdge(cube, line));
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, Y, P, line, 0));
        edges.Add(FreeEdge(cube, line));
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkOrTy> orientations(ctx);
        GkSurface* surface = nullptr;
        ASSERT_EQ(1000, creation.VertexOffset(ctx, corner, edges, curves, orientations, surface));
        ASSERT_NE(nullptr, surface);
        EXPECT_LT(0u, curves.GetSize());
        EXPECT_EQ(curves.GetSize(), orientations.GetSize());
        // P, X and Y all have z = 1, so the sector must lie in that plane. A piece of the sphere
        // about P would rise above it or fall below it.
        for (GkVector3d const& p : Samples(*surface))
            EXPECT_NEAR(1.0, p.z, 1e-9);
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        delete surface;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            delete edges[i];
    }
    delete cube;
}

TEST_F(OffsetGeometry, CircularGapEdgeGetsASphericalCap)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    GkVector3d const P(1, 1, 1);
    GkVertex* corner = VertexAt(*cube, P);
    ASSERT_NE(nullptr, corner);
    // The circle of radius 0.4 at height 0.3 above the vertex lies on the
    // sphere of radius 0.5 about it.
    GkAxis2Placement placement;
    // The circle fits the sphere because 0.3 squared plus 0.4 squared is 0.25, the square of the
    // distance 0.5.
    placement.SetCanonical(P + GkVector3d(0, 0, 0.3), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* circle = nullptr;
    // A full turn makes the single edge closed, so the gap has one boundary and no corners.
    ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 0.4, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC,
                                                        circle));
    GkTA<GkEdge*> edges(ctx);
    edges.Add(FreeEdge(cube, circle));
    GkOffsetGeometryCreation creation(0.5, 1e-6);
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    GkSurface* surface = nullptr;
    ASSERT_EQ(1000, creation.VertexOffset(ctx, corner, edges, curves, orientations, surface));
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(0u, curves.GetSize());
    double highest = 0.0;
    for (GkVector3d const& p : Samples(*surface)) {
        EXPECT_NEAR(0.5, p.DistanceBetween(P), 1e-9);
        // The circle divides the sphere into a small cap above z = 1.3 and a large remainder below
        // it. This bound demands the cap on the far side from the vertex.
        EXPECT_GE(p.z, 1.3 - 1e-9);
        highest = p.z > highest ? p.z : highest;
    }
    // The top of the sphere is at 1 + 0.5 = 1.5. Reaching it shows that the cap is complete up to
    // its pole and not just a band along the circle, and it relies on a grid point falling on the
    // pole.
    EXPECT_NEAR(1.5, highest, 1e-9);
    delete surface;
    delete edges[0];
    delete cube;
}

TEST_F(OffsetGeometry, TwoArcsAndALineAreNoSphericalTriangle)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    GkVector3d const P(1, 1, 1);
    GkVertex* corner = VertexAt(*cube, P);
    ASSERT_NE(nullptr, corner);
    GkVector3d const X = P + GkVector3d(0.5, 0, 0), Y = P + GkVector3d(0, 0.5, 0), Z = P + GkVector3d(0, 0, 0.5);
    GkTA<GkEdge*> edges(ctx);
    edges.Add(ArcEdge(cube, P, X, Y));
    edges.Add(ArcEdge(cube, P, Y, Z));
    GkBSplineCurve* line = nullptr;
    // The third side is the straight chord from Z to X. Its middle is only about 0.354 from P
    // instead of 0.5, so it leaves the sphere although its ends lie on it.
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, Z, X, line, 0));
    edges.Add(FreeEdge(cube, line));
    GkOffsetGeometryCreation creation(0.5, 1e-6);
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    GkSurface* surface = nullptr;
    ReportCapture capture;
    // The loop is closed and has three sides, yet it must be refused with 1001. The surface stays
    // null and the curve list empty, so a caller has nothing to release after the failure.
    EXPECT_EQ(1001, creation.VertexOffset(ctx, corner, edges, curves, orientations, surface));
    EXPECT_EQ(nullptr, surface);
    EXPECT_EQ(0u, curves.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        delete edges[i];
    delete cube;
}

// Two arcs that meet at one end only do not bound a spherical triangle, so a half sphere is
// expected in its place. The test checks which way that half sphere faces: it must lie on the side
// of the gap, also when the gap points downward.
TEST_F(OffsetGeometry, HalfSphereFacesWhereTheGapLies)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    GkVector3d const P(1, 1, 0);
    GkVertex* corner = VertexAt(*cube, P);
    ASSERT_NE(nullptr, corner);
    double const d = 0.5;
    struct Case {
        char const* name;
        GkVector3d a0, a1, b0, b1; // two arcs about P, from and to
        GkVector3d pole;
    };
    double const s = 1.0 / std::sqrt(2.0);
    // Each pole is the direction of the mean of the two arcs' middle points. Above, the middles
    // (0, s, s) and (0, -s, s) average to (0, 0, s), straight up. Below, (0, s, -s) and (s, 0, -s)
    // average to (s/2, s/2, -s), which becomes about (0.41, 0.41, -0.82) at unit length.
    std::vector<Case> const cases = {
        // A gap straight above keeps the half sphere on the world +Z side.
        {"above", GkVector3d(0, d, 0), GkVector3d(0, 0, d), GkVector3d(0, -d, 0), GkVector3d(0, 0, d),
         GkVector3d(0, 0, 1)},
        // Below the bottom corner the half sphere turns down with the gap.
        {"below", GkVector3d(0, d, 0), GkVector3d(0, 0, -d), GkVector3d(d, 0, 0), GkVector3d(0, 0, -d),
         GkVector3d(0.5 * s, 0.5 * s, -s) * (1.0 / GkVector3d(0.5 * s, 0.5 * s, -s).Length())},
    };
    GkOffsetGeometryCreation creation(d, 1e-6);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkTA<GkEdge*> edges(ctx);
        edges.Add(ArcEdge(cube, P, P + c.a0, P + c.a1));
        edges.Add(ArcEdge(cube, P, P + c.b0, P + c.b1));
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkOrTy> orientations(ctx);
        GkSurface* surface = nullptr;
        ASSERT_EQ(1000, creation.VertexOffset(ctx, corner, edges, curves, orientations, surface));
        ASSERT_NE(nullptr, surface);
        EXPECT_EQ(0u, curves.GetSize());
        double highest = -1.0;
        for (GkVector3d const& p : Samples(*surface)) {
            EXPECT_NEAR(d, p.DistanceBetween(P), 1e-9);
            // The height of the point along the pole, measured from the vertex. No negative value
            // means that the half sphere faces the gap, and the maximum of d checked after the
            // loop means that its grid includes the pole.
            double const h = (p - P).Dot(c.pole);
            EXPECT_GE(h, -1e-9);
            highest = h > highest ? h : highest;
        }
        EXPECT_NEAR(d, highest, 1e-9);
        // An exact comparison works here, as the first case sets this component to the literal 1,
        // while in the second it is negative.
        if (c.pole.z == 1.0) {
            // Exactly the half sphere of the default placement.
            GkAxis2Placement placement;
            placement.SetCanonical(P, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
            GkBSplineCurve* half = nullptr;
            // The expected surface is built on its own from a half circle in the plane z = 0,
            // turned by 180 degrees about the x axis through P.
            ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, d, 0.0, 180.0,
                                                                GK_NURB_CIRCLE_QUADRATIC, half));
            GkBSplineSurface* expected = nullptr;
            ASSERT_EQ(1000, GkBSplineSurface::CreateSurfOfRevolution(ctx, half, P, GkVector3d(1, 0, 0), 180.0,
                                                                     expected, 0));
            std::vector<GkVector3d> const want = Samples(*expected);
            std::vector<GkVector3d> const got = Samples(*surface);
            // The points are compared pair by pair, so the parametrisation must agree and not just
            // the shape. Both lists have the same length because they come from the same grid.
            for (size_t i = 0; i < want.size(); ++i)
                EXPECT_NEAR(0.0, want[i].DistanceBetween(got[i]), 1e-12);
            delete expected;
            delete half;
        }
        delete surface;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            delete edges[i];
    }
    delete cube;
}

} // namespace
