// Faces and B-reps built from curves: faces split where their surface is not
// smooth, planar faces from unordered closed curves, a face from a bag of
// parameter-space curves, filled planar holes and a B-rep from loose curves.

#include "GkBrep.h"
#include "GkBrepEditInternal.h"
#include "GkCurveLengthInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCFace.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSolveBudget.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace {

void my_delete_curves(GkTA<GkCurve*>& curves)
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    curves.ReSet();
}

} // namespace

// ============================================================================
// Faces split at discontinuities
// ============================================================================

long GkBrep::MakeFacesWithCurves(GkRegion* region, GkTA<unsigned long> const& loopSizes, GkTA<GkCurve*> const* curves,
                                 GkTA<GkBSplineCurve*> const* uvCurves, GkTA<GkOrTy> const& orientations,
                                 GkTA<GkVector3d> const& points, GkSurface* surface, GkExtent2d const& uvDomain,
                                 GkOrTy faceOrientation, GkRegion*& newRegion, GkShell*& shell, GkTA<GkFace*>& faces)
{
    faces.ReSet();
    GkFace* face = nullptr;
    long status = MakeFaceWithCurves(region, loopSizes, curves, uvCurves, orientations, points, surface, uvDomain,
                                     faceOrientation, newRegion, shell, face);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    status = SubdivideFaceAtDiscontinuities(face, faces, GK_CONTINUITY_POSITION, nullptr, nullptr);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    return 1000;
}

// ============================================================================
// Faces cut out of a whole surface
// ============================================================================

namespace {

// A loop's points in the plane's parameters (each curve's start and points
// along it), their box and its diagonal, and where the loop's curves stand
// in the list.
struct LoopInPlane {
    std::vector<GkVector2d> points;
    GkExtent2d box;
    double size = 0.0;
    unsigned long first = 0; // the loop's first curve in the list
    unsigned long count = 0;
};

constexpr int kLoopSamples = 32;          // points per curve
constexpr unsigned long kLoopTests = 8;   // points of a loop tested inside another

bool my_loop_in_plane(GkPlane const& plane, GkTA<GkCurve*> const& curves, unsigned long first, unsigned long count,
                      LoopInPlane& loop)
{
    loop.first = first;
    loop.count = count;
    for (unsigned long i = first; i < first + count; ++i) {
        GkCurve const* curve = curves[i];
        if (!curve)
            return false;
        GkExtent1d const interval = curve->GetNaturalInterval();
        for (int k = 0; k < kLoopSamples; ++k) {
            GkVector3d point;
            GkVector2d uv;
            double const t = interval.GetMin() + (interval.GetMax() - interval.GetMin()) * k / kLoopSamples;
            if (curve->EvaluatePoint(t, point) != 1000 || plane.ProjectPointToUVDomain(point, uv) != 1000 ||
                !std::isfinite(uv.x) || !std::isfinite(uv.y))
                return false;
            if (loop.points.empty())
                loop.box = GkExtent2d(uv, uv);
            else
                loop.box.AddPoint2d(uv);
            loop.points.push_back(uv);
        }
    }
    GkVector2d const d = loop.box.GetMax() - loop.box.GetMin();
    loop.size = std::sqrt(d.x * d.x + d.y * d.y);
    return loop.points.size() >= 3 && loop.size > 0.0;
}

// Whether the point lies inside the loop's polygon, farther from its sides
// than the margin: the curves may stray from the chords by less.
bool my_clearly_inside(LoopInPlane const& loop, GkVector2d const& p, double margin)
{
    int winding = 0;
    size_t const n = loop.points.size();
    for (size_t i = 0; i < n; ++i) {
        GkVector2d const a = loop.points[i], b = loop.points[(i + 1) % n];
        GkVector2d const ab = b - a, ap = p - a;
        double const length2 = ab.x * ab.x + ab.y * ab.y;
        double const s = length2 > 0.0 ? std::fmin(1.0, std::fmax(0.0, (ap.x * ab.x + ap.y * ab.y) / length2)) : 0.0;
        double const dx = ap.x - s * ab.x, dy = ap.y - s * ab.y;
        if (std::sqrt(dx * dx + dy * dy) <= margin)
            return false;
        double const cross = ab.x * ap.y - ab.y * ap.x;
        if (a.y <= p.y) {
            if (b.y > p.y && cross > 0.0)
                ++winding;
        } else if (b.y <= p.y && cross < 0.0) {
            --winding;
        }
    }
    return winding != 0;
}

// The curves loop by loop, smallest loop first, when a loop lies inside one
// listed before it: the imprint classifies every curve against the face
// holding the surface's natural loop, and once the outer loop has closed
// the curves of a hole inside it lie in the face cut off and would be lost.
// The smaller loops first, every loop lies outside those imprinted before
// it. Otherwise, and where the loops cannot be told, the order stays.
bool my_holes_first(GkSurface const& surface, GkTA<unsigned long> const& sizes, GkTA<GkCurve*> const& curves,
                    GkTA<GkCurve*>& reordered)
{
    if (typeid(surface) != typeid(GkPlane) || sizes.GetSize() < 2)
        return false;
    GkPlane const& plane = static_cast<GkPlane const&>(surface);
    std::vector<LoopInPlane> loops(sizes.GetSize());
    unsigned long first = 0;
    for (unsigned long l = 0; l < sizes.GetSize(); ++l) {
        if (sizes[l] == 0 || first + sizes[l] > curves.GetSize() ||
            !my_loop_in_plane(plane, curves, first, sizes[l], loops[l]))
            return false;
        first += sizes[l];
    }
    if (first != curves.GetSize())
        return false;
    bool inside = false;
    for (size_t i = 0; i < loops.size() && !inside; ++i) {
        double const margin = 1e-2 * loops[i].size;
        GkExtent2d box = loops[i].box;
        for (size_t j = i + 1; j < loops.size() && !inside; ++j) {
            GkVector2d const lo = loops[j].box.GetMin(), hi = loops[j].box.GetMax();
            if (lo.x <= box.GetMin().x || lo.y <= box.GetMin().y || hi.x >= box.GetMax().x || hi.y >= box.GetMax().y)
                continue;
            // The starts of up to eight of its curves, spread along it.
            unsigned long const step = (loops[j].count + kLoopTests - 1) / kLoopTests;
            for (unsigned long k = 0; k < loops[j].count && !inside; k += step)
                inside = my_clearly_inside(loops[i], loops[j].points[k * kLoopSamples], margin);
        }
    }
    if (!inside)
        return false;
    std::vector<size_t> order(loops.size());
    for (size_t l = 0; l < order.size(); ++l)
        order[l] = l;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return loops[a].size < loops[b].size; });
    reordered.ReSet();
    for (size_t l : order)
        for (unsigned long i = 0; i < loops[l].count; ++i)
            reordered.Add(curves[loops[l].first + i]);
    return true;
}

// Whether the faces outside are only the ring around one face, the shape
// one closed profile imprints: the ring holds the natural loop, all sheet
// border, and one loop whose every edge it shares with that face, and the
// two are the whole of one shell. RemoveFaces then takes the ring without
// any of its refusals: the face's uses stay in a shell of their own, the
// natural loop's edges in one wire shell, which its edge deletions empty.
bool my_one_ring(GkLoop* natural, GkTA<GkFace*> const& outside, GkTA<GkFace*> const& working)
{
    GkFace* ring = natural->GetFace();
    if (!ring || outside.GetSize() != 1 || outside[0] != ring || working.GetSize() != 2)
        return false;
    GkFace* face = working[0] == ring ? working[1] : working[0];
    if (!face || face == ring)
        return false;
    GkContext const& context = *ring->GetContext();
    GkFaceuse* up = ring->GetUpwardFaceuse();
    GkFaceuse* down = up ? up->GetOtherFaceuse() : nullptr;
    GkShell* shell = up ? up->GetShell() : nullptr;
    GkFaceuse* faceUp = face->GetUpwardFaceuse();
    GkFaceuse* faceDown = faceUp ? faceUp->GetOtherFaceuse() : nullptr;
    if (!shell || !down || down->GetShell() != shell || !faceDown || faceUp->GetShell() != shell ||
        faceDown->GetShell() != shell || shell->GetSize() != 4)
        return false;
    GkSurface* surface = ring->GetSurfacePointer();
    GkObject* owner = surface ? surface->GetOwner() : nullptr;
    if (owner && owner != static_cast<GkObject*>(ring)) {
        if (!gktopo_IsCompositeFace(owner))
            return false;
        GkTA<GkFace*> members(context);
        static_cast<GkCFace*>(owner)->GetFaces(members);
        unsigned long at = 0;
        if (!members.FindElement(ring, at))
            return false;
    }
    GkTA<GkLoop*> loops(context);
    ring->GetLoops(loops);
    if (loops.GetSize() != 2 || (loops[0] != natural && loops[1] != natural))
        return false;
    GkTA<GkEdge*> edges(context);
    for (unsigned long l = 0; l < 2; ++l) {
        edges.ReSet();
        loops[l]->GetEdges(edges);
        if (!edges.GetSize())
            return false;
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            GkEdge* edge = edges[e];
            if (loops[l] == natural) {
                if (!edge->IsLamina())
                    return false;
                continue;
            }
            GkEdgeuse* primary = edge->IsManifold() ? edge->GetPrimaryEdgeuse() : nullptr;
            GkEdgeuse* radial = primary ? primary->GetRadial() : nullptr;
            if (!radial)
                return false;
            GkFace* one = primary->GetFace();
            GkFace* other = radial->GetFace();
            if (!((one == ring && other == face) || (one == face && other == ring)))
                return false;
        }
    }
    return true;
}

// The faces that closed 3-D curves cut out of a whole surface (planes, in
// practice): a face over the surface's natural domain, the curves imprinted,
// and every second ring of faces from the outside removed. surfaceTaken
// tells whether the surface became the B-rep's. Without removeOutside the
// rings stay in the B-rep and are only left out of the faces.
long my_make_faces_with_curves(GkRegion* region, GkTA<unsigned long> const& sizes, GkTA<GkCurve*> const* curves,
                               GkTA<GkBSplineCurve*> const* uvCurves, GkTA<GkOrTy> const&,
                               GkTA<GkVector3d> const& points, GkSurface* surface, GkShell*& shell,
                               GkTA<GkFace*>& faces, int& surfaceTaken, bool removeOutside)
{
    surfaceTaken = 0;
    faces.ReSet();
    GkBrep* brep = region ? region->GetBrep() : nullptr;
    if (!brep || !surface)
        GKBREP_EDIT_FAIL(1006);
    if (uvCurves || points.GetSize())
        GKBREP_EDIT_FAIL(1001);
    if (!curves || !curves->GetSize())
        GKBREP_EDIT_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    GkFace* whole = nullptr;
    long status = brep->CreateFaceInRegionFromSurface(region, surface, surface->GetNaturalUVDomain(), shell, whole);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    surfaceTaken = 1;
    GkTA<GkLoop*> loops(context);
    whole->GetLoops(loops);
    if (loops.GetSize() != 1)
        GKBREP_EDIT_FAIL(1001);
    GkLoop* natural = loops[0];
    GkTemporaryChangeValue<int> editing(brep->EditInProgressFlag(), 1);
    brep->SetMakeComposites(1);
    GkTA<GkFace*> made(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkCurve*> reordered(context);
    bool const holesFirst = my_holes_first(*whole->GetSurface(), sizes, *curves, reordered);
    status = brep->MergeCurvesOnSurface(*whole->GetSurface(), brep->GetTolerance(), holesFirst ? reordered : *curves,
                                        nullptr, made, edges, 0);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    GkTA<GkFace*> working(context);
    working.Add(whole);
    working.Append(made);
    brep->NewMark2();
    GkTA<GkFace*> outside(context);
    status = my_mark_faces_to_delete(outside, natural, 0);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    if (removeOutside || !my_one_ring(natural, outside, working)) {
        status = brep->RemoveFaces(outside);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }
    for (unsigned long i = 0; i < outside.GetSize(); ++i) {
        unsigned long at = 0;
        if (!working.FindElement(outside[i], at))
            GKBREP_EDIT_FAIL(1001);
        working[at] = nullptr;
    }
    for (unsigned long i = 0; i < working.GetSize(); ++i)
        if (working[i])
            faces.Add(working[i]);
    return 1000;
}

} // namespace

// ============================================================================
// Planar faces from 3-D curves
// ============================================================================

namespace {

long my_planar_faces(GkBrep& brep, GkRegion* region, GkTA<GkCurve*> const& curves, GkTA<GkFace*>& faces,
                     bool removeOutside)
{
    faces.ReSet();
    GkContext const& context = *brep.GetContext();
    GkSurface* plane = nullptr;
    // A profile of a few curves keeps its lists on the stack.
    unsigned long sizeBuffer[4];
    GkCurve* orderedBuffer[16];
    GkOrTy orientationBuffer[16];
    GkTA<unsigned long> sizes(4, sizeBuffer, 0);
    GkTA<GkCurve*> ordered(16, orderedBuffer, 0);
    GkTA<GkOrTy> orientations(16, orientationBuffer, 0);
    GkShell* shell = nullptr;
    int taken = 0;
    long status = 1000;
    {
        // The plane's fit and the imprint both measure each closed curve;
        // the curves stay as they are given until they are deleted below.
        GkCurveLengthScope lengths(curves);
        GkSurface::CreatePlaneWith3DCurves(context, curves, brep.GetTolerance(), plane, sizes, ordered, orientations);
        if (!plane)
            return 1001;
        GkTA<GkVector3d> noPoints(context);
        try {
            status = my_make_faces_with_curves(region ? region : brep.GetInfiniteRegion(), sizes, &ordered, nullptr,
                                               orientations, noPoints, plane, shell, faces, taken, removeOutside);
        } catch (...) {
            // A plane no face took is the fit's own to give back.
            if (!taken && !plane->GetOwner())
                delete plane;
            throw;
        }
    }
    if (!taken)
        delete plane;
    if (status != 1000)
        return status;
    if (!faces.GetSize())
        return 1001;
    // The imprint keeps none of the curves it is given.
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    return 1000;
}

} // namespace

long GkBrep::CreatePlanarFacesWith3DCurves(GkRegion* region, GkTA<GkCurve*> const& curves, double tolerance,
                                           GkTA<GkFace*>& faces)
{
    // The plane is fitted within this B-rep's tolerance, whatever is passed.
    (void)tolerance;
    return my_planar_faces(*this, region, curves, faces, true);
}

long gkbrep_PlanarFacesKeepingOutside(GkBrep& brep, GkTA<GkCurve*> const& curves, GkTA<GkFace*>& faces)
{
    return my_planar_faces(brep, brep.GetInfiniteRegion(), curves, faces, false);
}

long GkBrep::CreatePlanarFaceWith3DCurves(GkRegion* region, GkTA<GkCurve*> const& curves, double tolerance,
                                          GkFace*& face)
{
    face = nullptr;
    GkTA<GkFace*> faces(*GetContext());
    if (CreatePlanarFacesWith3DCurves(region, curves, tolerance, faces) != 1000)
        return 1001;
    face = faces.GetSize() ? faces[0] : nullptr;
    return 1000;
}

// ============================================================================
// A face from a bag of trim curves
// ============================================================================

long GkBrep::CreateFacesFromTrimBag(GkRegion*, GkSurface* surface, GkTA<GkBSplineCurve*> const& trimCurves,
                                    GkTA<GkFace*>& faces)
{
    faces.ReSet();
    if (!surface)
        GKBREP_EDIT_FAIL(1006);
    GkContext const& context = *GetContext();
    GkTA<GkCurve*> lifted(context);
    for (unsigned long i = 0; i < trimCurves.GetSize(); ++i) {
        GkCurve* copy = nullptr;
        long status = trimCurves[i] ? trimCurves[i]->Copy(context, copy) : 1006;
        if (status == 1000 && copy)
            status = copy->ConvertTo3D();
        if (copy)
            lifted.Add(copy);
        if (status != 1000) {
            my_delete_curves(lifted);
            GKBREP_EDIT_FAIL(status);
        }
    }
    GkBrep* flat = new (context) GkBrep;
    if (!flat) {
        my_delete_curves(lifted);
        GKBREP_EDIT_FAIL(1006);
    }
    flat->SetTolerance(1e-6);
    GkTA<GkFace*> planar(context);
    if (flat->CreatePlanarFacesWith3DCurves(flat->GetInfiniteRegion(), lifted, 1e-6, planar) != 1000)
        my_delete_curves(lifted);
    long status = 1000;
    GkFace* face = nullptr;
    if (planar.GetSize()) {
        GkTA<GkLoop*> loops(context);
        planar[0]->GetLoops(loops);
        GkTA<unsigned long> sizes(context);
        GkTA<GkBSplineCurve*> boundary(context);
        status = loops.GetSize() ? planar[0]->CreateLoopOrientedTrimBoundary(context, loops[0], 0, 0, sizes, boundary)
                                 : 1006;
        GkTA<GkOrTy> orientations(context);
        for (unsigned long i = 0; status == 1000 && i < boundary.GetSize(); ++i) {
            status = boundary[i]->ConvertTo2D();
            orientations.Add(1);
        }
        GkRegion* newRegion = nullptr;
        GkShell* shell = nullptr;
        GkTA<GkVector3d> noPoints(context);
        GkObject* const owner = surface->GetOwner();
        if (status == 1000)
            status = MakeFaceWithCurves(m_pInfiniteRegion, sizes, nullptr, &boundary, orientations, noPoints, surface,
                                        surface->GetNaturalUVDomain(), 2, newRegion, shell, face);
        // A face that took the surface took the boundary curves with it.
        if (status != 1000 && surface->GetOwner() == owner)
            for (unsigned long i = 0; i < boundary.GetSize(); ++i)
                delete boundary[i];
    } else {
        status = CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), face);
    }
    delete flat;
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    if (face)
        faces.Add(face);
    return 1000;
}

// ============================================================================
// Filling planar holes
// ============================================================================

long GkBrep::FillPlanarHoles(int sew)
{
    GkContext const& context = *GetContext();
    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    // The groups first: the face making below starts mark generations of
    // its own.
    NewMark2();
    GkTA<unsigned long> groupSizes(context);
    GkTA<GkEdge*> grouped(context);
    GkTA<GkEdge*> around(context);
    GkTA<GkVertex*> ends(context);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* seed = edges[i];
        if (seed->IsMarked2() || !(seed->IsLamina() || seed->IsWire()))
            continue;
        unsigned long const first = grouped.GetSize();
        seed->Mark2();
        GkTA<GkEdge*> stack(context);
        stack.Add(seed);
        while (stack.GetSize()) {
            GkEdge* edge = stack[stack.GetSize() - 1];
            stack.RemoveLast();
            grouped.Add(edge);
            ends.ReSet();
            edge->GetVertices(ends);
            for (unsigned long v = 0; v < ends.GetSize(); ++v) {
                around.ReSet();
                ends[v]->GetEdges(around);
                for (unsigned long k = around.GetSize(); k-- > 0;) {
                    GkEdge* next = around[k];
                    if (next->IsMarked2() || !(next->IsLamina() || next->IsWire()))
                        continue;
                    next->Mark2();
                    stack.Add(next);
                }
            }
        }
        groupSizes.Add(grouped.GetSize() - first);
    }
    unsigned long made = 0;
    unsigned long first = 0;
    GkTA<GkCurve*> copies(context);
    for (unsigned long g = 0; g < groupSizes.GetSize(); ++g) {
        unsigned long const size = groupSizes[g];
        unsigned long const start = first;
        first += size;
        GkFace* planarFace = nullptr;
        int skip = 0;
        for (unsigned long k = start; k < start + size && !skip; ++k) {
            GkEdge* edge = grouped[k];
            if (!edge->IsLamina())
                continue;
            GkEdgeuse* use = edge->GetPrimaryEdgeuse();
            GkFace* face = use ? use->GetFace() : nullptr;
            GkSurface const* surface = face ? face->GetSurfacePointer() : nullptr;
            if (!surface || !surface->IsKindOf(GK_TYPE_PLANE))
                continue;
            if (!planarFace)
                planarFace = face;
            else if (face == planarFace)
                skip = 1;
        }
        if (skip)
            continue;
        copies.ReSet();
        GkFace* face = nullptr;
        long filled = 1001;
        // The copies are ours until the face maker deletes them on success;
        // it keeps none of them, when the heap gives out in it too.
        try {
            for (unsigned long k = start; k < start + size; ++k) {
                GkBSplineCurve* copy = grouped[k]->CreateTrimmedNURBSCurve(context);
                if (!copy) {
                    my_delete_curves(copies);
                    GKBREP_EDIT_FAIL(1006);
                }
                GkObjDelete held(copy);
                copies.Add(copy);
                held.Clear();
            }
            filled = CreatePlanarFaceWith3DCurves(m_pInfiniteRegion, copies, m_dTolerance, face);
        } catch (...) {
            my_delete_curves(copies);
            throw;
        }
        if (filled == 1000) {
            ++made;
        } else {
            my_delete_curves(copies);
            // A hole refused because the solve budget is spent may well be
            // planar: left open, the B-rep would pass for filled.
            long const budget = GkSolveBudget::Check();
            if (budget != 1000)
                GKBREP_EDIT_FAIL(budget);
        }
    }
    if (made && sew) {
        unsigned long glued = 0;
        unsigned long lamina = 0;
        double vertexGap = 0.0;
        double edgeGap = 0.0;
        long const status = SewFaces(m_dTolerance, glued, lamina, vertexGap, edgeGap);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }
    return 1000;
}

// ============================================================================
// A B-rep from loose curves
// ============================================================================

long GkBrep::BuildBrepFromCurves(GkContext const& context, GkTA<GkCurve*> const& curves, unsigned long mode,
                                 GkBrep*& brep, GkVector3d* point, GkVector3d* normal)
{
    if (point)
        *point = GkVector3d(0.0, 0.0, 0.0);
    if (normal)
        *normal = GkVector3d(0.0, 0.0, 1.0);
    brep = nullptr;
    GkExtent3d total;
    GkTA<GkCurve*> pieces(context);
    GkTA<GkCurve*> broken(context);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        GkCurve const* curve = curves[i];
        if (!curve) {
            my_delete_curves(pieces);
            GKBREP_EDIT_FAIL(1006);
        }
        GkExtent3d box;
        long status = curve->CalculateBoundingBox(curve->GetNaturalInterval(), &box, nullptr);
        if (status == 1000) {
            GkExtent3d joined;
            total.Union(box, joined);
            total = joined;
            status = curve->CreateByBreakingAtContinuity(context, (GkContinuityType)3, broken);
        }
        pieces.Append(broken);
        broken.ReSet();
        if (status != 1000) {
            my_delete_curves(pieces);
            GKBREP_EDIT_FAIL(status);
        }
    }
    GkBrep* made = new (context) GkBrep;
    if (!made) {
        my_delete_curves(pieces);
        GKBREP_EDIT_FAIL(1006);
    }
    double const tolerance = total.GetSize().Length() * 1e-6 * 10.0;
    made->SetTolerance(tolerance);
    GkTA<GkCurve*> kept(context);
    for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
        if (pieces[i]->ApproximateLength(pieces[i]->GetNaturalInterval(), 10) < tolerance)
            delete pieces[i];
        else
            kept.Add(pieces[i]);
    }
    pieces.ReSet();
    int planeFound = 0;
    if (point || normal) {
        GkSurface* fitted = nullptr;
        GkTA<unsigned long> sizes(context);
        GkTA<GkCurve*> ordered(context);
        GkTA<GkOrTy> orientations(context);
        GkSurface::CreatePlaneWith3DCurves(context, kept, 0.001, fitted, sizes, ordered, orientations);
        if (fitted && fitted->IsKindOf(GK_TYPE_PLANE) && fitted->GetType() == GK_TYPE_PLANE) {
            GkAxis2Placement const* frame = static_cast<GkPlane*>(fitted)->GetPosition();
            GkVector3d axis = frame->GetXAxis() * frame->GetYAxis();
            if (axis.Length() > 0.0) {
                planeFound = 1;
                if (point)
                    *point = frame->GetOrigin();
                if (normal)
                    *normal = (1.0 / axis.Length()) * axis;
            }
        }
        delete fitted;
    }
    GkFace* face = nullptr;
    if (mode == 1) {
        GkTemporaryChangeValue<int> editing(made->EditInProgressFlag(), 1);
        if (made->CreatePlanarFaceWith3DCurves(made->GetInfiniteRegion(), kept, tolerance, face) != 1000)
            face = nullptr;
    }
    if (face) {
        kept.ReSet(); // the face making deleted them
    } else {
        for (unsigned long i = 0; i < kept.GetSize(); ++i) {
            GkEdge* edge = nullptr;
            long const status = made->CreateWireEdgeFromCurve(kept[i], kept[i]->GetNaturalInterval(), edge);
            if (status != 1000) {
                for (unsigned long k = i; k < kept.GetSize(); ++k)
                    if (!kept[k]->GetOwner())
                        delete kept[k];
                delete made;
                GKBREP_EDIT_FAIL(status);
            }
        }
    }
    if (normal && !planeFound) {
        GkExtent3d box;
        made->CalculateBoundingBox(box, 0);
        GkVector3d const size = box.GetSize();
        if (size.x < size.y && size.x < size.z)
            *normal = GkVector3d(1.0, 0.0, 0.0);
        else if (size.y < size.z)
            *normal = GkVector3d(0.0, 1.0, 0.0);
        else
            *normal = GkVector3d(0.0, 0.0, 1.0);
    }
    long const status = made->FixAllFaceDiscontinuties();
    if (status != 1000) {
        delete made;
        GKBREP_EDIT_FAIL(status);
    }
    brep = made;
    return 1000;
}
