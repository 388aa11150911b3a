// Derivative-surface definitions: settings, ownership of their curves and the
// morph laws, and the curve chains the composite surfaces are built along.
// The surface operations themselves are in GkDerivSurfDefinitionBuild.cpp.

#include "GkDerivSurfDefinition.h"

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkMapPtrToPtr.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTList.h"
#include "gkos_error.h"
#include "spx/operation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#define GK_DERIV_REPORT(code) gkos_ErrorMessage((long)(code), "GkDerivSurfDefinition", __LINE__, (unsigned short const*)0)

namespace {

// The pointer is cleared along with the curve because the laws are dropped before they are
// rebuilt, and UpdateMorphCurves can return early without setting them.
void my_delete_curve(GkCurve*& curve)
{
    delete curve;
    curve = nullptr;
}

void my_station_values(const GkDerivMorph& m, double& scale, double& twist, double& lean, double& radius,
                       double& acceleration)
{
    scale = m.scale;
    twist = m.twist;
    lean = m.lean;
    radius = m.radius;
    acceleration = m.acceleration;
}

} // namespace

GkDerivSurfDefinition::GkDerivSurfDefinition()
    : sampleCount(25), auxValue(0.0), directionType(1), surfaceMode(0), auxWord(0), uvDirStart(0.0, 0.0),
      uvDirEnd(0.0, 0.0), reverse(0), fixedDirection(0.0, 0.0, 0.0), guideCurve(nullptr), continuity(1),
      flipBend(0), oppositeOrientation(0), chainFactor(2.0), bendCurve(nullptr), scaleRadiusCurve(nullptr),
      twistLeanCurve(nullptr), accelerationCurve(nullptr), morphs(0, nullptr, 0)
{
}

// The definition owns these five curves, so a curve assigned to one of the members must not be
// deleted elsewhere.
GkDerivSurfDefinition::~GkDerivSurfDefinition()
{
    my_delete_curve(guideCurve);
    my_delete_curve(bendCurve);
    my_delete_curve(scaleRadiusCurve);
    my_delete_curve(twistLeanCurve);
    my_delete_curve(accelerationCurve);
}

// Without morph stations the answer is neutral: scale 1, the rest 0. Outside the stations the
// first or last one holds, and in between the law curves are read. With two or more stations but
// no scale curve the first station answers for every t, so UpdateMorphCurves has to follow a
// change of morphs.
long GkDerivSurfDefinition::EvaluateMorphs(double t, double& scale, double& twist, double& lean, double& radius,
                                           double& acceleration) const
{
    scale = 1.0;
    twist = lean = radius = acceleration = 0.0;
    unsigned long const n = morphs.GetSize();
    if (n == 0)
        return 1000;
    GkDerivMorph const first = morphs[0];
    if (!scaleRadiusCurve || n == 1 || t <= first.parameter) {
        my_station_values(first, scale, twist, lean, radius, acceleration);
        return 1000;
    }
    GkDerivMorph const last = morphs[n - 1];
    if (t >= last.parameter) {
        my_station_values(last, scale, twist, lean, radius, acceleration);
        return 1000;
    }
    // Statuses ignored: a curve that cannot be evaluated leaves the defaults.
    GkVector3d p(0.0, 1.0, 0.0);
    scaleRadiusCurve->EvaluatePoint(t, p);
    // The laws are points whose x is the parameter, with scale in y and radius in z, and twist and
    // lean packed the same way; UpdateMorphCurves writes this layout.
    scale = p.y;
    radius = p.z;
    if (twistLeanCurve) {
        GkVector3d q(0.0, 0.0, 0.0);
        twistLeanCurve->EvaluatePoint(t, q);
        twist = q.y;
        lean = q.z;
    }
    if (accelerationCurve) {
        GkVector3d q(0.0, 0.0, 0.0);
        accelerationCurve->EvaluatePoint(t, q);
        acceleration = q.y;
    }
    return 1000;
}

// Drops the old laws, then interpolates new curves through the stations. On a failure the laws
// stored before it stay in place, and fewer than two usable stations leave none.
long GkDerivSurfDefinition::UpdateMorphCurves(const GkContext& context, GkInterpolationType type,
                                              unsigned long degree, int closed)
{
    spx_Operation operation; // its laws share one interpolation system
    my_delete_curve(scaleRadiusCurve);
    my_delete_curve(twistLeanCurve);
    my_delete_curve(accelerationCurve);
    unsigned long const n = morphs.GetSize();
    if (n < 2)
        return 1000;
    GkTA<double> parameters(0, nullptr, 0);
    GkTA<GkVector3d> laws[3] = {GkTA<GkVector3d>(0, nullptr, 0), GkTA<GkVector3d>(0, nullptr, 0),
                                GkTA<GkVector3d>(0, nullptr, 0)};
    // Far from any ordinary parameter, so the first station passes the test below.
    double previous = 1e20;
    for (unsigned long i = 0; i < n; ++i) {
        GkDerivMorph const m = morphs[i];
        // A station within 1e-6 of the last one kept is skipped, since interpolation needs
        // distinct parameters: 0, 0.5, 0.5000001 and 1 leave three.
        if (std::fabs(m.parameter - previous) < 1e-6)
            continue;
        parameters.Add(m.parameter);
        laws[0].Add(GkVector3d(m.parameter, m.scale, m.radius));
        laws[1].Add(GkVector3d(m.parameter, m.twist, m.lean));
        // Acceleration is a single value; z repeats the parameter as filler, and EvaluateMorphs
        // reads only y.
        laws[2].Add(GkVector3d(m.parameter, m.acceleration, m.parameter));
        previous = m.parameter;
    }
    unsigned long const kept = parameters.GetSize();
    if (kept < 2)
        return 1000;
    if (closed) {
        // Each law closes up only when its first and last values agree one by
        // one: a sum of differences could cancel and hide an open law.
        for (int k = 0; k < 2; ++k) {
            // x holds the station parameter, which differs between the two ends, so only y and z
            // are compared. A last point with a GetMaxDimension of 1 allows a difference of 2e-5.
            // One open law among these two opens all three.
            GkVector3d const first = laws[k][0], last = laws[k][kept - 1];
            double const tolerance = 9.999999999999999e-6 * (last.GetMaxDimension() + 1.0);
            if (std::fabs(first.y - last.y) > tolerance || std::fabs(first.z - last.z) > tolerance)
                closed = 0;
        }
    }
    GkCurve** targets[3] = {&scaleRadiusCurve, &twistLeanCurve, &accelerationCurve};
    for (int k = 0; k < 3; ++k) {
        GkBSplineCurve* made = nullptr;
        long const status = GkBSplineCurve::InterpolatePoints(context, laws[k], &parameters, degree, nullptr, nullptr,
                                                              closed, type, made);
        // Success without a curve counts as failure 1001, so a null law is not stored as if it had
        // been made.
        if (status != 1000 || !made) {
            delete made;
            long const code = status != 1000 ? status : 1001;
            GK_DERIV_REPORT(code);
            return code;
        }
        *targets[k] = made;
    }
    return 1000;
}

// ---- curve chains ------------------------------------------------------------

namespace {

// First and second derivatives at both ends of the natural interval, start
// and end exchanged for a curve run against its parameter.
long my_end_derivatives(const GkCurve& curve, int orientation, GkVector3d& d1Start, GkVector3d& d2Start,
                        GkVector3d& d1End, GkVector3d& d2End)
{
    const GkExtent1d range = curve.GetNaturalInterval();
    GkVector3d atStart[3], atEnd[3];
    long status = curve.Evaluate(range.GetMin(), 2, 0, atStart);
    if (status == 1000)
        status = curve.Evaluate(range.GetMax(), 2, 1, atEnd);
    if (status != 1000) {
        GK_DERIV_REPORT(status);
        return status;
    }
    d1Start = atStart[1];
    d2Start = atStart[2];
    d1End = atEnd[1];
    d2End = atEnd[2];
    if (orientation == 2) {
        std::swap(d1Start, d1End);
        std::swap(d2Start, d2End);
    }
    return 1000;
}

int my_equal_derivatives(const GkVector3d& a1, const GkVector3d& a2, const GkVector3d& b1, const GkVector3d& b2,
                         const GkVector3d& scalePoint)
{
    // Apart from the size of the point the bound is fixed, 1e-12 near the origin, so only joints
    // that match almost to rounding pass.
    double const tolerance = 1e-12 * (1.0 + scalePoint.GetMaxDimension());
    return (a1 - b1).Length() < tolerance && (a2 - b2).Length() < tolerance;
}

// Finds the surface through the edgeuse registered for the node's curve, then turns the
// parameter-plane direction into space as x times su plus y times sv. A node without a curve gives
// a zero vector and leaves point untouched; a curve without edgeuse, face or surface does the same
// after a 1006 report.
GkVector3d my_3d_direction(const GkCurveNode& node, GkMapPtrToPtr& edgeuses, const GkVector3d& uvPoint,
                           const GkVector3d& uvDirection, GkVector3d& point)
{
    GkVector3d result(0.0, 0.0, 0.0);
    if (!node.m_pCurve)
        return result;
    void* value = nullptr;
    GkEdgeuse* use = edgeuses.Lookup(node.m_pCurve, value) ? static_cast<GkEdgeuse*>(value) : nullptr;
    GkFace* face = use ? use->GetFace() : nullptr;
    const GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface) {
        GK_DERIV_REPORT(1006);
        return result;
    }
    GkVector3d su(0.0, 0.0, 0.0), sv(0.0, 0.0, 0.0);
    surface->Evaluate1stDerivatives(GkVector2d(uvPoint.x, uvPoint.y), 1, 1, point, su, sv);
    return uvDirection.x * su + uvDirection.y * sv;
}

} // namespace

GkCurveNode::GkCurveNode(GkCurve* curve, int orientation, unsigned long tag, int smoothWithPrevious,
                         int smoothWithNext)
    : m_pCurve(curve), m_eOrientation(orientation), m_bSmoothWithPrevious(smoothWithPrevious),
      m_bSmoothWithNext(smoothWithNext), m_bEqualDerivativesWithNext(0), m_dLength(0.0), m_ulTag(tag),
      m_sStartUV(0.0, 0.0, 0.0), m_sEndUV(0.0, 0.0, 0.0), m_sStartUVDirection(0.0, 0.0, 0.0),
      m_sEndUVDirection(0.0, 0.0, 0.0)
{
    // The length is taken once here; a node without a curve, which ends an open chain, keeps 0.
    if (curve)
        m_dLength = curve->ApproximateLength(curve->GetNaturalInterval(), 8);
}

GkCurveNode::~GkCurveNode() {}

GkSurfaceNode::GkSurfaceNode(GkBSplineCurve* baseCurve, GkBSplineSurface* surface, GkBSplineCurve* boundaryCurve,
                             unsigned long extendStart, unsigned long extendEnd)
    : m_bExtendStart(extendStart), m_bExtendEnd(extendEnd), m_pSurface(surface), m_pBoundaryCurve(boundaryCurve),
      m_pBaseCurve(baseCurve)
{
}

GkSurfaceNode::~GkSurfaceNode() {}

GkVector3d GkCurveNode::Get3DTanStart(GkMapPtrToPtr& edgeuses, GkVector3d& point) const
{
    return my_3d_direction(*this, edgeuses, m_sStartUV, m_sStartUVDirection, point);
}

GkVector3d GkCurveNode::Get3DTanEnd(GkMapPtrToPtr& edgeuses, GkVector3d& point) const
{
    return my_3d_direction(*this, edgeuses, m_sEndUV, m_sEndUVDirection, point);
}

// Puts loose curves end to end: finds where to start, then repeatedly takes the unused curve that
// touches the running end, noting with orientation 2 that a curve is run backwards. A closed loop
// of several curves yields one node per curve; an open chain gets an extra last node with a null
// curve, by which the two can be told apart. The nodes refer to the given curves without owning
// them.
long GkCurveNode::MakeOrientedAndSortedCurves(double tolerance, unsigned long tag, double,
                                              const GkTA<GkCurve*>& curves, GkTList<GkCurveNode>& chain)
{
    unsigned long const n = curves.GetSize();
    if (n == 0) {
        GK_DERIV_REPORT(1007);
        return 1007;
    }
    std::vector<GkCurve*> list(n);
    std::vector<GkVector3d> starts(n), ends(n);
    for (unsigned long i = 0; i < n; ++i) {
        list[i] = curves[i];
        if (!list[i]) {
            GK_DERIV_REPORT(1006);
            return 1006;
        }
        const GkExtent1d range = list[i]->GetNaturalInterval();
        long status = list[i]->EvaluatePoint(range.GetMin(), starts[i]);
        if (status == 1000)
            status = list[i]->EvaluatePoint(range.GetMax(), ends[i]);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
    }
    // A single curve gets the end node without a test, so even a closed one is treated as an open
    // chain.
    if (n == 1) {
        chain.Append(new GkCurveNode(list[0], 1, tag, 0, 0));
        chain.Append(new GkCurveNode(nullptr, 0, 2, 0, 0));
        return 1000;
    }

    // The chain starts at a free end; a closed loop at the first curve.
    unsigned long first = 0;
    int orientation = 1;
    for (unsigned long i = 0; i < n; ++i) {
        int startTouches = 0, endTouches = 0;
        for (unsigned long j = 0; j < n; ++j) {
            if (j == i)
                continue;
            startTouches = startTouches || (starts[j] - starts[i]).Length() < tolerance ||
                           (ends[j] - starts[i]).Length() < tolerance;
            endTouches = endTouches || (starts[j] - ends[i]).Length() < tolerance ||
                         (ends[j] - ends[i]).Length() < tolerance;
        }
        if (startTouches && endTouches)
            continue;
        if (!startTouches && !endTouches) {
            GK_DERIV_REPORT(1007);
            return 1007;
        }
        first = i;
        // The free end is where the chain starts. If the curve's start touches a neighbour, its
        // free end is the far one and it has to be run backwards.
        orientation = startTouches ? 2 : 1;
        break;
    }
    // All three arrays turn by the same amount, since they are matched by index from here on.
    std::rotate(list.begin(), list.begin() + first, list.end());
    std::rotate(starts.begin(), starts.begin() + first, starts.end());
    std::rotate(ends.begin(), ends.begin() + first, ends.end());

    // Nodes stay in this vector until the whole chain stands, so an error return frees them and
    // leaves chain unchanged.
    std::vector<std::unique_ptr<GkCurveNode>> nodes;
    std::vector<int> used(n, 0);
    nodes.emplace_back(new GkCurveNode(list[0], orientation, tag, 0, 0));
    used[0] = 1;
    GkVector3d const chainStart = orientation == 1 ? starts[0] : ends[0];
    GkVector3d runningEnd = orientation == 1 ? ends[0] : starts[0];
    GkVector3d d1Chain, d2Chain, d1Run, d2Run;
    long status = my_end_derivatives(*list[0], orientation, d1Chain, d2Chain, d1Run, d2Run);
    if (status != 1000)
        return status;
    for (unsigned long k = 1; k < n; ++k) {
        long best = -1;
        double bestDistance = 0.0;
        int bestOrientation = 1;
        for (unsigned long j = 0; j < n; ++j) {
            if (used[j])
                continue;
            // The start is tried first and the end only when the start is out of tolerance. Among
            // the candidates the nearest wins, and on equal distances the one listed first.
            double distance = (starts[j] - runningEnd).Length();
            int candidate = 1;
            if (!(distance < tolerance)) {
                distance = (ends[j] - runningEnd).Length();
                candidate = 2;
                if (!(distance < tolerance))
                    continue;
            }
            if (best < 0 || distance < bestDistance) {
                best = (long)j;
                bestDistance = distance;
                bestOrientation = candidate;
            }
        }
        if (best < 0) {
            GK_DERIV_REPORT(1007);
            return 1007;
        }
        GkCurve* winner = list[best];
        runningEnd = bestOrientation == 1 ? ends[best] : starts[best];
        GkVector3d d1s, d2s, d1e, d2e;
        status = my_end_derivatives(*winner, bestOrientation, d1s, d2s, d1e, d2e);
        if (status != 1000)
            return status;
        // Smoothness is recorded on both sides of the joint: here for the new node and in
        // m_bSmoothWithNext of the node before it. Equal derivatives are tested only at a smooth
        // joint.
        int smooth = 0;
        if (d1s.IsParallelTo(d1Run, 2.0)) {
            smooth = 1;
            nodes.back()->m_bSmoothWithNext = 1;
            if (my_equal_derivatives(d1s, d2s, d1Run, d2Run, ends[best]))
                nodes.back()->m_bEqualDerivativesWithNext = 1;
        }
        d1Run = d1e;
        d2Run = d2e;
        used[best] = 1;
        nodes.emplace_back(new GkCurveNode(winner, bestOrientation, tag, smooth, 0));
    }

    if ((chainStart - runningEnd).Length() < tolerance) {
        if (d1Chain.IsParallelTo(d1Run, 2.0)) {
            nodes.back()->m_bSmoothWithNext = 1;
            nodes.front()->m_bSmoothWithPrevious = 1;
            if (my_equal_derivatives(d1Chain, d2Chain, d1Run, d2Run, chainStart))
                nodes.back()->m_bEqualDerivativesWithNext = 1;
        }
        // A loop should begin at a corner, or a smooth run across its first joint would be cut in
        // two. With curves A, B, C and a corner only between B and C, the order becomes C, A, B. A
        // loop smooth at every joint stays as it is.
        for (size_t r = 0; r < nodes.size(); ++r) {
            if (!nodes[r]->m_bSmoothWithPrevious) {
                std::rotate(nodes.begin(), nodes.begin() + r, nodes.end());
                break;
            }
        }
    } else {
        nodes.emplace_back(new GkCurveNode(nullptr, 0, 2, 0, 0));
    }
    // Ownership passes to the chain only now, after the last step that can fail.
    for (auto& node : nodes)
        chain.Append(node.release());
    return 1000;
}
