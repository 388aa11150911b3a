// The B-spline surface object: its record and who owns it, construction,
// copies, notices, the canonical description and the expert accessors.

#include "GkBSplineSurface.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkOffsetSurface.h"
#include "GkSurfaceOffsetter.h"

#include "GkBSplineCurve.h"
#include "GkCone.h"
#include "GkConeNetInternal.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkSphere.h"
#include "GkSurfOfExtrusion.h"
#include "GkSurfOfRevolution.h"
#include "GkCutterSurface.h"
#include "GkTorus.h"
#include "GkPolarBox.h"
#include "GkPseudoBox.h"
#include "GkSurfaceReport.h"
#include "gkos_error.h"
#include "gkos_math.h"
#include "gkos_memory.h"
#include "my_nurbs.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_srf.h"
#include "my_nurbs_srf_edge.h"
#include "my_nurbs_srf_fill.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

// Whether a record would be taken by a copy of it (my_nurbs_srf.cpp),
// unreported.
bool my_nurb_surface_copyable(qd_surface const* source);
bool my_N_surder_first_checked(GkContext const* context, qd_surface const* surface);
short my_N_surder_first(GkContext const* context, qd_surface const* surface, double u, double v, short side_u,
                        short side_v, qd_point** out);
short my_N_surder_first_point(GkContext const* context, qd_surface const* surface, double u, double v, short side_u,
                              short side_v, qd_point** out, qd_point* point, bool& pointMade);
bool my_N_surder_first_point_fast(GkContext const* context, qd_surface const* surface, double u, double v,
                                  short side_u, short side_v, qd_point** out, qd_point* point);

long GkBSplineSurface::s_lSurfaceDrawingMode = 0;
long GkBSplineSurface::s_lNumUBetween = 4;
long GkBSplineSurface::s_lNumVBetween = 4;

namespace {

qd_surface* my_record(void* record)
{
    return static_cast<qd_surface*>(record);
}

// Deletes a temporary surface however the operation ends.
struct GkSurfaceDeleter {
    void operator()(GkBSplineSurface* surface) const { delete surface; }
};
typedef std::unique_ptr<GkBSplineSurface, GkSurfaceDeleter> GkSurfaceHolder;

// A growing array whose first N elements live inside it: the tables of the
// small nets made most often need no heap at all.
template <class T, unsigned long N> class my_SmallArray {
public:
    void push_back(const T& value)
    {
        if (m_lSize < N) {
            m_aInline[m_lSize] = value;
        } else {
            if (m_lSize == N)
                m_sHeap.assign(m_aInline, m_aInline + N);
            m_sHeap.push_back(value);
        }
        ++m_lSize;
    }
    unsigned long size() const { return m_lSize; }
    T* data() { return m_lSize > N ? m_sHeap.data() : m_aInline; }
    T& operator[](unsigned long i) { return data()[i]; }

private:
    T m_aInline[N];
    std::vector<T> m_sHeap;
    unsigned long m_lSize = 0;
};

} // namespace

// ---- construction ---------------------------------------------------------------

GkBSplineSurface::GkBSplineSurface()
    : m_pRecord(nullptr), m_bBorrowed(0), m_eKnotType(GK_KNOT_TYPE_GENERAL), m_eForm(GK_BSPLINE_SURFACE_FORM_GENERAL), m_bNetDue(0)
{
}

GkBSplineSurface::GkBSplineSurface(const GkBSplineSurface& other)
    : GkSurface(other), m_pRecord(nullptr), m_bBorrowed(0), m_eKnotType(other.m_eKnotType), m_eForm(other.m_eForm),
      m_bNetDue(0)
{
    // A surface that builds its net on demand is copied with its net.
    if (!other.m_pRecord)
        other.EnsureNet();
    if (other.m_pRecord)
        m_pRecord = my_allocate_and_copy_nurb_surface(my_record(other.m_pRecord), GetMemPool());
    Notify(GK_NOTIFY_CREATE, nullptr, nullptr);
}

GkBSplineSurface::GkBSplineSurface(const void* record)
    : m_pRecord(nullptr), m_bBorrowed(0), m_eKnotType(GK_KNOT_TYPE_GENERAL), m_eForm(GK_BSPLINE_SURFACE_FORM_GENERAL), m_bNetDue(0)
{
    GKBSURF_ASSERT(record != nullptr);
    if (record)
        m_pRecord = my_allocate_and_copy_nurb_surface(static_cast<const qd_surface*>(record), GetMemPool());
    Notify(GK_NOTIFY_CREATE, nullptr, nullptr);
}

GkBSplineSurface::GkBSplineSurface(void* record, int borrowed)
    : m_pRecord(record), m_bBorrowed(borrowed ? 1 : 0), m_eKnotType(GK_KNOT_TYPE_GENERAL),
      m_eForm(GK_BSPLINE_SURFACE_FORM_GENERAL), m_bNetDue(0)
{
    GKBSURF_ASSERT(record != nullptr);
    if (!m_bBorrowed)
        Notify(GK_NOTIFY_CREATE, nullptr, nullptr);
}

GkBSplineSurface::~GkBSplineSurface()
{
    // The destroyed notice goes out while the record still exists: its
    // receivers (caches, attributes) may read the surface one last time.
    if (!m_bBorrowed)
        Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
    if (m_pRecord && !m_bBorrowed)
        gkos_Free(m_pRecord, GetMemPool());
    m_pRecord = nullptr;
}

// ---- object protocol --------------------------------------------------------------

void GkBSplineSurface::Notify(GkNotifyOperation operation, void* first, void* second)
{
    if (operation == GK_NOTIFY_CREATE && m_pRecord) {
        qd_surface* s = my_record(m_pRecord);
        my_fixup_knotvector(s->knotvector_u, 1e-12);
        my_fixup_knotvector(s->knotvector_v, 1e-12);
    }
    GkSurface::Notify(operation, first, second);
}

long GkBSplineSurface::GetType() const
{
    return GK_TYPE_BSPLINE_SURFACE;
}

int GkBSplineSurface::IsKindOf(long id) const
{
    return id == GK_TYPE_BSPLINE_SURFACE ? 1 : GkSurface::IsKindOf(id);
}

void GkBSplineSurface::AssertValid() const
{
    if (!GetQdNurbPointer())
        GKBSURF_REPORT_TEXT(1005, "GK_ASSERT");
}

long GkBSplineSurface::Copy(const GkContext& context, GkSurface*& copy) const
{
    copy = new (context) GkBSplineSurface(*this);
    if (!copy) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long GkBSplineSurface::CopyAndAddAnalytics(const GkContext& context, GkSurface*& copy) const
{
    copy = nullptr;
    if (GetType() != GK_TYPE_BSPLINE_SURFACE) {
        long const status = Copy(context, copy);
        if (status != 1000)
            GKBSURF_REPORT(status);
        return status;
    }
    // A net that is an analytic surface is copied as that surface.
    {
        GkPlane* plane = nullptr;
        if (GkPlane::IsNurbSurfacePlane(context, this, plane, 1.0) && plane) {
            copy = plane;
            return 1000;
        }
        {
            // A net that is no cylinder has its end circles fitted once for
            // the cylinder's test and the cone's: nothing in between edits it.
            GkNetEndArcs arcs;
            GkCylinder* cylinder = nullptr;
            if (GkCylinder::IsNurbSurfaceCylinder(context, this, cylinder, 1.0) && cylinder) {
                copy = cylinder;
                return 1000;
            }
            GkCone* cone = nullptr;
            if (GkCone::IsNurbSurfaceCone(context, this, cone, 1.0) && cone) {
                copy = cone;
                return 1000;
            }
        }
        GkSphere* sphere = nullptr;
        if (GkSphere::IsNurbSurfaceSphere(context, this, sphere, 1.0) && sphere) {
            copy = sphere;
            return 1000;
        }
        GkSurfOfRevolution* revolution = nullptr;
        if (GkSurfOfRevolution::IsNurbSurfaceSurfOfRevolution(context, this, revolution, 1.0) && revolution) {
            copy = revolution;
            return 1000;
        }
        GkSurfOfExtrusion* extrusion = nullptr;
        if (GkSurfOfExtrusion::IsNurbSurfaceSurfOfExtrusion(context, this, extrusion, 1.0) && extrusion) {
            copy = extrusion;
            return 1000;
        }
    }
    copy = new (context) GkBSplineSurface(*this);
    if (!copy) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long GkBSplineSurface::OutputGraphics(unsigned long, void*, double, double, unsigned long, unsigned long, double,
                                      double) const
{
    return 1000;
}

void GkBSplineSurface::DrawUV(unsigned long, unsigned long) const {}

void GkBSplineSurface::Draw() const {}

void GkBSplineSurface::DrawPolygon() const
{
    unsigned long uDegree = 0, vDegree = 0;
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkBSplineSurfaceForm form = m_eForm;
    GkTA<unsigned long> uMult(0, nullptr, 0), vMult(0, nullptr, 0);
    GkTA<double> uKnots(0, nullptr, 0), vKnots(0, nullptr, 0), weights(0, nullptr, 0);
    GkKnotType knotType = (GkKnotType)m_eKnotType;
    if (GetCanonical(uDegree, vDegree, points, form, uMult, vMult, uKnots, vKnots, knotType, weights) != 1000)
        return;
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        points[i].Draw(nullptr);
}

void gksurf_SetDrawingMode(long mode)
{
    GkBSplineSurface::s_lSurfaceDrawingMode = mode;
}

void gksurf_SetUVHatchCount(long uCount, long vCount)
{
    GkBSplineSurface::s_lNumUBetween = uCount;
    GkBSplineSurface::s_lNumVBetween = vCount;
}

// ---- record access ------------------------------------------------------------------

long GkBSplineSurface::MakeNurb()
{
    if (m_pRecord)
        return 1000;
    GKBSURF_REPORT(1001);
    return 1001;
}

long GkBSplineSurface::BuildNet() const
{
    if (m_pRecord)
        return 1000;
    long status = const_cast<GkBSplineSurface*>(this)->MakeNurb();
    if (status == 1000 && !m_pRecord)
        status = 1001;
    if (status != 1000)
        GKBSURF_REPORT(status);
    return status;
}

void* GkBSplineSurface::my_DueRecord() const
{
    BuildNet();
    return m_pRecord;
}

void GkBSplineSurface::SetQdNurbPointer(void* record, int freeOld)
{
    if (freeOld && m_pRecord && !m_bBorrowed)
        gkos_Free(m_pRecord, GetMemPool());
    m_pRecord = record;
}

void GkBSplineSurface::SwapRecords(GkBSplineSurface& other)
{
    void* const record = m_pRecord;
    m_pRecord = other.m_pRecord;
    other.m_pRecord = record;
}

long GkBSplineSurface::SetFromQdNurbs(void* record)
{
    // The exchange hands the old record to a temporary that frees it: a
    // borrowed record is not this surface's to free.
    if (m_bBorrowed) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    GkContext const* context = GetContext();
    if (!context) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    GkSurfaceHolder fresh(new (*context) GkBSplineSurface(static_cast<const void*>(record)));
    if (!fresh || !fresh->m_pRecord) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    SwapRecords(*fresh);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

// ---- canonical description ------------------------------------------------------------

unsigned long GkBSplineSurface::GetDegree(GkSurfParamType direction) const
{
    if (EnsureNet() != 1000) {
        GKBSURF_REPORT(1001);
        return 0;
    }
    qd_surface const* s = my_record(m_pRecord);
    return (unsigned long)(direction == GK_SURF_PARAM_U ? s->degree_u : s->degree_v);
}

unsigned long GkBSplineSurface::GetNumberControlPoints(GkSurfParamType direction) const
{
    if (EnsureNet() != 1000 || !my_record(m_pRecord)->net) {
        GKBSURF_REPORT(1001);
        return 0;
    }
    qd_cnet const* net = my_record(m_pRecord)->net;
    return (unsigned long)((direction == GK_SURF_PARAM_U ? net->last_u : net->last_v) + 1);
}

unsigned long GkBSplineSurface::GetNumberNaturalKnots(GkSurfParamType direction) const
{
    if (EnsureNet() != 1000) {
        GKBSURF_REPORT(1001);
        return 0;
    }
    qd_surface const* s = my_record(m_pRecord);
    qd_knotvector const* kv = direction == GK_SURF_PARAM_U ? s->knotvector_u : s->knotvector_v;
    return kv ? (unsigned long)(kv->last + 1) : 0;
}

int GkBSplineSurface::IsRational() const
{
    if (EnsureNet() != 1000)
        return 0;
    qd_surface const* s = my_record(m_pRecord);
    if (!s->net || !s->net->rows || !s->net->rows[0])
        return 0;
    // A NaN weight is not the sentinel: it counts as rational.
    return !(s->net->rows[0][0].w == GK_NO_WEIGHT_SENTINEL) ? 1 : 0;
}

GkExtent2d GkBSplineSurface::GetNaturalUVDomain() const
{
    // The common case, a built record with both knot vectors, is taken first
    // and on its own: it calls nothing, so that it saves no registers either
    // (the rest, out of line, would make it). This runs on every evaluation.
    if (m_pRecord) {
        qd_knotvector const* ku = my_record(m_pRecord)->knotvector_u;
        qd_knotvector const* kv = my_record(m_pRecord)->knotvector_v;
        if (ku && kv && ku->knots && kv->knots && ku->last >= 0 && kv->last >= 0) {
            // Knots never decrease: the two corners need no ordering check.
            GkExtent2d domain(GkVector2d(ku->knots[0], kv->knots[0]));
            domain.AddPoint2d(GkVector2d(ku->knots[ku->last], kv->knots[kv->last]));
            return domain;
        }
    }
    auto const checked = [](const GkBSplineSurface* self) __attribute__((noinline)) -> GkExtent2d {
        self->EnsureNet();
        qd_surface const* s = my_record(self->m_pRecord);
        if (!s || !s->knotvector_u || !s->knotvector_v || !s->knotvector_u->knots || !s->knotvector_v->knots ||
            s->knotvector_u->last < 0 || s->knotvector_v->last < 0) {
            GKBSURF_REPORT(1001);
            return GkExtent2d(GkVector2d(0.0, 0.0));
        }
        double const* U = s->knotvector_u->knots;
        double const* V = s->knotvector_v->knots;
        GkExtent2d domain(GkVector2d(U[0], V[0]));
        domain.AddPoint2d(GkVector2d(U[s->knotvector_u->last], V[s->knotvector_v->last]));
        return domain;
    };
    return checked(this);
}

long GkBSplineSurface::GetKnots(GkSurfParamType direction, GkTA<double>& knots,
                                GkTA<unsigned long>* multiplicities) const
{
    // Emptied, not released: a caller's buffer (the edge splitter snaps to
    // the knots at every cut) serves again.
    knots.ReSet();
    if (multiplicities)
        multiplicities->ReSet();
    long status = EnsureNet();
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    qd_surface const* s = my_record(m_pRecord);
    status = my_get_knots(direction == GK_SURF_PARAM_U ? s->knotvector_u : s->knotvector_v, knots, multiplicities);
    if (status != 1000)
        GKBSURF_REPORT(status);
    return status;
}

long GkBSplineSurface::GetKnotsExpert(GkSurfParamType direction, unsigned long first, unsigned long last,
                                      double* knots) const
{
    long status = EnsureNet();
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    qd_surface const* s = my_record(m_pRecord);
    qd_knotvector const* kv = direction == GK_SURF_PARAM_U ? s->knotvector_u : s->knotvector_v;
    // A window outside the vector would read past it: refused, not copied.
    if (!kv || !kv->knots || kv->last < 0 || first > last || last > (unsigned long)kv->last || !knots) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    for (unsigned long i = first; i <= last; ++i)
        knots[i - first] = kv->knots[i];
    return 1000;
}

long GkBSplineSurface::GetControlPointsExpert(GkControlPointFormType form, unsigned long uFirst, unsigned long uLast,
                                              unsigned long vFirst, unsigned long vLast, unsigned long uStride,
                                              unsigned long vStride, double* points) const
{
    long status = EnsureNet();
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    qd_cnet const* net = my_record(m_pRecord)->net;
    if (!net || !net->rows || uFirst > uLast || vFirst > vLast || net->last_u < 0 || net->last_v < 0 ||
        uLast > (unsigned long)net->last_u || vLast > (unsigned long)net->last_v || !points) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    for (unsigned long i = uFirst; i <= uLast; ++i) {
        for (unsigned long j = vFirst; j <= vLast; ++j) {
            qd_cpoint const& p = net->rows[i][j];
            double* out = points + uStride * (i - uFirst) + vStride * (j - vFirst);
            // A non-rational point has weight 1: the sentinel is not a weight
            // to hand out or divide by.
            int const weighted = !(p.w == GK_NO_WEIGHT_SENTINEL);
            double const w = weighted ? p.w : 1.0;
            switch (form) {
            case GK_POINT_FORM_HOMOGENEOUS:
                out[0] = p.x;
                out[1] = p.y;
                out[2] = p.z;
                out[3] = w;
                break;
            case GK_POINT_FORM_EUCLIDEAN_WEIGHT:
                out[0] = p.x / w;
                out[1] = p.y / w;
                out[2] = p.z / w;
                out[3] = w;
                break;
            default:
                out[0] = p.x / w;
                out[1] = p.y / w;
                out[2] = p.z / w;
                break;
            }
        }
    }
    return 1000;
}

long GkBSplineSurface::GetControlPoint(GkControlPointFormType form, unsigned long i, unsigned long j,
                                       GkVector3d& point, double& weight) const
{
    double values[4] = {0.0, 0.0, 0.0, 1.0};
    long const status = GetControlPointsExpert(form, i, i, j, j, 0, 0, values);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    point.Set(values[0], values[1], values[2]);
    weight = form == GK_POINT_FORM_EUCLIDEAN ? 1.0 : values[3];
    return 1000;
}

long GkBSplineSurface::GetCanonical(unsigned long& uDegree, unsigned long& vDegree, GkTA<GkVector3d>& points,
                                    GkBSplineSurfaceForm& form, GkTA<unsigned long>& uMultiplicities,
                                    GkTA<unsigned long>& vMultiplicities, GkTA<double>& uKnots, GkTA<double>& vKnots,
                                    GkKnotType& knotType, GkTA<double>& weights) const
{
    long status = EnsureNet();
    AssertValid();
    if (status != 1000 || !my_record(m_pRecord)->net) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    qd_surface const* s = my_record(m_pRecord);
    uDegree = (unsigned long)s->degree_u;
    vDegree = (unsigned long)s->degree_v;
    status = my_get_knots(s->knotvector_u, uKnots, &uMultiplicities);
    if (status == 1000)
        status = my_get_knots(s->knotvector_v, vKnots, &vMultiplicities);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    knotType = (GkKnotType)m_eKnotType;
    form = m_eForm;
    unsigned long const nu = (unsigned long)(s->net->last_u + 1);
    unsigned long const nv = (unsigned long)(s->net->last_v + 1);
    points.RemoveAll();
    weights.RemoveAll();
    points.SetSize(nu * nv);
    weights.SetSize(nu * nv);
    int weighted = 0;
    for (unsigned long i = 0; i < nu; ++i) {
        for (unsigned long j = 0; j < nv; ++j) {
            qd_cpoint const& p = s->net->rows[i][j];
            GkVector3d e(p.x, p.y, p.z);
            if (!(p.w == GK_NO_WEIGHT_SENTINEL)) {
                weights[i * nv + j] = p.w;
                e.Set(p.x / p.w, p.y / p.w, p.z / p.w);
                weighted = 1;
            } else {
                weights[i * nv + j] = 1.0;
            }
            points[i * nv + j] = e;
        }
    }
    if (!weighted)
        weights.RemoveAll();
    return 1000;
}

namespace {

// The record CreateCanonical makes of its arguments, on the caller's stacks:
// the checks, their reports and the record are CreateCanonical's own.
long my_canonical_record(unsigned long uDegree, unsigned long vDegree, const GkTA<GkVector3d>& points,
                         const GkTA<unsigned long>& uMultiplicities, const GkTA<unsigned long>& vMultiplicities,
                         const GkTA<double>& uKnots, const GkTA<double>& vKnots, const GkTA<double>* weights,
                         const GkExtent2d* domain, qd_stacks& stacks, qd_surface& record)
{
    if (uDegree < 1 || uDegree > 32 || vDegree < 1 || vDegree > 32) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    int const haveWeights = weights && weights->GetSize() > 0;
    if (haveWeights && weights->GetSize() != points.GetSize()) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    if (haveWeights) {
        for (unsigned long i = 0; i < weights->GetSize(); ++i) {
            double const w = (*weights)[i];
            if (w > 100.0 || w < 0.001)
                GKBSURF_REPORT(1001);
        }
    }
    if (uKnots.GetSize() != uMultiplicities.GetSize() || vKnots.GetSize() != vMultiplicities.GetSize()) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    // The knot vectors, weights and row tables of a small net (a plane's is
    // 2 x 2) stay on the stack; larger ones grow on the heap as they fill.
    my_SmallArray<double, 16> U, V;
    for (unsigned long i = 0; i < uKnots.GetSize(); ++i)
        for (unsigned long k = 0; k < uMultiplicities[i]; ++k)
            U.push_back(uKnots[i]);
    for (unsigned long i = 0; i < vKnots.GetSize(); ++i)
        for (unsigned long k = 0; k < vMultiplicities[i]; ++k)
            V.push_back(vKnots[i]);
    if (U.size() < uDegree + 2 || V.size() < vDegree + 2) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    unsigned long const nu = (unsigned long)U.size() - uDegree - 1;
    unsigned long const nv = (unsigned long)V.size() - vDegree - 1;
    if (nu * nv != points.GetSize()) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    int rational = 0;
    if (haveWeights)
        for (unsigned long i = 0; i < weights->GetSize() && !rational; ++i)
            if (gkos_Fabs((*weights)[i] - 1.0) > 1e-12)
                rational = 1;
    my_SmallArray<double, 16> ones;
    if (!rational)
        for (unsigned long i = 0; i < nu * nv; ++i)
            ones.push_back(1.0);
    double const* wData = rational ? &(*const_cast<GkTA<double>*>(weights))[0] : ones.data();
    static_assert(sizeof(GkVector3d) == sizeof(qd_point), "points are passed to the record routines in place");
    qd_point const* pData = reinterpret_cast<qd_point const*>(&const_cast<GkTA<GkVector3d>&>(points)[0]);
    my_SmallArray<double const*, 16> wRows;
    my_SmallArray<qd_point const*, 16> pRows;
    for (unsigned long i = 0; i < nu; ++i) {
        wRows.push_back(wData + i * nv);
        pRows.push_back(pData + i * nv);
    }
    double uRange[2], vRange[2];
    if (domain) {
        uRange[0] = domain->GetMin().x;
        uRange[1] = domain->GetMax().x;
        vRange[0] = domain->GetMin().y;
        vRange[1] = domain->GetMax().y;
    } else {
        uRange[0] = U[uDegree];
        uRange[1] = U[nu];
        vRange[0] = V[vDegree];
        vRange[1] = V[nv];
    }
    qd_U_inisur(&record);
    if (qd_N_igs128((long)nu - 1, (long)nv - 1, (short)uDegree, (short)vDegree, U.data(), V.data(), wRows.data(),
                    pRows.data(), uRange, vRange, &record, &stacks)) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    return 1000;
}

} // namespace

long GkBSplineSurface::CreateCanonical(const GkContext& context, unsigned long uDegree, unsigned long vDegree,
                                       const GkTA<GkVector3d>& points, GkBSplineSurfaceForm form,
                                       const GkTA<unsigned long>& uMultiplicities,
                                       const GkTA<unsigned long>& vMultiplicities, const GkTA<double>& uKnots,
                                       const GkTA<double>& vKnots, GkKnotType knotType, const GkTA<double>* weights,
                                       const GkExtent2d* domain, GkBSplineSurface*& result)
{
    result = nullptr;
    qd_stacks stacks;
    GkStackHandler bracket(&stacks, context.GetMemPool());
    qd_surface record;
    long const status = my_canonical_record(uDegree, vDegree, points, uMultiplicities, vMultiplicities, uKnots,
                                            vKnots, weights, domain, stacks, record);
    if (status != 1000)
        return status;
    GkBSplineSurface* surface = new (context) GkBSplineSurface(static_cast<const void*>(&record));
    if (!surface || !surface->m_pRecord) {
        delete surface;
        GKBSURF_REPORT(1001);
        return 1001;
    }
    surface->m_eForm = form;
    surface->m_eKnotType = knotType;
    result = surface;
    return 1000;
}

namespace {

// The expanded knots of one direction, as my_canonical_record lays them out.
void my_expanded_knots(const GkTA<double>& knots, const GkTA<unsigned long>& multiplicities,
                       my_SmallArray<double, 16>& out)
{
    for (unsigned long i = 0; i < knots.GetSize(); ++i)
        for (unsigned long k = 0; k < multiplicities[i]; ++k)
            out.push_back(knots[i]);
}

// Whether the expanded knots K of degree p, built over [lo, hi], come out of
// the record as they went in: full multiplicity exactly at lo and hi with the
// next knots inside (the clip to the range keeps them and snaps none), no
// interior run longer than the degree (the simplification removes none), in
// order, and no two different knots nearer than the 1e-12 within which the
// fix-up moves a knot and the reading takes two as one.
bool my_knots_kept(my_SmallArray<double, 16>& K, unsigned long p, double lo, double hi)
{
    unsigned long const count = K.size();
    if (!(lo < hi) || count < 2 * p + 2)
        return false;
    unsigned long const m = count - 1;
    for (unsigned long i = 0; i <= p; ++i)
        if (!(K[i] == lo) || !(K[m - i] == hi))
            return false;
    if (!(K[p + 1] > lo) || !(K[m - p - 1] < hi))
        return false;
    unsigned long run = 1;
    for (unsigned long i = 0; i < m; ++i) {
        double const a = K[i], b = K[i + 1];
        if (a == b) {
            ++run;
            if (i >= p + 1 && i + 1 <= m - p - 1 && run > p)
                return false;
            continue;
        }
        if (!(a < b) || !(std::fabs(a - b) >= 1e-12))
            return false;
        run = 1;
    }
    return true;
}

// What gkbsurf_CreateCanonicalSwapped reads back of the record made of its
// arguments, turned over, when the record keeps the knots it is given: the
// points and weights the turned-over record is made of. False when the
// arguments are not known to make such a record (or to make a record at all);
// they then go the whole way.
bool my_read_back_as_given(unsigned long uDegree, unsigned long vDegree, const GkTA<GkVector3d>& points,
                           const GkTA<unsigned long>& uMultiplicities, const GkTA<unsigned long>& vMultiplicities,
                           const GkTA<double>& uKnots, const GkTA<double>& vKnots, const GkTA<double>* weights,
                           const GkExtent2d* domain, GkTA<GkVector3d>& net, GkTA<double>& netWeights)
{
    if (uDegree < 1 || uDegree > 32 || vDegree < 1 || vDegree > 32)
        return false;
    if (uKnots.GetSize() != uMultiplicities.GetSize() || vKnots.GetSize() != vMultiplicities.GetSize())
        return false;
    int const haveWeights = weights && weights->GetSize() > 0;
    if (haveWeights && weights->GetSize() != points.GetSize())
        return false;
    // Weights the build would report, or refuse, go the whole way.
    if (haveWeights)
        for (unsigned long i = 0; i < weights->GetSize(); ++i)
            if (!((*weights)[i] >= 0.001) || !((*weights)[i] <= 100.0))
                return false;
    my_SmallArray<double, 16> U, V;
    my_expanded_knots(uKnots, uMultiplicities, U);
    my_expanded_knots(vKnots, vMultiplicities, V);
    if (U.size() < uDegree + 2 || V.size() < vDegree + 2)
        return false;
    unsigned long const nu = U.size() - uDegree - 1;
    unsigned long const nv = V.size() - vDegree - 1;
    if (nu * nv != points.GetSize())
        return false;
    double const uLo = domain ? domain->GetMin().x : U[uDegree];
    double const uHi = domain ? domain->GetMax().x : U[nu];
    double const vLo = domain ? domain->GetMin().y : V[vDegree];
    double const vHi = domain ? domain->GetMax().y : V[nv];
    if (!my_knots_kept(U, uDegree, uLo, uHi) || !my_knots_kept(V, vDegree, vLo, vHi))
        return false;
    // Weighted as my_canonical_record takes the weights, then as the record
    // routine takes what it is given: ones, or weights not all the same.
    int rational = 0;
    if (haveWeights)
        for (unsigned long i = 0; i < weights->GetSize() && !rational; ++i)
            if (gkos_Fabs((*weights)[i] - 1.0) > 1e-12)
                rational = 1;
    int weighted = 0;
    if (rational)
        for (unsigned long i = 0; i < weights->GetSize() && !weighted; ++i)
            if ((*weights)[i] != (*weights)[0])
                weighted = 1;
    net.SetSize(nu * nv);
    if (weighted)
        netWeights.SetSize(nu * nv);
    for (unsigned long i = 0; i < nu; ++i) {
        for (unsigned long j = 0; j < nv; ++j) {
            GkVector3d const& P = points[i * nv + j];
            if (weighted) {
                // The record holds w times each coordinate; the reading
                // divides each by w again.
                double const w = (*weights)[i * nv + j];
                double const x = w * P.x, y = w * P.y, z = w * P.z;
                net[j * nu + i].Set(x / w, y / w, z / w);
                netWeights[j * nu + i] = w;
            } else {
                net[j * nu + i] = P;
            }
        }
    }
    return true;
}

// The record made of the arguments, read back as the made surface holds it
// and made again turned over.
long my_swapped_whole_way(const GkContext& context, unsigned long uDegree, unsigned long vDegree,
                           const GkTA<GkVector3d>& points, GkBSplineSurfaceForm form,
                           const GkTA<unsigned long>& uMultiplicities, const GkTA<unsigned long>& vMultiplicities,
                           const GkTA<double>& uKnots, const GkTA<double>& vKnots, GkKnotType knotType,
                           const GkTA<double>* weights, const GkExtent2d* domain, GkBSplineSurface*& result)
{
    unsigned long swappedUDegree = 0, swappedVDegree = 0, nu = 0, nv = 0;
    GkTA<unsigned long> swappedUMult(0, nullptr, 0), swappedVMult(0, nullptr, 0);
    GkTA<double> swappedUKnots(0, nullptr, 0), swappedVKnots(0, nullptr, 0);
    GkTA<GkVector3d> net(0, nullptr, 0);
    GkTA<double> netWeights(0, nullptr, 0);
    int weighted = 0;
    {
        // The surface CreateCanonical would make: its record as the made
        // surface holds it, copied and with its knots fixed up on creation.
        qd_stacks stacks;
        GkStackHandler bracket(&stacks, context.GetMemPool());
        qd_surface record;
        long status = my_canonical_record(uDegree, vDegree, points, uMultiplicities, vMultiplicities, uKnots, vKnots,
                                          weights, domain, stacks, record);
        if (status != 1000)
            return status;
        // The copy only moved the record over unchanged, to fix up its knots:
        // the record is this scope's own (its stacks go with the scope), so a
        // record the copy would take has them fixed up in place and is read
        // where it is. One the copy refuses goes the copy's way, to be
        // refused as before.
        bool const inPlace = my_nurb_surface_copyable(&record);
        qd_surface* copy = inPlace ? nullptr : my_allocate_and_copy_nurb_surface(&record, context.GetMemPool());
        if (!inPlace && !copy) {
            GKBSURF_REPORT(1001);
            return 1001;
        }
        GkMemDelete freeCopy(copy, context.GetMemPool());
        qd_surface const* held = inPlace ? &record : copy;
        my_fixup_knotvector(held->knotvector_u, 1e-12);
        my_fixup_knotvector(held->knotvector_v, 1e-12);
        if (!held->net) {
            GKBSURF_REPORT(1001);
            return 1001;
        }
        // What GetCanonical reads of it, turned over as SwapUV turns it.
        swappedVDegree = (unsigned long)held->degree_u;
        swappedUDegree = (unsigned long)held->degree_v;
        status = my_get_knots(held->knotvector_u, swappedVKnots, &swappedVMult);
        if (status == 1000)
            status = my_get_knots(held->knotvector_v, swappedUKnots, &swappedUMult);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        nu = (unsigned long)(held->net->last_u + 1);
        nv = (unsigned long)(held->net->last_v + 1);
        net.SetSize(nu * nv);
        netWeights.SetSize(nu * nv);
        for (unsigned long i = 0; i < nu; ++i) {
            for (unsigned long j = 0; j < nv; ++j) {
                qd_cpoint const& p = held->net->rows[i][j];
                GkVector3d e(p.x, p.y, p.z);
                double w = 1.0;
                if (!(p.w == GK_NO_WEIGHT_SENTINEL)) {
                    w = p.w;
                    e.Set(p.x / p.w, p.y / p.w, p.z / p.w);
                    weighted = 1;
                }
                net[j * nu + i] = e;
                netWeights[j * nu + i] = w;
            }
        }
    }
    if (!weighted)
        netWeights.RemoveAll();
    long const status = GkBSplineSurface::CreateCanonical(context, swappedUDegree, swappedVDegree, net, form,
                                                          swappedUMult, swappedVMult, swappedUKnots, swappedVKnots,
                                                          knotType, &netWeights, nullptr, result);
    if (status != 1000)
        GKBSURF_REPORT(status);
    return status;
}

} // namespace

bool gkbsurf_KnotsKept(const GkTA<double>& knots, const GkTA<unsigned long>& multiplicities, unsigned long degree,
                       double lo, double hi)
{
    if (knots.GetSize() != multiplicities.GetSize())
        return false;
    my_SmallArray<double, 16> K;
    my_expanded_knots(knots, multiplicities, K);
    return my_knots_kept(K, degree, lo, hi);
}

long gkbsurf_CreateCanonicalSwapped(const GkContext& context, unsigned long uDegree, unsigned long vDegree,
                                    const GkTA<GkVector3d>& points, GkBSplineSurfaceForm form,
                                    const GkTA<unsigned long>& uMultiplicities,
                                    const GkTA<unsigned long>& vMultiplicities, const GkTA<double>& uKnots,
                                    const GkTA<double>& vKnots, GkKnotType knotType, const GkTA<double>* weights,
                                    const GkExtent2d* domain, GkBSplineSurface*& result)
{
    result = nullptr;
    {
        // A record that keeps the knots it is given reads back as its
        // arguments, but for each weighted point, whose coordinates come back
        // as the record's weighted ones divided by the weight: the record
        // turned over is then made at once of that, the record's products and
        // the reading's quotients taken here as they are taken there. Its
        // checks are the first record's of the same values, so a failure is
        // answered as the first record's was, by the record's maker alone.
        // The turned net is as large as the given one: a small one is made
        // in rooms on the stack.
        constexpr unsigned long kNetRoom = 96;
        GkVector3d netRoom[kNetRoom];
        double netWeightRoom[kNetRoom];
        bool const inRoom = points.GetSize() <= kNetRoom;
        GkTA<GkVector3d> net(inRoom ? kNetRoom : 0, inRoom ? netRoom : nullptr, 0);
        GkTA<double> netWeights(inRoom ? kNetRoom : 0, inRoom ? netWeightRoom : nullptr, 0);
        if (my_read_back_as_given(uDegree, vDegree, points, uMultiplicities, vMultiplicities, uKnots, vKnots, weights,
                                  domain, net, netWeights))
            return GkBSplineSurface::CreateCanonical(context, vDegree, uDegree, net, form, vMultiplicities,
                                                     uMultiplicities, vKnots, uKnots, knotType, &netWeights, nullptr,
                                                     result);
    }
    return my_swapped_whole_way(context, uDegree, vDegree, points, form, uMultiplicities, vMultiplicities, uKnots,
                                vKnots, knotType, weights, domain, result);
}

namespace {

// Whether a record is whole, of a size and degrees the in-place writers
// take, its net at least minColumns wide in v, and keeps its knots (see
// my_knots_kept); its degrees and net size, when it is.
bool my_record_keeps_knots(qd_surface const* s, long minColumns, unsigned long& p, unsigned long& q,
                           unsigned long& nu, unsigned long& nv)
{
    if (!s || !s->net || !s->net->rows || !s->knotvector_u || !s->knotvector_v || !s->knotvector_u->knots ||
        !s->knotvector_v->knots || s->knotvector_u->last < 0 || s->knotvector_v->last < 0)
        return false;
    p = (unsigned long)s->degree_u;
    q = (unsigned long)s->degree_v;
    if (p < 1 || p > 32 || q < 1 || q > 32 || s->net->last_u < 0 || s->net->last_v < minColumns - 1)
        return false;
    nu = (unsigned long)s->net->last_u + 1;
    nv = (unsigned long)s->net->last_v + 1;
    if ((double)nu * (double)nv > 5e7 || nu > 100001 || nv > 100001)
        return false;
    for (int d = 0; d < 2; ++d) {
        qd_knotvector const* kv = d == 0 ? s->knotvector_u : s->knotvector_v;
        unsigned long const degree = d == 0 ? p : q, n = d == 0 ? nu : nv;
        my_SmallArray<double, 16> K;
        for (int i = 0; i <= kv->last; ++i) {
            if (!std::isfinite(kv->knots[i]))
                return false;
            K.push_back(kv->knots[i]);
        }
        if (K.size() != n + degree + 1 || !my_knots_kept(K, degree, K[degree], K[n]))
            return false;
    }
    return true;
}

} // namespace

bool gkbsurf_SwapUVWritten(GkBSplineSurface& surface)
{
    if (surface.IsBorrowed() || !surface.GetContext() || surface.EnsureNet() != 1000)
        return false;
    qd_surface const* s = static_cast<qd_surface const*>(surface.GetQdNurbPointer());
    unsigned long p = 0, q = 0, nu = 0, nv = 0;
    if (!my_record_keeps_knots(s, 1, p, q, nu, nv))
        return false;
    qd_cpoint* const* const rows = s->net->rows;
    for (unsigned long i = 0; i < nu; ++i)
        if (!rows[i])
            return false;
    // A rational net goes back rational only with weights away from 1 and
    // not all the same; the record routine's reports and refusals, and the
    // squashing of other weights, are left to the round trip. The turned
    // net is written as it is read: a net declined is dropped unused.
    GkMemPool const* pool = surface.GetContext()->GetMemPool();
    qd_surface* turned = my_allocate_nurb_surface_to_fill((int)nv - 1, (int)nu - 1, (short)q, (short)p,
                                                          s->knotvector_v->last, s->knotvector_u->last, pool);
    if (!turned)
        return false;
    GkMemDelete freeTurned(turned, pool);
    bool const rational = !(rows[0][0].w == GK_NO_WEIGHT_SENTINEL);
    double const first = rows[0][0].w;
    bool away = false, differ = false;
    qd_cpoint* const* const to = turned->net->rows;
    for (unsigned long i = 0; i < nu; ++i) {
        qd_cpoint const* const row = rows[i];
        for (unsigned long j = 0; j < nv; ++j) {
            qd_cpoint const& c = row[j];
            // Coordinates this far inside the range keep their quotients by
            // a weight of at least 0.001 finite.
            if (c.z == GK_NO_Z_SENTINEL || (c.w == GK_NO_WEIGHT_SENTINEL) == rational ||
                !(std::fabs(c.x) <= 1e300) || !(std::fabs(c.y) <= 1e300) || !(std::fabs(c.z) <= 1e300))
                return false;
            qd_cpoint& t = to[j][i];
            if (!rational) {
                t = c;
                continue;
            }
            double const w = c.w;
            if (!(w >= 0.001) || !(w <= 100.0))
                return false;
            // The reading's quotient times the weight again.
            double const x = c.x / w, y = c.y / w, z = c.z / w;
            t.x = x * w;
            t.y = y * w;
            t.z = z * w;
            t.w = w;
            away = away || gkos_Fabs(w - 1.0) > 1e-12;
            differ = differ || w != first;
        }
    }
    if (rational && (!away || !differ))
        return false;
    std::copy(s->knotvector_v->knots, s->knotvector_v->knots + s->knotvector_v->last + 1, turned->knotvector_u->knots);
    std::copy(s->knotvector_u->knots, s->knotvector_u->knots + s->knotvector_u->last + 1, turned->knotvector_v->knots);
    // What SetCanonical's made surface would hand over: its copy of the
    // record, the knots fixed up on its creation, exchanged between the
    // notices. The turned record is the surface's own at once instead.
    my_fixup_knotvector(turned->knotvector_u, 1e-12);
    my_fixup_knotvector(turned->knotvector_v, 1e-12);
    freeTurned.Clear();
    surface.Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    surface.SetQdNurbPointer(turned, 1);
    surface.Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return true;
}

// The round trip GetCanonical, new first and last columns, SetCanonical made
// on the record itself. Where the record keeps its knots (see
// my_knots_kept) the new record is the old one written back: each point as
// the reading's quotient times its weight again, the library's homogeneous
// product, and the given columns with weight 1 on a rational net. Nets the
// round trip would make otherwise (weights squashed to ones or scaled, points
// or weights the record routine refuses or reports, knots it would move) are
// declined, for the caller to take the round trip.
bool gkbsurf_SetEndColumnsInPlace(GkBSplineSurface& surface, const GkTA<GkVector3d>& first,
                                  const GkTA<GkVector3d>& last)
{
    if (surface.IsBorrowed() || !surface.GetContext() || surface.EnsureNet() != 1000)
        return false;
    qd_surface* s = static_cast<qd_surface*>(surface.GetQdNurbPointer());
    unsigned long p = 0, q = 0, nu = 0, nv = 0;
    if (!my_record_keeps_knots(s, 2, p, q, nu, nv) || first.GetSize() != nu || last.GetSize() != nu)
        return false;
    qd_cpoint** const rows = s->net->rows;
    for (unsigned long i = 0; i < nu; ++i)
        if (!rows[i])
            return false;
    bool const rational = !(rows[0][0].w == GK_NO_WEIGHT_SENTINEL);
    auto finite = [](const GkVector3d& e) { return std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z); };
    double lo = 1.0, hi = 1.0;
    bool away = false;
    for (unsigned long i = 0; i < nu; ++i) {
        if (!finite(first[i]) || !finite(last[i]))
            return false;
        for (unsigned long j = 0; j < nv; ++j) {
            qd_cpoint const& c = rows[i][j];
            if (c.z == GK_NO_Z_SENTINEL || (c.w == GK_NO_WEIGHT_SENTINEL) == rational)
                return false;
            if (j == 0 || j == nv - 1)
                continue;
            double const w = rational ? c.w : 1.0;
            GkVector3d const e = rational ? GkVector3d(c.x / w, c.y / w, c.z / w) : GkVector3d(c.x, c.y, c.z);
            if (!finite(e) || !(w >= 0.001) || !(w <= 100.0))
                return false;
            lo = std::fmin(lo, w);
            hi = std::fmax(hi, w);
            away = away || gkos_Fabs(w - 1.0) > 1e-12;
        }
    }
    if (rational && (!away || !(lo != hi)))
        return false;
    surface.Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    for (unsigned long i = 0; i < nu; ++i) {
        for (unsigned long j = 0; j < nv; ++j) {
            qd_cpoint& c = rows[i][j];
            if (j == 0 || j == nv - 1) {
                GkVector3d const& e = j == 0 ? first[i] : last[i];
                c.x = e.x;
                c.y = e.y;
                c.z = e.z;
                c.w = rational ? 1.0 : GK_NO_WEIGHT_SENTINEL;
            } else if (rational) {
                double const w = c.w;
                c.x = (c.x / w) * w;
                c.y = (c.y / w) * w;
                c.z = (c.z / w) * w;
            }
        }
    }
    surface.Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return true;
}

long GkBSplineSurface::SetCanonical(unsigned long uDegree, unsigned long vDegree, const GkTA<GkVector3d>& points,
                                    GkBSplineSurfaceForm form, const GkTA<unsigned long>& uMultiplicities,
                                    const GkTA<unsigned long>& vMultiplicities, const GkTA<double>& uKnots,
                                    const GkTA<double>& vKnots, GkKnotType knotType, const GkTA<double>* weights)
{
    GkContext const* context = GetContext();
    if (!context) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    if (m_bBorrowed) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    GkBSplineSurface* made = nullptr;
    long const status = CreateCanonical(*context, uDegree, vDegree, points, form, uMultiplicities, vMultiplicities,
                                        uKnots, vKnots, knotType, weights, nullptr, made);
    GkSurfaceHolder fresh(made);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    SwapRecords(*fresh);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkBSplineSurface::SetExpert(unsigned long uDegree, unsigned long vDegree, GkBSplineSurfaceForm form,
                                 GkEndKnotFormType endForm, unsigned long uKnotCount, const double* uKnots,
                                 unsigned long vKnotCount, const double* vKnots, GkControlPointFormType pointForm,
                                 unsigned long uStride, unsigned long vStride, const double* points)
{
    if (GetType() != GK_TYPE_BSPLINE_SURFACE) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    unsigned long const givenU = uKnotCount;
    unsigned long const givenV = vKnotCount;
    if (endForm == GK_END_KNOTS_OMITTED) {
        uKnotCount += 2;
        vKnotCount += 2;
    }
    // Fewer knots than degree + 2 leave no control point: nothing to build.
    if (!uKnots || !vKnots || !points || givenU == 0 || givenV == 0 || uDegree < 1 || vDegree < 1 ||
        uDegree > 32 || vDegree > 32 || uKnotCount < uDegree + 2 || vKnotCount < vDegree + 2) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    long const nu = (long)(uKnotCount - uDegree - 1);
    long const nv = (long)(vKnotCount - vDegree - 1);
    qd_surface* record = my_allocate_nurb_surface((int)(nu - 1), (int)(nv - 1), (short)uDegree, (short)vDegree,
                                                  (int)uKnotCount - 1, (int)vKnotCount - 1, GetMemPool());
    if (!record) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    for (int d = 0; d < 2; ++d) {
        double* target = d == 0 ? record->knotvector_u->knots : record->knotvector_v->knots;
        double const* given = d == 0 ? uKnots : vKnots;
        unsigned long const count = d == 0 ? uKnotCount : vKnotCount;
        unsigned long const n = d == 0 ? givenU : givenV;
        if (endForm == GK_END_KNOTS_OMITTED) {
            target[0] = given[0];
            for (unsigned long i = 0; i < n; ++i)
                target[i + 1] = given[i];
            target[count - 1] = given[n - 1];
        } else {
            for (unsigned long i = 0; i < count; ++i)
                target[i] = given[i];
        }
    }
    for (long i = 0; i < nu; ++i) {
        for (long j = 0; j < nv; ++j) {
            double const* p = points + uStride * (unsigned long)i + vStride * (unsigned long)j;
            qd_cpoint& q = record->net->rows[i][j];
            if (pointForm == GK_POINT_FORM_HOMOGENEOUS) {
                q.x = p[0];
                q.y = p[1];
                q.z = p[2];
                q.w = p[3];
            } else if (pointForm == GK_POINT_FORM_EUCLIDEAN_WEIGHT) {
                q.x = p[0] * p[3];
                q.y = p[1] * p[3];
                q.z = p[2] * p[3];
                q.w = p[3];
            } else {
                q.x = p[0];
                q.y = p[1];
                q.z = p[2];
                q.w = GK_NO_WEIGHT_SENTINEL;
            }
        }
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    m_eForm = form;
    if (m_pRecord && !m_bBorrowed)
        gkos_Free(m_pRecord, GetMemPool());
    m_bBorrowed = 0;
    m_eKnotType = GK_KNOT_TYPE_GENERAL;
    m_pRecord = record;
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkBSplineSurface::SetControlPoint(GkControlPointFormType form, unsigned long i, unsigned long j,
                                       const GkVector3d& point, double weight)
{
    long const status = EnsureNet();
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    qd_cnet* net = my_record(m_pRecord)->net;
    if (!net || net->last_u < 0 || net->last_v < 0 || i > (unsigned long)net->last_u ||
        j > (unsigned long)net->last_v) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    GkVector3d p = point;
    if (form == GK_POINT_FORM_EUCLIDEAN_WEIGHT)
        p = p * weight;
    int const rational = IsRational();
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    qd_cpoint& q = net->rows[i][j];
    q.x = p.x;
    q.y = p.y;
    if (!(q.z == GK_NO_Z_SENTINEL))
        q.z = p.z;
    if (rational)
        q.w = form == GK_POINT_FORM_EUCLIDEAN ? 1.0 : weight;
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

// ---- evaluation ---------------------------------------------------------------------------

namespace {

// Calls of Evaluate and EvaluatePoint, each for its own escape poll, and all
// surface evaluations.
uint32_t s_ulEvaluateCounter = 0;
uint32_t s_ulEvaluatePointCounter = 0;
unsigned long s_lSurfEvalCount = 0;

// Polls the host's escape callback on every 10000th call; the callback ends
// the operation by an exception when the host asks to escape.
void my_escape_poll(uint32_t& counter)
{
    if (++counter % 10000 == 0)
        gkos_ExcapeCallback();
}

// Parameters outside the knot range would extrapolate the first or last span:
// they are taken on the border of the domain. A pair off by no more than
// round-off (1e-12) is evaluated where it lies, so that callers stepping just
// across an edge see the surface continue rather than stop.
GkVector2d my_clamp(const GkExtent2d& domain, const GkVector2d& uv)
{
    return domain.ContainsPoint2d(uv, 1e-12) ? uv : domain.ClampPoint2d(uv);
}

short my_side(int flag)
{
    return flag ? 1 : 2;
}

// GetMaxDimension with the sign-clearing absolute value: the two differ only
// in the sign of a zero or of a NaN they return, and the derivative check
// and its repair only compare what they build from it (scaled by the domain
// sizes, never negative), where -0.0 and 0.0 are alike and a NaN fails
// every test either way. One instruction per component instead of a compare
// and a blend, on every evaluation with derivatives.
inline double my_max_abs(const GkVector3d& v)
{
    double m = std::fabs(v.x);
    double const ay = std::fabs(v.y);
    double const az = std::fabs(v.z);
    if (ay > m)
        m = ay;
    if (az > m)
        m = az;
    return m;
}

} // namespace

unsigned long gksurf_GetSurfEvalCount()
{
    return s_lSurfEvalCount;
}

long GkBSplineSurface::FindSpans(const GkVector2d& uv, int sideU, int sideV, unsigned long& uSpan,
                                 unsigned long& vSpan) const
{
    long const status = EnsureNet();
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    qd_surface const* s = my_record(m_pRecord);
    int su = 0, sv = 0;
    if (qd_N_kntfsp(s->knotvector_u, s->degree_u, uv.x, my_side(sideU), &su) ||
        qd_N_kntfsp(s->knotvector_v, s->degree_v, uv.y, my_side(sideV), &sv)) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    uSpan = (unsigned long)su;
    vSpan = (unsigned long)sv;
    return 1000;
}

namespace {

// The derivative routine of the record into the caller's array, laid out with
// (vOrder + 1) entries per u order.
short my_derivatives(const GkContext* context, const qd_surface* s, GkBSplineSurfaceForm form, const GkVector2d& uv,
                     unsigned long uOrder, unsigned long vOrder, int sideU, int sideV, int triangular,
                     GkVector3d* derivs)
{
    static_assert(sizeof(GkVector3d) == sizeof(qd_point), "derivatives are written in place");
    qd_point* rows[33];
    for (unsigned long i = 0; i <= uOrder; ++i)
        rows[i] = reinterpret_cast<qd_point*>(derivs + i * (vOrder + 1));
    if (form == GK_BSPLINE_SURFACE_FORM_POWER_BASIS)
        return my_N_splder(s, uv.x, uv.y, (short)triangular, (long)uOrder, (long)vOrder, rows);
    return my_N_surder(context, s, uv.x, uv.y, my_side(sideU), my_side(sideV), (short)triangular, (long)uOrder,
                       (long)vOrder, rows);
}

// After a routine failure the caller's array would hold whatever it held
// before, which callers read as derivatives: the entries the call was to
// compute are zeroed instead.
void my_zero_requested(unsigned long uOrder, unsigned long vOrder, int triangular, GkVector3d* derivs)
{
    int const partial = triangular == 1 && uOrder == vOrder;
    for (unsigned long i = 0; i <= uOrder; ++i)
        for (unsigned long j = 0; j <= vOrder; ++j)
            if (!partial || i + j <= uOrder)
                derivs[i * (vOrder + 1) + j].Set(0.0, 0.0, 0.0);
}

// The derivative routine with the failure handling of both evaluators.
// 1 when the routine failed.
int my_evaluate_record(const GkContext* context, const qd_surface* s, GkBSplineSurfaceForm form, const GkVector2d& uv,
                       unsigned long uOrder, unsigned long vOrder, int sideU, int sideV, int triangular,
                       GkVector3d* derivs)
{
    if (my_derivatives(context, s, form, uv, uOrder, vOrder, sideU, sideV, triangular, derivs)) {
        my_zero_requested(uOrder, vOrder, triangular, derivs);
        GKBSURF_REPORT_TEXT(1003, "ERROR returned from Quadrel Nurbs\n");
        return 1;
    }
    return 0;
}

// The first derivatives the repair search has read at the parameters it
// tried: its samples meet again (the one on the flags' side is always one of
// the four around it, and at a corner of the domain a clamped sample is the
// caller's own point), and the routine is a function of the parameters
// alone. Only parameters equal to the bit are taken for one another, and
// only evaluations that succeeded are kept, so that a failure is met, and
// reported, anew.
class MyFirstDerivativeMemo {
public:
    // The derivatives at uv, or null.
    const GkVector3d* Find(const GkVector2d& uv) const
    {
        for (int i = 0; i < m_iCount; ++i)
            if (my_same_bits(m_aEntries[i].uv.x, uv.x) && my_same_bits(m_aEntries[i].uv.y, uv.y))
                return m_aEntries[i].derivs;
        return nullptr;
    }
    void Add(const GkVector2d& uv, const GkVector3d* derivs)
    {
        if (m_iCount == kSize)
            return;
        Entry& entry = m_aEntries[m_iCount++];
        entry.uv = uv;
        for (int i = 0; i < 4; ++i)
            entry.derivs[i] = derivs[i];
    }

private:
    static bool my_same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    static constexpr int kSize = 40;
    struct Entry {
        GkVector2d uv;
        GkVector3d derivs[4];
    };
    Entry m_aEntries[kSize];
    int m_iCount = 0;
};

} // namespace

long GkBSplineSurface::EvaluateSimple(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU,
                                      int sideV, int triangular, GkVector3d* derivs) const
{
    ++s_lSurfEvalCount;
    GkContext const* context = GetContext();
    if (!context) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    if (uOrder > 32 || vOrder > 32) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    long const status = EnsureNet();
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    qd_surface const* s = my_record(m_pRecord);
    GkVector2d const at = m_eForm == GK_BSPLINE_SURFACE_FORM_POWER_BASIS ? uv : my_clamp(GetNaturalUVDomain(), uv);
    my_evaluate_record(context, s, m_eForm, at, uOrder, vOrder, sideU, sideV, triangular, derivs);
    return 1000;
}

namespace {
thread_local GkCentreDerivativesScope* t_centreScopes = nullptr; // the innermost live scope
} // namespace

GkCentreDerivativesScope::GkCentreDerivativesScope(const GkSurface* first, const GkSurface* second)
    : m_pOuter(t_centreScopes)
{
    const GkSurface* const surfaces[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        m_aEntries[i].surface = surfaces[i];
        m_aEntries[i].record = nullptr;
        m_aEntries[i].known = 0;
    }
    t_centreScopes = this;
}

GkCentreDerivativesScope::~GkCentreDerivativesScope() { t_centreScopes = m_pOuter; }

GkCentreDerivativesScope::Entry* GkCentreDerivativesScope::Find(const GkSurface* surface)
{
    for (GkCentreDerivativesScope* scope = t_centreScopes; scope; scope = scope->m_pOuter)
        for (Entry& entry : scope->m_aEntries)
            if (entry.surface == surface)
                return &entry;
    return nullptr;
}

namespace {

// GkBSplineSurface::Evaluate past its entry: the counters taken, the orders
// checked, the net built (record: the surface's, s: it as a record), the
// natural domain read and a context there. The surface normals of a
// tessellation come here straight, the rest through Evaluate.
// firstChecked: the record routine's entry checks for the point and first
// partials are known to pass (my_N_surder_first_checked), and the caller asks
// for those (orders 1 and 1, triangular) of a record not in power form.
// kPoint: the point EvaluatePoint answers as well, where the first
// partials' kernel forms it (my_N_surder_first_point); firstChecked only.
// kKernelDone: derivs hold already what that kernel answered at the clamped
// uv (it answered); firstChecked only, kPoint not.
template <bool kPoint = false, bool kKernelDone = false>
long my_evaluate_built(const GkBSplineSurface& surface, const void* record, qd_surface const* s,
                       const GkExtent2d& domain, GkContext const* context, const GkVector2d& uv,
                       unsigned long uOrder, unsigned long vOrder, int sideU, int sideV, int triangular,
                       GkVector3d* derivs, bool firstChecked = false, qd_point* point = nullptr,
                       bool* pointMade = nullptr)
{
    long status = 1000;
    GkBSplineSurfaceForm const form = surface.GetBSplineSurfaceForm();
    int const power = form == GK_BSPLINE_SURFACE_FORM_POWER_BASIS;
    double const du = domain.GetMax().x - domain.GetMin().x;
    double const dv = domain.GetMax().y - domain.GetMin().y;
    GkVector2d const at = power ? uv : my_clamp(domain, uv);
    int failedAt = 0;
    if (kKernelDone) {
    } else if (firstChecked) {
        // my_evaluate_record through my_derivatives, the checks left out.
        qd_point* rows[2] = {reinterpret_cast<qd_point*>(derivs), reinterpret_cast<qd_point*>(derivs + 2)};
        bool made = false;
        if (kPoint ? my_N_surder_first_point(context, s, at.x, at.y, my_side(sideU), my_side(sideV), rows, point,
                                             made)
                   : my_N_surder_first(context, s, at.x, at.y, my_side(sideU), my_side(sideV), rows)) {
            my_zero_requested(uOrder, vOrder, triangular, derivs);
            GKBSURF_REPORT_TEXT(1003, "ERROR returned from Quadrel Nurbs\n");
            failedAt = 1;
        }
        if (kPoint)
            *pointMade = made;
    } else {
        failedAt = my_evaluate_record(context, s, form, at, uOrder, vOrder, sideU, sideV, triangular, derivs);
    }
    if (uOrder == 0 || vOrder == 0)
        return 1000;

    // Derivative check: both first partials usable and of comparable scale.
    unsigned long const iu = vOrder + 1;
    GkVector3d const p0 = derivs[0];
    GkVector3d const sv0 = derivs[1];
    GkVector3d const su0 = derivs[iu];
    double const tol = 1e-6 * (my_max_abs(sv0) + 1.0 + my_max_abs(su0));
    double const tol2 = tol * tol;
    double const denominator0 = du * my_max_abs(su0) > 1e-12 ? du * my_max_abs(su0) : 1e-12;
    double const r0 = dv * my_max_abs(sv0) / denominator0;
    int const svUsable = sv0.LengthSquared() > tol2;
    int const suUsable = su0.LengthSquared() > tol2;
    if (svUsable && suUsable && tol < r0 && r0 < 1.0 / tol)
        return 1000;
    // tol grows with the derivatives, and the ratio window (tol, 1 / tol)
    // shrinks with it: from tol = 0.1 it spans two decades or less, from 1
    // none at all. Derivatives that large fail the check for any stretch,
    // and the repair below would evaluate sample after sample, none better,
    // and hand back a far sample's derivative in place of the true one. They
    // are kept, unless one vanishes beside the other (a ratio beyond 1e12,
    // as at a pole), which is what the repair is for.
    if (tol >= 0.1 && r0 > 1e-12 && r0 < 1e12)
        return 1000;
    if (svUsable && suUsable) {
        // Only the ratio is extreme: a surface as stretched at its centre is
        // simply stretched, not degenerate here.
        GkVector3d c[4];
        c[3].Set(0.0, 0.0, 0.0);
        GkVector2d const centre = domain.Evaluate(0.5, 0.5);
        GkCentreDerivativesScope::Entry* const known = GkCentreDerivativesScope::Find(&surface);
        if (known && known->known && known->record == record && known->centre.x == centre.x &&
            known->centre.y == centre.y) {
            for (int i = 0; i < 4; ++i)
                c[i] = known->derivatives[i];
            status = 1000;
        } else {
            status = surface.EvaluateSimple(centre, 1, 1, 1, 1, 1, c);
            if (known && status == 1000) {
                known->known = 1;
                known->record = record;
                known->centre = centre;
                for (int i = 0; i < 4; ++i)
                    known->derivatives[i] = c[i];
            }
        }
        if (status == 1000) {
            double const denominatorC = du * my_max_abs(c[2]) > 1e-12 ? du * my_max_abs(c[2]) : 1e-12;
            double rc = dv * my_max_abs(c[1]) / denominatorC;
            if (rc > 1.0)
                rc = 1.0 / rc;
            double r0n = r0 > 1.0 ? 1.0 / r0 : r0;
            if (r0n > rc / 1000.0)
                return 1000;
        }
    }

    // Repair search around the caller's point.
    double best = r0;
    GkVector3d bestSu = su0;
    GkVector3d bestSv = sv0;
    // First derivatives fill the four entries of the caller's array (the
    // mixed one untouched by a triangular evaluation, and so the same in
    // every copy); the caller's point was evaluated with them just above.
    bool const memoized = uOrder == 1 && vOrder == 1;
    MyFirstDerivativeMemo memo;
    if (memoized && !failedAt)
        memo.Add(at, derivs);
    for (double step = uOrder == 1 ? 1e-8 : 1e-4; step < 0.1; step *= 10.0) {
        double const hu = du * step;
        double const hv = dv * step;
        GkVector2d const samples[5] = {GkVector2d(sideU ? uv.x + hu : uv.x - hu, sideV ? uv.y + hv : uv.y - hv),
                                       GkVector2d(uv.x + hu, uv.y + hv), GkVector2d(uv.x - hu, uv.y - hv),
                                       GkVector2d(uv.x - hu, uv.y + hv), GkVector2d(uv.x + hu, uv.y - hv)};
        for (int k = 0; k < 5; ++k) {
            GkVector2d const sample = power ? samples[k] : my_clamp(domain, samples[k]);
            const GkVector3d* const known = memoized ? memo.Find(sample) : nullptr;
            if (known) {
                for (int i = 0; i < 4; ++i)
                    derivs[i] = known[i];
            } else if (!my_evaluate_record(context, s, form, sample, uOrder, vOrder, sideU, sideV, triangular,
                                           derivs) &&
                       memoized) {
                memo.Add(sample, derivs);
            }
            GkVector3d const su = derivs[iu];
            GkVector3d const sv = derivs[1];
            double const denominator = my_max_abs(su) > 1e-12 ? my_max_abs(su) : 1e-12;
            double const r = my_max_abs(sv) / denominator;
            if ((best > 1.0 && r < best) || (best < 1.0 && r > best)) {
                best = r;
                bestSu = su;
                bestSv = sv;
            }
            if (sv.LengthSquared() > tol2 && su.LengthSquared() > tol2 && tol < r && r < 1.0 / tol) {
                derivs[0] = p0;
                if (svUsable && r0 > tol)
                    derivs[1] = sv0;
                if (suUsable && r0 < 1.0 / tol)
                    derivs[iu] = su0;
                return 1000;
            }
        }
    }
    if (best <= 1e-12 || best >= 1e12)
        return 1001;
    if ((best < 1.0 && best > 10.0 * r0) || (best > 1.0 && best < r0 / 10.0)) {
        derivs[1] = sv0;
        derivs[iu] = su0;
    }
    derivs[0] = p0;
    if (best > 1.0)
        derivs[iu] = bestSu;
    else
        derivs[1] = bestSv;
    return 1000;
}

} // namespace

long GkBSplineSurface::Evaluate(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU,
                                int sideV, int triangular, GkVector3d* derivs) const
{
    my_escape_poll(s_ulEvaluateCounter);
    ++s_lSurfEvalCount;
    if (uOrder > 32 || vOrder > 32) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    long status = EnsureNet();
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    qd_surface const* s = my_record(m_pRecord);
    GkExtent2d const domain = GetNaturalUVDomain();
    GkContext const* context = GetContext();
    if (!context) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    return my_evaluate_built(*this, m_pRecord, s, domain, context, uv, uOrder, vOrder, sideU, sideV, triangular,
                             derivs);
}

namespace {

// The surfaces that evaluate through GkBSplineSurface::Evaluate and take
// their normal from GkSurface::EvaluateNormal, overriding neither.
bool my_plain_normals(const GkSurface& surface)
{
    const std::type_info& type = typeid(surface);
    return type == typeid(GkBSplineSurface) || type == typeid(GkSurfOfRevolution) ||
           type == typeid(GkSurfOfExtrusion) || type == typeid(GkCone) || type == typeid(GkCylinder) ||
           type == typeid(GkSphere) || type == typeid(GkTorus) || type == typeid(GkCutterSurface);
}

} // namespace

void GkBuiltNet::Take(const GkBSplineSurface& surface)
{
    if (surface.EnsureNet() != 1000 || !surface.GetContext())
        return;
    record = surface.GetQdNurbPointer();
    domain = surface.GetNaturalUVDomain();
    context = surface.GetContext();
    spline = &surface;
    firstChecked = surface.GetBSplineSurfaceForm() != GK_BSPLINE_SURFACE_FORM_POWER_BASIS &&
                   my_N_surder_first_checked(context, my_record(const_cast<void*>(record)));
}

long GkBuiltNet::FirstPartials(const GkVector2d& uv, GkVector3d d[4]) const
{
    d[3].Set(0.0, 0.0, 0.0);
    // Evaluate's entry, every step that does anything on a built net.
    my_escape_poll(s_ulEvaluateCounter);
    ++s_lSurfEvalCount;
    return my_evaluate_built(*spline, record, my_record(const_cast<void*>(record)), domain, context, uv, 1, 1, 1, 1, 1,
                             d, firstChecked);
}

long GkBuiltNet::FirstPartialsAndPoint(const GkVector2d& uv, GkVector3d d[4], GkVector3d& point, bool& made) const
{
    made = false;
    d[3].Set(0.0, 0.0, 0.0);
    my_escape_poll(s_ulEvaluateCounter);
    ++s_lSurfEvalCount;
    qd_point p = {0.0, 0.0, 0.0};
    long const status =
        firstChecked ? my_evaluate_built<true>(*spline, record, my_record(const_cast<void*>(record)), domain, context,
                                               uv, 1, 1, 1, 1, 1, d, true, &p, &made)
                     : my_evaluate_built(*spline, record, my_record(const_cast<void*>(record)), domain, context, uv, 1,
                                         1, 1, 1, 1, d, false);
    if (made) {
        // EvaluatePoint's own steps on the net, for the point it spares.
        my_escape_poll(s_ulEvaluatePointCounter);
        ++s_lSurfEvalCount;
        point.Set(p.x, p.y, p.z);
    }
    return status;
}

bool gkbsurf_FirstPartialsAtFirstCorner(const GkBSplineSurface& surface, GkVector3d d[4])
{
    if (typeid(surface) != typeid(GkBSplineSurface) || !surface.GetContext() || surface.EnsureNet() != 1000 ||
        surface.GetBSplineSurfaceForm() == GK_BSPLINE_SURFACE_FORM_POWER_BASIS || surface.IsRational())
        return false;
    GkContext const* const context = surface.GetContext();
    qd_surface const* const s = my_record(surface.GetQdNurbPointer());
    if (!s || s->degree_u != 1 || s->degree_v != 1 || !s->knotvector_u || !s->knotvector_v ||
        s->knotvector_u->last != 3 || s->knotvector_v->last != 3 || !my_N_surder_first_checked(context, s))
        return false;
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    GkVector2d const at = my_clamp(domain, domain.Evaluate(0.0, 0.0));
    // Four knots leave one span, which either side's search finds at its
    // first knot as well as anywhere, and the basis rows do not read the
    // side: the right side's answer is the left side's.
    d[3].Set(0.0, 0.0, 0.0);
    qd_point* rows[2] = {reinterpret_cast<qd_point*>(d), reinterpret_cast<qd_point*>(d + 2)};
    if (my_N_surder_first(context, s, at.x, at.y, my_side(1), my_side(1), rows))
        return false;
    // Evaluate's derivative check, passed as it first tests it: the repair,
    // which would read the side, is not reached.
    double const du = domain.GetMax().x - domain.GetMin().x;
    double const dv = domain.GetMax().y - domain.GetMin().y;
    GkVector3d const sv0 = d[1];
    GkVector3d const su0 = d[2];
    double const tol = 1e-6 * (my_max_abs(sv0) + 1.0 + my_max_abs(su0));
    double const tol2 = tol * tol;
    double const denominator0 = du * my_max_abs(su0) > 1e-12 ? du * my_max_abs(su0) : 1e-12;
    double const r0 = dv * my_max_abs(sv0) / denominator0;
    bool const passed = (sv0.LengthSquared() > tol2 && su0.LengthSquared() > tol2 && tol < r0 && r0 < 1.0 / tol) ||
                        (tol >= 0.1 && r0 > 1e-12 && r0 < 1e12);
    if (!passed)
        return false;
    // Evaluate's entry.
    my_escape_poll(s_ulEvaluateCounter);
    ++s_lSurfEvalCount;
    return true;
}

bool gksurf_NormalsFromBuiltNet(const GkSurface& surface)
{
    return my_plain_normals(surface);
}

GkSurfaceNormals::GkSurfaceNormals(const GkSurface* surface) : m_pSurface(surface), m_iAsked(0), m_pSameNet(nullptr)
{
}

long GkSurfaceNormals::Normal(const GkVector2d& uv, GkVector3d& normal, const GkBuiltNet& net, long status,
                              const GkVector3d* d)
{
    if (&net == m_pSameNet)
        return gksurf_NormalFromFirstPartials(*m_pSurface, uv, 1, 1, status, d, normal);
    bool const same = net.spline && static_cast<const GkSurface*>(net.spline) == m_pSurface;
    if (!m_sNet.spline && !m_iAsked && same && my_plain_normals(*m_pSurface)) {
        // The first normal, as the surface's own EvaluateNormal makes it
        // from its Evaluate, which the net's first evaluation is; its net is
        // taken, as after that normal, where it came out.
        long const first = gksurf_NormalFromFirstPartials(*m_pSurface, uv, 1, 1, status, d, normal);
        if (first == 1000) {
            m_sNet = net;
            m_pSameNet = &net;
        }
        m_iAsked = 1;
        return first;
    }
    if (!m_sNet.spline || !same || m_sNet.record != net.record || m_sNet.context != net.context ||
        m_sNet.firstChecked != net.firstChecked || std::memcmp(&m_sNet.domain, &net.domain, sizeof net.domain) != 0)
        return Normal(uv, normal);
    m_pSameNet = &net;
    return gksurf_NormalFromFirstPartials(*m_pSurface, uv, 1, 1, status, d, normal);
}

long GkSurfaceNormals::Normal(const GkVector2d& uv, GkVector3d& normal)
{
    if (!m_sNet.spline) {
        long const status = m_pSurface->EvaluateNormal(uv, 1, 1, normal);
        // A normal of the surface's own made its net (Evaluate answers
        // nothing else without one) and found its context.
        if (status == 1000 && !m_iAsked && my_plain_normals(*m_pSurface)) {
            m_sNet.Take(*static_cast<const GkBSplineSurface*>(m_pSurface));
        }
        m_iAsked = 1;
        return status;
    }
    GkVector3d d[4];
    long const status = m_sNet.FirstPartials(uv, d);
    return gksurf_NormalFromFirstPartials(*m_pSurface, uv, 1, 1, status, d, normal);
}

GkSurfaceDrops::GkSurfaceDrops(const GkSurface* surface) : m_pSurface(surface), m_iAsked(0) {}

long GkSurfaceDrops::Drop(const GkVector2d& uv, unsigned long count, const GkVector3d* points, GkVector2d* uvPoints)
{
    if (!m_sNet.spline) {
        long const status = m_pSurface->DropPointsToTangentPlane(uv, 1, 1, count, points, uvPoints);
        // A drop through the surface's own Evaluate made its net and found
        // its context; a surface of another class keeps its own drops.
        if (status == 1000 && !m_iAsked && typeid(*m_pSurface) == typeid(GkBSplineSurface)) {
            m_sNet.Take(*static_cast<const GkBSplineSurface*>(m_pSurface));
        }
        m_iAsked = 1;
        return status;
    }
    GkVector3d d[4];
    long const status = m_sNet.FirstPartials(uv, d);
    GkVector3d p, su, sv;
    long const first = gksurf_FirstPartialsFromEvaluation(*m_pSurface, uv, 1, 1, status, d, p, su, sv);
    return gksurf_DropFromFirstPartials(*m_pSurface, uv, 1, 1, count, points, uvPoints, first, p, su, sv);
}

long GkSurfaceDrops::Drop(const GkVector2d& uv, unsigned long count, const GkVector3d* points, GkVector2d* uvPoints,
                          GkSurfaceKernelPartials& kept)
{
    if (!kept.ready || !m_sNet.spline || kept.record != m_sNet.record)
        return Drop(uv, count, points, uvPoints);
    kept.ready = false;
    // FirstPartials' steps, its kernel's answer at uv taken as kept.
    GkVector3d d[4] = {kept.d[0], kept.d[1], kept.d[2], GkVector3d(0.0, 0.0, 0.0)};
    my_escape_poll(s_ulEvaluateCounter);
    ++s_lSurfEvalCount;
    long const status =
        my_evaluate_built<false, true>(*m_sNet.spline, m_sNet.record, my_record(const_cast<void*>(m_sNet.record)),
                                       m_sNet.domain, m_sNet.context, uv, 1, 1, 1, 1, 1, d, true);
    GkVector3d p, su, sv;
    long const first = gksurf_FirstPartialsFromEvaluation(*m_pSurface, uv, 1, 1, status, d, p, su, sv);
    return gksurf_DropFromFirstPartials(*m_pSurface, uv, 1, 1, count, points, uvPoints, first, p, su, sv);
}

namespace {

// The steps of GkBSplineSurface::EvaluatePoint. With an edge, a point of
// the domain edge the edge is asked for (direction 0 u fixed, 1 v fixed, at
// value) is evaluated over it; the edge is prepared on the record at the
// first point (record null) and again should the record be another.
long my_evaluate_point(const GkBSplineSurface& surface, const GkVector2d& uv, GkVector3d& point,
                       GkBSplineSurfaceEdge* edge)
{
    my_escape_poll(s_ulEvaluatePointCounter);
    ++s_lSurfEvalCount;
    long const status = surface.EnsureNet();
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    qd_surface const* s = my_record(surface.GetQdNurbPointer());
    qd_point p = {0.0, 0.0, 0.0};
    short failed = 1;
    if (surface.GetBSplineSurfaceForm() == GK_BSPLINE_SURFACE_FORM_POWER_BASIS) {
        failed = my_N_splevn(s, uv.x, uv.y, &p);
    } else {
        // The natural domain is read from the record's end knots alone, and
        // without a report from a record whose knots it can read: an edge
        // keeps it for its record, as it keeps what it prepares.
        GkVector2d at;
        if (edge && edge->domainRecord == s) {
            at = my_clamp(edge->domain, uv);
        } else {
            GkExtent2d const domain = surface.GetNaturalUVDomain();
            if (edge && s && s->knotvector_u && s->knotvector_v && s->knotvector_u->knots && s->knotvector_v->knots &&
                s->knotvector_u->last >= 0 && s->knotvector_v->last >= 0) {
                edge->domain = domain;
                edge->domainRecord = s;
            }
            at = my_clamp(domain, uv);
        }
        if (edge) {
            if (edge->record != s) {
                my_N_surevn_edge_prepare(s, edge->direction, edge->value, edge->edge);
                edge->record = s;
            }
            failed = my_N_surevn_edge(s, edge->edge, at.x, at.y, &p, edge->running);
        } else {
            failed = my_N_surevn(s, at.x, at.y, 1, 1, &p);
        }
    }
    if (failed) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    point.Set(p.x, p.y, p.z);
    return 1000;
}

} // namespace

long GkBSplineSurface::EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const
{
    return my_evaluate_point(*this, uv, point, nullptr);
}

GkSurfacePoints::GkSurfacePoints(const GkBSplineSurface& surface)
    : m_rSurface(surface), m_pRecord(nullptr), m_iAsked(0)
{
}

long GkSurfacePoints::Point(const GkVector2d& uv, GkVector3d& point)
{
    if (!m_pRecord) {
        long const status = m_rSurface.EvaluatePoint(uv, point);
        // A point of the surface's own made its net; a power basis or a
        // surface of another class keeps its own evaluation.
        if (status == 1000 && !m_iAsked && typeid(m_rSurface) == typeid(GkBSplineSurface) &&
            m_rSurface.GetBSplineSurfaceForm() != GK_BSPLINE_SURFACE_FORM_POWER_BASIS) {
            qd_surface const* s = my_record(m_rSurface.GetQdNurbPointer());
            if (s && s->knotvector_u && s->knotvector_v && s->knotvector_u->knots && s->knotvector_v->knots &&
                s->knotvector_u->last >= 0 && s->knotvector_v->last >= 0) {
                m_sDomain = m_rSurface.GetNaturalUVDomain();
                m_pRecord = s;
            }
        }
        m_iAsked = 1;
        return status;
    }
    // my_evaluate_point's steps on the built net, its domain as read there.
    my_escape_poll(s_ulEvaluatePointCounter);
    ++s_lSurfEvalCount;
    GkVector2d const at = my_clamp(m_sDomain, uv);
    qd_point p = {0.0, 0.0, 0.0};
    if (my_N_surevn(static_cast<qd_surface const*>(m_pRecord), at.x, at.y, 1, 1, &p)) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    point.Set(p.x, p.y, p.z);
    return 1000;
}

long GkSurfacePoints::Point(const GkVector2d& uv, GkVector3d& point, const GkSurfaceDrops& drops,
                            GkSurfaceKernelPartials& kept)
{
    kept.ready = false;
    GkBuiltNet const& net = drops.Net();
    // The drops' first partials at the same place come from the sums this
    // point is read off where the two read one record over one domain, the
    // drops' entry checks known to pass: the kernel's answer is kept for a
    // drop that may follow, the point taken with EvaluatePoint's counts.
    if (m_pRecord && net.spline == &m_rSurface && net.record == m_pRecord && net.firstChecked &&
        std::memcmp(&net.domain, &m_sDomain, sizeof m_sDomain) == 0) {
        GkVector2d const at = my_clamp(m_sDomain, uv);
        qd_point p = {0.0, 0.0, 0.0};
        qd_point* rows[2] = {reinterpret_cast<qd_point*>(kept.d), reinterpret_cast<qd_point*>(kept.d + 2)};
        if (my_N_surder_first_point_fast(net.context, static_cast<qd_surface const*>(m_pRecord), at.x, at.y, 1, 1,
                                         rows, &p)) {
            my_escape_poll(s_ulEvaluatePointCounter);
            ++s_lSurfEvalCount;
            point.Set(p.x, p.y, p.z);
            kept.ready = true;
            kept.record = m_pRecord;
            return 1000;
        }
    }
    return Point(uv, point);
}

long gkbsurf_EvaluateEdgePoint(const GkBSplineSurface& surface, GkBSplineSurfaceEdge& edge, const GkVector2d& uv,
                               GkVector3d& point)
{
    return my_evaluate_point(surface, uv, point, &edge);
}

long GkBSplineSurface::EvaluateApprox1stDerivatives(const GkVector2d& uv, int sideU, int sideV, GkVector3d& point,
                                                    GkVector3d& su, GkVector3d& sv) const
{
    long const status = EnsureNet();
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    qd_surface const* s = my_record(m_pRecord);
    GkVector2d const at = m_eForm == GK_BSPLINE_SURFACE_FORM_POWER_BASIS ? uv : my_clamp(GetNaturalUVDomain(), uv);
    qd_point p = {0.0, 0.0, 0.0}, pu = {0.0, 0.0, 0.0}, pv = {0.0, 0.0, 0.0};
    if (my_N_surevn_approx(s, at.x, at.y, my_side(sideU), my_side(sideV), 1e-8, &p, &pu, &pv)) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    point.Set(p.x, p.y, p.z);
    su.Set(pu.x, pu.y, pu.z);
    sv.Set(pv.x, pv.y, pv.z);
    return 1000;
}

// ---- bounding boxes and partial nets --------------------------------------------------

namespace {

// The Euclidean point of a net entry; a net without z has z = 0.
GkVector3d my_euclidean(const qd_cpoint& p)
{
    double const z = p.z == GK_NO_Z_SENTINEL ? 0.0 : p.z;
    if (p.w == GK_NO_WEIGHT_SENTINEL)
        return GkVector3d(p.x, p.y, z);
    return GkVector3d(p.x / p.w, p.y / p.w, z / p.w);
}

void my_add_to_cone(GkPolarBox& cone, const GkVector3d& v)
{
    if (v.LengthSquared() > 1e-24)
        cone.AddVector3d(v);
}

} // namespace

long GkBSplineSurface::CalculateBoundingBox(const GkExtent2d& domain, GkExtent3d* box, GkPseudoBox* oriented,
                                            GkPolarBox* normals) const
{
    if (!box && !oriented && !normals)
        GKBSURF_REPORT_TEXT(1005, "GK_ASSERT");
    long status = EnsureNet();
    if (status != 1000 || !my_record(m_pRecord)->net) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    qd_surface const* s = my_record(m_pRecord);
    qd_cnet const* net = s->net;
    long const m = net->last_u;
    long const n = net->last_v;
    GkExtent2d const natural = GetNaturalUVDomain();
    long const ku = s->knotvector_u ? s->knotvector_u->last + 1 : 0;
    long const kv = s->knotvector_v ? s->knotvector_v->last + 1 : 0;
    auto single = [](short degree, long knots) { return (degree == 1 && knots <= 4) || (degree == 2 && knots <= 6); };
    int simple = single(s->degree_u, ku) && single(s->degree_v, kv) && !(s->degree_u == 2 && s->degree_v == 2);
    auto P = [net](long i, long j) { return my_euclidean(net->rows[i][j]); };

    if (oriented) {
        GkVector3d const A = (P(0, 0) - P(m, 0)) + (P(0, n) - P(m, n));
        GkVector3d const B = (P(0, 0) - P(0, n)) + (P(m, 0) - P(m, n));
        *oriented = GkPseudoBox();
        if (A.LengthSquared() > 1e-24) {
            GkVector3d x, y, z;
            // Called on A the helper answers unit A, the part of B across A,
            // and unit A x B.
            if (A.MakeUnitOrthoVectors(&B, x, y, z) == 1000)
                oriented->SetBasis(x, y, z);
        }
    }

    GkPolarBox uCone, vCone;
    int const general = normals && !simple;
    if (general) {
        GkVector2d const at[3] = {natural.Evaluate(0.5, 0.5), natural.Evaluate(1.0, 0.5), natural.Evaluate(0.5, 1.0)};
        for (int k = 0; k < 3; ++k) {
            GkVector3d p, su, sv;
            status = Evaluate1stDerivatives(at[k], 1, 1, p, su, sv);
            if (status != 1000) {
                GKBSURF_REPORT(status);
                return status;
            }
            if (k != 2)
                my_add_to_cone(uCone, su);
            if (k != 1)
                my_add_to_cone(vCone, sv);
        }
    }

    for (long i = 0; i <= m; ++i) {
        for (long j = 0; j <= n; ++j) {
            GkVector3d const p = P(i, j);
            if (box) {
                if (i == 0 && j == 0)
                    *box = GkExtent3d(p);
                else
                    box->AddPoint3d(p);
            }
            if (oriented)
                oriented->AddPoint3d(p);
            if (general && j > 0)
                my_add_to_cone(vCone, p - P(i, j - 1));
        }
    }

    if (normals && simple) {
        GkVector3d corner[4];
        corner[0] = (P(1, 0) - P(0, 0)) * (P(0, 1) - P(0, 0));
        corner[1] = (P(m, 1) - P(m, 0)) * (P(m - 1, 0) - P(m, 0));
        corner[2] = (P(0, n - 1) - P(0, n)) * (P(1, n) - P(0, n));
        corner[3] = (P(m - 1, n) - P(m, n)) * (P(m, n - 1) - P(m, n));
        GkVector2d const lo = domain.GetMin();
        GkVector2d const hi = domain.GetMax();
        GkVector2d const at[4] = {lo, GkVector2d(hi.x, lo.y), GkVector2d(lo.x, hi.y), hi};
        for (int k = 0; k < 4; ++k) {
            double const threshold = k == 0 ? 1e-24 : 1e-12;
            if (corner[k].LengthSquared() < threshold) {
                status = EvaluateNormal(at[k], 1, 1, corner[k]);
                if (status != 1000) {
                    GKBSURF_REPORT(status);
                    return status;
                }
            }
        }
        GkVector3d a = (corner[0] + corner[1] + corner[2] + corner[3]) / 4.0;
        if (a.LengthSquared() < 1e-24) {
            status = EvaluateNormal(domain.Evaluate(0.5, 0.5), 1, 1, a);
            if (status != 1000) {
                GKBSURF_REPORT(status);
                return status;
            }
        }
        if (a.LengthSquared() > 1e-24) {
            GkPolarBox cone(a);
            for (int k = 0; k < 4; ++k)
                my_add_to_cone(cone, corner[k]);
            *normals = cone;
            return 1000;
        }
        simple = 0;
    }
    if (normals) {
        for (long j = 0; j <= n; ++j)
            for (long i = 1; i <= m; ++i)
                my_add_to_cone(uCone, P(i, j) - P(i - 1, j));
        GkPolarBox cone;
        status = uCone.Cross(vCone, cone);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        *normals = cone;
    }
    return 1000;
}

long GkBSplineSurface::CalculatePartialNetValues(const GkExtent2d& domain, GkVector3d (*corners)[2], GkExtent3d* box,
                                                 GkPseudoBox* oriented, GkVector2d* uMeasures,
                                                 GkVector2d* vMeasures) const
{
    unsigned long u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    long status = FindSpans(domain.GetMin(), 1, 1, u0, v0);
    if (status == 1000)
        status = FindSpans(domain.GetMax(), 0, 0, u1, v1);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    GkVector3d scratch[2][2];
    GkVector3d(*c)[2] = corners ? corners : scratch;
    status = my_compute_partial_net_constants(my_record(m_pRecord), u0, v0, u1, v1, box, oriented, c[0][0], c[1][0],
                                              c[0][1], c[1][1], uMeasures ? &uMeasures->x : nullptr,
                                              uMeasures ? &uMeasures->y : nullptr, vMeasures ? &vMeasures->x : nullptr,
                                              vMeasures ? &vMeasures->y : nullptr);
    if (status != 1000)
        GKBSURF_REPORT(status);
    return status;
}

// ---- operations built with the edits, the text file and the constructions ------------

#define GKBSURF_NOT_BUILT()   \
    do {                      \
        GKBSURF_REPORT(1001); \
        return 1001;          \
    } while (0)

long GkBSplineSurface::AdjustSTEPUVDomain(const GkExtent2d& stepDomain)
{
    return AdjustSTEPUVDomainByLibrary(stepDomain);
}

long GkBSplineSurface::CreateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                           GkTA<GkSurface*>& results) const
{
    results.SetSize(0);
    GkTA<GkSurface*> exact(context);
    long status = GkSurface::CreateOffsetSurface(context, distance, tolerance, exact);
    auto dropExact = [&]() {
        for (unsigned long i = 0; i < exact.GetSize(); ++i)
            delete exact[i];
        exact.SetSize(0);
    };
    if (status != 1000) {
        dropExact();
        GKBSURF_REPORT(status);
        return status;
    }
    if (exact.GetSize() > 0 && exact[0] && exact[0]->IsKindOf(15400)) {
        GkSurfaceOffsetter offsetter(static_cast<GkOffsetSurface*>(exact[0]));
        status = offsetter.CreateOffsetWithPolygon(context, tolerance, 6, results);
        if (status != 1000) {
            for (unsigned long i = 0; i < results.GetSize(); ++i)
                delete results[i];
            results.SetSize(0);
            dropExact();
            GKBSURF_REPORT(status);
            return status;
        }
    }
    if (results.GetSize() > 0) {
        dropExact();
        return 1000;
    }
    // No approximation: the exact offset is the answer.
    for (unsigned long i = 0; i < exact.GetSize(); ++i)
        results.Add(exact[i]);
    return 1000;
}

long GkBSplineSurface::TrimWithDomain(GkExtent2d& domain)
{
    return TrimWithDomainByLibrary(domain);
}


