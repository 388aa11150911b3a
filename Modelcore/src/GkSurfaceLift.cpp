// Lifting a parameter-space curve into space: iso lines directly, every
// other curve approximated piece by piece between the surface's weak knot
// lines, the pieces joined into one curve.

#include "GkSurface.h"

#include "GkBSplineCurve.h"
#include "GkCompositeCurve.h"
#include "GkContext.h"
#include "GkCrvOnSurf.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceGeomInternal.h"
#include "GkSurfaceReport.h"
#include "GkSurfaceSolveInternal.h"

using namespace gksurfgeom;

namespace {

// Owns the approximated pieces until they are handed on.
class my_pieces {
public:
    // The holder starts on its inline buffer with size 0. Pointers added later belong to it until
    // Release is called.
    explicit my_pieces(const GkContext& context) : m_sCurves(16, m_pBuffer, 0) { m_sCurves.SetContext(&context); }
    ~my_pieces()
    {
        // This also runs on the early error returns of LiftCurve, so pieces made before a failure
        // are freed.
        for (unsigned long i = 0; i < m_sCurves.GetSize(); ++i)
            delete m_sCurves[i];
    }
    GkTA<GkCurve*>& Curves() { return m_sCurves; }
    // Empties the array without deleting. Call it only once something else owns the pieces, or
    // they leak; leave it out and they are deleted twice.
    void Release() { m_sCurves.SetSize(0); }
    my_pieces(const my_pieces&) = delete;
    my_pieces& operator=(const my_pieces&) = delete;

private:
    GkCurve* m_pBuffer[16];
    GkTA<GkCurve*> m_sCurves;
};

// Cuts the UV curve where it crosses the surface's knot lines of a direction
// whose continuity is curvature continuity after tangent direction (5) or less.
long my_cut_at_knot_lines(const GkSurface& surface, const GkBSplineCurve& uvCurve, const GkExtent1d& interval,
                          GkSurfParamType direction, const GkTA<GkContinuityType>* continuities, GkTA<double>& cuts)
{
    // No continuity array means no cuts in this direction, which counts as success.
    if (!continuities)
        return 1000;
    double buffer[256];
    GkTA<double> knots(256, buffer, 0);
    knots.SetContext(uvCurve.GetContext());
    long status = surface.GetKnots(direction, knots, nullptr);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    unsigned long const count = knots.GetSize() < continuities->GetSize() ? knots.GetSize() : continuities->GetSize();
    // The UV curve is cut as a curve in the plane z = 0. A U knot at 2.5 becomes the plane through
    // (2.5, 0, 0) with normal (1, 0, 0).
    GkVector3d const normal = direction == GK_SURF_PARAM_U ? GkVector3d(1, 0, 0) : GkVector3d(0, 1, 0);
    // The first and last knots bound the surface and need no cut. Writing i + 1 < count rather
    // than i < count - 1 keeps an empty array from wrapping round.
    for (unsigned long i = 1; i + 1 < count; ++i) {
        if ((*continuities)[i] > 5)
            continue;
        GkVector3d const point = direction == GK_SURF_PARAM_U ? GkVector3d(knots[i], 0, 0) : GkVector3d(0, knots[i], 0);
        status = my_intersect_and_split(uvCurve, interval, point, normal, cuts);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
    }
    return 1000;
}

} // namespace

// On success the caller owns spaceCurve, and deviation is that of the iso curve or the largest
// among the approximated pieces. Codes other than 1000 are failures.
long GkSurface::LiftCurve(const GkContext& context, const GkExtent2d& uvBox, const GkBSplineCurve& uvCurve,
                          const GkExtent1d& tInterval, double tolerance, double& deviation, GkBSplineCurve*& spaceCurve,
                          int endsOnly) const
{
    deviation = 0.0;
    spaceCurve = nullptr;
    if (my_extract_iso_curve(context, *this, uvBox, uvCurve, tInterval, tolerance, deviation, spaceCurve))
        return 1000;
    // The iso attempt may have written a value here, and the maximum taken over the pieces has to
    // start from zero.
    deviation = 0.0;

    double cutBuffer[16];
    GkTA<double> cuts(16, cutBuffer, 0);
    cuts.SetContext(&context);
    // Neighbouring entries of cuts bound one piece, so they have to be in ascending order when the
    // loop reads them. With no crossings these two ends give a single piece.
    cuts.Add(tInterval.GetMin());
    cuts.Add(tInterval.GetMax());

    double breakBuffer[16];
    GkTA<double> breaks(16, breakBuffer, 0);
    breaks.SetContext(&context);
    long status = 1000;
    // With endsOnly no knot line cuts are made, so the whole interval is approximated as one
    // piece.
    if (endsOnly) {
        breaks.Add(tInterval.GetMin());
        breaks.Add(tInterval.GetMax());
    } else {
        if (!IsKindOf(15410)) {
            GkSurfaceCache* cache = gksolve::gksurf_GetSurfaceCache(this);
            if (!cache) {
                GKSURF_REPORT(1006);
                return 1006;
            }
            GkCacheCheckOutIn hold(cache);
            status = my_cut_at_knot_lines(*this, uvCurve, tInterval, GK_SURF_PARAM_U, cache->GetUContinuitiesArray(),
                                          cuts);
            if (status == 1000)
                status = my_cut_at_knot_lines(*this, uvCurve, tInterval, GK_SURF_PARAM_V,
                                              cache->GetVContinuitiesArray(), cuts);
            if (status != 1000)
                return status;
        }
        GkTA<double> knots(context);
        status = uvCurve.GetKnots(knots, nullptr);
        GkContinuityType lowest = (GkContinuityType)8;
        GkTA<GkContinuityType> continuities(context);
        if (status == 1000)
            status = uvCurve.CalculateContinuities(lowest, continuities);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        // Knots of the UV curve with continuity 5 or less become breaks inside a piece; they do
        // not split it into separate pieces as the surface's knot lines do.
        for (unsigned long i = 0; i < knots.GetSize() && i < continuities.GetSize(); ++i)
            if (continuities[i] <= 5)
                breaks.Add(knots[i]);
    }

    my_pieces pieces(context);
    for (unsigned long k = 1; k < cuts.GetSize(); ++k) {
        double const a = cuts[k - 1], b = cuts[k];
        double pieceBuffer[16];
        GkTA<double> pieceBreaks(16, pieceBuffer, 0);
        pieceBreaks.SetContext(&context);
        // Each piece starts from a fresh copy of the full break list, because my_set_up_breaks
        // works on the array for the range a to b only.
        for (unsigned long i = 0; i < breaks.GetSize(); ++i)
            pieceBreaks.Add(breaks[i]);
        my_set_up_breaks(pieceBreaks, GkExtent1d(a, b));
        if (pieceBreaks.GetSize() < 2)
            continue;

        GkVector3d d[2];
        // The start of a piece can lie on a knot line, where two patches meet. A small step
        // inwards gives a point and tangent that tell which side the piece runs on.
        status = uvCurve.Evaluate(a + 1e-6, 1, 1, d);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        GkExtent2d const domain =
            GetDomainWithContinuity((GkContinuityType)6, GkVector2d(d[0].x, d[0].y), GkVector2d(d[1].x, d[1].y));
        // The squared length is compared, so this rejects a domain whose diagonal is below 1e-12.
        if (domain.GetSize().LengthSquared() < 1e-24) {
            GKSURF_REPORT(1001);
            return 1001;
        }

        GkCrvOnSurf image(const_cast<GkBSplineCurve&>(uvCurve), const_cast<GkSurface&>(*this), &domain, 0);
        image.OnStack(&context);
        GkVector3d P0;
        status = image.EvaluatePoint(a, P0);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        int real = 0;
        // Looks for a piece that collapses to a point, such as one along a degenerate edge. With
        // tolerance 0.01 some sample has to lie more than 0.0001 from the start. Testing ten
        // samples and not just the end keeps a closed piece, whose end returns to its start.
        for (int m = 1; m <= 10 && !real; ++m) {
            GkVector3d P;
            status = image.EvaluatePoint(a + (m / 10.0) * (b - a), P);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            real = (P - P0).Length() > tolerance / 100.0;
        }
        if (!real)
            continue;

        double pieceDeviation = 0.0;
        GkBSplineCurve* piece = nullptr;
        status = image.ApproximateCurve(context, GK_APPROX_HERMITE_SPANS, pieceBreaks, tolerance, pieceDeviation,
                                        piece, 1);
        if (status != 1000 || !piece) {
            // A failed call may still have set piece, and deleting null is harmless. Success
            // without a piece is turned into 1006.
            delete piece;
            status = status != 1000 ? status : 1006;
            GKSURF_REPORT(status);
            return status;
        }
        if (pieceDeviation > deviation)
            deviation = pieceDeviation;
        pieces.Curves().Add(piece);
    }

    if (pieces.Curves().GetSize() == 0) {
        GKSURF_REPORT(1001);
        return 1001;
    }
    // A single piece needs no joining and goes straight to the caller. The cast holds because only
    // GkBSplineCurve pieces are added.
    if (pieces.Curves().GetSize() == 1) {
        spaceCurve = static_cast<GkBSplineCurve*>(pieces.Curves()[0]);
        pieces.Release();
    } else {
        int const closed = uvCurve.IsClosed(tInterval, 1e-9);
        GkCompositeCurve* composite = new (context) GkCompositeCurve(3, pieces.Curves(), closed, nullptr, nullptr);
        // Release has not run yet, so on this exit the holder still frees the pieces.
        if (!composite) {
            GKSURF_REPORT(1006);
            return 1006;
        }
        // The composite owns the pieces from here on.
        pieces.Release();
        status = composite->MakeCompositeNurb(context, spaceCurve);
        delete composite;
        if (status != 1000 || !spaceCurve) {
            delete spaceCurve;
            spaceCurve = nullptr;
            status = status != 1000 ? status : 1006;
            GKSURF_REPORT(status);
            return status;
        }
    }
    GkValidityCheckType failed = 0;
    // A failed validity check is only reported: the curve is still returned with 1000.
    if (!spaceCurve->PassesValidityCheck(1, failed))
        GKSURF_REPORT(1001);
    return 1000;
}
