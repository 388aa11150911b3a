// Where to cut a surface's domain in one direction so that every strip can be
// meshed within chord-height, angle and edge-length limits, found from a few
// representative iso curves.

#include "GkSurface.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkIsoCurve.h"
#include "GkSurfaceReport.h"

#include <cstdint>

namespace {

// Empties a work array but keeps its in-place buffer.
void my_empty(GkTA<double>& values)
{
    if (values.GetSize() > 0)
        values.RemoveAt(0, values.GetSize());
}

// Merges two ascending lists into one ascending list: {0, 0.5, 1} and {0, 0.3, 1} give {0, 0.3,
// 0.5, 1}. merged is cleared before the inputs are read, so it must be neither of them.
long my_merge_double_arrays(const GkTA<double>& first, const GkTA<double>& second, GkTA<double>& merged)
{
    merged.SetSize(0);
    if (first.GetSize() == 0) {
        merged.Append(second);
        return 1000;
    }
    if (second.GetSize() == 0) {
        merged.Append(first);
        return 1000;
    }
    unsigned long i = 0, j = 0;
    while (i < first.GetSize() || j < second.GetSize()) {
        // An exhausted list stands in as 1e20, so the other list's values win the comparison until
        // it ends too. Real values must stay well below that.
        double const a = i < first.GetSize() ? first[i] : 1e20;
        double const b = j < second.GetSize() ? second[j] : 1e20;
        // Near-equal values enter once, taken from first. The tolerance grows with the value:
        // 1e-12 at 0, about 1e-9 at 1000.
        if (gkos_Fabs(a - b) < 1e-12 * (gkos_Fabs(a) + 1.0)) {
            merged.Add(a);
            ++i;
            ++j;
        } else if (a < b) {
            merged.Add(a);
            ++i;
        } else {
            merged.Add(b);
            ++j;
        }
    }
    return 1000;
}

// Thins an ascending list but keeps its end values. With spacing 0.1, {0, 0.05, 0.3, 0.95, 1}
// becomes {0, 0.3, 1}: 0.05 is too near 0, and 0.95 gives way to the last value. Both callers pass
// an empty out.
void my_append_with_spacing(const GkTA<double>& values, double spacing, GkTA<double>& out)
{
    unsigned long const n = values.GetSize();
    if (n == 0)
        return;
    out.Add(values[0]);
    for (unsigned long k = 1; k + 1 < n; ++k) {
        if (spacing > 1e-12 && values[k] < out.GetLast() + spacing)
            continue;
        out.Add(values[k]);
    }
    // Dropping one value is enough, because the kept value before it lies at least a spacing
    // further back. The size test protects the first value, so two end values closer than the
    // spacing both stay.
    if (spacing > 1e-12 && out.GetSize() > 1 && values[n - 1] < out.GetLast() + spacing)
        out.RemoveLast();
    out.Add(values[n - 1]);
}

// Tessellates the iso curve at the normalised position of the domain in the
// iso direction into values; a failing tessellation keeps what it left.
// Answers 1 when the result is usable (the tessellation succeeded with at
// most 100 values), 0 otherwise; degenerate 1 when the curve collapses.
int my_tessellate_iso(const GkSurface& surface, GkSurfParamType type, double isoValue, double chordHeight,
                      double angle, double maxEdgeLength, double minStep, GkTA<double>& values, int& degenerate,
                      GkExtent1d& interval)
{
    GkIsoCurve iso(surface, type, isoValue, 1);
    iso.OnStack(surface.GetContext());
    interval = iso.GetNaturalInterval();
    degenerate = iso.IsDegenerate(1e-12);
    // The values are left untouched for a collapsed curve, so a retry that collapses keeps what
    // the earlier attempt produced. The interval is already set by then.
    if (degenerate)
        return 0;
    my_empty(values);
    long const status =
        iso.TessellateByPureBisection(interval, chordHeight, angle, maxEdgeLength, minStep, &values, nullptr);
    return (status == 1000 && values.GetSize() <= 100) ? 1 : 0;
}

} // namespace

long GkSurface::FindTessellationSplits(GkSurfParamType isoType, const GkExtent2d& domain, double chordHeight,
                                       double angle, double maxEdgeLength, double minStep,
                                       GkTA<double>& splits) const
{
    GkSurfParamType const type = isoType == GK_SURF_PARAM_U ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
    splits.SetSize(0);
    auto isoAt = [&](double position) {
        return type == GK_SURF_PARAM_U ? domain.Evaluate(position, 0.0).x : domain.Evaluate(0.0, position).y;
    };

    if (maxEdgeLength > 0.0 && chordHeight == 0.0 && angle == 0.0) {
        if (!GetContext()) {
            GKSURF_REPORT(1006);
            return 1006;
        }
        const GkContext& context = *GetContext();
        double buffer[32];
        GkTA<double> T(32, buffer, 0);
        T.SetContext(&context);
        // Six isos are sampled at 0, 0.2, ... 1. Walking the diagonal serves both directions,
        // since just one coordinate of the point is used. If all six collapse, splits comes back
        // empty with status 1000.
        for (int k = 0; k <= 5; ++k) {
            double const t = k / 5.0;
            GkVector2d const at = domain.Evaluate(t, t);
            double const value = type == GK_SURF_PARAM_U ? at.x : at.y;
            GkExtent1d const J = type == GK_SURF_PARAM_U ? GkExtent1d(domain.GetMin().y, domain.GetMax().y)
                                                         : GkExtent1d(domain.GetMin().x, domain.GetMax().x);
            GkBSplineCurve* iso = nullptr;
            long status = CreateIsoParametricCurve(context, type, value, maxEdgeLength / 100.0, iso, nullptr);
            if (status != 1000 || !iso) {
                delete iso;
                if (status == 1000)
                    status = 1006;
                GKSURF_REPORT(status);
                return status;
            }
            if (iso->IsDegenerate(1e-12)) {
                delete iso;
                continue;
            }
            double const L = iso->ApproximateLength(J, 30);
            double const estimate = 1.0 + L / maxEdgeLength;
            // A count that large is refused, not allocated.
            unsigned long count = 0;
            // The range is checked before the cast, because converting a double too large for the
            // integer type is undefined. A length of 10 with a limit of 3 gives 4.33, cut to 4.
            if (estimate >= 4294967295.0)
                count = 4294967295UL;
            else if (estimate > 0.0)
                count = (unsigned long)estimate;
            if (count >= 4294967295UL) {
                delete iso;
                GKSURF_REPORT(1007);
                return 1007;
            }
            my_empty(T);
            status = iso->EquallySpacedPoints(J.GetMin(), J.GetMax(), count, L / 1000.0, nullptr, &T);
            // Freed before the status test, so the failing path needs no delete of its own.
            delete iso;
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            // A sample replaces the earlier list as a whole, and only when it has more values than
            // splits holds; at an equal count the earlier list stays.
            if (T.GetSize() > splits.GetSize()) {
                splits.SetSize(0);
                my_append_with_spacing(T, minStep, splits);
            }
        }
        return 1000;
    }

    double bufferA[256], bufferB[256];
    GkTA<double> A(256, bufferA, 0), B(256, bufferB, 0);
    A.SetContext(GetContext());
    B.SetContext(GetContext());
    unsigned long const degreeAcross = GetDegree(type == GK_SURF_PARAM_U ? GK_SURF_PARAM_V : GK_SURF_PARAM_U);
    double const lo = type == GK_SURF_PARAM_U ? domain.GetMin().x : domain.GetMin().y;
    double const hi = type == GK_SURF_PARAM_U ? domain.GetMax().x : domain.GetMax().y;
    int degenerate = 0;
    GkExtent1d I;

    // The end iso is tried first; if it collapses, fails or gives over 100 values, one nearer the
    // middle stands in. The retry's own answer is not tested, so a failure there does not reach
    // the caller as a status.
    if (!my_tessellate_iso(*this, type, lo, chordHeight, angle, maxEdgeLength, minStep, A, degenerate, I))
        my_tessellate_iso(*this, type, isoAt(0.4), chordHeight, angle, maxEdgeLength, minStep, A, degenerate, I);
    if (!my_tessellate_iso(*this, type, hi, chordHeight, angle, maxEdgeLength, minStep, B, degenerate, I))
        my_tessellate_iso(*this, type, isoAt(0.6), chordHeight, angle, maxEdgeLength, minStep, B, degenerate, I);
    // Two values on both sides mean neither iso needed an inner cut. When the degree along the
    // isos is above 1, the surface may still bend in between, so the middle iso is asked as well.
    if (A.GetSize() == 2 && B.GetSize() == 2 && degreeAcross > 1) {
        double middleBuffer[256];
        GkTA<double> M(256, middleBuffer, 0);
        M.SetContext(GetContext());
        GkExtent1d J;
        int const usable =
            my_tessellate_iso(*this, type, isoAt(0.5), chordHeight, angle, maxEdgeLength, minStep, M, degenerate, J);
        if (!degenerate) {
            I = J;
            if (!usable)
                my_tessellate_iso(*this, type, isoAt(0.6), chordHeight, angle, maxEdgeLength, minStep, M, degenerate,
                                  I);
            my_empty(B);
            B.Append(M);
        }
    }
    my_merge_double_arrays(A, B, splits);
    // With no values from any iso, the strip limits are just the ends of the last interval stored.
    if (splits.GetSize() == 0) {
        splits.Add(I.GetMin());
        splits.Add(I.GetMax());
    }
    // Merging can bring cuts from the two isos close together, so the spacing is applied again:
    // {0, 0.5, 1} and {0, 0.45, 1} with minStep 0.1 end as {0, 0.45, 1}. A holds the merged list
    // meanwhile, as the thinning cannot read from the array it fills.
    my_empty(A);
    A.Append(splits);
    splits.SetSize(0);
    my_append_with_spacing(A, minStep, splits);
    return 1000;
}
