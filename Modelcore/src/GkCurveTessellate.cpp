// Tessellation of any curve through its evaluators, the default bounding
// boxes built from it, and graphics output.

#include "GkBSplineCurve.h"
#include "GkCircle.h"
#include "GkCurve.h"
#include "GkCurveInternal.h"
#include "GkCurveTessShare.h"
#include "GkExtent3d.h"
#include "GkHermiteCurve.h"
#include "GkHyperbola.h"
#include "GkParabola.h"
#include "GkPseudoBox.h"
#include "gkgu_tsect.h"
#include "my_nurbs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// The chord height of the cubic Hermite step from P0 (tangent T0) to P1
// (tangent T1), as GkHermiteCurve::ComputeChordHeight finds it, without
// making the curve object: the same Bezier points and the same distances,
// bit for bit, once for every step tried. `dd` is the square of the chord
// P1 - P0, as LengthSquared gives it.
// Inlined into each step test: it is most of the test's work.
inline __attribute__((always_inline)) double my_hermite_chord_height(const GkVector3d& P0, const GkVector3d& T0,
                                                                     const GkVector3d& P1, const GkVector3d& T1,
                                                                     double dd)
{
    const GkVector3d B1 = P0 + T0 / 3.0;
    const GkVector3d B2 = P1 - T1 / 3.0;
    if (dd < 1e-24)
        return (B1 - P0).Length() + (B2 - B1).Length() + (P1 - B2).Length();
    // gkgu_SegmentPointDistance's own steps, on a chord known not to vanish;
    // the root of the larger square is the larger root.
    const GkVector3d D = P1 - P0;
    auto square = [&](const GkVector3d& B) {
        double t = (B - P0).Dot(D) / dd;
        if (t < 0.0)
            t = 0.0;
        if (t > 1.0)
            t = 1.0;
        return ((P0 + t * D) - B).LengthSquared();
    };
    const double s1 = square(B1), s2 = square(B2);
    return gkos_Sqrt(s1 > s2 ? s1 : s2);
}

// The turning limits of a tessellation as cosines, worked out when a step
// first needs them and kept for the tessellations after it (one for each
// piece of every edge of a mesh, nearly all at one angle). A cosine this
// far from a limit's decides the comparison of the angles by itself: the
// arc cosine falls at least as fast as its argument, so the angle lies
// beyond the limit by more than the rounding of either could make up.
// Closer than that, the angle is worked out and compared as it always was.
struct my_AngleLimits {
    const double band = 1e-9;
    double degrees = 0.0;
    double shorten = 0.0, lengthen = 0.0;
    bool ready = false, usable = false;

    void Prepare(double angleDegrees)
    {
        if (ready && degrees == angleDegrees)
            return;
        ready = true;
        degrees = angleDegrees;
        usable = angleDegrees > 0.0 && angleDegrees <= 180.0;
        if (usable) {
            shorten = std::cos(angleDegrees * kPi / 180.0);
            lengthen = std::cos(angleDegrees / 2.0 * kPi / 180.0);
        }
    }
};

double my_degrees(double c) { return gkos_ArcCosine(c) * 180.0 / kPi; }

// Decides whether the step from S (point, derivative) to E over dt is too
// long (1), acceptable (0) or could grow (2). `la2` and `la` are the square
// and length of S's derivative: a step and the sub-steps testing it share
// their start. Of a sub-step (kSubStep) only a refusal counts: it is told
// as ever, and whether the sub-step could grow is not worked out (the
// result is then SHORTEN or ACCEPT).
template <bool kSubStep>
long my_test_step(double, double dt, const GkVector3d* S, const GkVector3d* E, double la2, double la,
                  double chordHeight, double angleDegrees, double maxLength2, my_AngleLimits& limits,
                  GkTessStepTestResultType& result)
{
    result = kSubStep ? GK_TESS_STEP_ACCEPT : GK_TESS_STEP_LENGTHEN;
    const GkVector3d &P0 = S[0], &D0 = S[1], &P1 = E[0], &D1 = E[1];
    // The square of the chord serves every test below (its sign-flipped
    // form squares to the same bits).
    const double d2 = (P1 - P0).LengthSquared();
    if (maxLength2 > 1e-12) {
        if (d2 > maxLength2) {
            result = GK_TESS_STEP_SHORTEN;
            return 1000;
        }
        if (!kSubStep)
            result = maxLength2 / 4.0 > d2 ? GK_TESS_STEP_LENGTHEN : GK_TESS_STEP_ACCEPT;
    }
    if (chordHeight > 1e-12) {
        const double c = my_hermite_chord_height(P0, dt * D0, P1, dt * D1, d2);
        if (c > chordHeight) {
            result = GK_TESS_STEP_SHORTEN;
            return 1000;
        }
        if (!kSubStep)
            result =
                (c < chordHeight / 2.0 && result != GK_TESS_STEP_ACCEPT) ? GK_TESS_STEP_LENGTHEN : GK_TESS_STEP_ACCEPT;
    }
    if (angleDegrees > 1e-12) {
        const double lb2 = D1.LengthSquared();
        if (la2 < 1e-24 || lb2 < 1e-24) {
            result = GK_TESS_STEP_ACCEPT;
            return 1000;
        }
        // The cosine GkVector3d::AngleBetween takes the arc cosine of.
        const double lb = gkos_Sqrt(lb2);
        if (la < 1e-12 || lb < 1e-12) {
            double angle = 0.0;
            D0.AngleBetween(D1, angle);
            result = GK_TESS_STEP_ACCEPT;
            return 1000;
        }
        double c = D0.Dot(D1) / (la * lb);
        if (c > 0.99999999999999)
            c = 1.0;
        if (c < -0.99999999999999)
            c = -1.0;
        limits.Prepare(angleDegrees);
        const bool fast = limits.usable;
        const bool over = fast && c < limits.shorten - limits.band    ? true
                          : fast && c > limits.shorten + limits.band ? false
                                                                      : my_degrees(c) > angleDegrees;
        if (over) {
            result = GK_TESS_STEP_SHORTEN;
            return 1000;
        }
        if (!kSubStep && result != GK_TESS_STEP_ACCEPT) {
            const bool under = fast && c > limits.lengthen + limits.band   ? true
                               : fast && c < limits.lengthen - limits.band ? false
                                                                            : my_degrees(c) < angleDegrees / 2.0;
            result = under ? GK_TESS_STEP_LENGTHEN : GK_TESS_STEP_ACCEPT;
        }
    }
    const double d = gkos_Sqrt(d2);
    if (d > 1e-12) {
        const double r = la * dt / d;
        if (gkos_Fabs(r) < 0.5 || gkos_Fabs(r) > 2.0)
            result = GK_TESS_STEP_SHORTEN;
    }
    return 1000;
}

void my_output(const GkVector3d* pair, double t, GkTA<double>* parameters, GkTA<GkVector3d>* points)
{
    if (parameters)
        parameters->Add(t);
    if (points)
        points->Add(pair[0]);
}

// The distinct knots of the curve in hand, wherever they were read into;
// `increasing` when they are known to rise strictly (none a NaN).
struct my_KnotList {
    const double* values = nullptr;
    unsigned long n = 0;
    bool increasing = false;
};

bool my_rising(const std::vector<double>& knots)
{
    for (size_t k = 1; k < knots.size(); ++k)
        if (!(knots[k - 1] < knots[k]))
            return false;
    return knots.empty() || knots[0] == knots[0];
}

// Quarter points of every knot span the range covers (or of the range).
void my_find_test_params(double start, double end, const my_KnotList& list, GkTA<double>& out)
{
    out.ReSet();
    const unsigned long n = list.n;
    const double* knots = list.values;
    if (n == 0) {
        out.Add(start);
        out.Add(end);
        return;
    }
    unsigned long i = n - 1, j = 0;
    const double from = start - 1e-12, to = end + 1e-12;
    if (list.increasing && n > 8 && from == from && to == to) {
        // The first knot from `from` on and the last up to `to`, as the
        // scans below find them in rising knots.
        const unsigned long first = (unsigned long)(std::lower_bound(knots, knots + n, from) - knots);
        const unsigned long past = (unsigned long)(std::upper_bound(knots, knots + n, to) - knots);
        if (first < n)
            i = first;
        if (past > 0)
            j = past - 1;
    } else {
        for (unsigned long k = 0; k < n; ++k)
            if (knots[k] >= from) {
                i = k;
                break;
            }
        for (unsigned long k = n; k-- > 0;)
            if (knots[k] <= to) {
                j = k;
                break;
            }
    }
    auto quarters = [&](double a, double b) {
        for (double f : {0.25, 0.5, 0.75})
            out.Add(a + f * (b - a));
    };
    if (i < j) {
        quarters(start, knots[i]);
        for (unsigned long k = i + 1; k <= j; ++k)
            quarters(knots[k - 1], knots[k]);
        quarters(knots[j], end);
    } else {
        quarters(start, end);
    }
}

// The last points and first derivatives a tessellation evaluated: a step
// grown and then refused ends where the step before it did, and a halved
// step often ends at a point its sub-steps already looked at. Only a plain
// B-spline curve is remembered so, whose evaluation depends on the parameter
// alone (a line is cheaper to evaluate than to look up, and the steps on a
// conic seldom meet again); a parameter counts as the same one only bit for
// bit. A share offered for a curve evaluated from its B-spline record as it
// is, a plain B-spline curve or a conic, lends the ends of the stretch
// tessellated before (where this one often starts or ends) and takes this
// one's, kept as they are evaluated.
class my_EvalMemo {
public:
    enum Slot { kNoSlot = -1, kFirst = 0, kLast = 1 };

    my_EvalMemo(const GkCurve& c, GkCurveTessShare* share)
        : m_curve(c), m_ring(Kind(c, share) == kRinged), m_share(share && share->memo != kPlain ? share : nullptr)
    {
        // What was lent is read where the share keeps it: nothing changes it
        // before this stretch lends its own ends, its last act.
        if (m_share)
            m_lentCount = m_share->count;
    }

    // `slot`: the end of the stretch this evaluation is, if it is one (only
    // an end can be one that was lent).
    long Evaluate(double t, GkVector3d* out, int slot = kNoSlot)
    {
        if (!m_ring && (!m_share || slot == kNoSlot))
            return m_curve.Evaluate(t, 1, 1, out);
        const uint64_t key = Key(t);
        if (!Find(key, out)) {
            long status = m_curve.Evaluate(t, 1, 1, out);
            if (status != 1000)
                return status;
            if (m_ring)
                Store(key, out);
        }
        if (slot != kNoSlot && m_share) {
            m_keptKeys[slot] = key;
            m_kept[slot][0] = out[0];
            m_kept[slot][1] = out[1];
            m_keptMask |= 1u << slot;
        }
        return 1000;
    }

    // Leaves the ends of this stretch to the share for the next one.
    void Lend()
    {
        if (!m_share)
            return;
        m_share->count = 0;
        for (int slot : {kFirst, kLast}) {
            if (!(m_keptMask & (1u << slot)))
                continue;
            if (m_share->count == 1 && m_share->keys[0] == m_keptKeys[slot])
                continue;
            const unsigned k = m_share->count++;
            m_share->keys[k] = m_keptKeys[slot];
            m_share->values[k][0] = m_kept[slot][0];
            m_share->values[k][1] = m_kept[slot][1];
        }
    }

    const GkCurve& Curve() const { return m_curve; }

private:
    // What is remembered of a curve's evaluations: nothing, the ends
    // lent, or also the ring. Exactly these types: a class derived from one
    // may evaluate otherwise.
    enum { kPlain = 0, kLent = 1, kRinged = 2 };
    static int Kind(const GkCurve& c, GkCurveTessShare* share)
    {
        if (share && share->memo >= 0)
            return share->memo;
        const std::type_info& type = typeid(c);
        const int kind = type == typeid(GkBSplineCurve) ? kRinged
                         : type == typeid(GkCircle) || type == typeid(GkEllipse) || type == typeid(GkParabola) ||
                                 type == typeid(GkHyperbola)
                             ? kLent
                             : kPlain;
        if (share)
            share->memo = kind;
        return kind;
    }

    static uint64_t Key(double t)
    {
        uint64_t key;
        std::memcpy(&key, &t, sizeof key);
        return key;
    }

    // The ring first, then what was lent, which stays for the whole stretch.
    bool Find(uint64_t key, GkVector3d* out) const
    {
        for (unsigned k = 0; k < m_count; ++k)
            if (m_keys[k] == key) {
                out[0] = m_values[k][0];
                out[1] = m_values[k][1];
                return true;
            }
        for (unsigned k = 0; k < m_lentCount; ++k)
            if (m_share->keys[k] == key) {
                out[0] = m_share->values[k][0];
                out[1] = m_share->values[k][1];
                return true;
            }
        return false;
    }

    void Store(uint64_t key, const GkVector3d* pair)
    {
        m_keys[m_next] = key;
        m_values[m_next][0] = pair[0];
        m_values[m_next][1] = pair[1];
        m_next = (m_next + 1) % kSize;
        if (m_count < kSize)
            ++m_count;
    }

    static const unsigned kSize = 8;
    const GkCurve& m_curve;
    const bool m_ring;
    GkCurveTessShare* const m_share;
    unsigned m_count = 0, m_next = 0, m_lentCount = 0, m_keptMask = 0;
    uint64_t m_keys[kSize], m_keptKeys[2];
    GkVector3d m_values[kSize][2], m_kept[2][2];
};

// Point and first derivative, with a vanishing derivative replaced by one
// nearby: `nearT` is where to look, `fallback` what to use when that is zero too.
long my_pair(my_EvalMemo& c, double t, double nearT, const GkVector3d& fallback, GkVector3d* pair,
            int slot = my_EvalMemo::kNoSlot)
{
    long status = c.Evaluate(t, pair, slot);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (pair[1].LengthSquared() < 1e-24) {
        GkVector3d other[2];
        status = c.Evaluate(nearT, other);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        pair[1] = other[1].LengthSquared() < 1e-24 ? fallback : other[1];
    }
    return 1000;
}

uint64_t my_bits(double t)
{
    uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    return bits;
}

// The step test followed, when it passes, by sub-steps to the quarter points
// inside the step. E is the pair evaluated at endT.
long my_full_test(my_EvalMemo& c, double t, double dt, const GkVector3d* S, const GkVector3d* E, double endT,
                  double chordHeight, double angleDegrees, double maxLength2, const my_KnotList& knots,
                  GkTA<double>& tests, my_AngleLimits& limits, GkTessStepTestResultType& r)
{
    const double la2 = S[1].LengthSquared(), la = gkos_Sqrt(la2);
    my_test_step<false>(t, dt, S, E, la2, la, chordHeight, angleDegrees, maxLength2, limits, r);
    if (r == GK_TESS_STEP_SHORTEN)
        return 1000;
    my_find_test_params(t, t + dt, knots, tests);
    // A step that starts or ends on a knot gets the quarter points of an
    // empty span: three at S's own parameter, or three at one parameter.
    // A sub-step to S's parameter has no chord, no height and no turn (its
    // end is S evaluated again), so it cannot shorten the step; one to the
    // parameter just tested repeats a sub-step that did not, and one to E's
    // parameter over the step's own length is the step test again (or,
    // where E's derivative stands in for a vanishing one, a sub-step passed
    // over anyway). All are passed over, compared bit for bit.
    const uint64_t start = my_bits(t), end = my_bits(endT), length = my_bits(dt);
    for (unsigned long k = 0; k < tests.GetSize(); ++k) {
        const double u = tests[k];
        const uint64_t key = my_bits(u);
        if (key == start || (k > 0 && key == my_bits(tests[k - 1])) || (key == end && my_bits(u - t) == length))
            continue;
        GkVector3d mid[2];
        long status = c.Evaluate(u, mid);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (mid[1].LengthSquared() < 1e-24)
            continue;
        GkTessStepTestResultType sub;
        my_test_step<true>(t, u - t, S, mid, la2, la, chordHeight, angleDegrees, maxLength2, limits, sub);
        if (sub == GK_TESS_STEP_SHORTEN) {
            r = GK_TESS_STEP_SHORTEN;
            break;
        }
    }
    return 1000;
}

// The common start of both tessellations: outputs checked and emptied, the
// knots read (into `knots`, or kept by the share), the start pair evaluated;
// a degenerate curve is finished here (done = 1) with its one point.
long my_start(my_EvalMemo& memo, GkCurveTessShare* share, const GkExtent1d& interval, GkTA<double>* parameters,
              GkTA<GkVector3d>* points, GkTA<double>& knots, my_KnotList& list, GkVector3d* S, int& done)
{
    const GkCurve& c = memo.Curve();
    done = 0;
    if (!parameters && !points) {
        GK_CURVE_REPORT(1007);
        return 1007;
    }
    if (parameters)
        parameters->ReSet();
    if (points)
        points->ReSet();
    if (share) {
        if (!share->knotsRead) {
            c.GetKnots(knots, nullptr);
            share->knots.assign(knots.GetDataArray(), knots.GetDataArray() + knots.GetSize());
            share->knotsRead = true;
            share->knotsIncreasing = my_rising(share->knots);
        }
        list.values = share->knots.data();
        list.n = share->knots.size();
        list.increasing = share->knotsIncreasing;
    } else {
        c.GetKnots(knots, nullptr);
        list.values = knots.GetDataArray();
        list.n = knots.GetSize();
    }
    const double a = interval.GetMin();
    long status = my_pair(memo, a, interval.Evaluate(0.001), GkVector3d(1, 1, 1), S, my_EvalMemo::kFirst);
    if (status != 1000)
        return status;
    int degenerate;
    if (share) {
        if (share->degenerate < 0)
            share->degenerate = c.IsDegenerate(1e-12) ? 1 : 0;
        degenerate = share->degenerate;
    } else {
        degenerate = c.IsDegenerate(1e-12);
    }
    if (degenerate) {
        memo.Lend();
        my_output(S, a, parameters, points);
        done = 1;
    }
    return 1000;
}

bool my_is_closed_whole(double dt, double a, double b, const GkVector3d& P0, const GkVector3d& P1)
{
    return gkos_Fabs(dt - (b - a)) < 1e-12 * (gkos_Fabs(dt) + 1.0) &&
           (P1 - P0).Length() < 1e-12 * (P0.GetMaxDimension() + 1.0);
}

thread_local GkCurveTessShare* t_offeredShare = nullptr;

}  // namespace

GkCurveTessShareScope::GkCurveTessShareScope(GkCurveTessShare* share) : m_pPrevious(t_offeredShare)
{
    t_offeredShare = share;
}

GkCurveTessShareScope::~GkCurveTessShareScope() { t_offeredShare = m_pPrevious; }

GkCurveTessShare* GkCurveTessShareScope::For(const GkCurve* curve)
{
    GkCurveTessShare* share = t_offeredShare;
    return share && share->curve == curve ? share : nullptr;
}

long GkCurve::TessellateByBisection(const GkExtent1d& interval, double chordHeight, double angleDegrees,
                                    double maxStepLength, GkTA<double>* parameters, GkTA<GkVector3d>* points) const
{
    // Every edge of a mesh comes through here: the knots and the test points
    // of a step start on the stack, moving to the context's heap only for a
    // curve of many spans.
    double knotsBuffer[64], testsBuffer[64];
    GkTA<double> knots(64, knotsBuffer, 0), tests(64, testsBuffer, 0);
    knots.SetContext(GetContext());
    tests.SetContext(GetContext());
    const double L2 = maxStepLength * maxStepLength;
    const double a = interval.GetMin(), b = interval.GetMax();
    GkVector3d S[2], E[2];
    GkCurveTessShare* share = GkCurveTessShareScope::For(this);
    my_EvalMemo memo(*this, share);
    thread_local my_AngleLimits limits;
    int done = 0;
    my_KnotList list;
    long status = my_start(memo, share, interval, parameters, points, knots, list, S, done);
    if (status != 1000 || done)
        return status;
    const double minStep = (b - a) / 100000.0;
    my_output(S, a, parameters, points);
    double t = a, dt = b - a;
    unsigned long stepCount = 0;
    while (!(gkos_Fabs(t - b) < 1e-12 * (gkos_Fabs(t) + 1.0))) {
        ++stepCount;
        int growth = 0;
        unsigned long tries = 0;
        double saved = dt;
        for (;;) {
            ++tries;
            if (t + dt > b)
                dt = b - t;
            if (t + dt < b - 1e-12 && t + 2 * dt > b + 1e-12)
                dt = b - t;
            auto eval_end = [&]() {
                return my_pair(memo, t + dt, t + 0.99 * dt, S[1], E, my_EvalMemo::kLast);
            };
            if ((status = eval_end()) != 1000)
                return status;
            if (dt <= minStep - 1e-12) {
                if (dt < minStep && b - t > dt) {
                    dt = minStep;
                    if ((status = eval_end()) != 1000)
                        return status;
                }
                break;
            }
            GkTessStepTestResultType r;
            if ((status = my_full_test(memo, t, dt, S, E, t + dt, chordHeight, angleDegrees, L2, list, tests, limits,
                                       r)) != 1000)
                return status;
            if (tries > 100)
                break;
            if (r == GK_TESS_STEP_LENGTHEN && stepCount == 1 && my_is_closed_whole(dt, a, b, S[0], E[0]))
                r = GK_TESS_STEP_SHORTEN;
            if (r == GK_TESS_STEP_ACCEPT)
                break;
            if (r == GK_TESS_STEP_SHORTEN) {
                if (growth == 1) {
                    dt = saved;
                    if ((status = eval_end()) != 1000)
                        return status;
                    break;
                }
                dt /= 2.0;
                growth = -1;
                if (dt < minStep) {
                    dt = minStep;
                    if ((status = eval_end()) != 1000)
                        return status;
                    break;
                }
                continue;
            }
            growth = 1;
            saved = dt;
            dt *= 2.0;
            if (dt > (b - t) + 1e-12) {
                // A step that already reached the end (nearly every piece of
                // a mesh edge is one step) ends where E was just evaluated,
                // the parameters being the same bits: E stands.
                const bool reached = my_bits(b - t) == my_bits(saved);
                dt = b - t;
                if (!reached && (status = eval_end()) != 1000)
                    return status;
                break;
            }
        }
        t += dt;
        if (gkos_Fabs(t - b) < 1e-12 * ((b - a) + 1.0))
            t = b;
        my_output(E, t, parameters, points);
        S[0] = E[0];
        S[1] = E[1];
        if (b - t < dt)
            dt = b - t;
    }
    memo.Lend();
    return 1000;
}

long GkCurve::TessellateByPureBisection(const GkExtent1d& interval, double chordHeight, double angleDegrees,
                                        double maxStepLength, double minParameterStep, GkTA<double>* parameters,
                                        GkTA<GkVector3d>* points) const
{
    // Every edge of a mesh comes through here: the knots and the test points
    // of a step start on the stack, moving to the context's heap only for a
    // curve of many spans.
    double knotsBuffer[64], testsBuffer[64];
    GkTA<double> knots(64, knotsBuffer, 0), tests(64, testsBuffer, 0);
    knots.SetContext(GetContext());
    tests.SetContext(GetContext());
    const double L2 = maxStepLength * maxStepLength;
    const double a = interval.GetMin(), b = interval.GetMax();
    GkVector3d S[2], E[2];
    GkCurveTessShare* share = GkCurveTessShareScope::For(this);
    my_EvalMemo memo(*this, share);
    thread_local my_AngleLimits limits;
    int done = 0;
    my_KnotList list;
    long status = my_start(memo, share, interval, parameters, points, knots, list, S, done);
    if (status != 1000 || done)
        return status;
    const double minStep = minParameterStep > (b - a) / 10000.0 ? minParameterStep : (b - a) / 10000.0;
    my_output(S, a, parameters, points);
    // explicit stacks of step ends
    std::vector<double> stackT;
    std::vector<GkVector3d> stackP, stackD;
    stackT.reserve(16);
    stackP.reserve(16);
    stackD.reserve(16);
    if ((status = my_pair(memo, b, interval.Evaluate(0.999), GkVector3d(1, 1, 1), E, my_EvalMemo::kLast)) != 1000)
        return status;
    stackT.push_back(b);
    stackP.push_back(E[0]);
    stackD.push_back(E[1]);
    double t = a;
    bool first = true;
    while (!stackT.empty()) {
        const double u = stackT.back();
        E[0] = stackP.back();
        E[1] = stackD.back();
        const double dt = u - t;
        GkTessStepTestResultType r = GK_TESS_STEP_ACCEPT;
        if (dt > minStep - 1e-12) {
            if ((status = my_full_test(memo, t, dt, S, E, u, chordHeight, angleDegrees, L2, list, tests, limits, r)) !=
                1000)
                return status;
            if (first && r != GK_TESS_STEP_SHORTEN && my_is_closed_whole(dt, a, b, S[0], E[0]))
                r = GK_TESS_STEP_SHORTEN;
        }
        first = false;
        if (r != GK_TESS_STEP_SHORTEN) {
            my_output(E, u, parameters, points);
            S[0] = E[0];
            S[1] = E[1];
            t = u;
            stackT.pop_back();
            stackP.pop_back();
            stackD.pop_back();
            continue;
        }
        const double m = 0.5 * (t + u);
        GkVector3d M[2];
        if ((status = my_pair(memo, m, t + 0.99 * (m - t), S[1], M)) != 1000)
            return status;
        stackT.push_back(m);
        stackP.push_back(M[0]);
        stackD.push_back(M[1]);
    }
    memo.Lend();
    return 1000;
}

long GkCurve::Tessellate(const GkExtent1d& interval, double chordHeight, double angleDegrees, unsigned long segments,
                         GkTA<double>* parameters, GkTA<GkVector3d>* points) const
{
    const double length = ApproximateLength(interval, 5);
    const double maxStep = segments > 1 ? length / (double)segments : 0.0;
    long status = TessellateByBisection(interval, chordHeight, angleDegrees, maxStep, parameters, points);
    if (status != 1000)
        GK_CURVE_REPORT(status);
    return status;
}

long GkCurve::CalculateBoundingBox(const GkExtent1d& interval, GkExtent3d* box, GkPseudoBox* orientedBox) const
{
    const double tol = ApproximateLength(interval, 5) / 100.0;
    const GkContext* ctx = GetContext();
    GkTA<GkVector3d> pts = ctx ? GkTA<GkVector3d>(*ctx) : GkTA<GkVector3d>(0, nullptr, 0);
    long status = Tessellate(interval, tol, 20.0, 0, nullptr, &pts);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    const unsigned long n = pts.GetSize();
    if (n == 0)
        return 1000;
    if (orientedBox) {
        *orientedBox = GkPseudoBox();
        const GkVector3d chord = pts[n - 1] - pts[0];
        const GkVector3d hint = pts[n - 1] - pts[n / 2];
        if (chord.LengthSquared() >= 1e-12) {
            GkVector3d e0, e1, e2;
            if (chord.MakeUnitOrthoVectors(&hint, e0, e1, e2) == 1000)
                orientedBox->SetBasis(e0, e1, e2);
        }
    }
    for (unsigned long i = 0; i < n; ++i) {
        if (box) {
            if (i == 0)
                box->SetMinMax(pts[0], pts[0]);
            else
                box->AddPoint3d(pts[i]);
        }
        if (orientedBox)
            orientedBox->AddPoint3d(pts[i]);
    }
    if (box)
        box->ExpandAbsolute(4.0 * tol);
    if (orientedBox)
        orientedBox->ExpandAbsolute(4.0 * tol);
    return 1000;
}

long GkCurve::OutputGraphics(const GkExtent1d& interval, unsigned long mode, void* display, double chordHeight,
                             double angleDegrees) const
{
    const bool bspline = IsKindOf(14033) != 0;
    if (mode == 1 || !bspline) {
        const GkContext* ctx = GetContext();
        GkTA<GkVector3d> pts = ctx ? GkTA<GkVector3d>(*ctx) : GkTA<GkVector3d>(0, nullptr, 0);
        if (IsDegenerate(1e-12)) {
            GkVector3d p;
            long status = EvaluatePoint(interval.GetMin(), p);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            return 1000;
        }
        long status = Tessellate(interval, chordHeight, angleDegrees, 3, nullptr, &pts);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        return 1000;
    }
    if (mode == 2) {
        // Single-precision copies of the knots and control points; no display
        // sink receives them in this system.
        const qd_curve* record = static_cast<const qd_curve*>(static_cast<const GkBSplineCurve*>(this)->GetQdNurbPointer());
        if (!record || !record->knotvector || !record->polygon)
            return 1000;
        std::vector<float> knots, coords;
        for (int i = 0; i <= record->knotvector->last; ++i)
            knots.push_back((float)record->knotvector->knots[i]);
        for (int i = 0; i <= record->polygon->last; ++i) {
            const qd_cpoint& p = record->polygon->points[i];
            coords.push_back((float)p.x);
            coords.push_back((float)p.y);
            if (p.z != DBL_MAX)
                coords.push_back((float)p.z);
            else if (!display)
                coords.push_back(0.0f);
            if (p.w != -DBL_MAX)
                coords.push_back((float)p.w);
        }
    }
    return 1000;
}
