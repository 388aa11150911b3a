// Arc length and stepping along any curve through its evaluators.

#include "GkCurve.h"

#include "GkBSplineCurve.h"
#include "GkCurveCache.h"
#include "GkCurveInternal.h"
#include "GkCurveLengthInternal.h"
#include "GkExtent1d.h"
#include "GkIntegrator.h"
#include "gkos_errorInternal.h"
#include "gkos_math.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <typeinfo>

// ---------------------------------------------------------------------------
// The integrand of Length

GkLengthIFEO::GkLengthIFEO(const GkBSplineCurve& curve) : m_rCurve(curve) {}

GkLengthIFEO::~GkLengthIFEO() {}

long GkLengthIFEO::Evaluate(double t, double& value) const
{
    GkVector3d out[2];
    long status = m_rCurve.Evaluate(t, 1, 1, out);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    value = out[1].Length();
    return 1000;
}

namespace {

// The speed of any curve, for the stretches that are integrated without a
// span record of their own.
class GkCurveSpeedIFEO : public GkIntegFuncEvalObj {
public:
    explicit GkCurveSpeedIFEO(const GkCurve& curve) : m_rCurve(curve) {}
    virtual long Evaluate(double t, double& value) const
    {
        GkVector3d out[2];
        long status = m_rCurve.Evaluate(t, 1, 1, out);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        value = out[1].Length();
        return 1000;
    }

private:
    const GkCurve& m_rCurve;
};

// Integrates the curve's own speed piece by piece between the knots inside
// the interval, for a curve the cache cannot split into spans: the chord
// between the ends would be no length at all for a bent curve.
long my_IntegrateSpeed(const GkCurve& curve, const GkExtent1d& interval, double tolerance, double& length)
{
    double buffer[64];
    GkTA<double> knots(64, buffer, 0);
    (void)curve.GetKnots(knots, nullptr);
    double breaks[66];
    GkTA<double> ends(66, breaks, 0);
    ends.Add(interval.GetMin());
    for (unsigned long k = 0; k < knots.GetSize(); ++k) {
        double const knot = knots[k];
        if (knot > ends.GetLast() + 1e-12 && knot < interval.GetMax() - 1e-12)
            ends.Add(knot);
    }
    ends.Add(interval.GetMax());
    double const pieceTolerance = tolerance / (double)(ends.GetSize() - 1);
    GkCurveSpeedIFEO speed(curve);
    GkIntegrator integrator(speed);
    double sum = 0.0;
    for (unsigned long i = 0; i + 1 < ends.GetSize(); ++i) {
        double piece = 0.0;
        long status = integrator.IntegrateIt(ends[i], ends[i + 1], GK_INTEGRATE_ADAPTIVE_RUNGE_KUTTA,
                                             pieceTolerance, piece);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        sum += piece;
    }
    length = sum;
    return 1000;
}

// The Gauss-Legendre rule of kGaussPoints points on [0, 1]: its nodes are the
// roots of the Legendre polynomial, found once by Newton's method from the
// usual cosine guesses, so that they hold to the last bit.
constexpr int kGaussPoints = 8;

struct my_GaussRule {
    double node[kGaussPoints];
    double weight[kGaussPoints];
};

my_GaussRule my_make_gauss_rule()
{
    my_GaussRule rule;
    int const n = kGaussPoints;
    for (int i = 0; i < n; ++i) {
        double x = std::cos(3.14159265358979323846 * ((double)i + 0.75) / ((double)n + 0.5));
        double dp = 1.0;
        for (int k = 0; k < 100; ++k) {
            double p0 = 1.0, p1 = x;
            for (int j = 2; j <= n; ++j) {
                double const p2 = ((2.0 * j - 1.0) * x * p1 - (j - 1.0) * p0) / (double)j;
                p0 = p1;
                p1 = p2;
            }
            dp = (double)n * (x * p1 - p0) / (x * x - 1.0);
            double const dx = p1 / dp;
            x -= dx;
            if (gkos_Fabs(dx) < 1e-16)
                break;
        }
        rule.node[i] = (1.0 - x) / 2.0;
        rule.weight[i] = 1.0 / ((1.0 - x * x) * dp * dp);
    }
    return rule;
}

const my_GaussRule& my_gauss_rule()
{
    static const my_GaussRule rule = my_make_gauss_rule();
    return rule;
}

// The speed of one Bezier span over its local parameter s in [0, 1] (which
// gives the same length as the span's own interval). Spans of low degree are
// turned into power form once, so that each speed is a few multiply-adds:
// the homogeneous numerator and its derivative by Horner's rule. Higher
// degrees, whose power form would lose digits, run de Casteljau's scheme.
class my_BezierSpeed {
public:
    int Load(const qd_curve& bezier)
    {
        m_iDegree = bezier.degree;
        if (m_iDegree < 1 || m_iDegree >= DMAX || bezier.polygon->last != m_iDegree)
            return 0;
        m_bRational = 0;
        for (int i = 0; i <= m_iDegree; ++i) {
            qd_cpoint const& P = bezier.polygon->points[i];
            double* q = m_dPoints[i];
            // Rational points hold weighted coordinates already.
            q[0] = P.x;
            q[1] = P.y;
            q[2] = P.z == DBL_MAX ? 0.0 : P.z;
            q[3] = 1.0;
            if (P.w != -DBL_MAX) {
                if (!(P.w > 0.0))
                    return 0;
                m_bRational = 1;
                q[3] = P.w;
            }
        }
        m_bPower = m_iDegree <= kPowerDegree;
        if (m_bPower) {
            // c_j = binomial(p, j) * (j-th forward difference of the points).
            int const p = m_iDegree;
            double diff[DMAX][4];
            for (int i = 0; i <= p; ++i)
                for (int k = 0; k < 4; ++k)
                    diff[i][k] = m_dPoints[i][k];
            double binomial = 1.0;
            for (int j = 0; j <= p; ++j) {
                for (int k = 0; k < 4; ++k)
                    m_dPower[j][k] = binomial * diff[0][k];
                for (int i = 0; i < p - j; ++i)
                    for (int k = 0; k < 4; ++k)
                        diff[i][k] = diff[i + 1][k] - diff[i][k];
                binomial = binomial * (double)(p - j) / (double)(j + 1);
            }
        }
        return 1;
    }

    double operator()(double s) const
    {
        double a[4], da[4];
        int const p = m_iDegree;
        if (m_bPower) {
            for (int k = 0; k < 4; ++k) {
                a[k] = m_dPower[p][k];
                da[k] = (double)p * m_dPower[p][k];
            }
            for (int j = p - 1; j >= 1; --j)
                for (int k = 0; k < 4; ++k) {
                    a[k] = a[k] * s + m_dPower[j][k];
                    da[k] = da[k] * s + (double)j * m_dPower[j][k];
                }
            for (int k = 0; k < 4; ++k)
                a[k] = a[k] * s + m_dPower[0][k];
        } else {
            double w[DMAX][4];
            for (int i = 0; i <= p; ++i)
                for (int k = 0; k < 4; ++k)
                    w[i][k] = m_dPoints[i][k];
            for (int level = p; level > 1; --level)
                for (int i = 0; i < level; ++i)
                    for (int k = 0; k < 4; ++k)
                        w[i][k] += s * (w[i + 1][k] - w[i][k]);
            for (int k = 0; k < 4; ++k) {
                a[k] = w[0][k] + s * (w[1][k] - w[0][k]);
                da[k] = (double)p * (w[1][k] - w[0][k]);
            }
        }
        double d[3];
        if (!m_bRational) {
            for (int k = 0; k < 3; ++k)
                d[k] = da[k];
        } else {
            for (int k = 0; k < 3; ++k)
                d[k] = (da[k] * a[3] - a[k] * da[3]) / (a[3] * a[3]);
        }
        return gkos_Sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }

private:
    static constexpr int kPowerDegree = 7;
    int m_iDegree = 0;
    int m_bRational = 0;
    int m_bPower = 0;
    double m_dPoints[DMAX][4];
    double m_dPower[kPowerDegree + 1][4];
};

double my_gauss(const my_BezierSpeed& speed, double a, double b)
{
    my_GaussRule const& rule = my_gauss_rule();
    double sum = 0.0;
    for (int i = 0; i < kGaussPoints; ++i)
        sum += rule.weight[i] * speed(a + rule.node[i] * (b - a));
    return sum * (b - a);
}

// The rule over [a, b] is compared with the rule over its two halves; only
// a piece whose two estimates differ by more than its share of the
// tolerance is halved again. The halves are kept: the rule's error falls
// with the sixteenth power of the width, so that the difference bounds it
// many times over. Rounding ends the halving where the difference is at the
// level of the last digits.
double my_adaptive_gauss(const my_BezierSpeed& speed, double a, double b, double whole, double tolerance, int depth)
{
    double const m = (a + b) / 2.0;
    double const left = my_gauss(speed, a, m);
    double const right = my_gauss(speed, m, b);
    double const halves = left + right;
    double const difference = gkos_Fabs(halves - whole);
    if (difference <= tolerance || difference <= 1e-14 * gkos_Fabs(halves) || depth >= 40)
        return halves;
    return my_adaptive_gauss(speed, a, m, left, tolerance / 2.0, depth + 1) +
           my_adaptive_gauss(speed, m, b, right, tolerance / 2.0, depth + 1);
}

constexpr unsigned long kFewChords = 16;

// GkCurve::ApproximateLength of at most kFewChords chords (and at least
// one), its points left in points[0 .. made-1]: the points are evaluated
// first, in their order, and the chords summed after, in theirs, the same
// sum of the same lengths. The square roots then no longer wait on the
// evaluation calls between them. All segments + 1 points were evaluated
// without fault where made is segments + 1.
inline __attribute__((always_inline)) double my_held_length(const GkCurve& curve, const GkExtent1d& interval, unsigned long segments, GkVector3d* points,
                      unsigned long& made)
{
    double sum = 0.0;
    GkVector3d p(0.0, 0.0, 0.0);
    (void)curve.EvaluatePoint(interval.GetMin(), p);
    points[0] = p;
    made = 1;
    for (unsigned long i = 1; i <= segments; ++i) {
        double const t = i == segments ? interval.GetMax() : interval.Evaluate((double)i / (double)segments);
        long status = curve.EvaluatePoint(t, points[made]);
        if (status != 1000) {
            // The chord through a point that could not be evaluated is left out.
            GK_CURVE_REPORT(status);
            continue;
        }
        ++made;
    }
    double lengths[kFewChords];
    for (unsigned long k = 1; k < made; ++k)
        lengths[k - 1] = points[k].DistanceBetween(points[k - 1]);
    for (unsigned long k = 1; k < made; ++k)
        sum += lengths[k - 1];
    return sum;
}

} // namespace

// ---------------------------------------------------------------------------
// Lengths

double GkCurve::ApproximateLength(const GkExtent1d& interval, unsigned long segments) const
{
    double sum = 0.0;
    if (segments == 0)
        return sum;
    if (segments <= kFewChords) {
        GkVector3d points[kFewChords + 1];
        unsigned long made = 0;
        return my_held_length(*this, interval, segments, points, made);
    }
    GkVector3d p(0.0, 0.0, 0.0);
    (void)EvaluatePoint(interval.GetMin(), p);
    for (unsigned long i = 1; i <= segments; ++i) {
        double const t = i == segments ? interval.GetMax() : interval.Evaluate((double)i / (double)segments);
        GkVector3d q;
        long status = EvaluatePoint(t, q);
        if (status != 1000) {
            // The chord through a point that could not be evaluated is left out.
            GK_CURVE_REPORT(status);
            continue;
        }
        sum += q.DistanceBetween(p);
        p = q;
    }
    return sum;
}

long GkCurve::Length(const GkExtent1d& interval, double tolerance, double& length) const
{
    if (interval.GetLength() < 1e-12) {
        length = 0.0;
        return 1000;
    }
    double const approximate = ApproximateLength(interval, 5);
    GK_CURVE_ASSERT(tolerance / approximate > 1e-10);

    // The spans live in a context's pool and are cut from a B-spline record:
    // a curve without a context, or of another kind, is measured along its
    // own evaluator.
    if (!GetContext() || !IsKindOf(GK_TYPE_BSPLINE_CURVE))
        return my_IntegrateSpeed(*this, interval, tolerance, length);

    // A private cache: the spans it splits the interval into are polynomial
    // pieces, and the context's shared cache is left alone.
    GkCurveCache cache(*this, interval, 1, approximate / 10.0, 90.0, 0.0, 0, 0, 0.0, 0.0001);
    cache.OnStack(GetContext());
    if (cache.Tessellate() != 1000 || cache.GetSpanCount() == 0)
        return my_IntegrateSpeed(*this, interval, tolerance, length);

    unsigned long const count = cache.GetSpanCount();
    double const spanTolerance = tolerance / (double)count;
    double sum = 0.0;
    for (unsigned long i = 0; i < count; ++i) {
        GkBezierSpan* span = cache.GetAt(i);
        if (!span) {
            GK_CURVE_REPORT(1006);
            return 1006;
        }
        qd_curve const& bezier = *span->GetBezierPtr();
        if (bezier.degree == 1) {
            GkBSplineCurve piece(span->GetBezierPtr(), m_lDimension, 1);
            piece.OnStack(GetContext());
            GkVector3d start;
            GkVector3d end;
            long status = piece.GetEnds(start, end, nullptr, nullptr);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            sum += start.DistanceBetween(end);
            continue;
        }
        my_BezierSpeed speed;
        if (speed.Load(bezier)) {
            sum += my_adaptive_gauss(speed, 0.0, 1.0, my_gauss(speed, 0.0, 1.0), spanTolerance, 0);
            continue;
        }
        // A span whose weights are not all positive goes to the general
        // integrator along its own evaluator.
        GkBSplineCurve piece(span->GetBezierPtr(), m_lDimension, 1);
        piece.OnStack(GetContext());
        GkLengthIFEO speedOfPiece(piece);
        GkIntegrator integrator(speedOfPiece);
        GkExtent1d const range = piece.GetNaturalInterval();
        double part = 0.0;
        long const status = integrator.IntegrateIt(range.GetMin(), range.GetMax(), GK_INTEGRATE_ADAPTIVE_RUNGE_KUTTA,
                                                   spanTolerance, part);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        sum += part;
    }
    length = sum;
    return 1000;
}

// ---------------------------------------------------------------------------
// Stepping

long GkCurve::FindEndParameterByLength(double startT, double target, double& endT) const
{
    GkExtent1d const interval = GetNaturalInterval();
    double const tolT = 1e-12 * (1.0 + interval.GetLength());
    double const tolL = 1e-6 * (1.0 + gkos_Fabs(target));
    double t = startT;
    double s = 0.0;
    double previous = 1e20;
    for (unsigned long k = 1;; ++k) {
        GkVector3d out[2];
        long status = Evaluate(t, 1, 1, out);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        double const speed = out[1].Length();
        if (speed == 0.0) {
            // No step can be predicted from a point where the curve stands still.
            GK_CURVE_REPORT(1001);
            return 1001;
        }
        double step = (target - s) / speed;
        if (gkos_Fabs(step) < tolT || (gkos_Fabs(step - previous) < tolT && k > 30) || k > 100) {
            endT = t;
            return 1000;
        }
        double const old = t;
        t = interval.ClampValue(old + step);
        step = t - old;
        if (gkos_Fabs(step) > gkos_Fabs(0.9999 * previous) && step * previous < 0.0) {
            // The step turned round without shrinking: halve it.
            step = step / 2.0;
            t = interval.ClampValue(old + step);
        }
        if (t > startT)
            status = Length(GkExtent1d(startT, t), tolL, s);
        else
            status = Length(GkExtent1d(t, startT), tolL, s);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (t < startT)
            s = -s;
        previous = step;
        if (gkos_Fabs(target - s) < tolL) {
            endT = t;
            return 1000;
        }
    }
}

long GkCurve::EuclidianStepOff(const GkExtent1d& interval, double startT, GkOrTy direction, double distance,
                               double relativeTolerance, int& leftInterval, double& endT) const
{
    leftInterval = 0;
    endT = startT;
    if (gkos_Fabs(distance) < 1e-12)
        return 1000;
    GkVector3d start[2];
    long status = Evaluate(startT, 1, 1, start);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    double const sign = direction == 1 ? 1.0 : -1.0;
    double t = startT + sign * distance / start[1].Length();
    unsigned long outside = 0;
    for (unsigned long k = 1;; ++k) {
        if (!interval.ContainsValue(t)) {
            if (++outside > 3) {
                leftInterval = 1;
                endT = t;
                return 1001;
            }
            t = interval.ClampValue(t);
        }
        GkVector3d out[2];
        status = Evaluate(t, 1, 1, out);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        double const chord = out[0].DistanceBetween(start[0]);
        if (gkos_Fabs(chord / distance - 1.0) < relativeTolerance) {
            endT = t;
            return 1000;
        }
        t = t + sign * (distance - chord) / out[1].Length();
        if (k == 30) {
            endT = t;
            return 1001;
        }
    }
}

// ---------------------------------------------------------------------------
// Lengths kept for one build

namespace {
thread_local GkCurveLengthScope* t_curveLengthScopes = nullptr; // the innermost live scope
} // namespace

GkCurveLengthScope::GkCurveLengthScope(GkTA<GkCurve*> const& curves) : m_pOuter(t_curveLengthScopes)
{
    t_curveLengthScopes = this;
    // A longer list would cost more to search than its lengths save.
    if (curves.GetSize() > kCurves)
        return;
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        if (curves[i]) {
            Kept& kept = m_kept[m_count++];
            kept.curve = curves[i];
            kept.known = 0;
            kept.held = 0;
        }
}

GkCurveLengthScope::~GkCurveLengthScope() { t_curveLengthScopes = m_pOuter; }

GkCurveLengthScope::Kept* GkCurveLengthScope::Find(GkCurve const& curve)
{
    GkCurveLengthScope* scope = t_curveLengthScopes;
    for (unsigned long i = 0; scope && i < scope->m_count; ++i)
        if (scope->m_kept[i].curve == &curve)
            return &scope->m_kept[i];
    return nullptr;
}

double GkCurveLengthScope::Length(GkCurve const& curve, GkExtent1d const& interval, unsigned long segments)
{
    Kept* kept = Find(curve);
    if (!kept)
        return curve.ApproximateLength(interval, segments);
    double const lo = interval.GetMin(), hi = interval.GetMax();
    // The ends are compared bit for bit: the length is kept for those ends.
    if (kept->known && kept->segments == segments && std::memcmp(&kept->lo, &lo, sizeof lo) == 0 &&
        std::memcmp(&kept->hi, &hi, sizeof hi) == 0)
        return kept->length;
    unsigned long const reports = gkos_ReportCount();
    double length = 0.0;
    // A plain B-spline measures with GkCurve's own chords: its points are
    // kept with the length.
    bool const holds = segments == kHeldChords && typeid(curve) == typeid(GkBSplineCurve);
    unsigned long made = 0;
    if (holds) {
        kept->held = 0; // its points are written over
        length = my_held_length(curve, interval, segments, kept->points, made);
    } else {
        length = curve.ApproximateLength(interval, segments);
    }
    if (gkos_ReportCount() == reports) {
        kept->known = 1;
        kept->lo = lo;
        kept->hi = hi;
        kept->segments = segments;
        kept->length = length;
        if (holds && made == kHeldChords + 1) {
            t_curveLengthScopes->m_anyHeld = 1; // the curve is the innermost scope's
            kept->held = 1;
            kept->heldLo = lo;
            kept->heldHi = hi;
        }
    }
    return length;
}

GkCurveLengthScope::Kept const* GkCurveLengthScope::FindHeld(GkCurve const& curve, GkExtent1d const& interval)
{
    GkCurveLengthScope const* scope = t_curveLengthScopes;
    if (!scope || !scope->m_anyHeld)
        return nullptr;
    Kept const* kept = Find(curve);
    if (!kept || !kept->held)
        return nullptr;
    double const lo = interval.GetMin(), hi = interval.GetMax();
    if (std::memcmp(&kept->heldLo, &lo, sizeof lo) != 0 || std::memcmp(&kept->heldHi, &hi, sizeof hi) != 0)
        return nullptr;
    return kept;
}

bool GkCurveLengthScope::FewerChords(GkCurve const& curve, GkExtent1d const& interval, unsigned long segments,
                                     double& length)
{
    if (!segments || segments >= kHeldChords || kHeldChords % segments != 0)
        return false;
    Kept const* kept = FindHeld(curve, interval);
    if (!kept)
        return false;
    // Their points are every (10/n)th of the ten-chord points, at the same
    // parameters to the bit ((double)i/n and (double)(i*10/n)/10 round the
    // same quotient, the last is the end in both), so the same chords in the
    // same order give the same sum. Every point was evaluated without fault
    // or report, as the measure would evaluate it again.
    unsigned long const stride = kHeldChords / segments;
    double lengths[kHeldChords];
    for (unsigned long k = 1; k <= segments; ++k)
        lengths[k - 1] = kept->points[k * stride].DistanceBetween(kept->points[(k - 1) * stride]);
    double sum = 0.0;
    for (unsigned long k = 1; k <= segments; ++k)
        sum += lengths[k - 1];
    length = sum;
    return true;
}

bool GkCurveLengthScope::EndsAndMiddle(GkCurve const& curve, GkExtent1d const& interval, GkVector3d& start,
                                       GkVector3d& end, GkVector3d& middle)
{
    Kept const* kept = FindHeld(curve, interval);
    if (!kept)
        return false;
    // The measure's first point is at the start, its last at the end, and
    // its sixth at interval.Evaluate(5.0 / 10.0), which is Evaluate(0.5).
    start = kept->points[0];
    end = kept->points[kHeldChords];
    middle = kept->points[kHeldChords / 2];
    return true;
}
