// Corner blends: the hole where three or four blends meet is closed by a
// Coons patch, by a tip strip and a Coons patch (three sides), or, when the
// corner is bent, by a middle strip between two Coons end patches, or by a
// two-rail sweep morphed onto the derivative surfaces along its rails.

#include "GkBlendSurface.h"
#include "GkBlendSurfaceInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkDerivSurfDefinition.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFillSurface.h"
#include "GkSurface.h"
#include "GkSurfaceSweeper.h"
#include "GkTangentField.h"
#include "gkos_error.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The temporaries of one corner call.
struct my_corner_temps {
    // Deleted on every way out of the call that owns the struct, so nothing put here may also go
    // into a result list. Members are destroyed in reverse order of declaration: the sections go
    // before the surfaces and curves their raw pointers name.
    std::vector<std::unique_ptr<GkCurve>> curves;
    std::vector<std::unique_ptr<GkSurface>> surfaces;
    std::vector<std::unique_ptr<GkBlendSection>> sections;
    std::vector<std::unique_ptr<GkTangentField>> fields;

    // Takes null and hands its argument back, so a caller can pass a factory's output here before
    // looking at the status; a curve delivered with a failure is then still released.
    GkBSplineCurve* Keep(GkBSplineCurve* c)
    {
        if (c)
            curves.emplace_back(c);
        return c;
    }
    // The curves and the surface are passed on as raw pointers and must outlive the section. The
    // FIRST type is a starting value: the tip and middle sections replace it with the type from
    // my_kind_map.
    GkBlendSection* Section(GkBSplineCurve* uv, GkSurface* surface, GkBSplineCurve* curve)
    {
        sections.emplace_back(new GkBlendSection(uv, surface, curve, 0, GK_CROSS_BOUNDARY_FIRST));
        return sections.back().get();
    }
};

// The cast to a B-spline is unchecked, so the curve passed in must be one; CreateCornerBlend tests
// its inputs before calling. On failure copy is null, and a success without an object is reported
// as 1006. The caller owns the copy.
long my_copy(const GkContext& context, const GkCurve* curve, GkBSplineCurve*& copy)
{
    copy = nullptr;
    GkCurve* made = nullptr;
    long status = curve->Copy(context, made);
    if (status != 1000 || !made) {
        delete made;
        return status != 1000 ? status : 1006;
    }
    copy = static_cast<GkBSplineCurve*>(made);
    return 1000;
}

// A boundary and the UV curve under it are both brought to [0, 1], so that one parameter value
// addresses both; rescaling one of the two alone would break the pairing.
long my_unit_interval(GkBSplineCurve* c)
{
    return c->EditParameterization(GkExtent1d(0.0, 1.0));
}

long my_reverse(GkBSplineCurve* c)
{
    GkExtent1d reversed;
    return c->ReverseParameterization(c->GetNaturalInterval(), reversed);
}

// A copy of curve on [0, 1], reversed when asked; the temporaries keep it.
long my_prepared_copy(const GkContext& context, const GkCurve* curve, bool reverse, my_corner_temps& temps,
                      GkBSplineCurve*& copy)
{
    long status = my_copy(context, curve, copy);
    // Kept before the status is tested, so the steps below may return early without releasing the
    // copy.
    temps.Keep(copy);
    if (status == 1000)
        status = my_unit_interval(copy);
    if (status == 1000 && reverse)
        status = my_reverse(copy);
    return status;
}

// The settings the strips between end sections share.
void my_strip_settings(GkBlendSurface& strip, unsigned long continuity, int preventInflection)
{
    // The two callers differ here: the middle strip of a bent corner passes preventInflection 1,
    // the tip strip 0. Both take the continuity from my_kind_map and make their further settings
    // after this call.
    strip.SetContinuity(continuity);
    strip.SetNumberRailSteps(2);
    strip.SetProportionalBlending(1);
    strip.SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_DEFAULT);
    strip.SetAutoOrientCurves(1);
    strip.SetAutoOrientTangents(1);
    strip.SetPreventInflection(preventInflection);
}

// The boundary's UV curve on the surface, exactly one curve.
long my_drop(const GkContext& context, const GkSurface& surface, const GkBSplineCurve& curve, double tolerance,
             GkBSplineCurve*& uv)
{
    double m1 = 0.0, m2 = 0.0;
    uv = nullptr;
    long const status = surface.DropCurve(context, curve, tolerance, m1, m2, uv);
    // A curve that arrives with a failure is deleted here and uv is null again, so callers can
    // pass uv to Keep or delete it whatever the status.
    if (status != 1000) {
        delete uv;
        uv = nullptr;
        return status;
    }
    // Success without a curve becomes 1001, because the callers go on to use uv without a null
    // test of their own.
    return uv ? 1000 : 1001;
}

// The surface a tangent field's parameter line lies on: the field's ruled
// surface runs along the side in u and its line (0, t) reads u across, so
// the copy taken here has u and v exchanged; it then leaves the side along u
// as every section expects.
long my_field_surface(const GkContext& context, const GkTangentField& field, my_corner_temps& temps,
                      GkSurface*& surface)
{
    surface = nullptr;
    GkSurface* copy = nullptr;
    // SwapUV changes the surface in place, so it works on a copy and the field's own surface stays
    // as it is. The copy lives in temps as long as the sections that point to it.
    long status = field.GetBaseSurface()->Copy(context, copy);
    if (copy)
        temps.surfaces.emplace_back(copy);
    if (status == 1000 && !copy)
        status = 1006;
    if (status == 1000)
        status = copy->SwapUV();
    if (status != 1000)
        return status;
    surface = copy;
    return 1000;
}

// Cross-boundary type and continuity of a cross-section kind.
void my_kind_map(unsigned long kind, GkCrossBoundaryType& type, unsigned long& continuity)
{
    // Kind 4 gives SECOND with continuity 2 and kind 5 gives THIRD with 3, while 0 and 1 give an
    // arc with 1. The callers start their kind at 3, which lands in the default branch: FIRST with
    // continuity 1.
    switch (kind) {
    case 0:
    case 1:
        type = GK_CROSS_BOUNDARY_ARC;
        continuity = 1;
        break;
    case 4:
        type = GK_CROSS_BOUNDARY_SECOND;
        continuity = 2;
        break;
    case 5:
        type = GK_CROSS_BOUNDARY_THIRD;
        continuity = 3;
        break;
    default:
        type = GK_CROSS_BOUNDARY_FIRST;
        continuity = 1;
        break;
    }
}

// The boundary of a skinned strip where its first (or last) profile lies,
// with the UV line under it. The skinning lays its profiles along u and its
// stations along v.
long my_strip_start_section(const GkContext& context, GkBSplineSurface* strip, double tolerance, bool atEnd,
                            my_corner_temps& temps, GkBlendSection*& section)
{
    section = nullptr;
    GkExtent2d const d = strip->GetNaturalUVDomain();
    // With a domain of u 0 to 4 and v 0 to 2, atEnd picks v = 2, and the UV line below runs from
    // (0, 2) to (4, 2). Without atEnd both lie at v = 0.
    double const v = atEnd ? d.GetMax().y : d.GetMin().y;
    GkBSplineCurve* iso = nullptr;
    long status = strip->CreateIsoParametricCurve(context, 1, v, tolerance, iso, nullptr);
    temps.Keep(iso);
    if (status == 1000 && !iso)
        status = 1006;
    if (status != 1000)
        return status;
    GkBSplineCurve* line = nullptr;
    status = GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(d.GetMin().x, v, 0.0),
                                               GkVector3d(d.GetMax().x, v, 0.0), line, 0);
    temps.Keep(line);
    if (status == 1000 && !line)
        status = 1006;
    if (status != 1000)
        return status;
    // The iso curve and the straight UV line are created independently, so their intervals need
    // not agree; bringing both to [0, 1] pairs them again.
    status = my_unit_interval(iso);
    if (status == 1000)
        status = my_unit_interval(line);
    if (status != 1000)
        return status;
    // The section refers to the strip itself and not to a copy, so the strip must stay alive until
    // the patch beside it has been built.
    section = temps.Section(line, strip, iso);
    return 1000;
}

} // namespace

// Fewer than three orientations is short input like the other lists: the
// orientation of a missing side used to be read past the list.
long GkBlendSurface::CreateCornerBlend(const GkContext& context, const GkTA<GkCurve*>& curves,
                                       const GkTA<GkOrTy>& orientations, const GkTA<GkBSplineCurve*>& uvCurves,
                                       const GkTA<GkSurface*>& surfaces, double tolerance, double angle,
                                       int skipRailSweep, int matchRails, double* tipFraction,
                                       GkTA<GkSurface*>& result, GkTA<GkBSplineCurve*>& splitCurves,
                                       unsigned long& splitKind)
{
    // The result list is emptied here but splitCurves is not. It has to come in empty, since a
    // count above zero after the four-sided corner is what sets splitKind to 2.
    result.SetSize(0);
    // 9999 stays in place whenever no side was split, which covers the sweep, the three-sided
    // corner and the single Coons patch.
    splitKind = 9999;
    if (curves.GetSize() < 3 || uvCurves.GetSize() < 3 || surfaces.GetSize() < 3 || orientations.GetSize() < 3)
        return 1001;
    // Four sides need four entries in all four lists. Sizes of 4, 4, 3 and 4 give a three-sided
    // corner, and entries past the fourth are not read.
    unsigned long const n = curves.GetSize() >= 4 && uvCurves.GetSize() >= 4 && surfaces.GetSize() >= 4 &&
                                    orientations.GetSize() >= 4
                                ? 4
                                : 3;
    // The casts to GkBSplineCurve further down rely on this test. UV curves and surfaces may be
    // null, and the second loop over the sides fills in for them, but a missing boundary curve
    // ends the call.
    for (unsigned long i = 0; i < n; ++i)
        if (!curves[i] || !curves[i]->IsKindOf(14033))
            return 1001;
    my_corner_temps temps;
    // Indexed by side. With three sides the entries at 3 stay null, and the fourth section is made
    // from a point curve instead.
    GkBSplineCurve* C[4] = {nullptr, nullptr, nullptr, nullptr};
    GkBSplineCurve* UV[4] = {nullptr, nullptr, nullptr, nullptr};
    GkSurface* S[4] = {nullptr, nullptr, nullptr, nullptr};
    for (unsigned long i = 0; i < n; ++i) {
        // Turns a head-to-tail loop into two pairs of sides that run alongside each other. With
        // corners P, Q, R, T and all orientations 1, sides 0 and 3 are reversed: side 0 runs Q to
        // P and side 2 R to T, side 1 runs Q to R and side 3 P to T. With three sides P and T
        // coincide, so sides 0 and 2 both end at the tip.
        bool const reverse = (i == 0 || i == 3) ? orientations[i] == 1 : orientations[i] != 1;
        long status = my_prepared_copy(context, curves[i], reverse, temps, C[i]);
        if (status != 1000)
            MY_FAIL(status);
        S[i] = surfaces[i];
        // The UV curve gets the same reversal as its boundary, otherwise equal parameters would
        // name opposite ends. A UV curve of another kind is passed over here and treated as
        // missing below.
        if (uvCurves[i] && uvCurves[i]->IsKindOf(14033)) {
            status = my_prepared_copy(context, uvCurves[i], reverse, temps, UV[i]);
            if (status != 1000)
                MY_FAIL(status);
        }
    }
    // A second loop, because a side without UV curve and surface reads the end tangents of its
    // neighbours, and all of C must be prepared by then.
    for (unsigned long i = 0; i < n; ++i) {
        if (UV[i])
            continue;
        if (S[i]) {
            long const status = my_drop(context, *S[i], *C[i], tolerance, UV[i]);
            temps.Keep(UV[i]);
            if (status != 1000)
                MY_FAIL(status);
            continue;
        }
        // Neither: a tangent field from the neighbours' tangents leaving the
        // side's two corners.
        unsigned long a, b;
        // a is the neighbour at the start of side i and b the one at its end. With four sides,
        // sides 0 and 2 lie between 1 and 3, and sides 1 and 3 between 0 and 2. With three sides,
        // side 0 starts at side 1 and ends at side 2.
        if (n == 3)
            a = 1, b = i == 0 ? 2 : (i == 2 ? 0 : 2);
        else
            a = (i == 0 || i == 2) ? 1 : 0, b = (i == 0 || i == 2) ? 3 : 2;
        // Side 1 of three would get itself as the start neighbour from the assignment above; it
        // starts at side 0 and ends at side 2.
        if (n == 3 && i == 1)
            a = 0, b = 2;
        GkVector3d ends[2];
        GkVector3d sideStart, sideEnd;
        long status = C[i]->EvaluatePoint(0.0, sideStart);
        if (status == 1000)
            status = C[i]->EvaluatePoint(1.0, sideEnd);
        if (status != 1000)
            MY_FAIL(status);
        unsigned long const neighbours[2] = {a, b};
        for (int k = 0; k < 2; ++k) {
            GkBSplineCurve* c = C[neighbours[k]];
            // The expected end of the neighbour: its start for sides 0 and 1, its end for sides 2
            // and 3. The distance test below corrects the choice where the layout differs.
            double const first = (i == 0 || i == 1) ? 0.0 : 1.0;
            GkVector3d out[2];
            status = c->Evaluate(first, 1, 0, out);
            if (status != 1000)
                MY_FAIL(status);
            GkVector3d const& corner = k == 0 ? sideStart : sideEnd;
            if (out[0].DistanceBetween(corner) > tolerance) {
                // Here the neighbour meets the corner with its other end, so its derivative runs
                // the opposite way across the side and is negated; without that the two end
                // vectors would point to different sides of the boundary. It happens on side 0 of
                // three: neighbour 2 touches the tip at 1, not at 0.
                status = c->Evaluate(1.0 - first, 1, 0, out);
                if (status != 1000)
                    MY_FAIL(status);
                out[1] = -out[1];
            }
            ends[k] = out[1];
        }
        GkTangentField* field = nullptr;
        status = GkTangentField::CreateFromVectors(context, *C[i], ends[0], ends[1], field);
        if (field)
            temps.fields.emplace_back(field);
        if (status == 1000 && !field)
            status = 1006;
        if (status != 1000)
            MY_FAIL(status);
        // The UV curve is not passed to Keep, which would give it a second owner; the field held
        // in temps keeps it. The const is cast away because a section takes a plain pointer.
        GkCurve* uv = const_cast<GkCurve*>(static_cast<const GkCurve*>(field->GetUVCurve()));
        // my_field_surface dereferences the base surface without a test, so a field lacking one
        // has to be refused before that call.
        if (!uv || !uv->IsKindOf(14033) || !field->GetBaseSurface())
            MY_FAIL(1006);
        UV[i] = static_cast<GkBSplineCurve*>(uv);
        status = my_field_surface(context, *field, temps, S[i]);
        if (status != 1000)
            MY_FAIL(status);
    }

    unsigned long kind0 = 3;
    double scale0 = 1.0;
    if (!skipRailSweep) {
        int isSection = 0;
        double chord = 0.0, radius = 0.0;
        // The test reads the caller's side 0 and not the prepared copy, at ten times the
        // tolerance. Its kind and scale are handed to the rail sweep.
        long status = static_cast<const GkBSplineCurve*>(curves[0])
                          ->TestForFilletCrossSection(context, 10.0 * tolerance, isSection, kind0, chord, radius,
                                                      scale0, nullptr);
        if (status != 1000)
            MY_FAIL(status);
        if (n == 4 && !isSection)
            skipRailSweep = 1;
        if (!skipRailSweep) {
            unsigned long kind2 = 3;
            double scale2 = 1.0;
            status = static_cast<const GkBSplineCurve*>(curves[2])
                         ->TestForFilletCrossSection(context, 10.0 * tolerance, isSection, kind2, chord, radius,
                                                     scale2, nullptr);
            if (status != 1000)
                MY_FAIL(status);
            // With four sides, sides 0 and 2 must both be recognised and have the same kind: kinds
            // 4 and 5 skip the sweep and go to the patches. With three sides the outcome of these
            // tests does not rule the sweep out.
            if (n == 4 && (!isSection || kind2 != kind0))
                skipRailSweep = 1;
        }
    }
    GkBlendSection* sec[4];
    for (unsigned long i = 0; i < n; ++i)
        sec[i] = temps.Section(UV[i], S[i], C[i]);
    if (n == 3) {
        // The missing fourth side becomes a curve shrunk to a point at the end of side 0, where
        // the prepared sides 0 and 2 meet. It has neither surface nor UV curve, so code that takes
        // this section must not count on them.
        GkVector3d tip;
        long status = C[0]->EvaluatePoint(C[0]->GetNaturalInterval().GetMax(), tip);
        GkBSplineCurve* point = nullptr;
        if (status == 1000)
            status = GkBSplineCurve::CreatePointCurve(context, tip, 2, point);
        temps.Keep(point);
        if (status == 1000 && !point)
            status = 1006;
        if (status != 1000)
            MY_FAIL(status);
        sec[3] = temps.Section(nullptr, nullptr, point);
    }
    // The argument is in radians and the builders take degrees: 0.1 becomes about 5.73. The patch
    // builders further down pass 2.0 in the same place.
    double const degrees = angle * 180.0 / 3.141592653589793;
    // Opposite sides are passed as pairs, 1 with 3 and then 0 with 2. The members read them as
    // section1 with section2 and section3 with section4, so for three sides section2 is the point
    // curve.
    GkBlendSurface B(sec[1], sec[3], sec[0], sec[2], tolerance, degrees, 0.0, 0.0);
    B.SetRailUsage(1);
    B.SetNumberRailSteps(12);
    B.SetNumberProfileSteps(3);
    if (!skipRailSweep) {
        GkBSplineSurface* swept = nullptr;
        // The status is not read on purpose of control flow: a sweep that fails leaves swept null,
        // the result list stays empty, and the patches below take over.
        B.CreateRailSweepCornerBlend(context, matchRails, kind0, scale0, swept);
        if (swept)
            result.Add(swept);
    }
    if (result.GetSize() == 0) {
        if (n == 4) {
            long const status = B.Create4SidedCornerBlend(context, tolerance, result, splitCurves);
            if (status != 1000)
                MY_FAIL(status);
            if (splitCurves.GetSize())
                splitKind = 2;
        } else {
            // If side 1 is not recognised as a fillet section, kind 3 is the starting value that
            // leads to FIRST and continuity 1 in my_kind_map.
            unsigned long kind = 3;
            int flag = 0;
            sec[1]->IsFilletSection(context, 50.0 * tolerance, kind, flag);
            // The pairs change places against B: the strip splits section1 and section2, and these
            // must be the sides that meet at the tip, 0 and 2. Side 1 becomes section3, the edge
            // facing the tip.
            GkBlendSurface B3(sec[0], sec[2], sec[1], sec[3], tolerance, degrees, 0.0, 0.0);
            B3.SetRailUsage(1);
            B3.SetNumberRailSteps(12);
            B3.SetNumberProfileSteps(3);
            long const status = B3.Create3SidedCornerBlend(context, tolerance, tipFraction, kind, 0, result);
            if (status != 1000)
                MY_FAIL(status);
        }
    }
    if (result.GetSize() == 0)
        MY_FAIL(1001);
    return 1000;
}

// A side whose chord is below the tolerance turns by no measurable angle: it
// counts as not bent rather than dividing by its length.
long GkBlendSurface::Create4SidedCornerBlend(const GkContext& context, double tolerance_, GkTA<GkSurface*>& result,
                                             GkTA<GkBSplineCurve*>& splitCurves)
{
    if (!section1 || !section2 || !section3 || !section4 || !section1->Get3DCurve() || !section2->Get3DCurve())
        MY_FAIL(1001);
    double L[2] = {0.0, 0.0};
    bool bent = false;
    GkBlendSection* const pair[2] = {section1, section2};
    for (int k = 0; k < 2; ++k) {
        GkBSplineCurve const* c = pair[k]->Get3DCurve();
        // A side counts as bent when the lines from its parameter midpoint to its two ends enclose
        // less than 90 degrees. A straight side gives 180; an arc of 240 degrees, halved at its
        // midpoint, gives 60 and is bent. A half circle gives exactly 90 and is not.
        GkExtent1d const I = c->GetNaturalInterval();
        GkVector3d m, s, e;
        long status = c->EvaluatePoint(I.GetMin() + 0.5 * I.GetLength(), m);
        if (status == 1000)
            status = c->EvaluatePoint(I.GetMin(), s);
        if (status == 1000)
            status = c->EvaluatePoint(I.GetMax(), e);
        if (status != 1000)
            MY_FAIL(status);
        GkVector3d const a = s - m, b = e - m;
        // The length of the two chords stands in for the side's length. It is stored before the
        // short-chord test, since the decision below needs it for both sides.
        L[k] = a.Length() + b.Length();
        if (a.Length() < tolerance_ || b.Length() < tolerance_)
            continue;
        double theta = 0.0;
        if (a.AngleBetween(b, theta) == 1000 && theta < 3.141592653589793 / 2.0)
            bent = true;
    }
    // One bent side is enough for three pieces, but a side shorter than the tolerance forces the
    // single patch, which also keeps the ratio formed next from dividing by such a length.
    if (!bent || L[0] < tolerance_ || L[1] < tolerance_) {
        GkBSplineSurface* patch = nullptr;
        long const status = CreateCoonsBlend(context, tolerance_, patch);
        if (status != 1000)
            MY_FAIL(status);
        result.Add(patch);
        return 1000;
    }
    // The shorter side gives up 0.33 of its length at each end and the longer one a smaller share
    // of about the same length. With lengths 2 and 4, r is 0.5, f1 is 0.33 and f2 is 0.165: 0.66
    // on both. No fraction exceeds 0.33, so the middle keeps at least 0.34 of either side.
    double const r = L[0] / L[1];
    double f1, f2;
    if (L[0] < L[1]) {
        f1 = 0.33;
        f2 = 0.33 * r;
    } else {
        f2 = 0.33;
        f1 = 0.33 / r;
    }
    my_corner_temps temps;
    // The cross-section kind of the third side, or of its surface's
    // middle iso curve.
    unsigned long kind = 3;
    double scale = 1.0;
    {
        GkBSplineCurve const* c3 = section3->Get3DCurve();
        if (!c3)
            MY_FAIL(1001);
        // The recognition tolerance is one hundredth of the side's own length, so it follows the
        // size of the corner and not the modelling tolerance.
        double const testTolerance = c3->ApproximateLength(c3->GetNaturalInterval(), 5) / 100.0;
        int isSection = 0;
        double chord = 0.0, radius = 0.0;
        long status = c3->TestForFilletCrossSection(context, testTolerance, isSection, kind, chord, radius, scale,
                                                    nullptr);
        if (status != 1000)
            MY_FAIL(status);
        // When the third side itself is not recognised, its surface is asked instead, through the
        // iso curve at the middle of its domain. The scale is set back to 1.0 before the second
        // test, as the first one may have written to it. Without an iso curve the earlier values
        // stand.
        if (!isSection && section3->GetSurface()) {
            GkVector2d const mid = section3->GetSurface()->GetNaturalUVDomain().Evaluate(0.5, 0.5);
            GkSurfParamType const type = section3->GetParameterType();
            GkBSplineCurve* iso = nullptr;
            status = section3->GetSurface()->CreateIsoParametricCurve(context, type, type == 0 ? mid.x : mid.y,
                                                                      1e-12, iso, nullptr);
            temps.Keep(iso);
            if (status == 1000 && iso) {
                scale = 1.0;
                status = iso->TestForFilletCrossSection(context, testTolerance, isSection, kind, chord, radius,
                                                        scale, nullptr);
            }
            if (status != 1000)
                MY_FAIL(status);
        }
    }
    GkCrossBoundaryType crossType;
    unsigned long mappedContinuity;
    my_kind_map(kind, crossType, mappedContinuity);

    // Three pieces of each of the two sides, dropped on their surfaces.
    GkBSplineCurve* pieces[2][3];
    GkBSplineCurve* uvPieces[2][3];
    double const fractions[2] = {f1, f2};
    // Ownership differs by side. The pieces of the first side go to temps, while those of the
    // second are handed to the caller through splitCurves; until then each failure exit has to
    // delete them by hand.
    for (int k = 0; k < 2; ++k) {
        GkBlendSection* s = pair[k];
        if (!s->GetSurface())
            MY_FAIL(1006);
        GkBSplineCurve* whole = nullptr;
        long status = my_copy(context, s->Get3DCurve(), whole);
        if (status != 1000)
            MY_FAIL(status);
        GkExtent1d const I = whole->GetNaturalInterval();
        GkCurve* middle = nullptr;
        GkCurve* last = nullptr;
        // The split leaves the front part in the curve it is called on and returns the rest, so
        // whole, middle and last end up as start, middle and end piece. Both cut parameters come
        // from the interval read before the first cut: on [0, 1] with a fraction of 0.33 they are
        // 0.33 and 0.67.
        status = whole->CreateBySplitCurve(context, I.GetMin() + fractions[k] * I.GetLength(), middle);
        if (status == 1000 && middle)
            status = middle->CreateBySplitCurve(context, I.GetMin() + (1.0 - fractions[k]) * I.GetLength(), last);
        pieces[k][0] = whole;
        pieces[k][1] = static_cast<GkBSplineCurve*>(middle);
        pieces[k][2] = static_cast<GkBSplineCurve*>(last);
        if (k == 0)
            for (auto* p : pieces[k])
                temps.Keep(p);
        if (status == 1000 && (!middle || !last))
            status = 1006;
        if (status != 1000) {
            if (k == 1)
                for (auto* p : pieces[k])
                    delete p;
            MY_FAIL(status);
        }
        for (int q = 0; q < 3; ++q) {
            // Each piece is dropped for itself, and then the piece and its UV curve are rescaled
            // together. my_drop sets its output even on failure, so entry q is defined for the
            // clean-up below.
            status = my_drop(context, *s->GetSurface(), *pieces[k][q], tolerance_, uvPieces[k][q]);
            if (k == 0)
                temps.Keep(uvPieces[k][q]);
            if (status == 1000)
                status = my_unit_interval(pieces[k][q]);
            if (status == 1000)
                status = my_unit_interval(uvPieces[k][q]);
            if (status != 1000) {
                if (k == 1) {
                    for (auto* p : pieces[k])
                        delete p;
                    // Stops at q because the later entries of uvPieces have not been assigned yet;
                    // deleting them would use indeterminate pointers.
                    for (int r2 = 0; r2 <= q; ++r2)
                        delete uvPieces[k][r2];
                }
                MY_FAIL(status);
            }
        }
        // From here on the caller's list holds the second side's pieces, although the sections
        // below still use them. The three 3D pieces come first and the three UV curves after them,
        // both from start to end.
        if (k == 1) {
            for (int q = 0; q < 3; ++q)
                splitCurves.Add(pieces[k][q]);
            for (int q = 0; q < 3; ++q)
                splitCurves.Add(uvPieces[k][q]);
        }
    }
    GkBlendSection* MA = temps.Section(uvPieces[0][1], section1->GetSurface(), pieces[0][1]);
    MA->SetCrossBoundaryType(crossType);
    GkBlendSection* MB = temps.Section(uvPieces[1][1], section2->GetSurface(), pieces[1][1]);
    MB->SetCrossBoundaryType(crossType);
    // Starts as a copy of this builder, and the settings that differ for the strip are then
    // overwritten.
    GkBlendSurface strip(*this);
    my_strip_settings(strip, mappedContinuity, 1);
    strip.SetBlendType(4);
    // Limits the scale found by the section test to the range 0.001 to 4.0: a scale of 6.5 is used
    // as 4.0, and zero as 0.001.
    double const tangentScale = scale < 0.001 ? 0.001 : (scale > 4.0 ? 4.0 : scale);
    GkTA<GkBlendSection*> middleSections(0, nullptr, 0);
    middleSections.Add(MA);
    middleSections.Add(MB);
    GkBSplineSurface* M = nullptr;
    long status = strip.InterpolateCurves(context, middleSections, 0, 0, 1, tangentScale, M);
    if (status != 1000)
        MY_FAIL(status);
    // The strip enters the result first, followed by the start patch and the end patch. It is
    // already there if one of the patches fails.
    result.Add(M);
    for (int end = 0; end < 2; ++end) {
        GkBlendSection* X = nullptr;
        // X is the strip's edge towards the patch: the one at v minimum for the start patch and
        // the one at v maximum for the end patch. Building the patch against it makes the pieces
        // share that edge.
        status = my_strip_start_section(context, M, tolerance, end == 1, temps, X);
        if (status != 1000)
            MY_FAIL(status);
        int const q = end == 0 ? 0 : 2;
        GkBlendSection* A = temps.Section(uvPieces[0][q], section1->GetSurface(), pieces[0][q]);
        GkBlendSection* Bs = temps.Section(uvPieces[1][q], section2->GetSurface(), pieces[1][q]);
        // The start patch lies between section3 and the strip, the end patch between the strip and
        // section4. X changes places so that the third and fourth section follow the direction of
        // the sides in both cases.
        std::unique_ptr<GkBlendSurface> patchBuilder(end == 0
                                                         ? new GkBlendSurface(A, Bs, section3, X, tolerance, 2.0, 0, 0)
                                                         : new GkBlendSurface(A, Bs, X, section4, tolerance, 2.0, 0, 0));
        patchBuilder->SetRailUsage(1);
        patchBuilder->SetNumberRailSteps(12);
        patchBuilder->SetNumberProfileSteps(3);
        GkBSplineSurface* patch = nullptr;
        status = patchBuilder->CreateCoonsBlend(context, tolerance, patch);
        if (status != 1000)
            MY_FAIL(status);
        result.Add(patch);
    }
    return 1000;
}

// The tip fraction is honoured only strictly between 0 and 0.601: a
// fraction of nothing or below made a tip strip of no width.
long GkBlendSurface::Create3SidedCornerBlend(const GkContext& context, double tolerance_, double* tipFraction,
                                             unsigned long kind, int tipOnly, GkTA<GkSurface*>& result)
{
    // The pieces are fitted to this builder's own tolerance.
    (void)tolerance_;
    // section4 is not asked for: the corner closes where section1 and section2 end, and the
    // callers pass the point curve or the sweep's degenerate section there. The UV curves of the
    // two sides are needed because they are cut along with the boundaries.
    if (!section1 || !section2 || !section3 || !section1->Get3DCurve() || !section2->Get3DCurve() ||
        !section1->GetUVCurve() || !section2->GetUVCurve())
        MY_FAIL(1001);
    GkCrossBoundaryType crossType;
    unsigned long mappedContinuity;
    my_kind_map(kind, crossType, mappedContinuity);
    my_corner_temps temps;
    double f = 0.5;
    // A fraction of 0.601 is already out and gives 0.5; the rail sweep passes 0.6, just inside the
    // limit.
    if (tipFraction && *tipFraction > 0.0 && *tipFraction < 0.601)
        f = *tipFraction;
    GkBlendSection* const pair[2] = {section1, section2};
    double L[2];
    GkBSplineCurve* copies[2];
    GkBSplineCurve* uvCopies[2];
    for (int k = 0; k < 2; ++k) {
        long status = my_copy(context, pair[k]->Get3DCurve(), copies[k]);
        temps.Keep(copies[k]);
        if (status == 1000) {
            status = my_copy(context, pair[k]->GetUVCurve(), uvCopies[k]);
            temps.Keep(uvCopies[k]);
        }
        if (status != 1000)
            MY_FAIL(status);
        L[k] = copies[k]->ApproximateLength(copies[k]->GetNaturalInterval(), 5);
    }
    // Both tips get the same length, measured on the shorter side. With lengths 4 and 10 and f =
    // 0.5, c is 2, and the cuts lie 2 and 8 along the sides. As f is below 0.601, a part of each
    // side is left for the patch.
    double const c = f * std::fmin(L[0], L[1]);
    GkBlendSection* tips[2];
    GkBlendSection* rests[2];
    for (int k = 0; k < 2; ++k) {
        double t1 = 0.0;
        // The length is measured from the start because the sides run towards the tip; what lies
        // behind t1 is the tip piece, and the copy keeps the part in front of it.
        long status = copies[k]->FindEndParameterByLength(copies[k]->GetNaturalInterval().GetMin(), L[k] - c, t1);
        if (status != 1000)
            MY_FAIL(status);
        GkCurve* tip = nullptr;
        GkCurve* uvTip = nullptr;
        status = copies[k]->CreateBySplitCurve(context, t1, tip);
        if (tip)
            temps.Keep(static_cast<GkBSplineCurve*>(tip));
        if (status == 1000) {
            // The UV copy shares the boundary's parameterisation.
            GkExtent1d const I = copies[k]->GetNaturalInterval();
            (void)I;
            // The same t1 cuts both curves, which works only while neither has been rescaled. That
            // is why the step to [0, 1] comes after both cuts.
            status = uvCopies[k]->CreateBySplitCurve(context, t1, uvTip);
            if (uvTip)
                temps.Keep(static_cast<GkBSplineCurve*>(uvTip));
        }
        if (status == 1000 && (!tip || !uvTip))
            status = 1006;
        GkBSplineCurve* const four[4] = {copies[k], uvCopies[k], static_cast<GkBSplineCurve*>(tip),
                                         static_cast<GkBSplineCurve*>(uvTip)};
        for (int q = 0; q < 4 && status == 1000; ++q)
            status = my_unit_interval(four[q]);
        if (status != 1000)
            MY_FAIL(status);
        // Only the tip pieces carry the cross-boundary type of the kind. The rest pieces border
        // the Coons patch and keep the FIRST type given by Section.
        tips[k] = temps.Section(four[3], pair[k]->GetSurface(), four[2]);
        tips[k]->SetCrossBoundaryType(crossType);
        rests[k] = temps.Section(uvCopies[k], pair[k]->GetSurface(), copies[k]);
    }
    GkBlendSurface strip(*this);
    my_strip_settings(strip, mappedContinuity, 0);
    strip.SetSyncronizeDivisions(5);
    GkTA<GkBlendSection*> tipSections(0, nullptr, 0);
    tipSections.Add(tips[0]);
    tipSections.Add(tips[1]);
    GkBSplineSurface* tipSurface = nullptr;
    long status = strip.InterpolateCurves(context, tipSections, 0, 0, 1, 1.0, tipSurface);
    if (status != 1000)
        MY_FAIL(status);
    result.Add(tipSurface);
    // The rail sweep stops here: it wants the strip merely as a source of extra profiles and has
    // no use for the patch.
    if (tipOnly)
        return 1000;
    GkBlendSection* X = nullptr;
    // The tip pieces begin at the cut, so the strip's edge at v minimum is the one facing the
    // remaining part of the corner. It closes the patch opposite section3.
    status = my_strip_start_section(context, tipSurface, tolerance, false, temps, X);
    if (status != 1000)
        MY_FAIL(status);
    GkBlendSurface patchBuilder(rests[0], rests[1], section3, X, tolerance, 2.0, 0.0, 0.0);
    patchBuilder.SetRailUsage(1);
    patchBuilder.SetNumberRailSteps(25);
    patchBuilder.SetNumberProfileSteps(3);
    GkBSplineSurface* patch = nullptr;
    status = patchBuilder.CreateCoonsBlend(context, tolerance, patch);
    if (status != 1000)
        MY_FAIL(status);
    result.Add(patch);
    return 1000;
}

// Straight cross sections make a ruled corner and a point section none; any
// other corner needs the two-rail sweep, which is not built: 1001, and the
// caller falls back to the patch corners.
long GkBlendSurface::CreateRailSweepCornerBlend(const GkContext& context, int matchRails, unsigned long kind, double,
                                                GkBSplineSurface*& surface)
{
    // Kind 10 and a kind 2 without two usable curves return 1001 with a null surface. Kind 2
    // otherwise gives a ruled surface, and the remaining kinds go through the sweeper set up
    // below.
    surface = nullptr;
    if (kind == 10)
        return 1001;
    // A ruled surface needs two real curves. In a three-sided corner section2 is a point, so even
    // straight sections are left to the patch corner.
    if (kind == 2 && section1 && section2 && section1->Get3DCurve() && section2->Get3DCurve() &&
        !section2->Get3DCurve()->IsDegenerate(1e-12)) {
        long const status = GkBSplineSurface::CreateRuledSurface(context, *section1->Get3DCurve(),
                                                                 *section2->Get3DCurve(), 1, surface);
        if (status != 1000) {
            delete surface;
            surface = nullptr;
            MY_FAIL(status);
        }
        return 1000;
    }
    if (kind == 2)
        return 1001;
    if (!section1 || !section2 || !section3 || !section4 || !section1->Get3DCurve() || !section2->Get3DCurve() ||
        !section3->Get3DCurve() || !section4->Get3DCurve())
        MY_FAIL(1001);

    double const tol = tolerance;
    GkSurfaceSweeper sweeper(tolerance, angleTolerance, tolerance3, tolerance4);
    sweeper.SetRotationalSweep(0);
    sweeper.SetBlendDegree(3);
    sweeper.SetNumberRailSteps(50);
    sweeper.SetUniformScaling(1);
    sweeper.SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_UNIFORM);
    GkDerivSurfDefinition definition;
    definition.sampleCount = 100;
    // Kinds up to 3 use 3 here and kinds 4 and 5 their own number. The vectors and the surfaces
    // made from them must be given the same n.
    unsigned long const n = kind > 3 ? kind : 3;
    // One less than the continuity my_kind_map gives the same kind: 1 for kind 4, 2 for kind 5 and
    // 0 for the others.
    definition.continuity = kind == 4 ? 1 : (kind == 5 ? 2 : 0);

    // Holds the extra profiles, a rebuilt rail and the derivative surfaces. The profile list and
    // the sweeper get raw pointers to them, so they have to last until CreateRailSweep is done.
    my_corner_temps temps;
    GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
    GkBSplineSurface* D1 = nullptr;
    GkBSplineSurface* D2 = nullptr;
    GkVector3d const zero(0.0, 0.0, 0.0);
    GkBSplineCurve* first = section1->Get3DCurve();
    GkBSplineCurve* second = section2->Get3DCurve();
    GkBSplineCurve* third = section3->Get3DCurve();
    GkBSplineCurve* fourth = section4->Get3DCurve();
    long status = 1000;
    GkTA<GkVector3d> vectors(0, nullptr, 0);
    GkVector3d ends[2][2];
    GkBSplineCurve* railCurves[2] = {nullptr, nullptr};
    // A degenerate second section means three sides: the rails are then the third and fourth
    // curve, which meet in the point, and the first is the profile. Otherwise the first and second
    // curve are the rails, with a profile at either end.
    if (second->IsDegenerate(1e-12)) {
        profiles.Add(first);
        unsigned long filletKind = kind;
        int isFillet = 0;
        if (!section1->IsFilletSection(context, 50.0 * tol, filletKind, isFillet))
            MY_FAIL(1001);
        if (!isFillet) {
            // Sections 3 and 4 come first here because Create3SidedCornerBlend cuts its first two
            // sections, and these are the sides that run to the point.
            GkBlendSurface tip(section3, section4, section1, section2, tol, angleTolerance, 0.0, 0.0);
            tip.SetRailUsage(1);
            double fraction = 0.6;
            GkTA<GkSurface*> tips(0, nullptr, 0);
            status = tip.Create3SidedCornerBlend(context, tol, &fraction, filletKind, 1, tips);
            // The strip is scaffolding and not part of the result, so temps takes it over before
            // the status is looked at.
            for (unsigned long i = 0; i < tips.GetSize(); ++i)
                temps.surfaces.emplace_back(tips[i]);
            if (status != 1000)
                MY_FAIL(status);
            if (tips.GetSize() == 0 || !tips[0])
                MY_FAIL(1001);
            GkExtent2d const box = tips[0]->GetNaturalUVDomain();
            // Fractions of the strip's u range: for u from 0 to 2 the iso curves lie at 0, 0.9,
            // 1.44 and 1.8. The far edge itself is not taken.
            double const at[4] = {0.0, 0.45, 0.72, 0.9};
            for (double t : at) {
                GkBSplineCurve* iso = nullptr;
                status = tips[0]->CreateIsoParametricCurve(
                    context, 0, box.GetMin().x + t * (box.GetMax().x - box.GetMin().x), tol, iso, nullptr);
                if (iso)
                    temps.curves.emplace_back(iso);
                if (status != 1000)
                    MY_FAIL(status);
                if (!iso)
                    MY_FAIL(1006);
                profiles.Add(iso);
            }
        }
        GkVector3d d[2];
        GkExtent1d const I = first->GetNaturalInterval();
        status = first->Evaluate(I.GetMin(), 1, 0, d);
        // ends is indexed by rail, then by end of the rail. The profile starts on the third curve
        // and ends on the fourth, so its two end derivatives belong to the starts of these rails.
        ends[0][0] = d[1];
        if (status == 1000)
            status = first->Evaluate(I.GetMax(), 1, 0, d);
        ends[1][0] = d[1];
        if (status != 1000)
            MY_FAIL(status);
        // At the point the section has no direction, so both rails get a zero vector there.
        ends[0][1] = ends[1][1] = zero;
        railCurves[0] = third;
        railCurves[1] = fourth;
        GkBlendSection* const railSections[2] = {section3, section4};
        GkBSplineSurface** const derived[2] = {&D1, &D2};
        for (int r = 0; r < 2; ++r) {
            vectors.SetSize(0);
            status = definition.MakeDerivVectors(railSections[r]->GetSurface(), tol, 1.0, railCurves[r],
                                                 railSections[r]->GetUVCurve(), 0, 1, ends[r][0], ends[r][1], 0, n,
                                                 vectors);
            if (status == 1000)
                status = GkDerivSurfDefinition::CreateSurfaceFromDerivVectors(context, tol, railCurves[r], n,
                                                                              vectors, *derived[r]);
            // Taken into temps before the status is tested, as the factory may deliver a surface
            // along with a failure. D1 and D2 remain plain references to it.
            if (*derived[r])
                temps.surfaces.emplace_back(*derived[r]);
            if (status != 1000)
                MY_FAIL(status);
        }
        sweeper.SetSweepToEndsOfRails(1);
        status = sweeper.SetUpTwoRailSweep(context, third, fourth, 1, 1, GkVector3d(0.0, 0.0, 1.0), profiles, nullptr,
                                           nullptr, D1, D2);
        if (status != 1000)
            MY_FAIL(status);
    } else {
        profiles.Add(third);
        profiles.Add(fourth);
        railCurves[0] = first;
        railCurves[1] = second;
        // Matches the control point counts by rebuilding the rail with fewer, but only if the
        // other has more than 10. Counts of 6 and 14 rebuild the first rail towards 14; 4 and 9,
        // or equal counts, change nothing. Rational rails are left alone.
        if (matchRails && !first->IsRational() && !second->IsRational()) {
            unsigned long const a = first->GetNumberControlPoints(), b = second->GetNumberControlPoints();
            int const which = (a < b && b > 10) ? 0 : ((b < a && a > 10) ? 1 : -1);
            if (which >= 0) {
                GkBSplineCurve* rebuilt = nullptr;
                status = railCurves[which]->CurveReconstruction(context, GK_RECONSTRUCT_APPROXIMATE_ENDS, 2, 0, 200,
                                                                1e-6, 2.0, 1.0, 3, which == 0 ? b : a,
                                                                GK_PARAM_CHORD_LENGTH, rebuilt);
                if (rebuilt)
                    temps.curves.emplace_back(rebuilt);
                if (status == 1000 && !rebuilt)
                    status = 1006;
                // The rebuilt rail takes over the other rail's interval, so that both run over the
                // same parameter range.
                if (status == 1000)
                    status = rebuilt->EditParameterization(railCurves[1 - which]->GetNaturalInterval());
                if (status != 1000)
                    MY_FAIL(status);
                railCurves[which] = rebuilt;
            }
        }
        definition.surfaceMode = 2;
        GkVector3d d[2];
        GkBSplineCurve* const cross[2] = {third, fourth};
        // Each profile starts on the first rail and ends on the second, an arrangement that the
        // reversals in CreateCornerBlend set up. The third curve thus supplies the vectors at the
        // rails' starts and the fourth those at their ends.
        for (int c = 0; c < 2; ++c) {
            GkExtent1d const I = cross[c]->GetNaturalInterval();
            status = cross[c]->Evaluate(I.GetMin(), 1, 0, d);
            ends[0][c] = d[1];
            if (status == 1000)
                status = cross[c]->Evaluate(I.GetMax(), 1, 0, d);
            ends[1][c] = d[1];
            if (status != 1000)
                MY_FAIL(status);
        }
        GkBlendSection* const railSections[2] = {section1, section2};
        GkBSplineSurface** const derived[2] = {&D1, &D2};
        for (int r = 0; r < 2; ++r) {
            vectors.SetSize(0);
            status = definition.MakeDerivVectors(railSections[r]->GetSurface(), tol, 1.0, railCurves[r],
                                                 railSections[r]->GetUVCurve(), r, 1, ends[r][0], ends[r][1], 0, n,
                                                 vectors);
            if (status == 1000)
                status = GkDerivSurfDefinition::CreateSurfaceFromDerivVectors(context, tol, railCurves[r], n,
                                                                              vectors, *derived[r]);
            if (*derived[r])
                temps.surfaces.emplace_back(*derived[r]);
            if (status != 1000)
                MY_FAIL(status);
        }
        status = sweeper.SetUpTwoRailSweep(context, railCurves[0], railCurves[1], 1, 0, GkVector3d(0.0, 0.0, 1.0),
                                           profiles, nullptr, nullptr, D1, D2);
        if (status != 1000)
            MY_FAIL(status);
    }
    // The rails are fetched after the set-up and changed before the sweep is run; later settings
    // would come too late for the surface. A side without a rail is passed over.
    GkSweepRail* const rails[2] = {sweeper.GetLeftRail(), sweeper.GetRightRail()};
    for (GkSweepRail* rail : rails) {
        if (!rail)
            continue;
        rail->SetMorphType(1);
        rail->SetMorphFallOff(1);
        rail->SetRailUsage(0);
    }
    status = sweeper.CreateRailSweep(context, surface);
    if (status != 1000) {
        // CreateCornerBlend judges the sweep by the pointer alone, so a partly built surface must
        // not be left in it.
        delete surface;
        surface = nullptr;
        MY_FAIL(status);
    }
    return 1000;
}

// The skinning lays its stations along v, so the ends that the first and
// second sections close are the surface's ends in v.
long GkBlendSurface::Create4SidedEndBlend(const GkContext& context, double tolerance_, GkTA<GkSurface*>& result)
{
    result.SetSize(0);
    if (!section1 || !section2 || !section3 || !section4)
        MY_FAIL(1001);
    // This builder has no sections of its own: they are passed to InterpolateLoops in a list, and
    // only the tolerances and the number of rail steps are taken from this object.
    GkBlendSurface E(tolerance, angleTolerance, 0.0, 0.0);
    E.SetNumberRailSteps(numberRailSteps);
    E.SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_UNIFORM);
    E.SetAutoOrientCurves(1);
    E.SetAutoOrientTangents(1);
    E.SetSyncronizeDivisions(0);
    E.SetBlendType(0);
    E.SetContinuity(1);
    E.SetProportionalBlending(1);
    GkTA<GkBlendSection*> pair(0, nullptr, 0);
    pair.Add(section4);
    pair.Add(section3);
    // One entry per loop: two loops with a single section each, the fourth section first and the
    // third after it.
    GkTA<unsigned long> sizes(0, nullptr, 0);
    sizes.Add(1);
    sizes.Add(1);
    GkTA<GkCurve*> none(0, nullptr, 0);
    GkTA<GkBSplineSurface*> skinned(0, nullptr, 0);
    // Declared after the array it refers to, so it is destroyed while the array still exists. The
    // skinned surface is an intermediate; the surfaces handed out come from replaced.
    GkObjsDelete<GkBSplineSurface*> skinnedGuard(&skinned);
    long status = E.InterpolateLoops(context, pair, sizes, none, 0, 0, 1, 1.0, skinned);
    // A failed skinning and an empty one are both reported as 1001; the status of the call itself
    // is not passed on.
    if (status != 1000 || skinned.GetSize() == 0)
        MY_FAIL(1001);
    GkTA<GkBlendSection*> ends(0, nullptr, 0);
    ends.Add(section1);
    ends.Add(section2);
    // One value for each entry of ends, in the same order.
    GkTA<double> percentages(0, nullptr, 0);
    percentages.Add(20.0);
    percentages.Add(20.0);
    GkTA<GkBSplineSurface*> replaced(0, nullptr, 0);
    status = GkFillSurface::ReplaceSurfaceEnds(context, tolerance_, skinned[0], 1, ends, percentages, replaced);
    if (status != 1000) {
        // No guard watches replaced, so surfaces delivered along with a failure are deleted here.
        // After success they pass to the caller through result.
        for (unsigned long i = 0; i < replaced.GetSize(); ++i)
            delete replaced[i];
        MY_FAIL(status);
    }
    for (unsigned long i = 0; i < replaced.GetSize(); ++i)
        result.Add(replaced[i]);
    return 1000;
}
