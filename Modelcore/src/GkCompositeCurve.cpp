// Composite curves: chains of owned curve segments.

#include "GkCompositeCurve.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "gkos_memory.h"
#include "gkgu_tsect.h"
#include "GkSolutionArray.h"
#include "gkos_math.h"

#include <cstdio>

#define COMPOSITE_REPORT(code) gkos_ErrorMessage((long)(code), "GkCompositeCurve", __LINE__, (unsigned short const*)0)
#define NOT_BUILT (COMPOSITE_REPORT(1001), 1001L)

GkCompositeCurve::GkCompositeCurve(unsigned long dimension, const GkTA<GkCurve*>& curves, int closed,
                                   const GkTA<int>* sameSenses, const GkTA<double>* breaks)
    : GkCurve(dimension), m_lNumSegments(0), m_pSegments(nullptr), m_bClosed(closed)
{
    unsigned long const n = curves.GetSize();
    if (n == 0)
        return;
    m_pSegments = static_cast<GkCompositeCurveSegment*>(gkos_Calloc(n, sizeof(GkCompositeCurveSegment), GetMemPool()));
    if (!m_pSegments)
        return;
    m_lNumSegments = n;
    for (unsigned long i = 0; i < n; ++i)
        m_pSegments[i] = GkCompositeCurveSegment(curves[i], sameSenses ? (*sameSenses)[i] : 1, 0.0, 0.0);
    if (breaks) {
        double running = closed ? (*breaks)[n - 1] : 1e20;
        for (unsigned long i = 0; i < n; ++i) {
            m_pSegments[i].m_dStartBreak = running;
            running = (*breaks)[i];
            m_pSegments[i].m_dEndBreak = (*breaks)[i];
        }
    }
}

GkCompositeCurve::~GkCompositeCurve()
{
    for (unsigned long i = 0; i < m_lNumSegments; ++i)
        if (m_pSegments[i].m_pCurve)
            delete m_pSegments[i].m_pCurve;
    if (m_pSegments)
        gkos_Free(m_pSegments, GetMemPool());
    m_pSegments = nullptr;
    m_lNumSegments = 0;
}

void GkCompositeCurve::Dump() const
{
    char line[256];
    snprintf(line, sizeof line, "GkCompositeCurve  Num Segments = %ld, Closed =%ld\n", (long)m_lNumSegments,
             (long)m_bClosed);
    gkos_WriteBuffer(line);
    for (unsigned long i = 0; i < m_lNumSegments; ++i) {
        snprintf(line, sizeof line, "     Curve[%ld]=0x,  Same Sense=%ld\n", (long)i, (long)m_pSegments[i].m_bSameSense);
        gkos_WriteBuffer(line);
        if (m_pSegments[i].m_pCurve)
            m_pSegments[i].m_pCurve->Dump();
    }
}

GkCompositeCurveSegment* GkCompositeCurve::GetCurveSegment(unsigned long index) const
{
    if (index >= m_lNumSegments) {
        COMPOSITE_REPORT(1001);
        return nullptr;
    }
    return &m_pSegments[index];
}

long GkCompositeCurve::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    // Every segment is moved; a segment that refuses does not stop the rest.
    for (unsigned long i = 0; i < m_lNumSegments; ++i)
        if (m_pSegments[i].m_pCurve)
            m_pSegments[i].m_pCurve->Transform(placement, scale);
    return 1000;
}

void GkCompositeCurve::Draw() const
{
    for (unsigned long i = 0; i < m_lNumSegments; ++i)
        if (m_pSegments[i].m_pCurve)
            m_pSegments[i].m_pCurve->DrawWDeriv(m_pSegments[i].m_pCurve->GetNaturalInterval(), 0);
}

long GkCompositeCurve::GetCanonical(unsigned long& dimension, GkTA<GkCurve*>& curves, int& closed,
                                    GkTA<int>* sameSenses) const
{
    dimension = GetDim();
    closed = m_bClosed;
    curves.ReSet();
    if (sameSenses)
        sameSenses->ReSet();
    for (unsigned long i = 0; i < m_lNumSegments; ++i) {
        curves.Add(m_pSegments[i].m_pCurve);
        if (sameSenses)
            sameSenses->Add(m_pSegments[i].m_bSameSense);
    }
    return 1000;
}

long GkCompositeCurve::AddCurve(GkCurve* curve, int sameSense, int atFront, int setClosed)
{
    unsigned long dimension = 0;
    int closed = 0;
    GkTA<GkCurve*> curves(0, nullptr, 0);
    GkTA<int> senses(0, nullptr, 0);
    long status = GetCanonical(dimension, curves, closed, &senses);
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        return status;
    }
    if (atFront) {
        curves.InsertAt(0, curve, 1);
        senses.InsertAt(0, sameSense, 1);
    } else {
        curves.Add(curve);
        senses.Add(sameSense);
    }
    const unsigned long n = curves.GetSize();
    GkCompositeCurveSegment* records =
        static_cast<GkCompositeCurveSegment*>(gkos_Calloc(n, sizeof(GkCompositeCurveSegment), GetMemPool()));
    if (!records) {
        COMPOSITE_REPORT(1002);
        return 1002;
    }
    for (unsigned long i = 0; i < n; ++i)
        records[i] = GkCompositeCurveSegment(curves[i], senses[i], 0.0, 0.0);
    if (m_pSegments)
        gkos_Free(m_pSegments, GetMemPool());
    m_pSegments = records;
    m_lNumSegments = n;
    if (setClosed)
        m_bClosed = 1;
    return 1000;
}

long GkCompositeCurve::MakeCompositeNurb(const GkContext& context, GkBSplineCurve*& result) const
{
    result = nullptr;
    GkTA<GkBSplineCurve*> curves(context);
    GkTA<int> senses(context);
    for (unsigned long i = 0; i < m_lNumSegments; ++i) {
        GkCurve* c = m_pSegments[i].m_pCurve;
        curves.Add(c && c->IsKindOf(14033) ? static_cast<GkBSplineCurve*>(c) : nullptr);
        senses.Add(m_pSegments[i].m_bSameSense);
    }
    long status = GkBSplineCurve::CreateByJoining(context, curves, &senses, result);
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        return status;
    }
    if (!result) {
        COMPOSITE_REPORT(1006);
        return 1006;
    }
    return 1000;
}

namespace {

// Turns the current chain into composites: one per run of items whose gaps
// stay within the search radius; gaps of the bridging band get a line.
long my_flush_curve(const GkContext& context, GkCurveItem& head, double R, double B, double D, double E,
                    GkTA<GkCompositeCurve*>& composites)
{
    GkTA<GkCurve*> curves(context);
    GkTA<int> senses(context);
    GkTA<double> breaks(context);
    GkCurveItem* first = nullptr;
    long result = 1000;
    for (GkCurveItem* item = head.m_pNext; item; item = item->m_pNext) {
        if (!first)
            first = item;
        curves.Add(item->m_pCurve);
        senses.Add(item->m_bSameSense);
        GkCurveItem* partner = item->m_pNext;
        int closed = 0;
        const bool ends = item->m_dGap > R;
        if (ends) {
            if (item == first) {
                const double length = item->m_pCurve->ApproximateLength(item->m_pCurve->GetNaturalInterval(), 5);
                if (length < B) {
                    curves.ReSet();
                    senses.ReSet();
                    breaks.ReSet();
                    first = nullptr;
                    continue;
                }
                breaks.Add(item->m_dGap);
            }
            const double back = item->m_vEnd.DistanceBetween(first->m_vStart);
            if (back < R) {
                item->m_dGap = back;
                partner = first;
                closed = 1;
            } else {
                partner = nullptr;
            }
        }
        const double g = item->m_dGap;
        if (partner && D <= g && g < E) {
            GkBSplineCurve* line = nullptr;
            long status = GkBSplineCurve::CreateLineSegment(context, 3, item->m_vEnd, partner->m_vStart, line, 0);
            if (status == 1000 && line) {
                breaks.Add(0.0);
                curves.Add(line);
                senses.Add(1);
                breaks.Add(0.0);
            } else {
                COMPOSITE_REPORT(status == 1000 ? 1006 : status);
                result = status == 1000 ? 1006 : status;
                breaks.Add(g);
            }
        } else {
            breaks.Add(g);
        }
        if (ends) {
            GkCompositeCurve* composite = new (context) GkCompositeCurve(3, curves, closed, &senses, &breaks);
            composites.Add(composite);
            curves.ReSet();
            senses.ReSet();
            breaks.ReSet();
            first = nullptr;
        }
    }
    head.m_pNext = nullptr;
    return result;
}

}  // namespace

long GkCompositeCurve::BuildCompositesFromCurves(const GkContext& context, const GkTA<GkBSplineCurve*>& curves,
                                                 int flag, double tolerance, double joinTolerance, double limit2,
                                                 double limit3, double limit4, double limit5,
                                                 GkTA<GkCompositeCurve*>& composites)
{
    (void)flag;
    (void)tolerance;
    const double limits[5] = {joinTolerance, limit2, limit3, limit4, limit5};
    double R = 0;
    for (double l : limits)
        if (l > 0)
            R = l;
    composites.ReSet();
    const unsigned long n = curves.GetSize();
    if (n == 0)
        return 1000;
    GkCurveItem* items = static_cast<GkCurveItem*>(gkos_Calloc(n, sizeof(GkCurveItem), context.GetMemPool()));
    if (!items) {
        COMPOSITE_REPORT(1002);
        return 1002;
    }
    for (unsigned long i = 0; i < n; ++i) {
        GkCurveItem& it = items[i];
        it.m_pCurve = curves[i];
        it.m_bSameSense = 1;
        it.m_vStart = GkVector3d(0, 0, 0);
        it.m_vEnd = GkVector3d(0, 0, 0);
        it.m_pNext = nullptr;
        it.m_dGap = 1e20;
        it.m_bUsed = 0;
        if (it.m_pCurve)
            it.m_pCurve->GetEnds(it.m_vStart, it.m_vEnd, nullptr, nullptr);
        else
            it.m_bUsed = 1;  // nothing to chain
    }
    GkCurveItem head{};
    head.m_pNext = nullptr;
    long result = 1000;
    auto start_chain = [&](GkCurveItem*& front, GkCurveItem*& back) {
        for (unsigned long i = 0; i < n; ++i)
            if (!items[i].m_bUsed) {
                head.m_pNext = &items[i];
                items[i].m_bUsed = 1;
                front = back = &items[i];
                return true;
            }
        return false;
    };
    GkCurveItem *front = nullptr, *back = nullptr;
    bool atBack = true;
    bool going = start_chain(front, back);
    while (going) {
        double best = 1e20;
        GkCurveItem* candidate = nullptr;
        int reverse = 0;
        for (unsigned long i = 0; i < n; ++i) {
            GkCurveItem& it = items[i];
            if (it.m_bUsed)
                continue;
            double d1, d2;
            int r1, r2;
            if (atBack) {
                d1 = it.m_vStart.DistanceBetween(back->m_vEnd);
                r1 = 0;
                d2 = it.m_vEnd.DistanceBetween(back->m_vEnd);
                r2 = 1;
            } else {
                d1 = it.m_vStart.DistanceBetween(front->m_vStart);
                r1 = 1;
                d2 = it.m_vEnd.DistanceBetween(front->m_vStart);
                r2 = 0;
            }
            if (d1 < best) {
                best = d1;
                candidate = &it;
                reverse = r1;
            }
            if (d2 < best) {
                best = d2;
                candidate = &it;
                reverse = r2;
            }
        }
        if (best > R)
            candidate = nullptr;
        if (!candidate) {
            if (atBack) {
                atBack = false;
                continue;
            }
            long status = my_flush_curve(context, head, R, joinTolerance, limit3, limit4, composites);
            if (status != 1000)
                result = status;
            atBack = true;
            going = start_chain(front, back);
            continue;
        }
        if (reverse) {
            candidate->m_bSameSense = 0;
            GkVector3d t = candidate->m_vStart;
            candidate->m_vStart = candidate->m_vEnd;
            candidate->m_vEnd = t;
        }
        candidate->m_bUsed = 1;
        if (atBack) {
            back->m_dGap = best;
            candidate->m_pNext = back->m_pNext;
            back->m_pNext = candidate;
            back = candidate;
        } else {
            candidate->m_dGap = best;
            candidate->m_pNext = head.m_pNext;
            head.m_pNext = candidate;
            front = candidate;
        }
    }
    gkos_Free(items, context.GetMemPool());
    return result;
}

namespace {

// The foot of a point on a curve (nearest point over its natural interval).
long my_foot_on_curve(const GkCurve& curve, const GkVector3d& point, GkVector3d& foot)
{
    GkSolutionArray solutions;
    long status = curve.GlobalPointSolve(curve.GetNaturalInterval(), (GkSolverOperationType)3, point, 1e-6, nullptr,
                                         nullptr, (GkSolutionRequestedType)0, solutions);
    if (status != 1000) {
        COMPOSITE_REPORT(status);
        return status;
    }
    if (solutions.GetSize() == 0) {
        COMPOSITE_REPORT(1001);
        return 1001;
    }
    status = curve.EvaluatePoint(solutions[0].m_sStart.m_dParameters[0], foot);
    if (status != 1000)
        COMPOSITE_REPORT(status);
    return status;
}

}  // namespace

long GkCompositeCurve::ComputeProjectedLoopOrientation(const GkTA<GkCurve*>& curves, const GkTA<int>& sameSenses,
                                                       const GkVector3d& normal, GkOrTy& orientation, GkExtent2d* box)
{
    const unsigned long count = curves.GetSize();
    if (count == 0) {
        COMPOSITE_REPORT(1001);
        return 1001;
    }
    const GkContext* ctx = curves[0] ? curves[0]->GetContext() : nullptr;
    auto array3 = [&]() { return ctx ? GkTA<GkVector3d>(*ctx) : GkTA<GkVector3d>(0, nullptr, 0); };
    GkTA<GkVector3d> polygon = array3();
    GkTA<GkVector3d> piece = array3();
    GkTA<GkCurve*> owner = ctx ? GkTA<GkCurve*>(*ctx) : GkTA<GkCurve*>(0, nullptr, 0);
    double angleTolerance = 100.0;
    for (int pass = 0; pass < 3; ++pass) {
        angleTolerance /= 10.0;
        polygon.ReSet();
        owner.ReSet();
        for (unsigned long i = 0; i < count; ++i) {
            const GkCurve* c = curves[i];
            if (!c)
                continue;
            const GkExtent1d interval = c->GetNaturalInterval();
            piece.ReSet();
            if (c->IsKindOf(14010)) {
                GkVector3d a, b;
                long status = c->EvaluatePoint(interval.GetMin(), a);
                if (status == 1000)
                    status = c->EvaluatePoint(interval.GetMax(), b);
                if (status != 1000) {
                    COMPOSITE_REPORT(status);
                    return status;
                }
                piece.Add(a);
                piece.Add(b);
            } else if (c->Tessellate(interval, 0.0, angleTolerance, 3, nullptr, &piece) != 1000) {
                piece.ReSet();
            }
            const unsigned long m = piece.GetSize();
            for (unsigned long k = 0; k < m; ++k) {
                const GkVector3d& p = sameSenses[i] == 1 ? piece[k] : piece[m - 1 - k];
                if (box)
                    box->AddPoint2d(GkVector2d(p.x, p.y));
                polygon.Add(p);
                owner.Add(const_cast<GkCurve*>(c));
            }
        }
        const unsigned long n = polygon.GetSize();
        if (n <= 3)
            gkos_ErrorMessage(1005L, "GkCompositeCurve", __LINE__, "GK_ASSERT");
        if (n < 2) {
            // nothing to measure: no turn, no area
            orientation = 2;
            continue;
        }
        double area = 0.0, turn = 0.0;
        GkVector3d q = polygon[n - 2], c = polygon[0];
        const GkCurve* qCurve = owner[n - 2];
        const GkVector3d origin(0.0, 0.0, 0.0);
        for (unsigned long k = 1; k < n; ++k) {
            const GkVector3d x = polygon[k];
            const GkCurve* xCurve = owner[k];
            GkVector3d incoming = c - q, outgoing = x - c;
            if (outgoing.LengthSquared() < 1e-12)
                continue;
            GkVector3d u, v;
            long status = gkgu_PointProjectToPlane(c, origin, normal, u);
            if (status == 1000)
                status = gkgu_PointProjectToPlane(x, origin, normal, v);
            if (status != 1000) {
                COMPOSITE_REPORT(status);
                return status;
            }
            if (u.LengthSquared() > 1e-24) {
                GkVector3d uh = u;
                if ((status = uh.Unitize()) != 1000) {
                    COMPOSITE_REPORT(status);
                    return status;
                }
                const double a = u.Length() * (v - v.Dot(uh) * uh).Length() / 2.0;
                area += (u * v).Dot(normal) < 0.0 ? -a : a;
            }
            double theta = 0.0;
            if ((status = normal.CCWAngleBetween(incoming, outgoing, theta)) != 1000) {
                COMPOSITE_REPORT(status);
                return status;
            }
            if (gkos_Fabs(theta) > 2.8797932657906435) {
                // a cusp: measure against the neighbouring curve, not the raw edge
                const bool shortOut = outgoing.LengthSquared() < incoming.LengthSquared();
                GkVector3d foot;
                status = shortOut ? my_foot_on_curve(*qCurve, x, foot) : my_foot_on_curve(*xCurve, q, foot);
                if (status != 1000)
                    return status;
                if (shortOut)
                    incoming = c - foot;
                else
                    outgoing = foot - c;
                if ((status = normal.CCWAngleBetween(incoming, outgoing, theta)) != 1000) {
                    COMPOSITE_REPORT(status);
                    return status;
                }
            }
            turn += theta;
            q = c;
            c = x;
            qCurve = xCurve;
        }
        if (area > 1e-8) {
            orientation = 1;
            if (turn >= 0.01)
                return 1000;
        } else if (area < -1e-8) {
            orientation = 2;
            if (turn <= 0.01)
                return 1000;
        } else {
            orientation = turn > 0.0 ? 1 : 2;
        }
    }
    return 1000;
}

long GkCompositeCurve::CreateOffsetsOfManyCurves(const GkContext&, const GkTA<GkCompositeCurve*>&,
                                                 const GkTA<unsigned long>&, double, const GkVector3d&,
                                                 GkOffsetCornerType, int, double, GkTA<GkBSplineCurve*>&)
{
    return NOT_BUILT;
}

long GkCompositeCurve::CreateTrimmedOffsets(const GkContext&, double, const GkVector3d&, GkOffsetCornerType,
                                            GkOffsetDirectionType, int, double, GkTA<GkBSplineCurve*>&) const
{
    return NOT_BUILT;
}

long GkCompositeCurve::CreateOffsetsOfCurve(const GkContext&, const GkBSplineCurve*, unsigned long, double,
                                            const GkVector3d&, int, double, GkTA<GkBSplineCurve*>&)
{
    return NOT_BUILT;
}

long GkCompositeCurve::IntersectAndTrimOffsets(const GkContext&, const GkTA<GkBSplineCurve*>&, double, double,
                                               const GkTA<GkBSplineCurve*>&, GkTA<GkBSplineCurve*>&)
{
    return NOT_BUILT;
}

// ---------------------------------------------------------------------------
// GkCompositeCurveRegion

GkCompositeCurveRegion::GkCompositeCurveRegion(const GkTA<unsigned long>& values,
                                               const GkTA<GkCompositeCurve*>& composites)
    : GkAObject(), m_aValues(0, nullptr, 0), m_aComposites(0, nullptr, 0)
{
    m_aValues.Append(values);
    m_aComposites.Append(composites);
}

GkCompositeCurveRegion::~GkCompositeCurveRegion() {}

void GkCompositeCurveRegion::Dump() const
{
    char line[128];
    snprintf(line, sizeof line, "GkCompositeCurveRegion  Num Composites = %ld\n", (long)m_aComposites.GetSize());
    gkos_WriteBuffer(line);
    for (unsigned long i = 0; i < m_aComposites.GetSize(); ++i)
        if (m_aComposites[i])
            m_aComposites[i]->Dump();
}

void GkCompositeCurveRegion::Draw() const
{
    for (unsigned long i = 0; i < m_aComposites.GetSize(); ++i)
        if (m_aComposites[i])
            m_aComposites[i]->Draw();
}

// ---------------------------------------------------------------------------
// GkOffsetMapAttribute

GkOffsetMapAttribute::GkOffsetMapAttribute(unsigned long attributeId, int kind, int side, unsigned long composite,
                                           unsigned long segmentA, unsigned long segmentB)
    : GkAttribute(attributeId, (GkAttributeBehaviorType)0), m_lKind(kind), m_lSide(side), m_lComposite(composite),
      m_lSegmentA(segmentA), m_lSegmentB(segmentB)
{
}

GkOffsetMapAttribute::GkOffsetMapAttribute(const GkOffsetMapAttribute& other)
    : GkAttribute(other), m_lKind(other.m_lKind), m_lSide(other.m_lSide), m_lComposite(other.m_lComposite),
      m_lSegmentA(other.m_lSegmentA), m_lSegmentB(other.m_lSegmentB)
{
}

GkOffsetMapAttribute::~GkOffsetMapAttribute() {}

void GkOffsetMapAttribute::Dump() const
{
    gkos_WriteBuffer("GkOffsetMapAttribute - ");
}

GkAttribute* GkOffsetMapAttribute::MakeCopy(const GkContext& context) const
{
    return new (context) GkOffsetMapAttribute(*this);
}
