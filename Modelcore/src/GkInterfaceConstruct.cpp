// Construction operations for a host: surfaces filling loops of edges,
// sections through families of curves and the surfaces skinned from them.

#include "GkInterface.h"
#include "GkInterfaceInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkCompositeCurve.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkPrimitiveCreation.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <memory>


namespace {

// Deletes what a working list still holds when the call ends.
template <class T> struct my_OwnedList {
    // Held by reference, so what counts is the content of the list when the scope closes: a
    // pointer taken out, or a list emptied before then, is not freed. Declare the guard after its
    // list, since locals are destroyed in reverse order.
    GkTA<T*>& list;
    ~my_OwnedList()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
    }
};

} // namespace

// The section data own both surfaces and the curves in the list, so a pointer stored there must
// not be freed elsewhere. Null entries do no harm, as deleting null does nothing.
CSectionData::~CSectionData()
{
    delete StartSurface;
    delete EndSurface;
    for (unsigned long i = 0; i < Curves.GetSize(); ++i)
        delete Curves[i];
}

// Takes one point from each non-null curve at the fraction t of that curve's own interval and
// interpolates a curve through them in list order. A start or end surface adds derivative
// conditions. The curve comes back through result and the caller has to free it, as CreateSurface
// does through its owning list.
long GkInterface::CreateSectionCurve(const GkContext& context, double t, unsigned long parameterization,
                                     double derivativeScale, unsigned long continuity,
                                     const GkTA<GkBSplineCurve*>& curves, const GkBSplineSurface* startSurface,
                                     const GkBSplineSurface* endSurface, GkBSplineCurve*& result)
{
    GkTA<GkVector3d> points(context), first(context), second(context);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i])
            continue;
        GkVector3d p;
        long const status = curves[i]->EvaluatePoint(curves[i]->GetNaturalInterval().Evaluate(t), p);
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        points.Add(p);
    }
    unsigned long const n = points.GetSize();
    // Null curves were skipped, so the test counts points and not list entries: two curves of
    // which one is null give one point and end here, without a report.
    if (n < 2)
        return 1001;
    // Two points give degree 1, three give 2 and four or more give 3, so the degree starts below
    // the number of points.
    unsigned long degree = n == 2 ? 1 : n == 3 ? 2 : 3;
    // Values other than 1 and 2 fall back to 0, so the cast to the enumeration below sees 0, 1 or
    // 2.
    if (parameterization != 1 && parameterization != 2)
        parameterization = 0;
    // The end surface's conditions follow the start surface's in the same
    // lists: alone, its tangent constrains the start of the curve.
    for (const GkBSplineSurface* surface : {startSurface, endSurface}) {
        if (!surface)
            continue;
        GkExtent2d const domain = surface->GetNaturalUVDomain();
        // The start surface is read along its lowest u and the end surface along its highest, at
        // the v that matches t. With v running from 2 to 6, a t of 0.25 reads at v 3.
        double const u = surface == startSurface ? domain.GetMin().x : domain.GetMax().x;
        double const v = domain.GetMin().y + t * (domain.GetMax().y - domain.GetMin().y);
        GkVector3d p, su, sv, suv, suu, svv;
        long const status = surface->Evaluate2ndDerivatives(GkVector2d(u, v), 0, 0, p, su, sv, suv, suu, svv);
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        // The factor grows with the number of points found: four points and a derivativeScale of
        // 0.5 multiply the derivatives by 2.
        double const scale = (double)n * derivativeScale;
        // Each condition raises a low degree once.
        if (continuity >= 1) {
            // Two points and one surface with continuity 2 take the degree from 1 to 2 here and to
            // 3 below. The test stops it at 3, so a second surface then leaves it alone.
            first.Add(su * scale);
            if (degree <= 2)
                ++degree;
        }
        if (continuity >= 2) {
            second.Add(suu * scale);
            if (degree <= 2)
                ++degree;
        }
    }
    // With no surface, or a continuity of 0, both condition lists are empty and the curve is fixed
    // by the points alone.
    long const status =
        GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)parameterization, 3, degree,
                                                 points, first, &second, 0, result);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    return 1000;
}

long CSectionData::CreateSection(const GkContext& context, double t, unsigned long parameterization,
                                 double derivativeScale, unsigned long continuity, GkBSplineCurve*& result)
{
    // A failure of whatever kind is answered as 1001, so callers of this method cannot tell a
    // failed evaluation from too few points.
    long const status = GkInterface::CreateSectionCurve(context, t, parameterization, derivativeScale, continuity,
                                                        Curves, StartSurface, EndSurface, result);
    return status == 1000 ? 1000 : 1001;
}

// Cuts sections across the curves at evenly spaced t and skins a surface through them. n counts
// intervals, so n of 4 gives five sections. Result is null from the start and stays so on the
// failures before the skinning.
long CSectionData::CreateSurface(const GkContext& context, unsigned long parameterization, double tolerance,
                                 unsigned long n, double derivativeScale, unsigned long continuity,
                                 GkBSplineSurface*& result)
{
    result = nullptr;
    // The first curve has to exist because its interval supplies the skinning parameters below.
    // Nulls later in the list are left for CreateSectionCurve to skip.
    if (Curves.GetSize() < 2 || !Curves[0])
        return 1001;
    // Zero intervals would make t a division of zero by zero.
    if (n == 0) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    GkTA<GkBSplineCurve*> sections(context);
    GkTA<double> parameters(context);
    // The sections are working curves: they are freed on success as well as on failure, so nothing
    // that outlives the call may point at them.
    my_OwnedList<GkBSplineCurve> owned{sections};
    GkExtent1d const interval = Curves[0]->GetNaturalInterval();
    for (unsigned long i = 0; i <= n; ++i) {
        double const t = (double)i / (double)n;
        GkBSplineCurve* section = nullptr;
        long const status = CreateSection(context, t, parameterization, derivativeScale, continuity, section);
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        sections.Add(section);
        // t is mapped into the first curve's interval, so the surface's parameter from section to
        // section follows that curve. With an interval of 0 to 10 and n of 4 the parameters are 0,
        // 2.5, 5, 7.5 and 10.
        parameters.Add(interval.Evaluate(t));
    }
    // The sections already run from the first curve to the last; the built
    // skinning reads curves in its boundary slots as cross tangents, so none
    // are passed there.
    long const status = GkBSplineSurface::CreateSkinnedSurface(context, sections, 0, (GkSurfParamType)0, tolerance,
                                                               nullptr, nullptr, 0, &parameters, nullptr, result, 3);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    return 1000;
}

// Copies the edges as trimmed curves, chains them into one closed loop, brings a loop of fewer
// than four curves to four sides by halving, and puts a Coons patch over them as the face of a new
// B-rep. Result is null unless all steps succeed, and then the caller owns the B-rep.
long GkInterface::BuildFillingSurface(const GkContext& context, GkTA<GkEdge*>& edges, GkTA<int>&, double,
                                      unsigned long, unsigned long, GkBrep*& result)
{
    result = nullptr;
    GkTA<GkBSplineCurve*> copies(context);
    // Frees the copies that no composite took. A copy must be in this list or in a composite, not
    // in both, or it would be deleted twice.
    my_OwnedList<GkBSplineCurve> loose{copies};
    const GkBrep* source = nullptr;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (!edges[i])
            continue;
        if (GkBSplineCurve* copy = edges[i]->CreateTrimmedNURBSCurve(context))
            copies.Add(copy);
        // The first edge that belongs to a B-rep supplies the tolerance for the chaining, the
        // patch and the new B-rep. If none does, there is no tolerance to work with and the call
        // fails with 1006.
        if (!source)
            source = edges[i]->GetBrep();
    }
    if (!source) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    double const tolerance = source->GetTolerance();
    GkTA<GkCompositeCurve*> composites(context);
    my_OwnedList<GkCompositeCurve> chains{composites};
    // The status is tested only after the loop below has sorted out ownership: a return straight
    // from here would let both guards free a copy that had already been chained.
    long status = GkCompositeCurve::BuildCompositesFromCurves(context, copies, 1, 0.0, tolerance, 0.0, 0.0, 0.0, 0.0,
                                                              composites);
    // The composites took the copies they chained.
    for (unsigned long c = 0; c < composites.GetSize(); ++c)
        for (unsigned long s = 0; s < composites[c]->GetNumSegments(); ++s) {
            unsigned long at = 0;
            GkCurve* const taken = composites[c]->GetCurveSegment(s)->m_pCurve;
            if (copies.FindElement(static_cast<GkBSplineCurve*>(taken), at))
                copies.RemoveAt(at, 1);
        }
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    // Curves that fall into two chains, or one chain that stays open, bound no patch. This is
    // answered with 1001 and no report.
    if (composites.GetSize() != 1 || !composites[0]->IsClosed())
        return 1001;
    GkCompositeCurve* const loop = composites[0];
    GkTA<GkBSplineCurve*> boundary(context);
    for (unsigned long j = 0; j < loop->GetNumSegments(); ++j) {
        GkCompositeCurveSegment* const segment = loop->GetCurveSegment(j);
        GkBSplineCurve* const curve = static_cast<GkBSplineCurve*>(segment->m_pCurve);
        // After this a curve's parameter measures length, so the split at half the interval
        // further down cuts it at half its length. The curve is changed in place and still belongs
        // to the loop.
        if ((status = curve->ReparametrizeWithArcLength()) != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        // 0 and 1 run along the loop, 2 and 3 against it.
        int const along = segment->m_bSameSense ? 1 : 0;
        // Opposite sides of the patch must run the same way, but going round a loop passes them in
        // opposite ways. A curve that follows the loop is therefore kept at places 0 and 1 and
        // reversed at 2 and 3; for a curve against the loop it is the other way round.
        if (((j == 0 || j == 1) && !along) || ((j == 2 || j == 3) && along)) {
            GkExtent1d reversed;
            if ((status = curve->ReverseParameterization(curve->GetNaturalInterval(), reversed)) != 1000) {
                GK_INTERFACE_REPORT(status);
                return status;
            }
        }
        boundary.Add(curve);
    }
    // Halves made here are ours; the loop's own curves stay the loop's.
    GkTA<GkBSplineCurve*> halves(context);
    my_OwnedList<GkBSplineCurve> ownedHalves{halves};
    auto split = [&](GkBSplineCurve* curve, GkBSplineCurve*& second) -> long {
        GkCurve* made = nullptr;
        long const s = curve->CreateBySplitCurve(context, curve->GetNaturalInterval().Evaluate(0.5), made);
        if (s != 1000) {
            GK_INTERFACE_REPORT(s);
            return s;
        }
        second = static_cast<GkBSplineCurve*>(made);
        // Listed at once, so the half is freed even if a later step returns early. The curve that
        // was split serves as the first half from here on.
        halves.Add(second);
        return 1000;
    };
    GkBSplineCurve* second = nullptr;
    // The three tests are taken in turn and not as alternatives, so a single closed curve goes
    // from one to two, three and then four sides, while a loop of three takes just the last step.
    if (boundary.GetSize() == 1) {
        if ((status = split(boundary[0], second)) != 1000)
            return status;
        boundary.Add(second);
    }
    if (boundary.GetSize() == 2) {
        GkExtent1d reversed;
        // The second curve comes in running along the loop, but the insertion below moves it from
        // place 1 to place 2, where curves run against the loop, so it is turned round first.
        boundary[1]->ReverseParameterization(boundary[1]->GetNaturalInterval(), reversed);
        if ((status = split(boundary[0], second)) != 1000)
            return status;
        boundary.InsertAt(1, second, 1);
    }
    if (boundary.GetSize() == 3) {
        if ((status = split(boundary[2], second)) != 1000)
            return status;
        // The third curve runs against the loop, so a walk along the loop meets its second half
        // first. That half goes in at 2 and the first half moves to 3. A circle cut into A and B,
        // with B reversed, ends as A1, A2, B2, B1.
        boundary.InsertAt(2, second, 1);
    }
    // Loops of one to three curves have four sides by now, so this catches a loop without
    // segments.
    if (boundary.GetSize() < 4) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    // Pairs side 0 with 2 and side 1 with 3, the opposite sides of the patch. Neighbours need not
    // agree with each other.
    for (int pair = 0; pair < 2; ++pair) {
        GkTA<GkBSplineCurve*> two(context);
        two.Add(boundary[(unsigned long)pair]);
        two.Add(boundary[(unsigned long)pair + 2]);
        if ((status = GkBSplineCurve::MakeCurvesCompatible(two, 1e-6)) != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
    }
    GkTA<GkBSplineCurve*> sides(context), none(context);
    // The patch gets opposite sides next to each other: 0 and 2, then 3 and 1. Adding them in loop
    // order would pair neighbours instead.
    for (unsigned long k : {0ul, 2ul, 3ul, 1ul})
        sides.Add(boundary[k]);
    GkBSplineSurface* patch = nullptr;
    if ((status = GkBSplineSurface::CreateCoonsPatch(context, tolerance, 1, sides, none, patch)) != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    std::unique_ptr<GkBrep> made(new (context) GkBrep());
    made->SetTolerance(tolerance);
    GkFace* face = nullptr;
    // Until this succeeds the patch is still ours and has to be deleted by hand; afterwards it
    // belongs to the B-rep.
    if ((status = made->CreateFaceFromSurface(patch, patch->GetNaturalUVDomain(), face)) != 1000) {
        delete patch;
        GK_INTERFACE_REPORT(status);
        return status;
    }
    result = made.release();
    return 1000;
}

// Flattens the curves onto a plane before the box and sweeps them along direction until they are
// past it. With a unit direction and a bounding sphere of radius 10, the plane lies 15 before the
// centre and the sweep is 30 long, ending 15 beyond it, so the box fits within the swept length
// with room at both ends. The caller owns the B-rep in result.
long GkInterface::BuildSweepThroughBox(const GkContext& context, double tolerance, const GkExtent3d& box,
                                       const GkTA<GkCurve*>& curves, const GkVector3d& direction, GkBrep*& result)
{
    GkVector3d centre;
    double radius = 0.0;
    box.ComputeSphereBound(centre, radius);
    GkVector3d const origin = centre - (1.5 * radius) * direction;
    GkTA<GkCurve*> projected(context);
    my_OwnedList<GkCurve> ownedProjected{projected};
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i])
            continue;
        GkCurve* flat = nullptr;
        // Projecting along the sweep direction keeps the swept sheet passing through the place of
        // the original curve, as far as the sweep reaches.
        long const status =
            curves[i]->CreatePlaneProjection(context, (GkProjectionType)0, origin, direction, direction, flat);
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        projected.Add(flat);
    }
    std::unique_ptr<GkBrep> made(new (context) GkBrep());
    made->SetTolerance(tolerance);
    GkPrimitiveCreation builder(made->GetInfiniteRegion(), 4315);
    // The profile curves go to the sweep's B-rep, whatever the sweep makes
    // of them.
    GkTA<GkCurve*> handed(projected);
    // Emptying the list disarms ownedProjected. This comes before the sweep, because the curves
    // have changed hands even if it fails, and freeing them here too would delete them twice.
    projected.ReSet();
    long const status = builder.CreateLinearSweep(handed, direction, 3.0 * radius, 1, 1);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    result = made.release();
    return 1000;
}

// Finds where the sheets swept from the base curves meet those swept from the cross curves, and
// returns the intersection curves as wire edges of a new B-rep. The sizes depend on each other:
// the box of the cross curves sets the length of the base sweep, and the box of that sweep sets
// the length of the cross sweeps. The sweeps are working material and are freed here.
long GkInterface::BuildXCurves(const GkContext& context, double tolerance, const GkTA<GkCurve*>& baseCurves,
                               const GkVector3d& baseDirection, const GkTA<GkCurve*>& crossCurves,
                               const GkTA<GkVector3d>& crossDirections, GkBrep*& result)
{
    std::unique_ptr<GkBrep> made(new (context) GkBrep());
    made->SetTolerance(tolerance);
    GkExtent3d box;
    for (unsigned long i = 0; i < crossCurves.GetSize(); ++i) {
        // A null cross curve adds nothing to the box.
        if (!crossCurves[i])
            continue;
        GkExtent3d one;
        long const status = crossCurves[i]->CalculateBoundingBox(crossCurves[i]->GetNaturalInterval(), &one, nullptr);
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        box.Union(one, box);
    }
    GkBrep* base = nullptr;
    long status = BuildSweepThroughBox(context, tolerance, box, baseCurves, baseDirection, base);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    std::unique_ptr<GkBrep> ownedBase(base);
    GkExtent3d baseBox;
    // The order matters: the box is measured after the shrinking, and it decides how far the cross
    // sweeps reach.
    if ((status = base->ShrinkGeometry()) != 1000 || (status = base->CalculateBoundingBox(baseBox, 0)) != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    // Copies of the sweeps' surfaces: the sweeps go before the curves are
    // made into edges.
    auto copy_surfaces = [&context](const GkBrep& brep, GkTA<GkSurface*>& copies) -> long {
        // The surfaces in this list stay with the B-rep. If a copy fails, those already made are
        // in copies, where the caller's guard frees them.
        GkTA<GkSurface*> own(context);
        brep.GetSurfaces(own);
        for (unsigned long i = 0; i < own.GetSize(); ++i) {
            GkSurface* copy = nullptr;
            long const s = own[i]->Copy(context, copy);
            if (s != 1000)
                return s;
            copies.Add(copy);
        }
        return 1000;
    };
    GkTA<GkSurface*> baseSurfaces(context);
    my_OwnedList<GkSurface> ownedBaseSurfaces{baseSurfaces};
    if ((status = copy_surfaces(*base, baseSurfaces)) != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    int const useEdges[2] = {1, 1};
    for (unsigned long k = 0; k < crossCurves.GetSize(); ++k) {
        GkTA<GkCurve*> one(context);
        // A list of one sweeps the cross curves one at a time, so each can have a direction of its
        // own.
        one.Add(crossCurves[k]);
        GkVector3d const direction = k < crossDirections.GetSize() ? crossDirections[k] : GkVector3d(0, 0, 0);
        GkBrep* sweep = nullptr;
        if ((status = BuildSweepThroughBox(context, tolerance, baseBox, one, direction, sweep)) != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        std::unique_ptr<GkBrep> ownedSweep(sweep);
        if ((status = sweep->ShrinkGeometry()) != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        GkTA<GkSurface*> crossSurfaces(context);
        my_OwnedList<GkSurface> ownedCross{crossSurfaces};
        if ((status = copy_surfaces(*sweep, crossSurfaces)) != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        for (unsigned long c = 0; c < crossSurfaces.GetSize(); ++c)
            for (unsigned long b = 0; b < baseSurfaces.GetSize(); ++b) {
                GkTA<GkCurve*> curves(context);
                status = baseSurfaces[b]->GlobalSurfaceIntersect(
                    context, baseSurfaces[b]->GetNaturalUVDomain(), *crossSurfaces[c],
                    crossSurfaces[c]->GetNaturalUVDomain(), useEdges, &tolerance, nullptr, &curves, nullptr, nullptr,
                    nullptr, nullptr);
                if (status != 1000) {
                    GK_INTERFACE_REPORT(status);
                    return status;
                }
                for (unsigned long i = 0; i < curves.GetSize(); ++i) {
                    GkEdge* edge = nullptr;
                    status = made->CreateWireEdgeFromCurve(curves[i], curves[i]->GetNaturalInterval(), edge);
                    if (status != 1000) {
                        // An edge made earlier in this loop has taken its curve into the new
                        // B-rep, so just the failing curve and those after it are still ours. With
                        // five curves and a failure at index 2, curves 2, 3 and 4 are deleted.
                        for (unsigned long j = i; j < curves.GetSize(); ++j)
                            delete curves[j];
                        GK_INTERFACE_REPORT(status);
                        return status;
                    }
                }
            }
    }
    // Reached also when nothing intersected: the result is then a B-rep without wire edges, and
    // the status is 1000.
    result = made.release();
    return 1000;
}
