// Fill surfaces: the boundary curves are trimmed where they meet, chained
// into a closed loop, given UV curves on their adjacent surfaces and handed
// to the corner blend of B-spline surfaces.

#include "GkFillSurface.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkDerivSurfDefinition.h"
#include "GkExtent3d.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <cmath>
#include <memory>
#include <vector>

// Being a macro, it records the line where it is used as the error position. It reports and goes
// on, so a caller can carry on with a fallback.
#define GKFILL_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkFillSurface", (unsigned long)__LINE__, (char const*)0)

// The code expression is evaluated once, into s_. The do/while form makes the macro a single
// statement that fits under an unbraced if. It returns at once, so whatever a raw local pointer
// still owns must be deleted or handed over before it.
#define MY_FAIL(code)           \
    do {                        \
        long const s_ = (code); \
        GKFILL_REPORT(s_);      \
        return s_;              \
    } while (0)

namespace {

// Trims each boundary to the span between the points where the others meet
// it; a boundary that meets none, or meets them at one parameter only, is
// refused.
long my_test_and_trim_boundaries(GkTA<GkCurve*>& curves, double tolerance)
{
    unsigned long const n = curves.GetSize();
    // lo, hi and meetings run parallel to curves. The inverted start values let the first meeting
    // set both ends: a boundary met at 0.9 and then at 0.2 ends with lo = 0.2 and hi = 0.9.
    GkTA<double> lo(0, nullptr, 0), hi(0, nullptr, 0);
    GkTA<unsigned long> meetings(0, nullptr, 0);
    for (unsigned long i = 0; i < n; ++i) {
        lo.Add(1e300);
        hi.Add(-1e300);
        meetings.Add(0);
    }
    for (unsigned long i = 0; i < n; ++i)
        for (unsigned long j = i + 1; j < n; ++j) {
            GkSolution room[4];
            GkSolutionArray solutions(4, room);
            long const status = curves[i]->GlobalCurveSolve(curves[i]->GetNaturalInterval(), *curves[j],
                                                            curves[j]->GetNaturalInterval(), 3, 1e-6, nullptr,
                                                            nullptr, 0, solutions);
            if (status != 1000) {
                GKFILL_REPORT(status);
                return status;
            }
            // A pair without a solution is no error, since opposite sides of a four-sided loop
            // need not meet. A boundary is judged only after every pair has been tried.
            if (!solutions.GetSize())
                continue;
            GkSolution const& s = solutions[0];
            GkVector3d a, b;
            // The first solution counts only if both curves evaluate there and the two points lie
            // closer than tolerance. The negated comparison also drops a distance that is not a
            // number.
            if (curves[i]->EvaluatePoint(s.m_sStart.m_dParameters[0], a) != 1000 ||
                curves[j]->EvaluatePoint(s.m_sStart.m_dParameters[1], b) != 1000 || !(a.DistanceBetween(b) < tolerance))
                continue;
            double const ti = s.m_sStart.m_dParameters[0], tj = s.m_sStart.m_dParameters[1];
            lo[i] = std::fmin(lo[i], ti);
            hi[i] = std::fmax(hi[i], ti);
            lo[j] = std::fmin(lo[j], tj);
            hi[j] = std::fmax(hi[j], tj);
            ++meetings[i];
            ++meetings[j];
        }
    for (unsigned long i = 0; i < n; ++i) {
        // With a single meeting hi equals lo, so the difference is 0 and the boundary is refused.
        // These refusals return 1001 without a report of their own.
        if (meetings[i] == 0 || hi[i] - lo[i] < 1e-6)
            return 1001;
        GkExtent1d const natural = curves[i]->GetNaturalInterval();
        // The margin grows with the size of the parameters: for an interval from 0 to 1 it is
        // 2e-12. A span that differs from the whole interval by rounding alone is therefore not
        // trimmed.
        double const eps = 1e-12 * (1.0 + std::fabs(natural.GetMin()) + std::fabs(natural.GetMax()));
        if (lo[i] > natural.GetMin() + eps || hi[i] < natural.GetMax() - eps) {
            GkExtent1d span(lo[i], hi[i]);
            // Trim works on the caller's curve itself, so the sections built later see the
            // shortened span.
            if (curves[i]->Trim(span) != 1000)
                return 1001;
        }
    }
    return 1000;
}

// Gives the point of a section at t. The loop code passes 0.0 and 1.0 for its two ends and picks
// between them by the orientation.
GkVector3d my_end(const GkBlendSection* section, double t)
{
    GkVector3d p(0.0, 0.0, 0.0);
    GkTA<GkVector3d> none(0, nullptr, 0);
    section->Evaluate(t, 0, p, none, nullptr);
    return p;
}

// A curve of 30 control points or more is re-parameterised by arc length in
// place (0); a shorter one is rebuilt into rebuilt (1).
long my_fixup_curve(GkBSplineCurve* curve, GkBSplineCurve*& rebuilt)
{
    // Cleared first, so the caller finds null unless the return value is 1. Any return other than
    // 0 and 1 is an error status that has already been reported.
    rebuilt = nullptr;
    if (curve->GetNumberControlPoints() >= 30) {
        long const status = curve->ReparametrizeWithArcLength();
        if (status != 1000) {
            GKFILL_REPORT(status);
            return status;
        }
        return 0;
    }
    // On success the new curve belongs to the caller, and the input curve is still the caller's to
    // free.
    long const status = curve->CurveReconstruction(*curve->GetContext(), (GkCurveReconstructionType)4, 1, 0, 200,
                                                   1e-6, 2.0, 1.0, 3, 30, (GkCurveParameterizationType)0, rebuilt);
    // A success status without a curve becomes 1006, so a return of 1 guarantees a non-null curve.
    // A curve that came with a failure is deleted here.
    if (status != 1000 || !rebuilt) {
        delete rebuilt;
        rebuilt = nullptr;
        long const s = status != 1000 ? status : 1006;
        GKFILL_REPORT(s);
        return s;
    }
    return 1;
}

} // namespace

GkFillSurface::GkFillSurface(const GkContext& context, double t1, double t2, double t3, double t4, int,
                             double gapTolerance)
    : GkAdvancedSurfacing(t1, t2, t3, t4), m_aSections(context), m_aOrientations(context),
      m_aContinuityFlags(context), m_pContext(&context), m_dGapTolerance(gapTolerance > t1 ? gapTolerance : t1),
      m_aSurfaceCopies(context)
{
}

GkFillSurface::~GkFillSurface()
{
    Clear();
}

// The object owns its sections, their UV curves and the surface copies; the 3D curves are not
// deleted here. The UV curve is reached through its section and so must be deleted first. The
// lists end empty, which lets a second call, such as the destructor's, find nothing left to free.
void GkFillSurface::Clear()
{
    for (unsigned long i = 0; i < m_aSections.GetSize(); ++i) {
        if (!m_aSections[i])
            continue;
        delete m_aSections[i]->GetUVCurve();
        delete m_aSections[i];
    }
    m_aSections.SetSize(0);
    m_aOrientations.SetSize(0);
    m_aContinuityFlags.SetSize(0);
    for (unsigned long i = 0; i < m_aSurfaceCopies.GetSize(); ++i)
        delete m_aSurfaceCopies[i];
    m_aSurfaceCopies.SetSize(0);
}

void GkFillSurface::SetFixGap(int fixGap, double gap)
{
    // The gap can widen the tolerance but not narrow it. With a tolerance of 0.01, a gap of 0.5 is
    // taken while 0.005 gives 0.01. CreateBoundaries reads the value, so it has to be set before
    // that call.
    m_dGapTolerance = (fixGap && gap > tolerance) ? gap : tolerance;
}

// The list lengths are checked before any curve is trimmed, and the fill
// exchanges u and v on copies of the surfaces it is given: the caller's
// surfaces stay as they were. Every non-zero flag asks a UV curve.
long GkFillSurface::CreateBoundaries(GkTA<GkCurve*>& curves, GkTA<GkBSplineSurface*>& surfaces,
                                     GkTA<int>* continuityFlags)
{
    unsigned long const n = curves.GetSize();
    // This check is what allows the static_cast to GkBSplineCurve further down.
    for (unsigned long i = 0; i < n; ++i)
        if (!curves[i] || !curves[i]->IsKindOf(14033))
            MY_FAIL(1007);
    // The surface list needs one entry per curve, but an entry may be null for a side without a
    // neighbour. A null flag list stands for all zeros.
    if (n < 3 || surfaces.GetSize() != n || (continuityFlags && continuityFlags->GetSize() != n))
        MY_FAIL(1007);
    if (my_test_and_trim_boundaries(curves, m_dGapTolerance) != 1000)
        return 1001;
    // Earlier sections are dropped only after the input has been accepted and trimmed, so a
    // refusal above leaves the members as they were.
    Clear();
    GkContext const& context = *m_pContext;
    for (unsigned long i = 0; i < n; ++i)
        m_aContinuityFlags.Add(continuityFlags ? (*continuityFlags)[i] : 0);
    for (unsigned long i = 0; i < n; ++i) {
        GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(curves[i]);
        GkSurface* surface = nullptr;
        if (surfaces[i]) {
            GkSurface* copy = nullptr;
            long status = surfaces[i]->Copy(context, copy);
            // The copy is stored before the status is looked at, so Clear frees it whichever later
            // step fails.
            if (copy)
                m_aSurfaceCopies.Add(copy);
            if (status == 1000 && !copy)
                status = 1006;
            // The exchange comes before any UV curve is made, so those curves are in the
            // parameters of the swapped copy and not of the caller's surface.
            if (status == 1000)
                status = copy->SwapUV();
            if (status != 1000)
                MY_FAIL(status);
            surface = copy;
        }
        GkBSplineCurve* uv = nullptr;
        // A flagged side without a surface gets no UV curve and is not an error.
        if (m_aContinuityFlags[i] && surface) {
            GkExtent2d const domain = surface->GetNaturalUVDomain();
            GkVector3d start;
            long status = curve->EvaluatePoint(curve->GetNaturalInterval().GetMin(), start);
            if (status != 1000)
                MY_FAIL(status);
            GkSolution room[4];
            GkSolutionArray solutions(4, room);
            // The curve's start point is located on the surface to give DropIsoCurve its seed. If
            // no solution is found, that attempt is skipped and DropCurve does the work.
            status = surface->GlobalPointSolve(domain, 3, start, tolerance, nullptr, 0, solutions);
            if (status != 1000)
                MY_FAIL(status);
            if (solutions.GetSize()) {
                GkVector2d const seed(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
                int isIso = 0;
                double deviation = 0.0;
                status = surface->DropIsoCurve(context, domain, *curve, curve->GetNaturalInterval(), seed, tolerance,
                                               isIso, deviation, uv);
                if (status != 1000) {
                    delete uv;
                    MY_FAIL(status);
                }
                // The result is kept only if the curve was recognised as an iso curve; otherwise
                // it is deleted and the null pointer leads to the general drop below.
                if (uv && !isIso) {
                    delete uv;
                    uv = nullptr;
                }
            }
            if (!uv) {
                GkTA<GkBSplineCurve*> dropped(0, nullptr, 0);
                double m1 = 0.0, m2 = 0.0;
                status = surface->DropCurve(context, domain, *curve, curve->GetNaturalInterval(), tolerance, m1, m2,
                                            dropped);
                // The curves are taken over before the status is tested, so a failing call that
                // still returned some does not lose them. The first one is kept and the rest are
                // deleted.
                if (dropped.GetSize()) {
                    uv = dropped[0];
                    for (unsigned long k = 1; k < dropped.GetSize(); ++k)
                        delete dropped[k];
                }
                if (status != 1000) {
                    delete uv;
                    MY_FAIL(status);
                }
                if (!uv)
                    MY_FAIL(1001);
            }
        }
        // Once the section is in m_aSections, Clear frees both it and uv. Before that point each
        // failing exit has to delete uv itself.
        GkBlendSection* section = new GkBlendSection(uv, surface, curve, 0, GK_CROSS_BOUNDARY_FIRST);
        section->SetCrossBoundaryType(GK_CROSS_BOUNDARY_FIRST);
        m_aSections.Add(section);
    }

    // The loop: each next section starts (or ends) where the chain ends, or
    // else ends where it starts.
    GkTA<GkOrTy> O(0, nullptr, 0);
    // Orientation 1 means a section is run from 0 to 1, and 2 means from 1 to 0. The first section
    // fixes the direction of the whole loop.
    O.Add(1);
    for (unsigned long k = 1; k < n; ++k) {
        GkVector3d const E = my_end(m_aSections[k - 1], O[k - 1] == 1 ? 1.0 : 0.0);
        bool matched = false;
        // Sections before k are already chained, and those from k on are still free. For input a,
        // c, b where b starts at the end of a, step k = 1 skips c, finds b at j = 2 and swaps them
        // into a, b, c.
        for (unsigned long j = k; j < n && !matched; ++j) {
            GkVector3d const A = my_end(m_aSections[j], 0.0), B = my_end(m_aSections[j], 1.0);
            GkOrTy o = 0;
            // If both ends lie within the gap tolerance, the start wins and the section runs
            // forwards.
            if (E.DistanceBetween(A) < m_dGapTolerance)
                o = 1;
            else if (E.DistanceBetween(B) < m_dGapTolerance)
                o = 2;
            if (!o)
                continue;
            O.Add(o);
            // The flags move with their sections. O needs no swap, because it holds entries for
            // chained sections only.
            if (j != k) {
                GkBlendSection* s = m_aSections[j];
                m_aSections[j] = m_aSections[k];
                m_aSections[k] = s;
                int const f = m_aContinuityFlags[j];
                m_aContinuityFlags[j] = m_aContinuityFlags[k];
                m_aContinuityFlags[k] = f;
            }
            matched = true;
        }
        // Nothing continues the tail, so the search turns to the head. The tests are mirrored: a
        // section whose end at 1.0 touches the chain's start runs forwards.
        if (!matched) {
            GkVector3d const S = my_end(m_aSections[0], O[0] == 1 ? 0.0 : 1.0);
            for (unsigned long j = k; j < n && !matched; ++j) {
                GkVector3d const A = my_end(m_aSections[j], 0.0), B = my_end(m_aSections[j], 1.0);
                GkOrTy o = 0;
                if (S.DistanceBetween(B) < m_dGapTolerance)
                    o = 1;
                else if (S.DistanceBetween(A) < m_dGapTolerance)
                    o = 2;
                if (!o)
                    continue;
                // All three lists grow at the front, which moves the chained part up by one. The
                // tail then sits at index k, where the next round looks for it.
                O.InsertAt(0, o, 1);
                GkBlendSection* s = m_aSections[j];
                int const f = m_aContinuityFlags[j];
                m_aSections.RemoveAt(j, 1);
                m_aContinuityFlags.RemoveAt(j, 1);
                m_aSections.InsertAt(0, s, 1);
                m_aContinuityFlags.InsertAt(0, f, 1);
                matched = true;
            }
        }
        if (!matched)
            MY_FAIL(1007);
    }
    // Clear emptied the member list, so after this it has one orientation per section, in chain
    // order.
    m_aOrientations.Append(O);
    GkVector3d const first = my_end(m_aSections[0], O[0] == 1 ? 0.0 : 1.0);
    GkVector3d const last = my_end(m_aSections[n - 1], O[n - 1] == 1 ? 1.0 : 0.0);
    // Neighbours were matched one by one, but nothing has yet tied the last section to the first.
    // An open chain is refused here; its sections stay in the object until the next Clear.
    if (!(first.DistanceBetween(last) <= m_dGapTolerance))
        MY_FAIL(1007);
    // A three-sided loop is turned so that its first and last sides are the pair closest in
    // length. d[i] is the straight distance between the two corners of side i.
    if (n == 3) {
        double d[3];
        for (unsigned long i = 0; i < 3; ++i) {
            GkVector3d const a = my_end(m_aSections[i], m_aOrientations[i] == 1 ? 0.0 : 1.0);
            GkVector3d const b = my_end(m_aSections[(i + 1) % 3], m_aOrientations[(i + 1) % 3] == 1 ? 0.0 : 1.0);
            d[i] = a.DistanceBetween(b);
        }
        unsigned long m = 0;
        double best = 1e300;
        for (unsigned long k = 0; k < 3; ++k) {
            // Compares side k with the side before it. For lengths 3, 5, 5 the differences are 2,
            // 2 and 0, so m = 2 and the order becomes 5, 3, 5. On a tie the lowest k wins, so
            // equal sides cause no turn.
            double const v = std::fabs(d[(k + 2) % 3] - d[k]);
            if (v < best) {
                best = v;
                m = k;
            }
        }
        // Each pass moves the first entry of all three lists to the back. The lists must turn
        // together, and the cyclic order of the loop is kept.
        for (unsigned long r = 0; r < m; ++r) {
            GkBlendSection* s = m_aSections[0];
            m_aSections.RemoveAt(0, 1);
            m_aSections.Add(s);
            int const f = m_aContinuityFlags[0];
            m_aContinuityFlags.RemoveAt(0, 1);
            m_aContinuityFlags.Add(f);
            GkOrTy const o = m_aOrientations[0];
            m_aOrientations.RemoveAt(0, 1);
            m_aOrientations.Add(o);
        }
    }
    return 1000;
}

// Needs a successful CreateBoundaries first, since it reads the sections, flags and orientations
// by the same index.
long GkFillSurface::CreateSurfaces(GkTA<GkSurface*>& result)
{
    GkContext const& context = *m_pContext;
    unsigned long const n = m_aSections.GetSize();
    if (n < 3)
        MY_FAIL(1007);
    GkTA<GkCurve*> curves(0, nullptr, 0);
    GkTA<GkBSplineCurve*> uvCurves(0, nullptr, 0);
    GkTA<GkSurface*> surfaces(0, nullptr, 0);
    for (unsigned long i = 0; i < n; ++i) {
        // A side with flag 0 hands over its 3D curve alone, even if its section has a surface.
        bool const on = m_aContinuityFlags[i] != 0;
        curves.Add(m_aSections[i]->Get3DCurve());
        uvCurves.Add(on ? m_aSections[i]->GetUVCurve() : nullptr);
        surfaces.Add(on ? m_aSections[i]->GetSurface() : nullptr);
    }
    // The angle tolerance is held in degrees and passed in radians: 2 becomes about 0.0349.
    long const status = GkBSplineSurface::CreateCornerBlend(context, curves, m_aOrientations, uvCurves, surfaces,
                                                            tolerance, angleTolerance * 3.141592653589793 / 180.0,
                                                            result);
    if (status != 1000)
        MY_FAIL(status);
    return 1000;
}

// A side whose preparation fails is left without a curve, and the fill then
// refuses the loop (1007).
long GkFillSurface::ReplaceSurfaceEdge(const GkContext& context, double tolerance_, GkBSplineSurface* surface,
                                       GkSurfParamType direction, int lowEnd, GkBlendSection* section,
                                       GkTA<GkSurface*>& result)
{
    // The list is emptied without deleting what it held, so the caller must have taken over
    // earlier surfaces.
    result.SetSize(0);
    if (!surface || !section || !section->Get3DCurve())
        MY_FAIL(1007);
    GkFillSurface fill(context, 10.0 * tolerance_, 2.0, 0.0, 0.0, 0, 0.0);
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    GkExtent3d box;
    long status = surface->CalculateBoundingBox(domain, &box, nullptr, nullptr);
    if (status != 1000)
        MY_FAIL(status);
    // Gap and extension scale with the bounding box diagonal: for D = 300 the gap is 0.3 and the
    // morph value is 100.
    double const D = box.GetMin().DistanceBetween(box.GetMax());
    fill.SetFixGap(1, D / 1000.0);
    GkDerivSurfDefinition definition;
    GkDerivMorph const morph = {0.0, D / 3.0, 0.0, 0.0, 0.0, 0.0};
    definition.morphs.Add(morph);
    // These two lists own the temporary curves and surfaces until the function returns, which
    // keeps them alive through both fill calls.
    std::vector<std::unique_ptr<GkCurve>> made;
    std::vector<std::unique_ptr<GkSurface>> madeSurfaces;
    GkBSplineCurve* sectionCurve = section->Get3DCurve();
    GkBSplineCurve* rebuilt = nullptr;
    // A section curve with 30 control points or more is changed in place and is then the very
    // curve CreateBoundaries may trim. A shorter one is replaced by a rebuilt curve owned by made.
    status = my_fixup_curve(sectionCurve, rebuilt);
    if (status == 1)
        made.emplace_back(sectionCurve = rebuilt);
    else if (status != 0)
        sectionCurve = nullptr;
    // Sides 0 and 1 are the low and high ends for direction 0, and sides 2 and 3 those for the
    // other direction. This is the side whose edge gives way to the section.
    unsigned long const sectionSide = direction == 0 ? (lowEnd ? 0 : 1) : (lowEnd ? 2 : 3);
    // Because 0/1 and 2/3 are opposite pairs, this order goes round the patch from neighbour to
    // neighbour.
    unsigned long const order[4] = {0, 3, 1, 2};
    GkTA<GkCurve*> curves(context);
    GkTA<GkBSplineSurface*> surfaces(context);
    GkTA<int> flags(context);
    for (unsigned long side : order) {
        flags.Add(1);
        if (side == sectionSide) {
            curves.Add(sectionCurve);
            GkSurface* s = section->GetSurface();
            // A section surface of another kind is left out, and that side then takes part with
            // its curve only.
            surfaces.Add(s && s->IsKindOf(GK_TYPE_BSPLINE_SURFACE) ? static_cast<GkBSplineSurface*>(s) : nullptr);
            continue;
        }
        GkSurfaceIsoBoundary const boundary(side);
        GkBSplineCurve* iso = boundary.CreateIsoCurve(context, *surface, tolerance_);
        if (iso)
            made.emplace_back(iso);
        GkBSplineSurface* extension = nullptr;
        if (iso) {
            definition.sampleCount = 3 * iso->GetNumberNaturalKnots() + 3;
            definition.directionType = 0;
            GkVector2d inward = boundary.GetUVBinormal();
            // The extension is built from iso before my_fixup_curve may re-parameterise that
            // curve. A failure here is reported but does not end the fill: the side goes on
            // without a surface.
            status = definition.CreateIsoDerivativeSurface(context, iso, nullptr, surface, &inward, tolerance_,
                                                           extension);
            if (status != 1000) {
                GKFILL_REPORT(status);
                delete extension;
                extension = nullptr;
            }
            if (extension)
                madeSurfaces.emplace_back(extension);
            GkBSplineCurve* fixed = nullptr;
            status = my_fixup_curve(iso, fixed);
            // The rebuilt curve replaces iso for the fill, while the earlier iso stays owned by
            // made, so both are freed.
            if (status == 1)
                made.emplace_back(iso = fixed);
            else if (status != 0)
                iso = nullptr;
        }
        curves.Add(iso);
        surfaces.Add(extension);
    }
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        if (!curves[i])
            MY_FAIL(1007);
    status = fill.CreateBoundaries(curves, surfaces, &flags);
    if (status == 1000)
        status = fill.CreateSurfaces(result);
    if (status != 1000)
        MY_FAIL(status);
    // The fill worked on surface copies with u and v exchanged, so each result is exchanged in
    // turn. If this fails, the surfaces stay in result for the caller to free.
    for (unsigned long i = 0; i < result.GetSize(); ++i) {
        status = result[i]->SwapUV();
        if (status != 1000)
            MY_FAIL(status);
    }
    return 1000;
}

// Every section needs its percentage, and a percentage of nothing or of the
// whole range would cut a piece of no size: both are refused before any
// split (1007).
long GkFillSurface::ReplaceSurfaceEnds(const GkContext& context, double tolerance_, GkBSplineSurface* surface,
                                       GkSurfParamType direction, GkTA<GkBlendSection*>& sections,
                                       const GkTA<double>& percentages, GkTA<GkBSplineSurface*>& result)
{
    result.SetSize(0);
    if (!surface || percentages.GetSize() != sections.GetSize())
        MY_FAIL(1007);
    // Written as a negated range test, so a percentage that is not a number is refused too.
    for (unsigned long i = 0; i < percentages.GetSize(); ++i)
        if (!(percentages[i] > 0.0 && percentages[i] < 100.0) || !sections[i])
            MY_FAIL(1007);
    if (sections.GetSize() == 0)
        return 1000;
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    // The middles of the two opposite ends in the split direction serve as reference points for
    // telling which end a section belongs to.
    GkVector2d const lowUV = direction == 1 ? domain.Evaluate(0.5, 0.0) : domain.Evaluate(0.0, 0.5);
    GkVector2d const highUV = direction == 1 ? domain.Evaluate(0.5, 1.0) : domain.Evaluate(1.0, 0.5);
    GkVector3d P0, P1;
    long status = surface->EvaluatePoint(lowUV, P0);
    if (status == 1000)
        status = surface->EvaluatePoint(highUV, P1);
    if (status != 1000)
        MY_FAIL(status);
    GkBlendSection* low = nullptr;
    GkBlendSection* high = nullptr;
    double lowCut = 0.0, highCut = 0.0;
    for (unsigned long i = 0; i < sections.GetSize(); ++i) {
        GkVector3d m;
        GkTA<GkVector3d> none(0, nullptr, 0);
        status = sections[i]->Evaluate(0.5, 0, m, none, nullptr);
        if (status != 1000)
            MY_FAIL(status);
        // A percentage is measured from the section's own end: 20 gives p = 0.2, which cuts at
        // fraction 0.2 for the low end and 0.8 for the high end.
        double const p = percentages[i] / 100.0;
        // The section's midpoint decides its end, and equal distances count as high. Each end
        // takes one section; a second one at the same end gives 1001.
        if (m.DistanceBetween(P0) < m.DistanceBetween(P1)) {
            if (low)
                MY_FAIL(1001);
            low = sections[i];
            GkVector2d const at = direction == 1 ? domain.Evaluate(0.5, p) : domain.Evaluate(p, 0.5);
            lowCut = direction == 1 ? at.y : at.x;
        } else {
            if (high)
                MY_FAIL(1001);
            high = sections[i];
            GkVector2d const at = direction == 1 ? domain.Evaluate(0.5, 1.0 - p) : domain.Evaluate(1.0 - p, 0.5);
            highCut = direction == 1 ? at.y : at.x;
        }
    }
    // The cuts must leave a middle piece. 30 and 30 cut at 0.3 and 0.7 and pass, while 60 and 50
    // cut at 0.6 and 0.5 and are refused, as are two cuts at the same place.
    if (low && high && !(lowCut < highCut))
        MY_FAIL(1007);
    // current only borrows a surface: first the caller's, later the remainder held by ownCurrent.
    GkBSplineSurface* current = surface;
    std::unique_ptr<GkSurface> ownCurrent;
    // Moves the fills into result, whose surfaces belong to the caller. It runs before the status
    // test, so surfaces from a failing call are handed over as well and not lost.
    auto take = [&](GkTA<GkSurface*>& fills) {
        for (unsigned long i = 0; i < fills.GetSize(); ++i)
            result.Add(static_cast<GkBSplineSurface*>(fills[i]));
        fills.SetSize(0);
    };
    if (low) {
        GkSurface* a = nullptr;
        GkSurface* b = nullptr;
        status = current->SplitAt(context, lowCut, direction, a, b);
        // Both pieces get an owner before the status is tested, so an early return frees them.
        // Piece a is the low end, which the fill replaces; it is freed when the block ends.
        std::unique_ptr<GkSurface> ownA(a), ownB(b);
        if (status == 1000 && (!a || !b))
            status = 1006;
        if (status != 1000)
            MY_FAIL(status);
        GkTA<GkSurface*> fills(context);
        status = ReplaceSurfaceEdge(context, tolerance_, static_cast<GkBSplineSurface*>(a), direction, 1, low, fills);
        take(fills);
        if (status != 1000)
            MY_FAIL(status);
        if (!high) {
            result.Add(static_cast<GkBSplineSurface*>(ownB.release()));
            return 1000;
        }
        // The remainder becomes the surface for the second split. highCut was worked out on the
        // whole surface and is used unchanged; lowCut < highCut places it within this piece.
        ownCurrent.reset(ownB.release());
        current = static_cast<GkBSplineSurface*>(ownCurrent.get());
    }
    if (high) {
        GkSurface* a = nullptr;
        GkSurface* b = nullptr;
        // The roles are reversed here: a is the part that is kept, and b is the end piece replaced
        // by the fill.
        status = current->SplitAt(context, highCut, direction, a, b);
        std::unique_ptr<GkSurface> ownA(a), ownB(b);
        if (status == 1000 && (!a || !b))
            status = 1006;
        if (status != 1000)
            MY_FAIL(status);
        // The kept part goes in before the fill, so result runs from low to high: low fill,
        // middle, high fill. If the high fill fails, the earlier pieces are already with the
        // caller.
        result.Add(static_cast<GkBSplineSurface*>(ownA.release()));
        GkTA<GkSurface*> fills(context);
        status = ReplaceSurfaceEdge(context, tolerance_, static_cast<GkBSplineSurface*>(b), direction, 0, high, fills);
        take(fills);
        if (status != 1000)
            MY_FAIL(status);
    }
    return 1000;
}
