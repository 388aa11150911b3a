// The curve interface: construction, notification, fixed answers and the
// refusals of operations that only a concrete curve can answer.

#include "GkCurve.h"

#include "GkCacheMgr.h"
#include "GkCurveInternal.h"

// The allocation stored the context before the constructors ran; anywhere
// else the field holds whatever was there.
void GkCurve::my_TakeContext()
{
    // m_pContext is missing from the constructors' initialiser lists because setting it there
    // would wipe the context that the allocation stored.
    if (!ClaimFreshBlock(this))
        m_pContext = nullptr;
}

GkCurve::GkCurve(unsigned long dimension) : GkAObject(), m_lDimension(dimension), m_pOwner(nullptr)
{
    my_TakeContext();
}

// The copy belongs to the context it was allocated in, not to the other curve's, and starts
// without an owner.
GkCurve::GkCurve(const GkCurve& other) : GkAObject(other), m_lDimension(other.m_lDimension), m_pOwner(nullptr)
{
    my_TakeContext();
}

// Unlike copy construction, assignment takes over the owner; m_pContext is not assigned here.
GkCurve& GkCurve::operator=(const GkCurve& other)
{
    GkAObject::operator=(other);
    m_lDimension = other.m_lDimension;
    m_pOwner = other.m_pOwner;
    return *this;
}

// A cache is keyed by the curve's address: left behind, it would be handed to
// the next curve allocated there.
GkCurve::~GkCurve()
{
    // kGkCurveCacheDropped in m_lDimension marks a curve whose cache entry needs no further
    // deletion, so the dimension must not be read as a number then.
    if (m_pContext && m_lDimension != kGkCurveCacheDropped)
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_CURVE, this);
}

void GkCurve::Notify(GkNotifyOperation operation, void* first, void* second)
{
    // The cache holds spans computed from the geometry that is about to go.
    if (operation == GK_NOTIFY_PRE_EDIT || operation == GK_NOTIFY_DESTROY)
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_CURVE, this);
    GkAObject::Notify(operation, first, second);
}

void GkCurve::Dump() const
{
    gkos_WriteBuffer("Dump of GkCurve\n");
}

// The pattern of the refusals below: report, return 1001 and leave the outputs untouched. A
// concrete curve that supports the operation overrides it.
long GkCurve::AdjustSTEPInterval(const GkExtent1d&)
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

long GkCurve::ConvertTo2D()
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

long GkCurve::ConvertTo3D()
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

long GkCurve::Copy(const GkContext&, GkCurve*&) const
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

// Having no analytic form is not an error: the status is 1000 and the null pointer is the answer,
// so callers must test both.
long GkCurve::CreateAnalyticCurve(const GkContext&, const GkExtent1d&, GkCurve*& analytic) const
{
    analytic = nullptr;
    return 1000;
}

long GkCurve::CreateMirrorCurve(const GkContext&, const GkAxis2Placement&, GkCurve*&) const
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

long GkCurve::CreatePlaneProjection(const GkContext&, GkProjectionType, const GkVector3d&, const GkVector3d&,
                                    const GkVector3d&, GkCurve*&) const
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

// Refuses without a report, so a caller may try this and go on to another method without leaving
// an error message.
long GkCurve::DropPointFast(const GkExtent1d&, GkSolverOperationType, const GkVector3d&, const GkVector3d*, double,
                            const double*, GkSolutionRequestedType, GkSolutionArray&) const
{
    return 1001;
}

long GkCurve::Evaluate(double, unsigned long, int, GkVector3d*) const
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

long GkCurve::EvaluatePoint(double, GkVector3d&) const
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

// Point and derivative are written whatever Evaluate returned, so they mean something only when
// the status is 1000.
long GkCurve::Evaluate1stApprox(double t, int leftEval, GkVector3d& point, GkVector3d& derivative) const
{
    GkVector3d out[2];
    long status = Evaluate(t, 1, leftEval, out);
    point = out[0];
    derivative = out[1];
    return status;
}

long GkCurve::EvaluatePointNormalized(double f, GkVector3d& point) const
{
    return EvaluatePoint(GetNaturalInterval().Evaluate(f), point);
}

// The return type has no room for a status; the failure shows only in the report, and the caller
// gets an interval of zero length.
GkExtent1d GkCurve::GetNaturalInterval() const
{
    GK_CURVE_REPORT_TEXT(1001, "ERR");
    return GkExtent1d(0.0, 0.0);
}

// No null segments are known at this level. The list is emptied so that entries from an earlier
// call do not pass for answers.
long GkCurve::GetNullSegments(GkTA<double>& parameters) const
{
    parameters.ReSet();
    return 1000;
}

// Success with an empty list does not mean that there is no intersection: notHandled = 1 says that
// nothing was computed and the caller has to find the intersections another way. IntersectWithLine
// answers alike.
long GkCurve::IntersectWithEllipse(const GkExtent1d&, const GkEllipse&, const GkExtent1d&, double, int& notHandled,
                                   GkSolutionArray& solutions) const
{
    solutions.ReSet();
    notHandled = 1;
    return 1000;
}

long GkCurve::IntersectWithLine(const GkExtent1d&, const GkLine&, const GkExtent1d&, double, int& notHandled,
                                GkSolutionArray& solutions) const
{
    solutions.ReSet();
    notHandled = 1;
    return 1000;
}

// 0 means not known to be a line, and both vectors stay unset.
int GkCurve::IsLine(unsigned long, double, GkVector3d&, GkVector3d&) const
{
    return 0;
}

int GkCurve::IsPlanar(double) const
{
    return 0;
}

// The answer 0 cannot be told from a true non-rational curve; only the report shows that the
// question was refused.
int GkCurve::IsRational() const
{
    GK_CURVE_REPORT(1001);
    return 0;
}

long GkCurve::IsOnPlane(const GkVector3d&, const GkVector3d&, double, int&, double&) const
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

long GkCurve::MakeNurb()
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

// Passes every check by default and leaves the second argument unwritten.
int GkCurve::PassesValidityCheck(GkValidityCheckType, GkValidityCheckType&) const
{
    return 1;
}

long GkCurve::ReverseParameterization(const GkExtent1d&, GkExtent1d&)
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

long GkCurve::EditParameterization(const GkExtent1d&)
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

long GkCurve::STEPInversion(const GkVector3d&, double&) const
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

long GkCurve::Transform(const GkAxis2Placement&, const GkVector3d*)
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

long GkCurve::Trim(GkExtent1d&)
{
    GK_CURVE_REPORT(1001);
    return 1001;
}

// Refused without a report, like DropPointFast.
long GkCurve::WriteToFile(const char*, int) const
{
    return 1001;
}

void GkCurve::DrawAt(double, unsigned long) const {}

void GkCurve::Draw() const {}

// Reports where the other drawing defaults quietly do nothing.
void GkCurve::DrawPolygon() const
{
    GK_CURVE_REPORT_TEXT(1001, "ERR");
}

void GkCurve::DrawWDeriv(const GkExtent1d&, unsigned long) const {}
