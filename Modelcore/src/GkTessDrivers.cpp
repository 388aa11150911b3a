// The tolerance drivers of the tessellator: the curve driver cuts an edge's
// interval into a polyline, the surface driver judges the leaves of a face's
// surface tree, and the face cache asks it while its tree is cut.

#include "GkTess.h"
#include "GkPoly.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCurveCache.h"
#include "GkFace.h"
#include "GkHermiteCurve.h"
#include "GkSurface.h"
#include "GkTree.h"
#include "gkos_error.h"
#include "gkos_math.h"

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
    auto measureAngles = [&]() -> long {
        anglesMeasured = 1;
        return cache->ComputeNetConstants(approximated ? surface : nullptr, approximated ? &r->m_sUVBox : nullptr,
                                          record, nullptr, nullptr, &au, &av);
    };
    const GkExtent2d& S = cache->GetUVDomain();
    const GkExtent2d& N = r->m_sUVBox;
    const double Su = S.GetMax().x - S.GetMin().x, Sv = S.GetMax().y - S.GetMin().y;
    const double Nu = N.GetMax().x - N.GetMin().x, Nv = N.GetMax().y - N.GetMin().y;
    const double chord2 = m_dChordHeightTol * m_dChordHeightTol;
    if (chord2 > 1e-12) {
        long status = cache->ComputeNetConstants(approximated ? surface : nullptr,
                                                 approximated ? &r->m_sUVBox : nullptr, record, &cu, &cv, nullptr,
                                                 nullptr);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (cu * cu > chord2 || cv * cv > chord2) {
            split = 1;
            direction = cv > cu ? 1 : 0;
        }
    }
    if (m_dAngleTolDeg > 1e-12 && !split) {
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
    if (Su * ratio > Nu) {
        if (Nv > Sv / 10.0) {
            direction = 1;
        } else {
            split = 0;
            return 1000;
        }
    }
    if (Sv * ratio > Nv) {
        if (Nu > Su / 10.0) {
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
      m_pFacePolygon(facePolygon), m_pDriver(driver)
{
    m_dMaxAspectRatio = d6;
    m_dMaxEdgeLength = d3;
    m_dMinEdgeLength = d4;
    m_dMinDomainFraction = d5;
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
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    polygon->GetPolyEdges(edges);
    GkTA<GkAttribute*> attributes(0, nullptr, 0);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        attributes.ReSet();
        edges[i]->GetAttributes(attributes);
        for (unsigned long k = 0; k < attributes.GetSize(); ++k)
            edges[i]->RemoveAttribute(attributes[k], 0);
    }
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
    long status = m_pDriver->TestAgainstTolerances(this, tree, node, subdivide, direction);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    return 1000;
}

long GkTessSrfCache::BuildTree()
{
    if (m_pTree)
        return 1000;
    // The surface tree alone: the face's trims are not implanted, the mesh
    // takes its boundary from the edge polylines.
    long status = GkSurfaceCache::BuildTree();
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    return 1000;
}

long GkTessSrfCache::FindLeaves(const GkExtent2d& box, GkTA<GkTreeNode*>& leaves)
{
    leaves.ReSet();
    GkTA<GkTreeNode*> nodes(0, nullptr, 0);
    long status = FindUVNodes(box, nodes);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < nodes.GetSize(); ++i)
        if (nodes[i] && !nodes[i]->m_pChild1 && nodes[i]->m_pObject)
            leaves.Add(nodes[i]);
    return 1000;
}
