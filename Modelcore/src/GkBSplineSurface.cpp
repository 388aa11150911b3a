#include "GkBSplineSurface.h"

#include "gkos_error.h"
#include "gkos_memory.h"
#include "my_nurbs_srf.h"

#include <cstdint>

namespace {

// Calls of EvaluatePoint, for the escape poll.
uint32_t s_ulEvaluatePointCounter = 0;

} // namespace

GkBSplineSurface::GkBSplineSurface(void* record, int borrowed)
    : m_pRecord(record), m_bBorrowed(borrowed), m_eForm(GK_BSPLINE_SURFACE_FORM_GENERAL)
{
    GK_ASSERT(record != nullptr);
}

GkBSplineSurface::~GkBSplineSurface()
{
    if (m_pRecord && !m_bBorrowed)
        gkos_Free(m_pRecord, GetMemPool());
    m_pRecord = nullptr;
}

GkExtent2d GkBSplineSurface::GetNaturalUVDomain() const
{
    qd_surface const* s = static_cast<qd_surface const*>(m_pRecord);
    if (!s || !s->knotvector_u || !s->knotvector_v || !s->knotvector_u->knots || !s->knotvector_v->knots ||
        s->knotvector_u->last < 0 || s->knotvector_v->last < 0) {
        GK_REPORT(1001);
        return GkExtent2d(GkVector2d(0.0, 0.0));
    }
    double const* U = s->knotvector_u->knots;
    double const* V = s->knotvector_v->knots;
    return GkExtent2d(GkVector2d(U[0], V[0]), GkVector2d(U[s->knotvector_u->last], V[s->knotvector_v->last]));
}

long GkBSplineSurface::EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const
{
    if (++s_ulEvaluatePointCounter % 10000 == 0 && gkos_ExcapeCallback()) {
        GK_REPORT(1001);
        return 1001;
    }
    qd_surface const* s = static_cast<qd_surface const*>(m_pRecord);
    qd_point p = {0.0, 0.0, 0.0};
    short failed = 1;
    if (s && m_eForm == GK_BSPLINE_SURFACE_FORM_POWER_BASIS) {
        failed = my_N_splevn(s, uv.x, uv.y, &p);
    } else if (s) {
        // The evaluator does not clamp: a parameter even slightly outside
        // the knot range would extrapolate the first or last span.
        GkVector2d const at = GetNaturalUVDomain().ClampPoint2d(uv);
        failed = my_N_surevn(s, at.x, at.y, 1, 1, &p);
    }
    if (failed) {
        GK_REPORT(1001);
        return 1001;
    }
    point.Set(p.x, p.y, p.z);
    return 1000;
}
