// Planes through bounding space curves, the natural trim loop of a parameter
// box, and the exact offset that every surface can give of itself.

#include "GkSurface.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkCurveLengthInternal.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkLine.h"
#include "GkOffsetSurface.h"
#include "GkSurfaceGeomInternal.h"
#include "GkSurfaceReport.h"

#include <optional>

using namespace gksurfgeom;

namespace {

// Stands in the end-point list for a curve that has no usable ends, so that
// the ends of curve i stay at 2i and 2i + 1; it is never near a real point.
GkVector3d const kNoEnd(1e150, 1e150, 1e150);

// From this many ends on, the chaining searches them through a sorted index.
unsigned long const kIndexedEnds = 32;

// A directed chord from a to b. Chords stand in for the curves when the normal and the centre are
// summed.
struct my_segment {
    GkVector3d a, b;
};

} // namespace

// Chains the curves into loops, takes a normal and a centre from their chords, checks the curves
// against that plane and returns a new square patch of it, owned by the caller. The ordered list
// holds the caller's own curve pointers, and the loop sizes cut it up in sequence: sizes 3 and 1
// mean entries 0 to 2, then entry 3.
long GkSurface::CreatePlaneWith3DCurves(const GkContext& context, const GkTA<GkCurve*>& curves, double tolerance,
                                        GkSurface*& plane, GkTA<unsigned long>& loopSizes,
                                        GkTA<GkCurve*>& orderedCurves, GkTA<GkOrTy>& orientations)
{
    plane = nullptr;
    loopSizes.SetSize(0);
    orderedCurves.SetSize(0);
    orientations.SetSize(0);
    double const t = tolerance;
    unsigned long const n = curves.GetSize();

    GkTA<GkVector3d> ends(context);
    GkTA<int> taken(context);
    GkExtent3d total;
    int haveEnds = 0;
    long status = 1000;
    for (unsigned long i = 0; i < n; ++i) {
        GkCurve* curve = curves[i];
        // Both placeholders and the taken mark go in before any test, so a curve that is skipped
        // keeps its two places and cannot be picked for a loop.
        ends.Add(kNoEnd);
        ends.Add(kNoEnd);
        taken.Add(1);
        if (!curve) {
            GKSURF_REPORT(1006);
            continue;
        }
        // A curve without extent contributes no ends; it is left out of the
        // loops so that the others keep their places in the end list.
        if (curve->IsDegenerate(1e-12)) {
            GKSURF_REPORT(1001);
            continue;
        }
        GkExtent1d const natural = curve->GetNaturalInterval();
        GkExtent3d box;
        status = curve->CalculateBoundingBox(natural, &box, nullptr);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        total.Union(box, total);
        GkVector3d S, E;
        status = curve->EvaluatePoint(natural.GetMin(), S);
        if (status == 1000)
            status = curve->EvaluatePoint(natural.GetMax(), E);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        // Ends close together do not make a curve tiny, since a closed curve has them too, so the
        // length is tested as well. With a tolerance of 0.01 a circle of radius 1 stays, while a
        // piece 0.015 long is left out.
        if ((S - E).Length() < 2.0 * t && GkCurveLengthScope::Length(*curve, natural, 10) < 2.0 * t) {
            GKSURF_REPORT(1001);
            continue;
        }
        ends[2 * i] = S;
        ends[2 * i + 1] = E;
        taken[i] = 0;
        haveEnds = 1;
    }
    if (!haveEnds) {
        GKSURF_REPORT(1001);
        return 1001;
    }
    GkVector3d centre;
    double R = 0.0;
    total.ComputeSphereBound(centre, R);
    GkVector3d N(0, 0, 0), G(0, 0, 0);
    unsigned long k = 0;
    long result = 1000;

    // Chaining the curves asks for the end nearest each free end: with many
    // curves the ends are sorted once rather than all measured each time.
    my_end_index const index(ends, ends.GetSize() >= kIndexedEnds);
    // When the index is not usable, the chaining searches the plain end list instead.
    bool const indexed = index.IsUsable();
    GkTA<my_segment> segments(context);
    unsigned long loopIndex = 0;
    for (;;) {
        unsigned long i = 0;
        // Each loop begins with the first curve not yet taken, run forwards; orientation 1 means
        // forwards and 2 backwards.
        while (i < n && taken[i])
            ++i;
        if (i == n)
            break;
        GkOrTy o = 1;
        unsigned long count = 0;
        segments.SetSize(0);
        for (;;) {
            orientations.Add(o);
            orderedCurves.Add(curves[i]);
            taken[i] = 1;
            ++count;
            GkVector3d const S = ends[2 * i], E = ends[2 * i + 1];
            // A single open curve bounds nothing. The code 1001 is kept until the end and returned
            // along with the finished plane.
            if (n == 1 && (S - E).Length() > t)
                result = 1001;
            int const closed = (S - E).Length() < t;
            GkExtent1d const natural = curves[i]->GetNaturalInterval();
            GkVector3d P = S, Q, Rp = E;
            // Two chords through one middle point of a closed curve would run out and back and
            // enclose no area, so a closed curve gets two inner samples and a third chord, which
            // make a triangle.
            status = curves[i]->EvaluatePoint(natural.Evaluate(closed ? 0.3 : 0.5), Q);
            if (status == 1000 && closed)
                status = curves[i]->EvaluatePoint(natural.Evaluate(0.6), Rp);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            // The chords follow the direction in which the loop runs through the curve; otherwise
            // the areas of one loop would partly cancel.
            if (o == 1) {
                segments.Add(my_segment{P, Q});
                segments.Add(my_segment{Q, Rp});
                if (closed)
                    segments.Add(my_segment{Rp, P});
            } else {
                segments.Add(my_segment{Rp, Q});
                segments.Add(my_segment{Q, P});
                if (closed)
                    segments.Add(my_segment{P, Rp});
            }
            // The chain leaves a forward curve at its end, place 2i + 1, and a reversed one at its
            // start, place 2i.
            unsigned long const freeEnd = o == 1 ? 2 * i + 1 : 2 * i;
            int found = 0;
            unsigned long at = 0;
            if (indexed) {
                index.Search(freeEnd, 0.01 * t, found, at);
            } else {
                double distance = 0.0;
                my_search_point_list(ends, freeEnd, 0.01 * t, found, at, distance);
            }
            // Meeting a taken curve ends the loop, be it the loop's own first curve or the other
            // end of a closed one.
            if (!found || taken[at / 2])
                break;
            i = at / 2;
            // An even place is a start, so the next curve runs forwards; place 7 is the end of
            // curve 3, which therefore runs backwards.
            o = at % 2 == 0 ? 1 : 2;
        }
        loopSizes.Add(count);
        GkVector3d L(0, 0, 0);
        GkVector3d const s0 = segments[0].a;
        for (unsigned long s = 0; s < segments.GetSize(); ++s) {
            // The cross products add up to twice the enclosed area along the loop's normal, so a
            // unit square gives length 2. Measuring from the loop's first point keeps large
            // coordinates from swamping the result.
            L = L + (segments[s].a - s0) * (segments[s].b - s0);
            G = G + segments[s].a;
            ++k;
        }
        // A loop without area, such as a straight line, has no normal to give, but its points have
        // already counted towards the centre.
        if (L.LengthSquared() >= 1e-24) {
            status = L.Unitize();
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            // Later normals are turned to the side of N before averaging, so that a loop running
            // the other way does not cancel it: (0, 0, 1) and (0, 0, -1) give (0, 0, 1). If the
            // first loop had no area, N is still zero here and becomes half of L, which the later
            // Unitize brings to length 1.
            if (loopIndex == 0)
                N = L;
            else if (N.Dot(L) < 0.0)
                N = (N - L) / 2.0;
            else
                N = (N + L) / 2.0;
        }
        ++loopIndex;
    }

    GkVector3d const D = G / (double)k;
    if (N.LengthSquared() < 1e-24)
        GKSURF_REPORT(1001);
    status = N.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < n; ++i) {
        // The placeholder marks a curve that was left out above, which may be null and must not be
        // called.
        if (ends[2 * i].x == kNoEnd.x)
            continue;
        int onPlane = 0;
        double largest = 0.0;
        status = curves[i]->IsOnPlane(D, N, 1000.0 * t, onPlane, largest);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        // The plane is still null at this point, but the loop lists are already filled.
        if (!onPlane)
            return 1001;
    }

    GkVector3d A, B, C;
    status = N.MakeUnitOrthoVectors(nullptr, A, B, C);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    // The centre averages points on the curves, so with R bounding their box no curve point is
    // further than 2R from it. The factor 2.1 keeps a margin: R = 10 gives a square with sides of
    // 42.
    double const h = 2.1 * R;
    GkBSplineSurface* patch = nullptr;
    status = GkBSplineSurface::CreateBilinearSurface(context, D - B * h - C * h, D + B * h - C * h, D - B * h + C * h,
                                                     D + B * h + C * h, patch);
    if (status != 1000 || !patch) {
        delete patch;
        status = status != 1000 ? status : 1006;
        GKSURF_REPORT(status);
        return status;
    }
    GkSurface* converted = nullptr;
    {
        // The patch is the centre plus and minus two unit sides at right
        // angles; its corners are still measured, since far from the origin
        // their rounding can outgrow the margins the first-corner frame needs.
        try {
            // The scope refers to the patch's own data and ends with the try block, before the
            // patch is deleted on either way out.
            std::optional<GkFlatNetScope> flat;
            if (gkbsurf_KnownFlatSquare(patch))
                flat.emplace(patch->GetQdNurbPointer());
            status = patch->CopyAndAddAnalytics(context, converted);
        } catch (...) {
            delete patch;
            throw;
        }
    }
    delete patch;
    if (status != 1000 || !converted) {
        delete converted;
        status = status != 1000 ? status : 1006;
        GKSURF_REPORT(status);
        return status;
    }
    plane = converted;
    return result;
}

long GkSurface::CreateNaturalTrimCurves(const GkContext& context, const GkExtent2d& domain, GkSurfParamType startType,
                                        int skipDegenerate, GkTA<GkCurve*>& curves, GkTA<GkBSplineCurve*>& uvLines,
                                        GkTA<GkOrTy>& orientations) const
{
    // The step mask 0xF asks for all four sides, each with its parameter line.
    long const status = gksurfgeom_NaturalSides(*this, context, domain, startType, skipDegenerate, 1, 0xFu, curves,
                                                uvLines, orientations);
    if (status != 1000)
        GKSURF_REPORT(status);
    return status;
}

// Appends the sides of a parameter box as surface curves, with matching lines in the parameter
// plane and orientations. The three lists grow together, and what they held before the call stays,
// also on failure.
long gksurfgeom_NaturalSides(const GkSurface& surface, const GkContext& context, const GkExtent2d& domain,
                             GkSurfParamType startType, int skipDegenerate, int withLines, unsigned steps,
                             GkTA<GkCurve*>& curves, GkTA<GkBSplineCurve*>& uvLines, GkTA<GkOrTy>& orientations)
{
    unsigned long const before = curves.GetSize(), linesBefore = uvLines.GetSize(),
                        orientationsBefore = orientations.GetSize();
    GkVector2d const lo = domain.GetMin(), hi = domain.GetMax();
    // Each curve runs towards growing parameters, and orientation 2 reverses it. Taken in table
    // order the sides form one counter-clockwise loop: down at low u, right at low v, up at high u
    // and left at high v.
    struct Side {
        GkSurfParamType direction;
        double value;
        GkVector3d start, end;
        GkOrTy orientation;
    } const sides[4] = {{GK_SURF_PARAM_U, lo.x, GkVector3d(lo.x, lo.y, 0), GkVector3d(lo.x, hi.y, 0), 2},
                        {GK_SURF_PARAM_V, lo.y, GkVector3d(lo.x, lo.y, 0), GkVector3d(hi.x, lo.y, 0), 1},
                        {GK_SURF_PARAM_U, hi.x, GkVector3d(hi.x, lo.y, 0), GkVector3d(hi.x, hi.y, 0), 1},
                        {GK_SURF_PARAM_V, hi.y, GkVector3d(lo.x, hi.y, 0), GkVector3d(hi.x, hi.y, 0), 2}};
    // Undoes this call's additions: its curves are deleted and no entry
    // refers to them afterwards.
    auto fail = [&](long status) {
        // Starts at the sizes found on entry, so entries made by earlier calls keep their curves.
        // Placeholders are null, and deleting null does nothing.
        for (unsigned long i = before; i < curves.GetSize(); ++i)
            delete curves[i];
        for (unsigned long i = linesBefore; i < uvLines.GetSize(); ++i)
            delete uvLines[i];
        curves.SetSize(before);
        uvLines.SetSize(linesBefore);
        orientations.SetSize(orientationsBefore);
        return status;
    };
    // The start type turns the cycle without changing its sense: u begins at the low u side, the
    // other choice at the low v side.
    unsigned long const first = startType == GK_SURF_PARAM_U ? 0 : 1;
    // A heap that gives out on the way undoes the call's additions as a
    // failure does, and the side being made goes with them.
    GkBSplineCurve* iso = nullptr;
    GkLine* line = nullptr;
    try {
        for (unsigned long step = 0; step < 4; ++step) {
            Side const& side = sides[(first + step) % 4];
            // The bits count from the starting side, not from the table: with a start in v, bit 0
            // is the low v side. A side not asked for leaves null entries and so keeps the
            // positions of the others.
            if (!(steps & (1u << step))) {
                curves.Add(nullptr);
                orientations.Add(side.orientation);
                uvLines.Add(nullptr);
                continue;
            }
            iso = nullptr;
            line = nullptr;
            long status = surface.CreateIsoParametricCurve(context, side.direction, side.value, 0.0, iso, &domain);
            if (status != 1000 || !iso) {
                delete iso;
                return fail(status != 1000 ? status : 1006);
            }
            // A collapsed side adds nothing at all, so the lists may grow by fewer than four
            // entries and positions no longer tell the side.
            if (skipDegenerate && iso->IsDegenerate(1e-12)) {
                delete iso;
                iso = nullptr;
                continue;
            }
            if (withLines) {
                status = GkLine::CreateLineSegment(context, 2, side.start, side.end, line);
                if (status != 1000 || !line) {
                    delete iso;
                    delete line;
                    return fail(status != 1000 ? status : 1006);
                }
            }
            // The pointer is cleared once the list has the curve; otherwise an exception further
            // on would delete it here and again through the list.
            curves.Add(iso);
            iso = nullptr;
            orientations.Add(side.orientation);
            uvLines.Add(line);
            line = nullptr;
        }
    } catch (...) {
        delete iso;
        delete line;
        // Called for its clean-up; its return value is dropped because the exception goes on to
        // the caller.
        fail(1002);
        throw;
    }
    return 1000;
}

// Wraps a copy of this surface in an offset surface, so the result does not depend on this
// object's lifetime. The unnamed tolerance is not used, as nothing is approximated. On success the
// list holds one new surface for the caller.
long GkSurface::CreateOffsetSurface(const GkContext& context, double distance, double,
                                    GkTA<GkSurface*>& results) const
{
    results.SetSize(0);
    GkSurface* copy = nullptr;
    long status = Copy(context, copy);
    if (status != 1000) {
        delete copy;
        GKSURF_REPORT(status);
        return status;
    }
    if (!copy) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    // The copy is deleted here just when no offset surface comes back; after that this function no
    // longer releases it.
    GkOffsetSurface* offset = new (context) GkOffsetSurface(distance, *copy, 1);
    if (!offset) {
        delete copy;
        GKSURF_REPORT(1006);
        return 1006;
    }
    results.Add(offset);
    return 1000;
}
