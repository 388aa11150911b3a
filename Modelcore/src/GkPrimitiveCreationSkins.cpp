// The primitive builder: skins through planar sections, sweeps of planar
// profiles along a rail and pipes around one. They make B-spline surfaces
// and turn them into faces of the builder's B-rep, without the topology
// sweeper.

#include "GkPrimitiveCreation.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendSurface.h"
#include "GkBrep.h"
#include "GkBrepEditInternal.h"
#include "GkCompositeCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkGlobalSolver.h"
#include "GkObjDelete.h"
#include "GkRegion.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceSweeper.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkos_error.h"

#include <cmath>
#include <memory>
#include <unordered_set>

// Reports name the family, whichever of its sources fails.
#define GKSKIN_FAIL(status)                                                                                            \
    do {                                                                                                               \
        long const gkskin_code = (status);                                                                             \
        gkos_ErrorMessage(gkskin_code, "GkPrimitiveCreation", (unsigned long)__LINE__, (char const*)0);                \
        return gkskin_code;                                                                                            \
    } while (0)
// Takes a status and goes on only for 1000; any other value is reported and returned from the
// enclosing function. The expression is evaluated once, so a call with side effects can stand in
// it. Since this can leave a function in the middle, whatever must be freed has to be held by a
// local with a destructor by then. A failure passed up through nested calls is reported again at
// each level that checks it.
#define GKSKIN_CHECK(expr)                                                                                             \
    do {                                                                                                               \
        long const gkskin_status = (expr);                                                                             \
        if (gkskin_status != 1000)                                                                                     \
            GKSKIN_FAIL(gkskin_status);                                                                                \
    } while (0)

namespace {

// B-spline curves of this call, freed when it ends.
struct my_splines {
    // Owns its entries: a curve added here must not be freed elsewhere unless its slot is set to
    // null first, as the edge chaining in CreateCurveSweepFromFaces does. Deleting a null slot
    // does nothing.
    GkTA<GkBSplineCurve*> list;
    explicit my_splines(GkContext const& context) : list(context) {}
    ~my_splines()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
    }
};

// Composite curves of this call, freed when it ends. Deleting a chain also ends the curves it took
// as segments, so no other owning list may still hold those pointers at that time.
struct my_composites {
    GkTA<GkCompositeCurve*> list;
    explicit my_composites(GkContext const& context) : list(context) {}
    ~my_composites()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
    }
};

// The caller's curves handed to this call: whatever no B-rep or composite
// took is freed when it ends.
struct my_handed_curves {
    // A reference to the caller's own array, not a copy: slots set to null or a reset done through
    // either name are seen by both.
    GkTA<GkCurve*>& list;
    explicit my_handed_curves(GkTA<GkCurve*>& curves) : list(curves) {}
    ~my_handed_curves()
    {
        // GetOwner reads the curve itself, so a curve already freed by someone else must have a
        // null slot before this runs. The test leaves alone the curves that an edge or other owner
        // still holds.
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            if (list[i] && !list[i]->GetOwner())
                delete list[i];
        // The caller gets its array back empty on success and on failure alike, so it is never
        // left with pointers to curves that are gone or belong to others.
        list.ReSet();
    }
    // Sets to null the slot of every handed curve that became a segment of one of these
    // composites. Curves are matched by pointer, so the order in which the chains were built does
    // not matter.
    void Forget(GkTA<GkCompositeCurve*> const& composites)
    {
        // Null composites are passed over by the condition of the middle loop. Handed curves that
        // no chain took keep their slots and stay this keeper's to free.
        for (unsigned long c = 0; c < composites.GetSize(); ++c)
            for (unsigned long k = 0; composites[c] && k < composites[c]->GetNumSegments(); ++k)
                for (unsigned long i = 0; i < list.GetSize(); ++i)
                    if (list[i] == composites[c]->GetCurveSegment(k)->m_pCurve)
                        list[i] = nullptr;
    }
};

// On success the caller owns the joined curve. On failure the result is null and a half-made curve
// is already freed, so callers need no cleanup of their own.
long my_join(GkContext const& context, GkCompositeCurve const* composite, GkBSplineCurve*& joined)
{
    joined = nullptr;
    if (!composite)
        GKSKIN_FAIL(1006);
    long status = composite->MakeCompositeNurb(context, joined);
    // A status of 1000 without a curve is turned into 1006, so that callers can use the result
    // without testing the pointer.
    if (status == 1000 && !joined)
        status = 1006;
    if (status != 1000) {
        delete joined;
        joined = nullptr;
        GKSKIN_FAIL(status);
    }
    return 1000;
}

// Every loop of the face as one B-spline curve, appended.
long my_face_loops(GkContext const& context, GkFace* face, GkTA<GkBSplineCurve*>& loops)
{
    // The composites serve only as a step to the joined curves and go when the function ends.
    // Loops added before a failure stay in the caller's list, so that list must be an owning one;
    // both callers pass the list of a my_splines.
    my_composites composites(context);
    GKSKIN_CHECK(face->CreateComposites(context, composites.list));
    for (unsigned long i = 0; i < composites.list.GetSize(); ++i) {
        GkBSplineCurve* joined = nullptr;
        GKSKIN_CHECK(my_join(context, composites.list[i], joined));
        loops.Add(joined);
    }
    return 1000;
}

// The surface as faces of the B-rep (split at its creases), appended; a
// surface that yields none adds none.
void my_faces_of(GkBrep* brep, GkSurface* surface, GkTA<GkFace*>& faces)
{
    // The faces are gathered in a list of their own and then appended, so that those of earlier
    // surfaces stay in the caller's list. The surface is handed to the B-rep here and callers do
    // not free it afterwards.
    GkTA<GkFace*> made(*brep->GetContext());
    brep->CreateFacesFromSurface(surface, surface->GetNaturalUVDomain(), GK_CONTINUITY_TANGENT_DIRECTION, made);
    for (unsigned long i = 0; i < made.GetSize(); ++i)
        faces.Add(made[i]);
}

long my_sew(GkBrep* brep, double tolerance)
{
    // These four results are required by the call but not looked at: only the status goes back, so
    // a count of edges still open does not in itself make a failure here.
    unsigned long glued = 0, open = 0;
    double vertexGap = 0.0, edgeGap = 0.0;
    return brep->SewFaces(tolerance, glued, open, vertexGap, edgeGap);
}

// A work B-rep of the caller's tolerance, under construction while it lives.
std::unique_ptr<GkBrep> my_work_brep(GkContext const& context, double tolerance)
{
    std::unique_ptr<GkBrep> work(new (context) GkBrep);
    if (work) {
        // The pointer can be null when the allocation gives nothing, which is why both callers
        // test it before use.
        work->SetTolerance(tolerance);
        work->SetEditInProgress(1);
    }
    return work;
}

// The closest point of the curve to the point, over its natural interval.
long my_closest(GkBSplineCurve const* curve, GkVector3d const& point, GkVector3d& closest)
{
    // The first solution's start parameter is taken as the answer. An empty solution list is a
    // failure of its own, 1001, even when the solver answered 1000.
    GkSolutionArray solutions;
    GKSKIN_CHECK(curve->GlobalPointSolve(curve->GetNaturalInterval(), GK_SOLVE_MINIMUM_DISTANCE, point, 1e-6, nullptr,
                                         nullptr, 0, solutions));
    if (!solutions.GetSize())
        GKSKIN_FAIL(1001);
    GKSKIN_CHECK(curve->EvaluatePoint(solutions[0].m_sStart[0], closest));
    return 1000;
}

long my_copy(GkContext const& context, GkBSplineCurve const* curve, GkBSplineCurve*& copy)
{
    copy = nullptr;
    GkCurve* made = nullptr;
    long status = curve->Copy(context, made);
    // The kind test has to come before the static_cast below: a copy of some other kind is freed
    // and reported as 1006. The copy belongs to the caller, who puts it in an owning list at once.
    if (status == 1000 && (!made || !made->IsKindOf(14033)))
        status = 1006;
    if (status != 1000) {
        delete made;
        GKSKIN_FAIL(status);
    }
    copy = static_cast<GkBSplineCurve*>(made);
    return 1000;
}

} // namespace

// ---- skins
// ---------------------------------------------------------------------------

long GkPrimitiveCreation::CreateSkinFromFaces(GkTA<GkFace*>& faces, GkTA<GkBSplineCurve*>& curves, double tolerance,
                                              unsigned long degree, GkTA<GkFace*>& sideFaces)
{
    // Makes one skin per loop index, running through that loop of every section. Faces take
    // precedence: when there are any, the curves are not looked at; otherwise each curve is a
    // section of one loop. The side faces are neither sewn nor capped here, which is left to the
    // caller.
    sideFaces.ReSet();
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep)
        GKSKIN_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    // loops[i]: the loops of section i, by loop index.
    my_splines own(context);
    unsigned long sections = curves.GetSize();
    unsigned long loopCount = 1;
    if (faces.GetSize()) {
        sections = faces.GetSize();
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            if (!faces[i])
                GKSKIN_FAIL(1006);
            // The loops of all faces go into one flat list, so a section's own count is the growth
            // of that list. Every section must have as many loops as the first; an outline with
            // one hole (2 loops) cannot be skinned to a plain outline (1 loop) and gives 1001.
            unsigned long const before = own.list.GetSize();
            GKSKIN_CHECK(my_face_loops(context, faces[i], own.list));
            unsigned long const count = own.list.GetSize() - before;
            if (i == 0)
                loopCount = count;
            else if (count != loopCount)
                GKSKIN_FAIL(1001);
        }
    }
    // Both arms are arrays that exist already, so this is a reference to one of them and copies
    // nothing.
    GkTA<GkBSplineCurve*> const& all = faces.GetSize() ? own.list : curves;
    // Loop k of each section is matched with loop k of the others by index alone. With 3 sections
    // of 2 loops, k = 1 picks entries 1, 3 and 5 of the flat list. For plain curves loopCount is 1
    // and the index is simply i.
    for (unsigned long k = 0; k < loopCount; ++k) {
        GkTA<GkBSplineCurve*> section(context);
        for (unsigned long i = 0; i < sections; ++i)
            section.Add(all[i * loopCount + k]);
        GkBSplineSurface* skin = nullptr;
        long status = GkBSplineSurface::CreateSkinnedSurface(
            context, section, GkBSplineCurve::AreCurvesCompatible(section), GK_SURF_PARAM_U, tolerance, nullptr,
            nullptr, 0, nullptr, nullptr, skin, degree);
        if (status == 1000 && !skin)
            status = 1006;
        // A surface that came with a failing status is freed here; one that succeeded goes on to
        // the B-rep.
        if (status != 1000) {
            delete skin;
            GKSKIN_FAIL(status);
        }
        my_faces_of(brep, skin, sideFaces);
    }
    return 1000;
}

// Each entry of sizes says how many consecutive curves form one section: {4, 3} makes curves 0 to
// 3 the first and 4 to 6 the second. Sections are first turned into planar faces or into joined
// wires, then skinned by CreateSkinFromFaces. The curves array is empty on return, whatever the
// outcome.
long GkPrimitiveCreation::CreateSkinPrimitive(GkTA<unsigned long>& sizes, GkTA<GkCurve*>& curves, double tolerance,
                                              unsigned long degree, int cap, GkTA<GkFace*>& startFaces,
                                              GkTA<GkFace*>& sideFaces, GkTA<GkFace*>& endFaces)
{
    startFaces.ReSet();
    sideFaces.ReSet();
    endFaces.ReSet();
    // The curves are this call's from here on: the work B-rep or a chain
    // takes them, or they are freed at the end. The work B-rep goes last,
    // after the keeper has seen which curves it holds.
    std::unique_ptr<GkBrep> work;
    // Declared after the work B-rep and before the chains, so that it is destroyed between them:
    // the chains go first, with their segments, and the slots of those segments must be null by
    // then.
    my_handed_curves handed(curves);
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep)
        GKSKIN_FAIL(1006);
    // A skin needs at least two sections to run between.
    if (sizes.GetSize() < 2)
        GKSKIN_FAIL(1001);
    unsigned long total = 0;
    for (unsigned long i = 0; i < sizes.GetSize(); ++i)
        total += sizes[i];
    // Too few curves for the sizes is refused before any is read. Curves beyond the total belong
    // to no section, but they are freed with the rest.
    if (total > curves.GetSize())
        GKSKIN_FAIL(1001);
    GkContext const& context = *brep->GetContext();
    double const brepTolerance = brep->GetTolerance();
    GkTemporaryChangeValue<int32_t> editing(brep->EditInProgressFlag(), 1);
    work = my_work_brep(context, brepTolerance);
    if (!work)
        GKSKIN_FAIL(1001);

    // These faces live in the work B-rep, which therefore has to last until the skins are made
    // from their loops.
    GkTA<GkFace*> sectionFaces(context);
    my_composites chains(context);
    my_splines wires(context);
    // The first section decides the kind for all of them. It stays 1 while sections yield faces
    // and can turn 0 only at section 0, so faces and wires are never mixed in one skin.
    int planar = 1;
    unsigned long next = 0;
    for (unsigned long s = 0; s < sizes.GetSize(); ++s) {
        GkTA<GkCurve*> slice(context);
        for (unsigned long k = 0; k < sizes[s]; ++k)
            slice.Add(curves[next + k]);
        // Already points past this section from here on, so the section's own curves are those
        // from next - sizes[s] up to next.
        next += sizes[s];
        if (planar) {
            GkTA<GkFace*> made(context);
            long const status =
                work->CreatePlanarFacesWith3DCurves(work->GetInfiniteRegion(), slice, brepTolerance, made);
            // A status of 1000 with no face counts as not planar, the same as a failure, and lets
            // the first section go on as a wire.
            if (status == 1000 && made.GetSize()) {
                // The face maker freed the section's curves.
                for (unsigned long k = next - sizes[s]; k < next; ++k)
                    curves[k] = nullptr;
                // A section must be one connected region: two separate outlines in one section
                // would make two faces and leave the matching with other sections undefined.
                if (made.GetSize() > 1)
                    GKSKIN_FAIL(1001);
                sectionFaces.Add(made[0]);
                continue;
            }
            // A later section that yields no face, after a first one that did, ends the call with
            // 1001.
            if (s > 0)
                GKSKIN_FAIL(1001);
            planar = 0;
        }
        // Wire sections are chained as B-splines, so one null curve or one of another kind refuses
        // the whole section. The curves themselves are passed on here, not copies.
        GkTA<GkBSplineCurve*> splines(context);
        for (unsigned long k = 0; k < slice.GetSize(); ++k) {
            if (!slice[k] || !slice[k]->IsKindOf(14033))
                GKSKIN_FAIL(1001);
            splines.Add(static_cast<GkBSplineCurve*>(slice[k]));
        }
        unsigned long const before = chains.list.GetSize();
        GkTA<GkCompositeCurve*> chained(context);
        long const status = GkCompositeCurve::BuildCompositesFromCurves(context, splines, 1, 0.0, brepTolerance, 0.0,
                                                                        0.0, 0.0, 0.0, chained);
        // Chains are taken over and their curves forgotten before the status is looked at. A
        // failing call may still have returned some chains, and returning earlier would lose them
        // or leave their segments with two owners.
        for (unsigned long c = 0; c < chained.GetSize(); ++c)
            chains.list.Add(chained[c]);
        handed.Forget(chained);
        if (status != 1000)
            GKSKIN_FAIL(status);
        // The section's curves must join into exactly one chain. A gap wider than the B-rep's
        // tolerance that splits them in two gives 1001.
        if (chains.list.GetSize() - before != 1)
            GKSKIN_FAIL(1001);
        GkBSplineCurve* joined = nullptr;
        GKSKIN_CHECK(my_join(context, chains.list[before], joined));
        wires.list.Add(joined);
    }
    GkTA<GkBSplineCurve*> const noCurves(context);
    // At least two sections were required and the kinds are never mixed, so the count here is
    // either 0, for wires, or the number of sections.
    if (sectionFaces.GetSize() < 2) {
        // Wire sections: nothing bounds an end to fill.
        sectionFaces.ReSet();
        cap = 0;
    }
    // The called function takes a non-const array but only reads it, hence the const_cast on an
    // empty list. With faces present the second argument is ignored, and with wires the first is
    // empty.
    GKSKIN_CHECK(CreateSkinFromFaces(sectionFaces,
                                     sectionFaces.GetSize() ? const_cast<GkTA<GkBSplineCurve*>&>(noCurves) : wires.list,
                                     tolerance, degree, sideFaces));
    if (cap && sideFaces.GetSize()) {
        // The side faces are sewn to one another before the holes are filled, so that the filling
        // meets joined boundaries. The gap allowed is ten times the B-rep's tolerance: 0.001 sews
        // at 0.01.
        GKSKIN_CHECK(my_sew(brep, 10.0 * brepTolerance));
        GKSKIN_CHECK(brep->FillPlanarHoles(1));
    }
    // A tag of zero means no tagging. It comes last, so that the sewn and filled result is what
    // gets the tags.
    if (m_lTag)
        GKSKIN_CHECK(brep->TagBrepOrdinally(m_lTag));
    return 1000;
}

// ---- curve sweeps
// --------------------------------------------------------------------

long GkPrimitiveCreation::CreateCurveSweepFromFaces(GkTA<GkFace*>& faces, GkTA<GkEdge*>& edges, GkBSplineCurve* rail,
                                                    GkBSplineCurve* firstGuide, GkBSplineCurve* secondGuide,
                                                    double tolerance, int translational, int frame, int turn,
                                                    GkTA<GkFace*>& sideFaces)
{
    // Sweeps each profile along a copy of the rail in a local frame, where the rail starts at the
    // origin along +Z, then carries the surface back and makes faces of it. Profiles are the loops
    // of the faces plus the chains joined from the edges; each gives a surface of its own. Nothing
    // is sewn or capped here.
    sideFaces.ReSet();
    if (!faces.GetSize() && !edges.GetSize())
        GKSKIN_FAIL(1001);
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep || !rail)
        GKSKIN_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    // The one parameter range of the call: the second guide and the scale law are both brought to
    // it, so that a value t means the same place along all of them.
    GkExtent1d const interval = rail->GetNaturalInterval();

    // The rail is moved into its start frame: a copy, so that the caller's
    // stays where it is.
    my_splines own(context);
    GkBSplineCurve* path = nullptr;
    GKSKIN_CHECK(my_copy(context, rail, path));
    own.list.Add(path);

    // Stays null unless both guides are given; a single guide has no effect on the sweep.
    GkBSplineCurve* law = nullptr;
    if (firstGuide && secondGuide) {
        GkBSplineCurve* second = nullptr;
        GKSKIN_CHECK(my_copy(context, secondGuide, second));
        own.list.Add(second);
        GKSKIN_CHECK(second->EditParameterization(interval));
        unsigned long const knots = rail->GetNumberOfUniqueKnots();
        unsigned long const otherKnots = second->GetNumberOfUniqueKnots();
        // Ten samples per unique knot of the richer curve, and 30 at the least: 2 and 5 knots give
        // n = 50, 2 and 2 would give 20 and are raised to 30. The loop below includes both ends,
        // so n steps make n + 1 points.
        unsigned long n = 10 * (knots > otherKnots ? knots : otherKnots);
        if (n < 30)
            n = 30;
        GkVector3d P0, Q0;
        // Distances run from a point of the second guide to the nearest point of the first, not to
        // the point of equal parameter. The first guide's own parameterization therefore plays no
        // part and it needs no copy.
        GKSKIN_CHECK(second->EvaluatePoint(interval.GetMin(), P0));
        GKSKIN_CHECK(my_closest(firstGuide, P0, Q0));
        double const d0 = P0.DistanceBetween(Q0);
        // Guides that touch at the start give no scale to measure against.
        if (d0 < tolerance)
            GKSKIN_FAIL(1001);
        GkTA<GkVector3d> points(context);
        GkTA<double> parameters(context);
        for (unsigned long i = 0; i <= n; ++i) {
            double const t = interval.Evaluate(double(i) / double(n));
            GkVector3d P, Q;
            GKSKIN_CHECK(second->EvaluatePoint(t, P));
            GKSKIN_CHECK(my_closest(firstGuide, P, Q));
            // The scale is relative to the start, so it is 1 there: guides 2 apart at the start
            // and 3 apart at t give 1.5.
            double const s = P.DistanceBetween(Q) / d0;
            // The law is a curve whose three coordinates all carry the same scale. It is not a
            // curve in space, which is why it is not moved along with the path below.
            points.Add(GkVector3d(s, s, s));
            parameters.Add(t);
        }
        long status = GkBSplineCurve::InterpolatePoints(context, points, &parameters, 3, nullptr, nullptr, 0,
                                                        (GkInterpolationType)1, law);
        if (status == 1000 && !law)
            status = 1006;
        if (status != 1000) {
            delete law;
            GKSKIN_FAIL(status);
        }
        own.list.Add(law);
        GKSKIN_CHECK(law->EditParameterization(interval));
        // The sweep gets path and law as a pair with matching B-spline structure. Both are this
        // call's own, so changing them leaves the caller's rail as it was.
        GkTA<GkBSplineCurve*> pair(context);
        pair.Add(path);
        pair.Add(law);
        GKSKIN_CHECK(GkBSplineCurve::MakeCurvesCompatible(pair, 1e-6));
    }

    // The start frame: the rail starts at its origin heading along +Z.
    GkVector3d derivatives[2];
    GKSKIN_CHECK(rail->Evaluate(interval.GetMin(), 1, 0, derivatives));
    GkVector3d const& D = derivatives[1];
    // The hint must not be parallel to D. When D leans most toward Z, the X axis serves; otherwise
    // the cross product gives (D.y, -D.x, 0), which is square to D. A rail starting along (1, 0,
    // 0) gets (0, -1, 0).
    GkVector3d const hint = std::fabs(D.x) < std::fabs(D.z) && std::fabs(D.y) < std::fabs(D.z)
                                ? GkVector3d(1.0, 0.0, 0.0)
                                : GkVector3d(0.0, 0.0, -1.0) * D;
    GkVector3d X, Y, Z;
    GKSKIN_CHECK(D.MakeUnitOrthoVectors(&hint, Z, X, Y));
    GkAxis2Placement F;
    GKSKIN_CHECK(F.SetCanonical(derivatives[0], X, Y));
    // F carries the local frame to the rail's start and toLocal is its inverse. Only the path is
    // moved here; derivatives were taken from the caller's rail before that.
    GkAxis2Placement toLocal;
    F.Invert(toLocal);
    GKSKIN_CHECK(path->Transform(toLocal, nullptr));
    // A quarter turn about X, which brings the XZ plane onto the XY plane, the one square to the
    // local rail at its start. It is used for profiles only when turn is set.
    GkAxis2Placement R;
    R.RotateAboutAxis(1.5707963267948966, GkVector3d(1.0, 0.0, 0.0));
    GkAxis2Placement fromR;
    R.Invert(fromR);

    my_splines profiles(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (!faces[i])
            GKSKIN_FAIL(1006);
        GKSKIN_CHECK(my_face_loops(context, faces[i], profiles.list));
    }
    if (edges.GetSize()) {
        // Each edge's curve is copied and cut to the edge's interval, since an edge may use only
        // part of its curve and the original belongs to the edge. Edges without a B-spline curve
        // are passed over.
        GkTA<GkBSplineCurve*> copies(context);
        my_splines loose(context);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkCurve* curve = edges[i] ? edges[i]->GetCurve() : nullptr;
            if (!curve || !curve->IsKindOf(14033))
                continue;
            GkBSplineCurve* copy = nullptr;
            GKSKIN_CHECK(my_copy(context, static_cast<GkBSplineCurve*>(curve), copy));
            loose.list.Add(copy);
            GkExtent1d range = edges[i]->GetInterval();
            GKSKIN_CHECK(copy->Trim(range));
            copies.Add(copy);
        }
        // Declared after loose and so destroyed before it. A copy still listed in both would be
        // freed twice, so the slots are cleared before the status can end the call.
        my_composites chains(context);
        long const status = GkCompositeCurve::BuildCompositesFromCurves(context, copies, 1, 0.0, brep->GetTolerance(),
                                                                        0.0, 0.0, 0.0, 0.0, chains.list);
        // The chains own the copies they took.
        for (unsigned long c = 0; c < chains.list.GetSize(); ++c)
            for (unsigned long k = 0; chains.list[c] && k < chains.list[c]->GetNumSegments(); ++k)
                for (unsigned long i = 0; i < loose.list.GetSize(); ++i)
                    if (loose.list[i] == chains.list[c]->GetCurveSegment(k)->m_pCurve)
                        loose.list[i] = nullptr;
        if (status != 1000)
            GKSKIN_FAIL(status);
        // Every chain becomes a separate profile, so edges that form an outline and a hole give
        // two swept surfaces.
        for (unsigned long c = 0; c < chains.list.GetSize(); ++c) {
            GkBSplineCurve* joined = nullptr;
            GKSKIN_CHECK(my_join(context, chains.list[c], joined));
            profiles.list.Add(joined);
        }
    }

    for (unsigned long i = 0; i < profiles.list.GetSize(); ++i) {
        GkBSplineCurve* profile = profiles.list[i];
        // Without turn, the profile goes into the rail's frame where it stands and F later brings
        // it back, so the two moves cancel at the start. With turn, the quarter turn lays it
        // square to the rail instead.
        GKSKIN_CHECK(profile->Transform(turn ? R : toLocal, nullptr));
        GkBSplineSurface* swept = nullptr;
        long status =
            GkBSplineSurface::CreateSweptSurface(context, profile, path, law, translational, tolerance, swept);
        if (status == 1000 && !swept)
            status = 1006;
        // Ours until the faces are made on it, when the heap gives out too.
        GkObjDelete sweptGuard(swept);
        // With turn and frame, F sets the sweep at the start of the caller's rail. With turn but
        // no frame, the quarter turn is undone, so the sweep starts where the profile was drawn
        // rather than at the rail.
        if (status == 1000)
            status = swept->Transform(turn && !frame ? fromR : F, nullptr);
        if (status != 1000)
            GKSKIN_FAIL(status);
        // Released just before the surface is handed over: from then on the guard would delete a
        // surface that faces are built on.
        sweptGuard.Clear();
        my_faces_of(brep, swept, sideFaces);
    }
    return 1000;
}

long GkPrimitiveCreation::CreateCurveSweep(GkTA<GkCurve*>& curves, GkBSplineCurve* rail, GkBSplineCurve* firstGuide,
                                           GkBSplineCurve* secondGuide, double tolerance, int cap, int translational,
                                           int frame, int turn, GkTA<GkFace*>& startFaces, GkTA<GkFace*>& sideFaces,
                                           GkTA<GkFace*>& endFaces)
{
    // Builds the profile in a work B-rep, sweeps its edges into the region's B-rep, and for a
    // profile that bounds a planar face can close both ends with planar caps and sew everything.
    // The curves array is empty on return, also on failure.
    startFaces.ReSet();
    sideFaces.ReSet();
    endFaces.ReSet();
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep)
        GKSKIN_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    GkTemporaryChangeValue<int32_t> editing(brep->EditInProgressFlag(), 1);
    // The profile curves go to the work B-rep and with it; those it did not
    // take are freed before it.
    std::unique_ptr<GkBrep> work = my_work_brep(context, tolerance);
    if (!work)
        GKSKIN_FAIL(1001);
    my_handed_curves handed(curves);
    GkTA<GkFace*> made(context);
    GkTA<GkEdge*> edges(context);
    if (gkbrep_PlanarFacesKeepingOutside(*work, curves, made) == 1000 && made.GetSize()) {
        // The face maker freed the curves.
        curves.ReSet();
        // Edges are used for both kinds of profile, so the sweep below is called with an empty
        // list of faces. They belong to the work B-rep, which has to outlive that call.
        made[0]->GetEdges(edges);
    } else {
        // Curves that bound no planar face are swept one wire edge each. Such a profile has no
        // region to fill, so caps are switched off.
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            if (!curves[i])
                continue;
            GkEdge* edge = nullptr;
            if (work->CreateWireEdgeFromCurve(curves[i], curves[i]->GetNaturalInterval(), edge) != 1000 || !edge)
                return 1001;
            edges.Add(edge);
        }
        cap = 0;
    }
    GkTA<GkFace*> noFaces(context);
    GKSKIN_CHECK(CreateCurveSweepFromFaces(noFaces, edges, rail, firstGuide, secondGuide, tolerance, translational,
                                           frame, turn, sideFaces));
    if (cap) {
        // The ends of a side face are where the rail's parameter is extreme:
        // the swept surface runs the profile along U and the rail along V,
        // the translational one the other way round.
        GkSurfParamType const type = translational ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
        // One boundary curve per side face and end: a square profile swept as four faces gives
        // four low and four high curves, and each set bounds one cap.
        GkTA<GkCurve*> lowCurves(context), highCurves(context);
        // A cap made frees its curves; those of a cap not made are freed
        // here, also when the heap gives out on the way.
        int lowTaken = 0, highTaken = 0;
        // Holds the curve between its making and its entry in a list. It is set to null right
        // after, so that dropAll never frees the same curve twice.
        GkBSplineCurve* iso = nullptr;
        // To be called on every way out with an error or exception. If the second cap fails,
        // lowTaken is already 1, so only the high curves are freed; the low ones went with the
        // first cap.
        auto dropAll = [&]() {
            delete iso;
            iso = nullptr;
            for (unsigned long i = 0; !lowTaken && i < lowCurves.GetSize(); ++i)
                delete lowCurves[i];
            for (unsigned long i = 0; !highTaken && i < highCurves.GetSize(); ++i)
                delete highCurves[i];
        };
        try {
            for (unsigned long i = 0; i < sideFaces.GetSize(); ++i) {
                GkSurface const* surface = sideFaces[i]->GetSurface();
                if (!surface) {
                    dropAll();
                    GKSKIN_FAIL(1006);
                }
                GkExtent2d const domain = surface->GetNaturalUVDomain();
                double const low = type == GK_SURF_PARAM_U ? domain.GetMin().x : domain.GetMin().y;
                double const high = type == GK_SURF_PARAM_U ? domain.GetMax().x : domain.GetMax().y;
                for (int end = 0; end < 2; ++end) {
                    iso = nullptr;
                    // The curves are asked for at a tenth of the tolerance used for the caps, for
                    // example 0.001 when the caps get 0.01, which leaves room for their own
                    // deviation.
                    long const status = surface->CreateIsoParametricCurve(context, type, end ? high : low,
                                                                          tolerance / 10.0, iso, nullptr);
                    if (status != 1000) {
                        dropAll();
                        GKSKIN_FAIL(status);
                    }
                    if (iso)
                        (end ? highCurves : lowCurves).Add(iso);
                    iso = nullptr;
                }
            }
            long status = brep->CreatePlanarFacesWith3DCurves(m_pRegion, lowCurves, tolerance, startFaces);
            if (status != 1000) {
                dropAll();
                GKSKIN_FAIL(status);
            }
            // Set only after the status was seen to be 1000 and before the next call, so that the
            // flag is right if that one throws.
            lowTaken = 1;
            status = brep->CreatePlanarFacesWith3DCurves(m_pRegion, highCurves, tolerance, endFaces);
            if (status != 1000) {
                dropAll();
                GKSKIN_FAIL(status);
            }
            highTaken = 1;
        } catch (...) {
            dropAll();
            throw;
        }
        // Joins the caps to the side faces and the side faces to one another, so it has to come
        // after both caps are made. Without caps nothing is sewn.
        GKSKIN_CHECK(my_sew(brep, tolerance));
    }
    if (m_lTag)
        GKSKIN_CHECK(brep->TagBrepOrdinally(m_lTag));
    return 1000;
}

// ---- pipes
// ---------------------------------------------------------------------------

long GkPrimitiveCreation::CreatePipeSweep(double radius, GkBSplineCurve* rail, GkBSplineCurve* guide, int normalPlane,
                                          double tolerance, int cap, int, GkTA<GkFace*>& startFaces,
                                          GkTA<GkFace*>& sideFaces, GkTA<GkFace*>& endFaces)
{
    startFaces.ReSet();
    sideFaces.ReSet();
    endFaces.ReSet();
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep || !rail)
        GKSKIN_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    // The chord from the rail's start to its end gives the direction of the placeholder profile
    // below.
    GkVector3d P0, P1;
    GKSKIN_CHECK(rail->GetEnds(P0, P1, nullptr, nullptr));
    GkVector3d D = P1 - P0;
    // The limit is on the squared length, so ends closer than 1e-12 count as the same point and
    // leave the chord without a direction. Fraction 0.4567 of the interval is used instead: on [0,
    // 2] that is t = 0.9134.
    if (D.LengthSquared() < 1e-24) {
        // A closed rail: the direction toward a point well inside it.
        GKSKIN_CHECK(rail->EvaluatePoint(rail->GetNaturalInterval().Evaluate(0.4567), P1));
        D = P1 - P0;
        GKSKIN_CHECK(D.Unitize());
    }
    GkVector3d X, Y, Z;
    GKSKIN_CHECK(D.MakeUnitOrthoVectors(nullptr, Z, X, Y));
    my_splines own(context);
    // A line of unit length from the rail's start, there to fill the profile list the sweeper is
    // set up with. The size of the pipe comes from the radius and the angles given to the sweeper.
    GkBSplineCurve* placeholder = nullptr;
    long status = GkBSplineCurve::CreateLineSegment(context, 3, P0, P0 + Z, placeholder, 0);
    if (status == 1000 && !placeholder)
        status = 1006;
    if (status != 1000) {
        delete placeholder;
        GKSKIN_FAIL(status);
    }
    own.list.Add(placeholder);

    double startAngle = 0.0;
    double endAngle = 360.0;
    GkPipeSweeper pipe(tolerance, radius, &startAngle, &endAngle, normalPlane);
    pipe.SetBlendDegree(3);
    pipe.SetNumberRailSteps(30);
    pipe.SetUniformScaling(1);
    pipe.SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_DEFAULT);
    // The sweeper copies what it is given: the caller's rail and guide stay as
    // they are.
    GkTA<GkBSplineCurve*> rails(context);
    // With a guide the sweeper gets three rails in this order: guide, a copy of it, then the rail.
    // Without one it gets the rail alone. The copy is a separate object and is freed by this call,
    // while the guide stays the caller's.
    if (guide) {
        GkBSplineCurve* copy = nullptr;
        GKSKIN_CHECK(my_copy(context, guide, copy));
        own.list.Add(copy);
        rails.Add(guide);
        rails.Add(copy);
    }
    rails.Add(rail);
    GkTA<unsigned long> frameTypes(context);
    GkTA<GkSurface*> surfaces(context);
    // Both arrays run parallel to the rails and need an entry for each: three with a guide, one
    // without.
    for (unsigned long i = 0; i < rails.GetSize(); ++i) {
        frameTypes.Add(0);
        surfaces.Add(nullptr);
    }
    GkTA<GkBSplineCurve*> profiles(context);
    profiles.Add(placeholder);
    GKSKIN_CHECK(pipe.SetUpSweepCurves(context, rails, frameTypes, GkVector3d(0.0, 0.0, 1.0), surfaces, profiles,
                                       nullptr, nullptr));
    // The rails exist in the sweeper only once the curves are set up, and their usage has to be
    // set before the sweep is made.
    GkTA<GkSweepRail*> held(context);
    pipe.GetRails(held);
    for (unsigned long i = 0; i < held.GetSize(); ++i)
        held[i]->SetRailUsage(1);

    // The faces present before the pipe, gathered before its side face is added and only when caps
    // are wanted. They are told apart by pointer.
    std::unordered_set<GkFace*> before;
    if (cap) {
        GkTA<GkFace*> existing(context);
        brep->GetFaces(existing);
        for (unsigned long i = 0; i < existing.GetSize(); ++i)
            before.insert(existing[i]);
    }
    GkBSplineSurface* surface = nullptr;
    status = pipe.CreateRailSweep(context, surface);
    if (status == 1000 && !surface)
        status = 1006;
    if (status != 1000) {
        delete surface;
        GKSKIN_FAIL(status);
    }
    GkFace* side = nullptr;
    try {
        status = brep->CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), side);
    } catch (...) {
        // As on a refusal: a surface no face took is still ours.
        if (!surface->GetOwner())
            delete surface;
        throw;
    }
    if (status == 1000 && !side)
        status = 1006;
    // A refusal may come before or after a face took the surface, so its owner decides whether it
    // is freed here.
    if (status != 1000) {
        if (!surface->GetOwner())
            delete surface;
        GKSKIN_FAIL(status);
    }
    sideFaces.Add(side);
    // A B-rep that is already a closed solid, as a pipe along a closed rail can make it, has no
    // ends to fill. The question is put to the whole B-rep, not to the new face alone.
    if (cap && !brep->IsManifoldSolid()) {
        GKSKIN_CHECK(brep->FillPlanarHoles(1));
        // Only the caps this call made: faces the B-rep held before are not
        // the pipe's.
        GkTA<GkFace*> all(context);
        brep->GetFaces(all);
        // The first new face in the B-rep's order goes to startFaces and any later one to
        // endFaces; the order decides, not which end of the rail the cap is on.
        for (unsigned long i = 0; i < all.GetSize(); ++i) {
            if (all[i] == side || before.count(all[i]))
                continue;
            (startFaces.GetSize() ? endFaces : startFaces).Add(all[i]);
        }
    }
    return 1000;
}
