// Bezier curves through anchors with the derivatives of their handles, and
// connectors blending the neighbouring curves of a chain.

#include "GkSketch.h"

#include "GkBSplineCurve.h"
#include "GkBlendCurve.h"
#include "GkCurve.h"
#include "GkExtent3d.h"
#include "GkSArray.h"
#include "GkSketchInternal.h"
#include "gkgu_tsect.h"

// Wraps both statements in one so the macro can follow an if without braces. It evaluates its
// argument twice, so pass a plain variable or constant, and use it only where a long is returned.
#define GKSK_FAIL(status)                                                                                     \
    do {                                                                                                      \
        GK_SKETCH_REPORT(status);                                                                             \
        return (status);                                                                                      \
    } while (0)

namespace {

// The stations of a blend live in a raw-byte array; each one's own
// derivative list is released before the array frees its buffer.
class my_Stations {
public:
    explicit my_Stations(const GkContext& context) : list(context) {}
    ~my_Stations()
    {
        // This body runs before the member list is destroyed, so the elements are still in valid
        // storage here.
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            list[i].~GkBlendPoint();
    }
    // Copying is barred so that each station is destroyed by one holder only.
    my_Stations(const my_Stations&) = delete;
    my_Stations& operator=(const my_Stations&) = delete;
    GkSArray<GkBlendPoint> list;
};

// Adds 4 s D to the last derivative, where s places the offset handle on its line.
void my_Offset(const GkSketchPoint* handle, const GkSketchCurve* bezier, GkTA<GkVector3d>& derivatives, int report)
{
    GkVector3d linePoint(0, 0, 0), direction(0, 0, 0);
    const long status =
        const_cast<GkSketchPoint*>(handle)->GetAccelOffsetPointAndDeriv(linePoint, direction, bezier);
    // A failed lookup does not stop the function. The report flag only decides whether the failure
    // is announced.
    if (status != 1000 && report)
        GK_SKETCH_REPORT(status);
    double s = 0.0;
    // An offset has no entry of its own. It needs a derivative already in the list, and with an
    // empty list nothing changes.
    if (gkgu_LineClosestPoint(linePoint, direction, handle->m_position, s) != 1000 || !derivatives.GetSize())
        return;
    // With s = 0.5 and D = (2, 0, 0), the last entry grows by (4, 0, 0). The caller's counts stay
    // as they are.
    derivatives[derivatives.GetSize() - 1] = derivatives[derivatives.GetSize() - 1] + (4.0 * s) * direction;
}

} // namespace

// Gives two entries per anchor: index 2i for the arriving side and 2i + 1 for the leaving side.
// The derivatives form one flat list, and counts tells how many belong to each entry. A curve of
// another type leaves all three arrays empty.
void GkSketchCurve::GetSketchPointsDerivs(GkTA<GkVector3d>& positions, GkTA<unsigned long>& counts,
                                          GkTA<GkVector3d>& derivatives) const
{
    gksk_Guarded(__LINE__, [&]() {
        positions.ReSet();
        counts.ReSet();
        derivatives.ReSet();
        if (m_curveType != GK_SCT_BEZIER) {
            GK_SKETCH_REPORT(1001);
            return;
        }
        for (unsigned long i = 0; i < m_points.GetSize(); ++i) {
            const GkSketchPoint* s = m_points[i];
            const GkVector3d p = s->m_position;
            positions.Add(p);
            positions.Add(p);
            counts.Add(0);
            counts.Add(0);
            for (unsigned long c = 0; c < s->m_curves.GetSize(); ++c) {
                const GkSketchCurve* h = s->m_curves[c];
                unsigned long at = 0;
                // An anchor may also carry ordinary curves or handles of another curve. Only a
                // handle curve that lists this curve as a dependent contributes.
                if (h->m_curveType != GK_SCT_POINT ||
                    !h->m_dependentCurves.FindElement(const_cast<GkSketchCurve*>(this), at))
                    continue;
                // A first long value of 5 gives each side one zero derivative, whatever handle
                // points the curve holds.
                if (h->m_longData.GetSize() && h->m_longData[0] == 5) {
                    derivatives.Add(GkVector3d(0, 0, 0));
                    derivatives.Add(GkVector3d(0, 0, 0));
                    ++counts[2 * i];
                    ++counts[2 * i + 1];
                    continue;
                }
                for (unsigned long k = 1; k < h->m_points.GetSize(); ++k) {
                    const GkSketchPoint* q = h->m_points[k];
                    if (q->m_pointType == GK_SPT_IN_TANGENT || q->m_pointType == GK_SPT_IN_CURVATURE) {
                        // The minus sign makes an arriving tangent point forward: anchor (0, 0, 0)
                        // and handle (-1, 0, 0) give (3, 0, 0). The curvature factor stays
                        // positive on both sides.
                        const double f = q->m_pointType == GK_SPT_IN_TANGENT ? -3.0 : 9.0;
                        derivatives.Add(f * (q->m_position - p));
                        ++counts[2 * i];
                    } else if (q->m_pointType == GK_SPT_IN_CURVATURE_OFFSET) {
                        my_Offset(q, this, derivatives, 1);
                    }
                }
                // A second pass puts a handle curve's leaving derivatives after its arriving ones,
                // whatever the order of its points. my_Bezier consumes the flat list in that
                // order.
                for (unsigned long k = 1; k < h->m_points.GetSize(); ++k) {
                    const GkSketchPoint* q = h->m_points[k];
                    if (q->m_pointType == GK_SPT_OUT_TANGENT || q->m_pointType == GK_SPT_OUT_CURVATURE) {
                        const double f = q->m_pointType == GK_SPT_OUT_TANGENT ? 3.0 : 9.0;
                        derivatives.Add(f * (q->m_position - p));
                        ++counts[2 * i + 1];
                    } else if (q->m_pointType == GK_SPT_OUT_CURVATURE_OFFSET) {
                        my_Offset(q, this, derivatives, 0);
                    }
                }
            }
        }
    });
}

long GkSketchCurve::my_Bezier(const GkContext& context)
{
    GkTA<GkVector3d> positions(0, nullptr, 0), derivatives(0, nullptr, 0);
    GkTA<unsigned long> counts(0, nullptr, 0);
    GetSketchPointsDerivs(positions, counts, derivatives);
    unsigned long next = 0, largest = 0;
    GkExtent3d box;
    box.Init();
    my_Stations stations(context);
    for (unsigned long e = 0; e < counts.GetSize(); ++e) {
        const unsigned long count = counts[e];
        // An anchor without leaving derivatives gets a single station, so three anchors without
        // handles give three stations, not six. Skipping consumes nothing, so next stays in step
        // with the list.
        if (count == 0 && (e & 1))
            continue;
        GkTA<GkVector3d> list(0, nullptr, 0);
        GkVector3d d1(0, 0, 0);
        for (unsigned long k = 0; k < count && next < derivatives.GetSize(); ++k, ++next) {
            GkVector3d v = derivatives[next];
            if (k == 0)
                d1 = v;
            else if (k == 1) {
                // The second vector keeps its direction but gets the length 4.5 |d1|² / |v|, so a
                // longer handle means a smaller derivative. With |d1| = 3 and |v| = 9 the result
                // has length 4.5. Near-zero vectors are left alone to avoid dividing by zero.
                const double l = v.Length();
                if (l > 1e-12)
                    v = (4.5 * d1.LengthSquared() / (l * l)) * v;
            } else if (k > 2) {
                // Entries past the third are dropped, but the loop still advances next, which
                // keeps later stations aligned with their own derivatives.
                continue;
            }
            list.Add(v);
        }
        if (list.GetSize() > largest)
            largest = list.GetSize();
        box.AddPoint3d(positions[e]);
        stations.list.Add(GkBlendPoint(positions[e], list, list.GetSize(), nullptr, 1.0, 0.0, 0.0));
    }
    // One station cannot span a curve, so this counts as success and stores nothing.
    if (stations.list.GetSize() <= 1)
        return 1000;
    GkBlendCurve blend(GK_BLEND_CURVE_BLEND_THROUGH, stations.list, largest, 1.0, 3, 0.0, 0, 0, 0);
    // The second long value selects the parameterization, with 0 when absent. It is range-checked
    // before the cast to the enum.
    const long code = m_longData.GetSize() > 1 ? m_longData[1] : 0;
    if (code < GK_PARAM_CHORD_LENGTH || code > GK_PARAM_UNIFORM)
        GKSK_FAIL(1001);
    blend.SetParameterization((GkCurveParameterizationType)code);
    // The tolerance follows the size of the anchors' box: a diagonal of 9 gives 1e-5. Adding 1
    // keeps it above zero when the anchors coincide.
    blend.SetAccuracy(1e-6 * ((box.GetMax() - box.GetMin()).Length() + 1.0));
    blend.SetFairBlend(0);
    GkBSplineCurve* curve = nullptr;
    const long status = blend.CreateBlendCurve(context, 0.0, curve);
    if (status != 1000) {
        delete curve;
        GKSK_FAIL(status);
    }
    if (curve)
        my_Store(curve, 1);
    return 1000;
}

// Takes two positions, or four once the handles exist, and returns success without a curve for
// other sizes. It reads both neighbours at the joints, blends between them and then places the two
// handles from the result.
long GkSketchCurve::my_Connector(const GkContext& context, GkTA<GkVector3d>& positions)
{
    const unsigned long n = positions.GetSize();
    if (n != 2 && n != 4)
        return 1000;
    double tp = 0.0, tn = 0.0;
    int atEnd = 0, atStart = 0;
    GkSketchCurve* previous = GetPreviousSketchCurve(tp, atEnd);
    GkSketchCurve* following = GetNextSketchCurve(tn, atStart);
    long status = 1000;
    // A blend needs geometry on both sides. Without it a straight segment is made, unless the two
    // positions coincide.
    if (!previous || !previous->m_curve || !following || !following->m_curve) {
        if (positions[0].DistanceBetween(positions[1]) <= 1e-12)
            return 1000;
        GkBSplineCurve* line = nullptr;
        status = GkBSplineCurve::CreateLineSegment(context, 3, positions[0], positions[1], line, 1);
        if (status != 1000) {
            delete line;
            GKSK_FAIL(status);
        }
        if (line)
            my_Store(line, 1);
        return 1000;
    }
    // Slot 0 receives the position and slots 1 to 3 the derivatives, hence four slots for order 3.
    GkVector3d pv[4], qv[4];
    if ((status = previous->m_curve->Evaluate(tp, 3, 1, pv)) != 1000)
        GKSK_FAIL(status);
    if ((status = following->m_curve->Evaluate(tn, 3, 1, qv)) != 1000)
        GKSK_FAIL(status);
    const double a = atEnd == 1 ? 1.0 : -1.0;
    const double b = atStart == 1 ? 1.0 : -1.0;
    GkTA<GkVector3d> start(0, nullptr, 0), end(0, nullptr, 0);
    for (int k = 1; k <= 3; ++k) {
        start.Add(a * pv[k]);
        end.Add(b * qv[k]);
    }
    // Absent values fall back to 0, meaning no derivatives are matched and the magnitude is zero.
    const long startCount = m_longData.GetSize() > 1 ? m_longData[1] : 0;
    const long endCount = m_longData.GetSize() > 2 ? m_longData[2] : 0;
    const double startMagnitude = m_doubleData.GetSize() > 0 ? m_doubleData[0] : 0.0;
    const double endMagnitude = m_doubleData.GetSize() > 1 ? m_doubleData[1] : 0.0;
    // The derivative counts index the three derivatives taken above.
    const unsigned long c0 = startCount < 0 ? 0 : startCount > 3 ? 3 : (unsigned long)startCount;
    const unsigned long c1 = endCount < 0 ? 0 : endCount > 3 ? 3 : (unsigned long)endCount;
    my_Stations stations(context);
    stations.list.Add(GkBlendPoint(pv[0], start, c0, nullptr, startMagnitude, 0.0, 0.0));
    stations.list.Add(GkBlendPoint(qv[0], end, c1, nullptr, endMagnitude, 0.0, 0.0));
    GkBlendCurve blend(GK_BLEND_CURVE_BLEND_THROUGH, stations.list, c0 > c1 ? c0 : c1, 1.0, 3, 0.0, 0, 0, 0);
    blend.SetAccuracy(1e-6 * (pv[0].GetMaxDimension() + 1.0));
    blend.SetFairBlend(m_longData.GetSize() ? (int)m_longData[0] : 0);
    GkBSplineCurve* curve = nullptr;
    status = blend.CreateBlendCurve(context, pv[0].DistanceBetween(qv[0]), curve);
    if (status != 1000) {
        delete curve;
        GKSK_FAIL(status);
    }
    if (!curve)
        return 1000;
    const GkExtent1d natural = curve->GetNaturalInterval();
    GkVector3d s[2], e[2];
    // The short-circuit leaves status holding the code of the call that failed. The curve is not
    // stored yet, so it must be deleted here.
    if ((status = curve->Evaluate(natural.GetMin(), 1, 1, s)) != 1000 ||
        (status = curve->Evaluate(natural.GetMax(), 1, 1, e)) != 1000) {
        delete curve;
        GKSK_FAIL(status);
    }
    // Handles lie along the end tangents: a magnitude of 1.75 and a tangent of (2, 0, 0) put the
    // first one 1 unit from the start. The second steps backwards from the end.
    const GkVector3d h1 = s[0] + (startMagnitude / 3.5) * s[1];
    const GkVector3d h2 = e[0] - (endMagnitude / 3.5) * e[1];
    if (n == 2) {
        // Each connector handle is linked to this curve once: inserting it
        // links both sides.
        const GkVector3d place[2] = {h1, h2};
        // Inserting at 1 and then 2 gives the order start, first handle, second handle, end, which
        // the four-position branch relies on. Without an executive no handles are made, but the
        // curve is still stored.
        for (int k = 0; k < 2; ++k) {
            GkSketchPoint* handle = m_executive ? new (m_executive) GkSketchPoint(m_executive) : nullptr;
            if (!handle)
                continue;
            handle->SetPoint(place[k], 0);
            handle->m_pointType = GK_SPT_ON_CURVE;
            InsertSketchPoint(handle, (unsigned long)k + 1);
        }
    } else {
        m_points[1]->SetPoint(h1, 0);
        m_points[2]->SetPoint(h2, 0);
    }
    my_Store(curve, 1);
    return 1000;
}
