// Exact points of the intersection of two implicit surfaces, and the curve
// sampled from them along a chart of approximate points.

#include "QxKalyxMathInternal.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkMatrix.h"
#include "gkos_error.h"

#include <cmath>
#include <cstdint>

// Finds points that lie on two implicit surfaces at once and fits a curve through them. A list of
// approximate points serves as a chart: a parameter is first mapped to a place on its polyline,
// and that place is then pulled onto both surfaces by Newton steps. The chart must receive its
// points and its solver before it is evaluated. The samples, taken at even parameters, finally go
// to the cubic interpolation together with those parameters.
QxAnalyticIntersecter::QxAnalyticIntersecter(QxAnalyticSurface const& a, QxAnalyticSurface const& b)
    : m_rA(a), m_rB(b), m_pJ(new GkMatrix(2, 3)), m_pJt(new GkMatrix(3, 2)), m_pJJt(new GkMatrix(2, 2)),
      m_pScratch(new GkContext(1000, 200, 200, 200)), m_pPoint(nullptr), m_pY(nullptr)
{
    m_pPoint = new GkTA<double>(*m_pScratch);
    m_pY = new GkTA<double>(*m_pScratch);
}

QxAnalyticIntersecter::~QxAnalyticIntersecter()
{
    // The arrays were built on the scratch context, so they are deleted before it and the context
    // goes last.
    delete m_pY;
    delete m_pPoint;
    delete m_pJJt;
    delete m_pJt;
    delete m_pJ;
    delete m_pScratch;
}

// Each pass takes the shortest step that solves both linearized surface equations: it solves (J
// Jt) y = -F and moves by Jt y. For the planes z = 0 and y = 0, the start (5, 1, 2) moves by (0,
// -1, -2) to (5, 0, 0), keeping x. The work matrices are members, so one object can serve only one
// call at a time.
long QxAnalyticIntersecter::GetIntersectionPoint(GkVector3d const& start, GkVector3d& result)
{
    GkMatrix& J = *m_pJ;
    GkMatrix& Jt = *m_pJt;
    GkMatrix& A = *m_pJJt;
    GkTA<double>& p = *m_pPoint;
    p.ReSet();
    p.Add(start.x);
    p.Add(start.y);
    p.Add(start.z);
    for (int pass = 0; pass < 50; ++pass) {
        double const x = p[0], y = p[1], z = p[2];
        GkTA<double> r(*m_pScratch);
        r.Add(-m_rA.F(x, y, z));
        r.Add(-m_rB.F(x, y, z));
        J.SetAt(0, 0, m_rA.dFdx(x, y, z));
        J.SetAt(0, 1, m_rA.dFdy(x, y, z));
        J.SetAt(0, 2, m_rA.dFdz(x, y, z));
        J.SetAt(1, 0, m_rB.dFdx(x, y, z));
        J.SetAt(1, 1, m_rB.dFdy(x, y, z));
        J.SetAt(1, 2, m_rB.dFdz(x, y, z));
        QXMATH_CHECK(Transpose(J, Jt));
        for (unsigned long i = 0; i < 2; ++i)
            for (unsigned long j = 0; j < 2; ++j) {
                double sum = 0.0;
                for (unsigned long k = 0; k < 3; ++k)
                    sum += J.GetAt(i, k) * Jt.GetAt(k, j);
                A.SetAt(i, j, sum);
            }
        // A pivot that had to be replaced (1023) means near-tangent surfaces:
        // no point to trust.
        m_pY->ReSet();
        QXMATH_CHECK(A.SolveLinearSystem(r, *m_pY));
        GkTA<double> delta(*m_pScratch);
        QXMATH_CHECK(Jt.MultiplyVector(*m_pY, delta));
        for (int k = 0; k < 3; ++k)
            p[k] += delta[k];
        result = GkVector3d(p[0], p[1], p[2]);
        // Convergence is judged by the step length and not by the surface values. After 50 passes
        // without a short enough step the call fails, and result then holds the last attempt.
        if (std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]) < 1e-7)
            return 1000;
    }
    QXMATH_FAIL(1001);
}

QxAnalyticIntersectionCurve::QxAnalyticIntersectionCurve()
    : m_pIntersecter(nullptr), m_aPoints(), m_aParameters(), m_dLength(0.0)
{
}

QxAnalyticIntersectionCurve::~QxAnalyticIntersectionCurve() {}

long QxAnalyticIntersectionCurve::SetCurve(QxStdAutoPtr<QxAnalyticIntersecter>& intersecter,
                                           QxStdVector<GkVector3d> const& points)
{
    // Ownership moves here before the points are checked, so the caller's pointer is empty even if
    // the call then fails.
    m_pIntersecter.reset(intersecter.release());
    QXMATH_CHECK(QxFOIsOkay(points));
    double s = 0.0;
    for (std::uint32_t i = 0; i < points.size(); ++i) {
        if (i)
            s += (points[i] - points[i - 1]).Length();
        m_aPoints.push_back(points[i]);
        m_aParameters.push_back(s);
    }
    QXMATH_CHECK(QxFOIsOkay(m_aPoints));
    QXMATH_CHECK(QxFOIsOkay(m_aParameters));
    // The true length is kept before the parameters are scaled to 0..1, because the sample count
    // depends on it.
    m_dLength = s;
    for (std::uint32_t i = 0; i < m_aParameters.size(); ++i)
        m_aParameters[i] /= s;
    return 1000;
}

long QxAnalyticIntersectionCurve::LinearEvaluate(double t, GkVector3d& point) const
{
    QXMATH_CHECK(QxFOIsOkay(m_aParameters));
    std::uint32_t const n = m_aParameters.size();
    long status = qx_assert2(n >= 2, "QxKalyxMath", __LINE__, 1005);
    if (status != 1000)
        return status;
    // If no later parameter exceeds t, the last segment is used, which covers t = 1. With
    // parameters 0, 0.25, 1 and t = 0.5, k is 2 and u is 0.25 / 0.75, a third of the way along the
    // second segment.
    std::uint32_t k = n - 1;
    for (std::uint32_t i = 1; i < n; ++i)
        if (t < m_aParameters[i]) {
            k = i;
            break;
        }
    double const u = (t - m_aParameters[k - 1]) / (m_aParameters[k] - m_aParameters[k - 1]);
    point = m_aPoints[k - 1] + (m_aPoints[k] - m_aPoints[k - 1]) * u;
    return 1000;
}

long QxAnalyticIntersectionCurve::Evaluate(double t, GkVector3d& point) const
{
    GkVector3d start;
    QXMATH_CHECK(LinearEvaluate(t, start));
    if (!m_pIntersecter.get())
        QXMATH_FAIL(1006);
    QXMATH_CHECK(m_pIntersecter->GetIntersectionPoint(start, point));
    return 1000;
}

std::uint32_t IntersectionSampleCount(std::uint32_t count, double length)
{
    // The integer part of the length, clamped to the 32-bit range before it is doubled.
    double const whole = std::floor(length);
    // Converting a double beyond the integer range is undefined, so the clamp comes first. A
    // length that is not a number fails both comparisons and counts as 0.
    std::uint64_t const L = whole >= 4294967295.0 ? 4294967295u : (whole > 0.0 ? std::uint64_t(whole) : 0u);
    // Takes the larger of five samples per chart point and twice the whole length: 10 points and
    // length 30.7 give 60, not 50. The cap of 1000 matches the most points InterpolateCurve
    // accepts.
    std::uint64_t n = 5u * std::uint64_t(count);
    if (2u * L > n)
        n = 2u * L;
    return n > 1000u ? 1000u : std::uint32_t(n);
}

long IntersectSurfacesToGetCurve(GkContext const& context, QxAnalyticSurface const& a, QxAnalyticSurface const& b,
                                 double, QxStdVector<GkVector3d> const& points, GkBSplineCurve*& curve)
{
    curve = nullptr;
    QxStdAutoPtr<QxAnalyticIntersecter> intersecter(new QxAnalyticIntersecter(a, b));
    if (!intersecter.get())
        QXMATH_FAIL(1002);
    QxAnalyticIntersectionCurve chart;
    QXMATH_CHECK(chart.SetCurve(intersecter, points));
    std::uint32_t const N = IntersectionSampleCount(points.size(), chart.GetLinearLength());
    if (N < 2)
        QXMATH_FAIL(1007);
    QxStdVector<double> parameters;
    QxStdVector<GkVector3d> samples;
    for (std::uint32_t i = 0; i < N; ++i) {
        // The last sample is set to exactly 1, so the curve ends at the end of the chart.
        double const t = i + 1 == N ? 1.0 : double(i) / double(N - 1);
        GkVector3d p;
        // One sample that does not converge ends the whole call, and curve stays null.
        QXMATH_CHECK(chart.Evaluate(t, p));
        parameters.push_back(t);
        samples.push_back(p);
    }
    QXMATH_CHECK(QxFOIsOkay(parameters));
    QXMATH_CHECK(QxFOIsOkay(samples));
    // The chart parameters are passed along, so the curve at t matches the chart at t for each
    // sample.
    QXMATH_CHECK(InterpolateCurve(context, 3, 3, parameters, samples, curve));
    return 1000;
}
