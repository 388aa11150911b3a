// The tolerance drivers of the tessellator: the curve driver cuts an edge's
// interval into a polyline, the surface driver judges the leaves of a face's
// surface tree, and the face cache asks it while its tree is cut.

#include "GkTess.h"
#include "GkPoly.h"
#include "GkPolyWalkInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCurveCache.h"
#include "GkFace.h"
#include "GkHermiteCurve.h"
#include "GkSurface.h"
#include "GkTree.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <algorithm>
#include <cmath>

#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

namespace {

const double my_pi = 3.14159265358979323846;

// A chord on a circle of radius r whose sagitta is h, or that turns by a
// (radians), whichever is shorter; 1e20 when neither limit is on.
double my_3d_step_estimate(double r, double h, double a)
{
    double e = 1e20;
    if (h > 1e-12) {
        double c = 2.0 * std::sqrt(std::fabs(r * r - (r - h) * (r - h)));
        e = c < 1e20 ? c : 1e20;
    }
    if (a > 1e-12) {
        double c = 2.0 * std::sin(a / 2.0) * r;
        if (c > 0.0 && c < e)
            e = c;
    }
    return e;
}

double my_estimate_step(const GkExtent1d& interval, const GkVector3d* derivatives, double chordHeight,
                        double angleDeg)
{
    double curvature = derivatives[2].Length();
    if (curvature < 1e-12)
        return interval.GetLength();
    double r = 1.0 / curvature;
    return derivatives[1].Length() * my_3d_step_estimate(r, chordHeight, angleDeg * my_pi / 180.0);
}

} // namespace

// ---- the curve driver -------------------------------------------------------------

GkCurveTessDriver::GkCurveTessDriver(unsigned long minSegments, double chordHeight, double angleDeg,
                                     double maxEdgeLength, double minStepRatio, int uniformSpacing)
    : m_bUniformSpacing(uniformSpacing), m_lMinSegments(minSegments), m_dChordHeightTol(chordHeight),
      m_dAngleTolDeg(angleDeg), m_dMaxEdgeLength(maxEdgeLength), m_dMinStepRatio(minStepRatio)
{
}

long GkCurveTessDriver::Initialize(const GkCurve&, const GkExtent1d& interval, GkVector3d* derivatives, double& step,
                                   double& minStep, double& maxStep)
{
    double estimate = my_estimate_step(interval, derivatives, m_dChordHeightTol, m_dAngleTolDeg);
    maxStep = interval.GetLength();
    if (m_lMinSegments > 1)
        maxStep /= (double)m_lMinSegments;
    step = estimate < maxStep ? estimate : maxStep;
    minStep = interval.GetLength() * m_dMinStepRatio;
    return 1000;
}

long GkCurveTessDriver::TestStep(double, double dt, GkVector3d* start, GkVector3d* end,
                                 GkTessStepTestResultType& result)
{
    const GkVector3d& p0 = start[0];
    const GkVector3d& d0 = start[1];
    const GkVector3d& p1 = end[0];
    const GkVector3d& d1 = end[1];
    result = GK_TESS_STEP_LENGTHEN;
    double d = 0.0;
    if (m_dMaxEdgeLength > 1e-12) {
        d = p0.DistanceBetween(p1);
        if (d > m_dMaxEdgeLength) {
            result = GK_TESS_STEP_SHORTEN;
            return 1000;
        }
        result = m_dMaxEdgeLength / 1.13 > d ? GK_TESS_STEP_LENGTHEN : GK_TESS_STEP_ACCEPT;
    }
    if (m_dChordHeightTol > 1e-12) {
        GkHermiteCurve hermite(p0, d0 * dt, p1, d1 * dt, 3);
        double h = hermite.ComputeChordHeight();
        if (h > m_dChordHeightTol) {
            result = GK_TESS_STEP_SHORTEN;
            return 1000;
        }
        result = (m_dChordHeightTol / 2.0 > h && result != GK_TESS_STEP_ACCEPT) ? GK_TESS_STEP_LENGTHEN
                                                                                 : GK_TESS_STEP_ACCEPT;
    }
    if (m_dAngleTolDeg > 1e-12) {
        double angle = 0.0;
        if (d0.AngleBetween(d1, angle) != 1000) {
            result = GK_TESS_STEP_ACCEPT;
            return 1000;
        }
        angle *= 180.0 / my_pi;
        if (angle > m_dAngleTolDeg) {
            result = GK_TESS_STEP_SHORTEN;
            return 1000;
        }
        result = (m_dAngleTolDeg / 2.0 > angle && result != GK_TESS_STEP_ACCEPT) ? GK_TESS_STEP_LENGTHEN
                                                                                 : GK_TESS_STEP_ACCEPT;
    }
    if (d < 1e-12)
        d = p0.DistanceBetween(p1);
    // A chord too short to measure the parameterisation by says nothing about
    // its evenness: dividing by it would call every such step uneven.
    if (d < 1e-12)
        return 1000;
    double q = d0.Length() * dt / d;
    if (std::fabs(q) < 0.5 || std::fabs(q) > 2.0)
        result = GK_TESS_STEP_SHORTEN;
    return 1000;
}

long GkCurveTessDriver::TessellateCurve(const GkCurve& curve, const GkExtent1d& interval, GkTA<double>* params,
                                        GkTA<GkVector3d>* points)
{
    if (!params && !points) {
        GK_TESS_REPORT(1007);
        return 1007;
    }
    if (params)
        params->ReSet();
    if (points)
        points->ReSet();
    if (!m_bUniformSpacing &&
        curve.TessellateByBisection(interval, m_dChordHeightTol, m_dAngleTolDeg, m_dMaxEdgeLength, params, points) ==
            1000)
        return 1000;
    GkVector3d derivatives[3];
    long status = curve.Evaluate(interval.GetMin(), 2, 0, derivatives);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    const int bspline = curve.IsKindOf(14033);
    if (!m_bUniformSpacing && bspline) {
        GkCurveCache cache(curve, interval, 0, m_dChordHeightTol, m_dAngleTolDeg, 0.0, m_lMinSegments, 1,
                           m_dMaxEdgeLength, m_dMinStepRatio);
        cache.SetTessellationOnly();
        status = cache.Tessellate();
        if (status == 1000)
            status = cache.GetTessellation(params, points);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        return 1000;
    }
    if (curve.IsDegenerate(1e-12)) {
        if (params)
            params->Add(interval.GetMin());
        if (points)
            points->Add(derivatives[0]);
        return 1000;
    }
    if (bspline && m_dMaxEdgeLength > 0.0) {
        double length = curve.ApproximateLength(interval, 30);
        double k = length / m_dMaxEdgeLength;
        if (k < 1.2)
            k = 0.9;
        unsigned long n = (unsigned long)(1.0 + k);
        // n segments: the curve library counts the points, one more.
        status = static_cast<const GkBSplineCurve&>(curve).EquallySpacedPoints(
            interval.GetMin(), interval.GetMax(), n + 1, length / 1000.0, points, params);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        return 1000;
    }
    if (curve.TessellateByBisection(interval, m_dChordHeightTol, m_dAngleTolDeg, m_dMaxEdgeLength, params, points) !=
        1000) {
        GK_TESS_REPORT(1001);
        return 1001;
    }
    return 1000;
}

// ---- the surface drivers ------------------------------------------------------------

namespace {

// The width, clipped to the domain, of the knot span of a B-spline surface
// in the given direction that holds the middle of the leaf's extent; the
// domain's own width for any other surface or when the knots cannot be read.
double my_knot_span_width(const GkSurface* surface, GkSurfParamType direction, double lo, double hi,
                          double domainLo, double domainHi)
{
    const double whole = domainHi - domainLo;
    if (!surface || !surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
        return whole;
    double buffer[64];
    GkTA<double> knots(64, buffer, 0);
    if (static_cast<const GkBSplineSurface*>(surface)->GetKnots(direction, knots, nullptr) != 1000)
        return whole;
    const double mid = 0.5 * (lo + hi);
    double below = domainLo, above = domainHi;
    for (unsigned long k = 0; k < knots.GetSize(); ++k) {
        const double t = knots[k];
        if (t <= mid && t > below)
            below = t;
        if (t > mid && t < above)
            above = t;
    }
    return above > below ? above - below : whole;
}

} // namespace

GkSurfaceTessDriver::GkSurfaceTessDriver(double chordHeight, double angleDeg, double maxEdgeLength,
                                         double minEdgeLength, double minEdgeLengthRatioUV, double maxAspectRatio)
    : m_dChordHeightTol(chordHeight), m_dAngleTolDeg(angleDeg), m_dMaxEdgeLength(maxEdgeLength),
      m_dMinEdgeLength(minEdgeLength), m_dMinEdgeLengthRatioUV(minEdgeLengthRatioUV), m_dMaxAspectRatio(maxAspectRatio)
{
}

long GkSurfaceTessDriver::TestAgainstTolerances(GkTessSrfCache* cache, GkTree*, GkTreeNode* leaf, int& split,
                                                GkSurfParamType& direction)
{
    split = 0;
    direction = 0;
    if (!cache || !leaf || (leaf->m_lKind != GK_PATCH_NODE && leaf->m_lKind != GK_REGION_NODE) || leaf->m_pChild1) {
        GK_TESS_REPORT(1001);
        return 1001;
    }
    GkPatchNodeData* r = static_cast<GkPatchNodeData*>(leaf->m_pObject);
    const void* record = nullptr;
    if (leaf->m_lKind == GK_REGION_NODE) {
        if (r->m_pSurface && r->m_pSurface->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
            record = static_cast<const GkBSplineSurface*>(r->m_pSurface)->GetQdNurbPointer();
    } else {
        record = static_cast<GkBezierPatch*>(r)->GetBezierPtr();
    }
    if (!record) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    const GkSurface* surface = cache->GetSurface();
    const int approximated = !surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE);
    double cu = 0.0, cv = 0.0, au = 0.0, av = 0.0;
    int anglesMeasured = 0;
    // A patch keeps its net constants: the futility test of its split and
    // the tests of its grandchildren ask them again.
    GkBezierPatch* const patch = leaf->m_lKind == GK_PATCH_NODE ? static_cast<GkBezierPatch*>(r) : nullptr;
    auto measure = [&](double* fu, double* fv, double* tu, double* tv) -> long {
        const GkSurface* exact = approximated ? surface : nullptr;
        const GkExtent2d* box = approximated ? &r->m_sUVBox : nullptr;
        return patch ? cache->ComputeNetConstants(exact, box, patch, fu, fv, tu, tv)
                     : cache->ComputeNetConstants(exact, box, record, fu, fv, tu, tv);
    };
    // The halves of a patch whose turning is measured here are mostly
    // measured again (the bound below is for the halves of a patch well
    // inside the limit): the split takes their turning with their boxes.
    auto measureAngles = [&]() -> long {
        anglesMeasured = 1;
        if (patch && !approximated)
            patch->m_bMeasureHalves = 3;
        return measure(nullptr, nullptr, &au, &av);
    };
    const GkExtent2d& S = cache->GetUVDomain();
    const GkExtent2d& N = r->m_sUVBox;
    const double Su = S.GetMax().x - S.GetMin().x, Sv = S.GetMax().y - S.GetMin().y;
    const double Nu = N.GetMax().x - N.GetMin().x, Nv = N.GetMax().y - N.GetMin().y;
    // The chord itself, not its square, is held against the noise floor: a
    // squared floor would take every chord of a micron or less for no chord
    // at all and hand out leaves far coarser than the caller asked for.
    const double chord2 = m_dChordHeightTol * m_dChordHeightTol;
    if (m_dChordHeightTol > 1e-12) {
        // A patch of an exact surface had its net's flatness measured with
        // its boxes.
        if (patch && !approximated && patch->m_dNetWithinChord > 0.0 &&
            !(patch->m_dNetWithinChord > m_dChordHeightTol)) {
            // No line of the net bows by the chord: nothing to measure.
        } else if (patch && !approximated && patch->m_dNetWithinChord > 0.0) {
            // Left unmeasured against a larger chord: the flatness the boxes
            // would have brought.
            int decisive = 0;
            long status = my_compute_net_boxes_and_flatness(patch->GetBezierPtr(), nullptr, nullptr, cu, cv, decisive,
                                                            nullptr, 0.0, nullptr, false, cache->HeldNetPoints(patch));
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
        } else if (patch && !approximated && patch->m_bNetFlatnessValid) {
            cu = patch->m_aNetFlatness[0];
            cv = patch->m_aNetFlatness[1];
        } else {
            long status = measure(&cu, &cv, nullptr, nullptr);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
        }
        if (cu * cu > chord2 || cv * cv > chord2) {
            split = 1;
            direction = cv > cu ? 1 : 0;
        }
    }
    // Most patches of a curved face end up as leaves well inside the angle
    // limit: their net's turning is bounded from dot products without
    // measuring it, and the measure (whose outputs a passing patch leaf does
    // not read) is left to whoever asks it later.
    // A half keeps its parent's turning across the split and about half of
    // it along: where that is over the limit, the bound would fail.
    int worthBounding = patch && !approximated && !patch->m_sNetMeasures.measured;
    if (worthBounding && leaf->m_pParent && leaf->m_pParent->m_lKind == GK_PATCH_NODE) {
        const GkBezierPatch* parent = static_cast<const GkBezierPatch*>(leaf->m_pParent->m_pObject);
        const my_NetMeasureMemo& known = parent->m_sNetMeasures;
        if (known.measured) {
            const double limit = m_dAngleTolDeg * my_pi / 180.0;
            const double across = parent->m_eSplitDir ? known.turning_u : known.turning_v;
            const double along = parent->m_eSplitDir ? known.turning_v : known.turning_u;
            worthBounding = across <= limit && along <= 2.0 * limit;
        }
    }
    const int surelyFlatEnough = m_dAngleTolDeg > 1e-12 && !split && worthBounding &&
                                 my_net_turning_surely_below(patch->GetBezierPtr(), m_dAngleTolDeg * my_pi / 180.0,
                                                             cache->HeldNetPoints(patch));
    if (m_dAngleTolDeg > 1e-12 && !split && !surelyFlatEnough) {
        long status = measureAngles();
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (au > m_dAngleTolDeg || av > m_dAngleTolDeg) {
            split = 1;
            direction = av > au ? 1 : 0;
            if (au > 30.0 && av > 30.0 && Su > 0.0 && Sv > 0.0) {
                if (Nu / Su > 10.0 * Nv / Sv)
                    direction = 0;
                else if (Nv / Sv > 10.0 * Nu / Su)
                    direction = 1;
            }
        }
    }
    // Each line of the net within the chord does not keep the cell's
    // diagonals within it: a cell bowed both ways, or twisted, sags on its
    // diagonal by about the sum of both bows and a quarter of its corners'
    // twist. The sag is taken at the middle, where both bows and the twist
    // peak together, of a leaf that passes every test above. A net that
    // cannot bow by the chord at all is let be.
    // The cell's own diagonal is not the longest side its triangles get:
    // where the face's boundary cuts the cell, its triangles join the
    // boundary's points, and a side is let be while it spans up to 1.1
    // times the cells it crosses in u and in v. A side's sag grows with the
    // square of its length, so the sag is held against the chord over 1.1
    // squared (a net inside half the chord, let be above, is inside that too).
    const double diagonalLimit = m_dChordHeightTol / (1.1 * 1.1);
    if (!split && m_dChordHeightTol > 1e-12 && patch && !approximated &&
        !(patch->m_dNetWithinChord > 0.0 && !(patch->m_dNetWithinChord > m_dChordHeightTol)) &&
        my_net_diagonal_sag(patch->GetBezierPtr(), patch->m_pNetPoints) > diagonalLimit) {
        split = 1;
        direction = cv > cu ? 1 : 0;
    }
    if (leaf->m_lKind == GK_REGION_NODE) {
        if (!anglesMeasured) {
            long status = measureAngles();
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
        }
        if (cache->m_dFlatAngleLimit > au && cache->m_dFlatAngleLimit > av)
            cache->m_bFlatRegionFound = 1;
    }
    if (!split && (m_dMaxAspectRatio != 0.0 || m_dMaxEdgeLength != 0.0 || m_dMinEdgeLength != 0.0)) {
        GkVector3d c00, c10, c11, c01;
        GkExtent2d box;
        long status = cache->GetCorners(const_cast<void*>(record), r->m_sUVBox, c00, c10, c11, c01, box);
        GkVector2d aspect, longer, shorter;
        if (status == 1000)
            status = cache->ComputeSizeTolerances(c00, c10, c11, c01, aspect, longer, shorter);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (m_dMaxEdgeLength != 0.0 && (longer.x > m_dMaxEdgeLength || longer.y > m_dMaxEdgeLength))
            split = 1;
        else if (m_dMaxAspectRatio != 0.0 && (aspect.x > m_dMaxAspectRatio || aspect.y > m_dMaxAspectRatio))
            split = 1;
        direction = longer.x > longer.y ? 0 : 1;
        if (m_dMinEdgeLength != 0.0 && m_dMinEdgeLength > shorter.x && m_dMinEdgeLength > shorter.y)
            split = 0;
    }
    if (!split)
        return 1000;
    if (Su * Sv / 10000.0 > Nu * Nv)
        cache->m_bFlatRegionFound = 1;
    double ratio = m_dMinEdgeLengthRatioUV != 0.0 ? m_dMinEdgeLengthRatioUV : 0.001;
    // The domain fraction stops runaway splitting of slivers. Held against
    // the whole domain where a knot span is far shorter, it leaves a span that
    // bows by more than the chord in a few cells, their split handed to the
    // other direction where it cannot help: for a split the chord asks, the
    // widths are measured against the leaf's own knot spans instead (never
    // below the fraction of the domain, so that the floor stays).
    double Ku = Su, Kv = Sv;
    const int chordAsked = m_dChordHeightTol > 1e-12 && (cu * cu > chord2 || cv * cv > chord2);
    if (chordAsked && (Su * ratio > Nu || Sv * ratio > Nv)) {
        Ku = std::max(my_knot_span_width(surface, 0, N.GetMin().x, N.GetMax().x, S.GetMin().x, S.GetMax().x),
                      ratio * Su);
        Kv = std::max(my_knot_span_width(surface, 1, N.GetMin().y, N.GetMax().y, S.GetMin().y, S.GetMax().y),
                      ratio * Sv);
    }
    if (Ku * ratio > Nu) {
        if (Nv > Kv / 10.0) {
            direction = 1;
        } else {
            split = 0;
            return 1000;
        }
    }
    if (Kv * ratio > Nv) {
        if (Nu > Ku / 10.0) {
            direction = 0;
        } else {
            split = 0;
            return 1000;
        }
    }
    return 1000;
}

GkViewBasedTessDriver::GkViewBasedTessDriver(double chordHeight, double angleDeg, double maxEdgeLength,
                                             double minEdgeLength, double minEdgeLengthRatioUV, double maxAspectRatio,
                                             const GkVector3d& viewDirection, double silhouetteChordHeight,
                                             double silhouetteAngleDeg)
    : GkSurfaceTessDriver(chordHeight, angleDeg, maxEdgeLength, minEdgeLength, minEdgeLengthRatioUV, maxAspectRatio),
      m_viewDirection(viewDirection), m_dSilhouetteChordHeightTol(silhouetteChordHeight),
      m_dSilhouetteAngleTolDeg(silhouetteAngleDeg)
{
}

long GkViewBasedTessDriver::TestAgainstTolerances(GkTessSrfCache* cache, GkTree* tree, GkTreeNode* leaf, int& split,
                                                  GkSurfParamType& direction)
{
    long status = GkSurfaceTessDriver::TestAgainstTolerances(cache, tree, leaf, split, direction);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    if (split)
        return 1000;
    const GkExtent2d& box = static_cast<GkPatchNodeData*>(leaf->m_pObject)->m_sUVBox;
    static const double samples[5][2] = {{0.5, 0.5}, {0, 0}, {0, 1}, {1, 0}, {1, 1}};
    double previous = 0.0;
    int silhouette = 0;
    for (const auto& s : samples) {
        GkVector2d uv(box.GetMin().x + s[0] * (box.GetMax().x - box.GetMin().x),
                      box.GetMin().y + s[1] * (box.GetMax().y - box.GetMin().y));
        GkVector3d normal;
        status = cache->GetSurface()->EvaluateNormal(uv, 1, 1, normal);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        double d = normal.Dot(m_viewDirection);
        if (d * previous < 0.0) {
            silhouette = 1;
            break;
        }
        previous = d;
    }
    if (!silhouette)
        return 1000;
    const double chord = m_dChordHeightTol, angle = m_dAngleTolDeg;
    m_dChordHeightTol = m_dSilhouetteChordHeightTol;
    m_dAngleTolDeg = m_dSilhouetteAngleTolDeg;
    status = GkSurfaceTessDriver::TestAgainstTolerances(cache, tree, leaf, split, direction);
    m_dChordHeightTol = chord;
    m_dAngleTolDeg = angle;
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    return 1000;
}

// ---- the face cache -----------------------------------------------------------------

GkTessSrfCache::GkTessSrfCache(GkFace* face, GkPolyBrep* facePolygon, GkSurfaceTessDriver* driver, double d1,
                               double d2, double d3, double d4, double d5, double d6)
    : GkTrimSrfCache(face, d1, d2, 0.0, 0.0, 0.0, 0.001), m_pMesh(nullptr), m_pTessFace(face),
      m_pFacePolygon(facePolygon), m_pDriver(driver), m_bHasFaceBox(0)
{
    m_dMaxAspectRatio = d6;
    m_dMaxEdgeLength = d3;
    m_dMinEdgeLength = d4;
    m_dMinDomainFraction = d5;
    m_bKnotContinuitiesOnly = 1;
}

void GkTessSrfCache::Dump() const
{
    gkos_WriteBuffer("GkTessSrfCache Object\n");
}

GkTessSrfCache::~GkTessSrfCache()
{
    delete m_pMesh;
    DeleteFacePolygon(m_pFacePolygon);
}

void GkTessSrfCache::DeleteFacePolygon(GkPolyBrep* polygon)
{
    if (!polygon)
        return;
    // Walked in place: a face polygon of a fine mesh has thousands of edges,
    // and a listing of them was read only this once. An edge carries an
    // attribute or two: their list starts on the stack.
    GkAttribute* attributesBuffer[8];
    GkTA<GkAttribute*> attributes(8, attributesBuffer, 0);
    gkpoly_ForEachEdge(polygon, [&attributes](GkPolyEdge* edge) { gkpoly_DetachAttributes(edge, attributes); });
    delete polygon;
}

void GkTessSrfCache::DeleteFacePolygon(GkPolyBrep* polygon, const GkTA<GkPolyEdge*>& edges)
{
    if (!polygon)
        return;
    GkAttribute* attributesBuffer[8];
    GkTA<GkAttribute*> attributes(8, attributesBuffer, 0);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        gkpoly_DetachAttributes(edges[i], attributes);
    delete polygon;
}

long GkTessSrfCache::TestAgainstTolerances(GkTree* tree, GkTreeNode* node, int& subdivide,
                                           GkSurfParamType& direction)
{
    subdivide = 0;
    direction = 0;
    if (!m_pDriver) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    // The tree spans the surface's whole domain, a face often a small part
    // of it (a ball's cap, a strip of a cylinder): the cells the face cannot
    // reach are never read by the face passes, its quads or its
    // triangulators, and cutting them to the tolerances was most of the tree.
    if (m_bHasFaceBox && node && node->m_pObject &&
        static_cast<const GkPatchNodeData*>(node->m_pObject)->m_sUVBox.AreDisjoint(m_sFaceBox))
        return 1000;
    long status = m_pDriver->TestAgainstTolerances(this, tree, node, subdivide, direction);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    // A half the face cannot reach is never tested: its turning is not
    // measured with its boxes.
    if (subdivide && m_bHasFaceBox && node->m_lKind == GK_PATCH_NODE) {
        GkBezierPatch* patch = static_cast<GkBezierPatch*>(node->m_pObject);
        if (patch->m_bMeasureHalves) {
            const GkVector2d lo = patch->m_sUVBox.GetMin(), hi = patch->m_sUVBox.GetMax();
            const int alongV = direction != 0;
            const double mid = alongV ? (lo.y + hi.y) / 2.0 : (lo.x + hi.x) / 2.0;
            const GkExtent2d low =
                alongV ? GkExtent2d(lo, GkVector2d(hi.x, mid)) : GkExtent2d(lo, GkVector2d(mid, hi.y));
            const GkExtent2d high =
                alongV ? GkExtent2d(GkVector2d(lo.x, mid), hi) : GkExtent2d(GkVector2d(mid, lo.y), hi);
            if (low.AreDisjoint(m_sFaceBox))
                patch->m_bMeasureHalves &= ~1;
            if (high.AreDisjoint(m_sFaceBox))
                patch->m_bMeasureHalves &= ~2;
        }
    }
    return 1000;
}

namespace {

// The largest side of the box of a B-spline surface's control net, which
// holds the surface; of another surface, of its points at the corners, side
// middles and middle of the domain. -1 where neither can be had.
double my_surface_size(const GkSurface* surface, const GkExtent2d& domain)
{
    if (!surface)
        return -1.0;
    GkExtent3d box;
    if (surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE)) {
        const void* net = static_cast<const GkBSplineSurface*>(surface)->GetQdNurbPointer();
        if (!net || my_compute_net_extent(static_cast<const qd_surface*>(net), box) != 1000)
            return -1.0;
        const GkVector3d extent = box.GetMax() - box.GetMin();
        return std::max(extent.x, std::max(extent.y, extent.z));
    }
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) {
            GkVector3d p;
            if (surface->EvaluatePoint(domain.Evaluate(0.5 * i, 0.5 * j), p) != 1000)
                return -1.0;
            box.AddPoint3d(p);
        }
    const GkVector3d extent = box.GetMax() - box.GetMin();
    return std::max(extent.x, std::max(extent.y, extent.z));
}

} // namespace

long GkTessSrfCache::BuildTree()
{
    if (!m_pTree) {
        // The nets' degenerate-step test is scaled by the face's own size,
        // not by its distance from the origin.
        my_NetStepScaleScope steps(my_surface_size(GetSurface(), GetUVDomain()));
        long status = GkSurfaceCache::BuildTree();
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }
    // Without a face polygon the surface tree is all there is to build.
    if (!m_pFacePolygon)
        return 1000;
    GkPolyFace* polygonFace = m_pFacePolygon->GetFirstPolyFace();
    if (!polygonFace) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    // A polygon implanted before, or a different one, leaves no trace: every
    // record starts unclassified with an empty segment list. The segment
    // pool is set up before anything is implanted, here or by the trims'
    // own build, and only implanting and the containment marks that follow
    // it give a record a class, a mark or a list: while the pool has never
    // been set up, every record is as it was built (zero-filled, a split
    // child taking its parent's unclassified state), and the walk over the
    // whole tree would write nothing new.
    GkTreeNode* stackBuffer[256];
    GkTA<GkTreeNode*> stack(256, stackBuffer, 0);
    if (m_sTrimPoolB.IsSetUp() && m_pTree && m_pTree->GetTopNode())
        stack.Add(m_pTree->GetTopNode());
    GkTreeNode* node = nullptr;
    while (stack.Pop(node)) {
        if (!node)
            continue;
        if (GkPatchNodeData* record = static_cast<GkPatchNodeData*>(node->m_pObject)) {
            record->m_lMark = 0;
            record->m_eClass = GK_NODE_NOT_CLASSIFIED;
            record->m_pClassFace = nullptr;
            record->m_sCurveList.Init();
        }
        if (node->m_pChild1)
            stack.Add(node->m_pChild1);
        if (node->m_pChild2)
            stack.Add(node->m_pChild2);
    }
    m_sTrimPoolB.Initialize(sizeof(GkCurveList), 30, GetContext());
    GkPolyEdge* segmentsBuffer[256];
    GkTA<GkPolyEdge*> segments(256, segmentsBuffer, 0);
    polygonFace->GetPolyEdges(segments);
    for (unsigned long i = 0; i < segments.GetSize(); ++i) {
        long status = ImplantUVSegment(segments[i]);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }
    m_bProcessBoundaryCurves = 0;
    m_bUseTrims = 1;
    m_bTrimsImplanted = 1;
    m_bContainmentMarked = 0;
    long status = MarkFaceContainment();
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    m_bContainmentMarked = 1;
    return 1000;
}

long GkTessSrfCache::ImplantUVSegment(GkPolyEdge* segment)
{
    if (!segment) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    const GkVector3d s = segment->GetStartPoint(), e = segment->GetEndPoint();
    const GkVector2d A = m_sUVDomain.ClampPoint2d(GkVector2d(s.x, s.y));
    const GkVector2d B = m_sUVDomain.ClampPoint2d(GkVector2d(e.x, e.y));
    const double tol = 10.0 * segment->GetTolerance();
    GkExtent2d box(A);
    box.AddPoint2d(B);
    box.ExpandAbsolute(tol);
    // A long segment of a fine tree crosses a hundred cells and more. Only
    // leaves take segments: the walk keeps them alone, in its own order (the
    // children of a node tile its cell, so a box meeting any node meets a
    // leaf).
    GkTreeNode* nodesBuffer[256];
    GkTA<GkTreeNode*> nodes(256, nodesBuffer, 0);
    long status = FindUVNodes(box, nodes, 1);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    if (nodes.GetSize() == 0) {
        GK_TESS_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        GkTreeNode* node = nodes[i];
        GkPatchNodeData* record = node ? static_cast<GkPatchNodeData*>(node->m_pObject) : nullptr;
        if (!record || node->m_pChild1)
            continue;
        GkExtent2d cell = record->m_sUVBox;
        cell.ExpandAbsolute(tol);
        int implant = cell.ContainsPoint2d(A, 0.0) || cell.ContainsPoint2d(B, 0.0);
        if (!implant && std::fabs(B.x - A.x) > 1e-6 && std::fabs(B.y - A.y) > 1e-6) {
            // A slanted segment whose box overlaps the cell need not cross it.
            int found = 0;
            GkExtent1d range;
            status = record->m_sUVBox.TrimLine2d(A, B - A, found, range);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            implant = found;
        } else if (!implant) {
            implant = 1;
        }
        if (!implant)
            continue;
        GkCurveList* entry = static_cast<GkCurveList*>(m_sTrimPoolB.GetNewElement());
        if (!entry) {
            GK_TESS_REPORT(1001);
            return 1001;
        }
        entry->m_pTrim = segment;
        entry->m_lValue = 0;
        entry->m_pPrev = nullptr;
        entry->m_pNext = record->m_sCurveList.m_pFirstNode;
        if (entry->m_pNext)
            entry->m_pNext->m_pPrev = entry;
        record->m_sCurveList.m_pFirstNode = entry;
        record->m_eClass = GK_NODE_ON_TRIM;
    }
    return 1000;
}

namespace {

GkPatchNodeData* my_node_record(GkTreeNode* node)
{
    return node ? static_cast<GkPatchNodeData*>(node->m_pObject) : nullptr;
}

// A leaf took a mark (and maybe a class): its ancestors are marked when both
// their children are, and take a class both children share.
// Without a class to spread, a climb that meets a node already on the trim
// whose mark it leaves as it was changes nothing further up: that node's
// ancestors were all put on the trim by the climb that put it there, and
// each of their marks was last judged after its children's last change.
void my_mark_ancestors(GkTreeNode* leaf, int spreadClass)
{
    for (GkTreeNode* parent = leaf->m_pParent; parent; parent = parent->m_pParent) {
        GkPatchNodeData* up = my_node_record(parent);
        GkPatchNodeData* a = my_node_record(parent->m_pChild1);
        GkPatchNodeData* b = my_node_record(parent->m_pChild2);
        if (!up)
            break;
        const int settled = !spreadClass && up->m_eClass == GK_NODE_ON_TRIM;
        const int marked = up->m_lMark;
        if (!spreadClass)
            up->m_eClass = GK_NODE_ON_TRIM;
        else if (a && b && a->m_eClass == b->m_eClass) {
            up->m_eClass = a->m_eClass;
            up->m_pClassFace = a->m_pClassFace;
        }
        if (a && b && a->m_lMark && b->m_lMark)
            up->m_lMark = 1;
        if (settled && up->m_lMark == marked)
            break;
    }
}

} // namespace

long GkTessSrfCache::MarkFaceContainment()
{
    if (!m_pTree || !m_pTree->GetTopNode())
        return 1000;
    GkPolyFace* polygonFace = m_pFacePolygon ? m_pFacePolygon->GetFirstPolyFace() : nullptr;
    if (!polygonFace) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkTreeNode* stackBuffer[256];
    GkTA<GkTreeNode*> stack(256, stackBuffer, 0);
    stack.Add(m_pTree->GetTopNode());
    GkTreeNode* node = nullptr;
    while (stack.Pop(node)) {
        if (!node)
            continue;
        if (node->m_pChild1) {
            stack.Add(node->m_pChild1);
            if (node->m_pChild2)
                stack.Add(node->m_pChild2);
            else
                GK_TESS_REPORT(1005);
            continue;
        }
        GkPatchNodeData* record = my_node_record(node);
        if (!record || record->m_eClass != GK_NODE_ON_TRIM)
            continue;
        record->m_lMark = 1;
        my_mark_ancestors(node, 0);
    }

    // Each region of cells between boundary cells takes one class: from a
    // classified neighbour, or from one point test at a cell's centre.
    stack.ReSet();
    stack.Add(m_pTree->GetTopNode());
    GkTreeNode* touchingBuffer[64];
    GkTA<GkTreeNode*> touching(64, touchingBuffer, 0);
    for (;;) {
        GkTreeNode* leaf = FindUnmarkedLeafNode(GK_NODE_NOT_CLASSIFIED, stack);
        if (!leaf)
            break;
        GkPatchNodeData* record = my_node_record(leaf);
        long status = FindUVNodes(record->m_sUVBox, touching, 1);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        GkNodeClassType cls = GK_NODE_NOT_CLASSIFIED;
        const GkFace* face = nullptr;
        for (unsigned long i = 0; i < touching.GetSize() && cls == GK_NODE_NOT_CLASSIFIED; ++i) {
            GkPatchNodeData* other = my_node_record(touching[i]);
            if (!other || touching[i]->m_pChild1)
                continue;
            if (other->m_eClass == GK_NODE_INSIDE || other->m_eClass == GK_NODE_OUTSIDE) {
                cls = other->m_eClass;
                face = other->m_pClassFace;
            }
        }
        if (cls == GK_NODE_NOT_CLASSIFIED) {
            const GkVector2d c = record->m_sUVBox.Evaluate(0.5, 0.5);
            int inside = 0;
            status = polygonFace->PointInPolygon(GkVector3d(c.x, c.y, 0.0), inside, 0);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            cls = inside ? GK_NODE_INSIDE : GK_NODE_OUTSIDE;
            face = inside ? polygonFace->GetOriginalFace() : nullptr;
        }
        for (unsigned long i = 0; i < touching.GetSize(); ++i) {
            GkPatchNodeData* other = my_node_record(touching[i]);
            if (!other || touching[i]->m_pChild1 || other->m_lMark)
                continue;
            other->m_lMark = 1;
            other->m_eClass = cls;
            other->m_pClassFace = face;
            my_mark_ancestors(touching[i], 1);
        }
        if (!record->m_lMark) {
            record->m_lMark = 1;
            record->m_eClass = cls;
            record->m_pClassFace = face;
            my_mark_ancestors(leaf, 1);
        }
    }
    return 1000;
}

long GkTessSrfCache::FindLeaves(const GkExtent2d& box, GkTA<GkTreeNode*>& leaves)
{
    // Keeping the leaves as the walk meets them: every diagonal of an ear cut
    // is measured here, and listing all the nodes met first cost as much as
    // the walk.
    return FindUVNodes(box, leaves, 1);
}
