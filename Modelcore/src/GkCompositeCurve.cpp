// Composite curves: chains of owned curve segments.

#include "GkCompositeCurve.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "gkos_memory.h"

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

long GkCompositeCurve::Transform(const GkAxis2Placement&, const GkVector3d*)
{
    return NOT_BUILT;
}

void GkCompositeCurve::Draw() const {}

long GkCompositeCurve::GetCanonical(unsigned long&, GkTA<GkCurve*>&, int&, GkTA<int>*) const
{
    return NOT_BUILT;
}

long GkCompositeCurve::AddCurve(GkCurve*, int, int, int)
{
    return NOT_BUILT;
}

long GkCompositeCurve::MakeCompositeNurb(const GkContext&, GkBSplineCurve*& result) const
{
    result = nullptr;
    return NOT_BUILT;
}

long GkCompositeCurve::BuildCompositesFromCurves(const GkContext&, const GkTA<GkBSplineCurve*>&, int, double, double,
                                                 double, double, double, double, GkTA<GkCompositeCurve*>&)
{
    return NOT_BUILT;
}

long GkCompositeCurve::ComputeProjectedLoopOrientation(const GkTA<GkCurve*>&, const GkTA<int>&, const GkVector3d&,
                                                       GkOrTy&, GkExtent2d*)
{
    return NOT_BUILT;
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
