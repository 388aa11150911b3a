// Tangent fields along curves on surfaces.

#include "GkTangentField.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkSurface.h"

#include <cmath>

// Only reports; the caller still has to return the code itself. As a macro it records the line
// where it is used.
#define FIELD_REPORT(code) gkos_ErrorMessage((long)(code), "GkTangentField", __LINE__, (unsigned short const*)0)

// The curve and surface are referenced, not copied, so they must outlive the field. The const is
// cast away because the base takes plain references.
GkTangentField::GkTangentField(const GkCurve& uvCurve, const GkSurface& surface, GkTangentDirType kind,
                               GkVector3d start, GkVector3d end, const GkExtent2d* uvDomain)
    : GkCrvOnSurf(const_cast<GkCurve&>(uvCurve), const_cast<GkSurface&>(surface), uvDomain, 0), m_eKind(kind),
      m_vStart(start), m_vEnd(end)
{
}

GkTangentField::~GkTangentField()
{
    // The base only references the two (ownership 0) and never touches them
    // while it is destroyed.
    delete m_pMadeUVCurve;
    delete m_pMadeSurface;
}

void GkTangentField::Dump() const
{
    gkos_WriteBuffer("GkTangentField Dump\n");
}

// Blends the start and end vectors along the curve and projects the blend into the surface's
// tangent plane. At the two ends the given vectors come back unchanged, without projection, and
// the surface is not evaluated.
long GkTangentField::EvaluatePoint(double t, GkVector3d& vector) const
{
    GkExtent1d const I = GetNaturalInterval();
    if (t < I.GetMin() + 1e-8 + 1e-12) {
        vector = m_vStart;
        return 1000;
    }
    if (t >= I.GetMax()) {
        vector = m_vEnd;
        return 1000;
    }
    double const s = (t - I.GetMin()) / (I.GetMax() - I.GetMin());
    // The weight of the start vector falls from 1 to 0 along half a cosine wave, level at both
    // ends. At a quarter of the way it is about 0.854, at the middle 0.5.
    double const w = 0.5 + 0.5 * cos(3.14159265358979323846 * s);
    GkVector3d const blend = m_vStart * w + m_vEnd * (1.0 - w);
    GkVector3d uv;
    long status = m_pUVCurve->EvaluatePoint(t, uv);
    if (status != 1000) {
        FIELD_REPORT(status);
        return status;
    }
    GkVector3d N;
    status = m_pSurface->EvaluateNormal(GkVector2d(uv.x, uv.y), 1, 1, N);
    if (status != 1000) {
        FIELD_REPORT(status);
        return status;
    }
    vector = blend.ProjectToPlane(N);
    return 1000;
}

// Gives the vector and at most its first derivative, so out needs derivatives + 1 entries. The
// derivative is a difference over a step of 1e-6, not an exact one.
long GkTangentField::Evaluate(double t, unsigned long derivatives, int, GkVector3d* out) const
{
    if (derivatives >= 2) {
        FIELD_REPORT(1001);
        return 1001;
    }
    long status = EvaluatePoint(t, out[0]);
    if (status != 1000) {
        FIELD_REPORT(status);
        return status;
    }
    if (derivatives == 0)
        return 1000;
    double const h = 1e-6;
    GkVector3d other;
    // Steps forward while that stays inside the interval, otherwise back. On 0..1 at t = 1 the
    // second sample is at 0.999999, and the minus sign turns the difference round so that it still
    // points along increasing t.
    if (GetNaturalInterval().GetMax() > t + h) {
        status = EvaluatePoint(t + h, other);
        if (status == 1000)
            out[1] = (other - out[0]) / h;
    } else {
        status = EvaluatePoint(t - h, other);
        if (status == 1000)
            out[1] = -((other - out[0]) / h);
    }
    if (status != 1000) {
        FIELD_REPORT(status);
        return status;
    }
    return 1000;
}

void GkTangentField::Draw() const
{
    GkExtent1d const I = GetNaturalInterval();
    for (double s = 0.0; s <= 1.0; s += 0.1) {
        double const t = I.Evaluate(s);
        GkVector3d anchor, vector;
        // The base's version gives the point on the surface. The unqualified call below gives this
        // class's vector, which is drawn from that point.
        if (GkCrvOnSurf::EvaluatePoint(t, anchor) != 1000)
            continue;
        if (EvaluatePoint(t, vector) != 1000)
            continue;
        vector.Draw(&anchor);
    }
}

// Makes its own surface for the field: a ruled one between curve and a moved copy of it, with a
// straight UV line along its low x side. The field is written only on success.
long GkTangentField::CreateFromVectors(const GkContext& context, GkBSplineCurve& curve, GkVector3d& start,
                                       GkVector3d& end, GkTangentField*& field)
{
    double const L = start.Length();
    GkVector3d e = end;
    long status = e.Unitize();
    if (status != 1000) {
        FIELD_REPORT(status);
        return status;
    }
    // Gives the end direction the length of start: with start (2,0,0) and end (0,5,0), e is
    // (0,2,0). It serves only to place the moved curve; the field itself is given the original
    // end.
    e = e * L;
    GkBSplineCurve* moved = nullptr;
    status = curve.CreateByScaleTransRot(context, start, e, GkVector3d(0.0, 0.0, 0.0), GkVector3d(1.0, 0.0, 0.0), 0.0,
                                         1, moved);
    if (status != 1000) {
        FIELD_REPORT(status);
        return status;
    }
    if (!moved) {
        FIELD_REPORT(1006);
        return 1006;
    }
    GkBSplineSurface* ruled = nullptr;
    status = GkBSplineSurface::CreateRuledSurfaceSafe(context, curve, *moved, (GkSurfParamType)0, ruled);
    // Needed only to build the ruled surface, and freed before the status check so that success
    // and failure both pass here.
    delete moved;
    if (status != 1000) {
        FIELD_REPORT(status);
        return status;
    }
    if (!ruled) {
        FIELD_REPORT(1006);
        return 1006;
    }
    GkExtent2d const D = ruled->GetNaturalUVDomain();
    GkVector2d const a = D.Evaluate(0.0, 0.0);
    GkVector2d const b = D.Evaluate(0.0, 1.0);
    GkBSplineCurve* line = nullptr;
    status = GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(a.x, a.y, 0.0), GkVector3d(b.x, b.y, 0.0), line, 0);
    if (status != 1000) {
        FIELD_REPORT(status);
        delete ruled;
        return status;
    }
    if (!line) {
        FIELD_REPORT(1006);
        delete ruled;
        return 1006;
    }
    GkTangentField* made = new (context) GkTangentField(*line, *ruled, 1, start, end, nullptr);
    if (!made) {
        FIELD_REPORT(1006);
        // Until the field exists, the line and the surface still belong to this method, so each
        // failure path deletes what has been made so far.
        delete line;
        delete ruled;
        return 1006;
    }
    // Made here and referenced by nothing else: the field frees them. A copy
    // of the field (a plain curve on surface) references them as well and
    // must not outlive it.
    made->m_pMadeUVCurve = line;
    made->m_pMadeSurface = ruled;
    field = made;
    return 1000;
}

// Takes the end vectors from the first derivatives of two other curves. In contrast to
// CreateFromVectors, the UV curve and surface stay the caller's and must outlive the field.
long GkTangentField::Create(const GkContext& context, const GkCurve&, const GkBSplineCurve& uvCurve,
                            const GkSurface& surface, const GkCurve& startCurve, double startT, int startSense,
                            const GkCurve& endCurve, double endT, int endSense, GkTangentField*& field)
{
    GkVector3d d[2];
    long status = startCurve.Evaluate(startT, 1, 1, d);
    if (status != 1000) {
        FIELD_REPORT(status);
        return status;
    }
    // Sense 2 means the curve is run backwards, so a derivative of (1,0,0) becomes (-1,0,0). The
    // length is kept as it is, so a faster curve weighs more in the blend.
    GkVector3d const A = startSense == 2 ? -d[1] : d[1];
    status = endCurve.Evaluate(endT, 1, 1, d);
    if (status != 1000) {
        FIELD_REPORT(status);
        return status;
    }
    GkVector3d const B = endSense == 2 ? -d[1] : d[1];
    GkTangentField* made = new (context) GkTangentField(uvCurve, surface, 1, A, B, nullptr);
    if (!made) {
        FIELD_REPORT(1006);
        return 1006;
    }
    field = made;
    return 1000;
}
