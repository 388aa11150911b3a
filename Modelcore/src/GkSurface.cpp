// The abstract surface: object protocol and the defaults of the operations
// that have no generic algorithm.

#include "GkSurface.h"

#include "GkCacheMgr.h"
#include "GkSurfaceCrossingsKept.h"
#include "GkSurfaceReport.h"
#include "gkos_error.h"

namespace {

// Trimmed-surface caches are built over surface caches, so they go first. A
// cache is keyed by the surface's address: left behind, it would be handed to
// the next object allocated there.
void my_drop_caches(const GkSurface* surface)
{
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_TRIM_SURFACE, surface);
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_SURFACE, surface);
}

} // namespace

// The allocation stored the context before the constructors ran; anywhere
// else the field holds whatever was there.
void GkSurface::my_TakeContext()
{
    // The destructor decides by m_pContext whether to drop caches, so an object outside a fresh
    // block must read null here rather than leftover bytes.
    if (!ClaimFreshBlock(this))
        m_pContext = nullptr;
}

GkSurface::GkSurface() : m_pOwner(nullptr)
{
    my_TakeContext();
}

// The copy starts without an owner, whatever the source had. Assignment, by contrast, takes over
// the source's owner pointer.
GkSurface::GkSurface(const GkSurface& other) : GkAObject(other), m_pOwner(nullptr)
{
    my_TakeContext();
}

GkSurface& GkSurface::operator=(const GkSurface& other)
{
    if (this != &other) {
        GkAObject::operator=(other);
        m_pOwner = other.m_pOwner;
    }
    return *this;
}

GkSurface::~GkSurface()
{
    // Only a surface with a context has its caches dropped here, while kept crossings are
    // forgotten with or without one. Both are looked up by this address, so they must go before
    // the memory can be reused.
    if (m_pContext)
        my_drop_caches(this);
    if (GkSurfaceCrossingsKept::Current())
        GkSurfaceCrossingsKept::Forget(this);
}

void GkSurface::Notify(GkNotifyOperation operation, void* first, void* second)
{
    // Caches describe the shape as it is now, so they go before an edit begins; other operations
    // leave them in place. The base class is notified afterwards, whatever the operation.
    if (operation == GK_NOTIFY_PRE_EDIT || operation == GK_NOTIFY_DESTROY) {
        my_drop_caches(this);
        // The crossings kept for the surface go with its search trees.
        if (GkSurfaceCrossingsKept::Current())
            GkSurfaceCrossingsKept::Forget(this);
    }
    GkAObject::Notify(operation, first, second);
}

long GkSurface::GetType() const
{
    return GK_TYPE_SURFACE;
}

int GkSurface::IsKindOf(long id) const
{
    return id == GK_TYPE_SURFACE ? 1 : GkAObject::IsKindOf(id);
}

void GkSurface::Dump() const
{
    gkos_WriteBuffer("GkSurface object\n");
}

void GkSurface::AssertValid() const
{
    GkObject::AssertValid();
}

long GkSurface::AdjustSTEPUVDomain(const GkExtent2d&)
{
    GKSURF_REPORT_TEXT(1001, "ERR");
    return 1001;
}

// Identity by default: both parameterizations are taken to be the same, which agrees with
// GetSTEPUVDomain returning the natural domain. An override of one has to stay consistent with the
// others.
long GkSurface::ConvertUVFromSTEPToNURBS(const GkVector2d& stepUV, GkVector2d& nurbsUV) const
{
    nurbsUV = stepUV;
    return 1000;
}

long GkSurface::ConvertUVFromNURBSToSTEP(const GkVector2d& nurbsUV, GkVector2d& stepUV) const
{
    stepUV = nurbsUV;
    return 1000;
}

// Fails without touching the output pointer, so a caller that did not set it to null beforehand
// must not read or delete it afterwards.
long GkSurface::Copy(const GkContext&, GkSurface*&) const
{
    GKSURF_REPORT_TEXT(1001, "ERR");
    return 1001;
}

long GkSurface::CopyAndAddAnalytics(const GkContext& context, GkSurface*& copy) const
{
    long const status = Copy(context, copy);
    if (status != 1000)
        GKSURF_REPORT(status);
    return status;
}

long GkSurface::CreateMirrorSurface(const GkContext&, const GkAxis2Placement&, GkSurface*&) const
{
    GKSURF_REPORT(1001);
    return 1001;
}

// Unlike most defaults here, this one fails without a report, and the solution array stays as it
// was passed in.
long GkSurface::DropPointFast(const GkExtent2d&, GkSolverOperationType, const GkVector3d&, const GkVector3d*, double,
                              const double*, GkSolutionRequestedType, GkSolutionArray&) const
{
    return 1001;
}

long GkSurface::Evaluate(const GkVector2d&, unsigned long, unsigned long, int, int, int, GkVector3d*) const
{
    GKSURF_REPORT(1001);
    return 1001;
}

long GkSurface::EvaluatePoint(const GkVector2d&, GkVector3d&) const
{
    GKSURF_REPORT(1001);
    return 1001;
}

long GkSurface::FindSingularities(int&, int&, int&, int&) const
{
    GKSURF_REPORT(1001);
    return 1001;
}

unsigned long GkSurface::GetDegree(GkSurfParamType) const
{
    // Callers use the answer as a degree: a degree of 1001 would size their
    // arrays by it. A surface without a degree of its own answers 0.
    GKSURF_REPORT(1001);
    return 0;
}

long GkSurface::GetKnots(GkSurfParamType, GkTA<double>&, GkTA<unsigned long>*) const
{
    GKSURF_REPORT(1001);
    return 1001;
}

GkExtent2d GkSurface::GetNaturalUVDomain() const
{
    GKSURF_REPORT_TEXT(1001, "ERR");
    // There is no status to return, so failure shows only as a box of zero size at the origin;
    // code that divides by a domain's width has to expect it.
    return GkExtent2d(GkVector2d(0.0, 0.0), GkVector2d(0.0, 0.0));
}

GkExtent2d GkSurface::GetSTEPUVDomain() const
{
    return GetNaturalUVDomain();
}

GkObject* GkSurface::GetOwner() const
{
    return m_pOwner;
}

int GkSurface::IsBounded() const
{
    return 1;
}

int GkSurface::IsParallelToVector(const GkVector3d&) const
{
    return 0;
}

long GkSurface::IntersectWithPlane(const GkContext&, const GkExtent2d&, const GkPlane&, const GkExtent2d&, const int*,
                                   const double*, const double*, int&, GkTA<GkCurve*>*, GkTA<GkCurve*>*,
                                   GkTA<GkCurve*>*, GkTA<GkTsectCurveType>*, GkTA<double>*) const
{
    return 1001;
}

// The kind of check asked for is ignored and the second argument is never written. The one test is
// whether the middle of the natural domain is singular: for [0, 2] by [0, 4] that is the point (1,
// 2). A pole on the border therefore does not fail the surface.
int GkSurface::PassesValidityCheck(GkValidityCheckType, GkValidityCheckType&) const
{
    GkVector2d const middle = GetNaturalUVDomain().Evaluate(0.5, 0.5);
    GkSurfParamType direction = GK_SURF_PARAM_U;
    return IsSingularity(middle, direction) != 0 ? 0 : 1;
}

long GkSurface::Reverse(GkSurfParamType)
{
    GKSURF_REPORT_TEXT(1001, "ERR");
    return 1001;
}

long GkSurface::Reparameterize(const GkExtent2d&)
{
    GKSURF_REPORT_TEXT(1001, "ERR");
    return 1001;
}

// Neither half is written on this failure. GkSurfaceCache::SubdivideNode relies on nulls it set
// itself, since it keeps any half it finds before it looks at the status.
long GkSurface::SplitAt(const GkContext&, double, GkSurfParamType, GkSurface*&, GkSurface*&)
{
    GKSURF_REPORT_TEXT(1001, "ERR");
    return 1001;
}

long GkSurface::SwapUV()
{
    GKSURF_REPORT_TEXT(1001, "ERR");
    return 1001;
}

long GkSurface::Transform(const GkAxis2Placement&, const GkVector3d*)
{
    GKSURF_REPORT_TEXT(1001, "ERR");
    return 1001;
}

long GkSurface::TrimWithDomain(GkExtent2d&)
{
    GKSURF_REPORT_TEXT(1001, "ERR");
    return 1001;
}

long GkSurface::WriteToFile(const char*, int, int) const
{
    return 1001;
}

void GkSurface::DrawUV(unsigned long, unsigned long) const {}

void GkSurface::Draw() const
{
    GKSURF_REPORT_TEXT(1001, "ERR");
}

void GkSurface::DrawPolygon() const
{
    GKSURF_REPORT_TEXT(1001, "ERR");
}
