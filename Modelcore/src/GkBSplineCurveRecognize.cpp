// B-spline curves that turn out to be something simpler: fair blend curves
// between two points, the fillet cross-section test and the conversion of
// straight and circular B-splines to lines and circles.

#include "GkBSplineCurve.h"
#include "GkBSplineCurveRecognizeInternal.h"

#include "GkAxis2Placement.h"
#include "GkCircle.h"
#include "GkContext.h"
#include "GkCurveInternal.h"
#include "GkLine.h"
#include "GkPolynomial.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_errorInternal.h"
#include "gkos_math.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_rows.h"
#include "spx/operation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <typeinfo>
#include <vector>
#ifdef GK_CHECK_LINE_START
#include <cstdio>
#include <cstdlib>
#endif

// These bodies belong to the B-spline curve family: reports name it.
#define GK_BSC_REPORT(code) gkos_ErrorMessage((long)(code), "GkBSplineCurve", (unsigned long)__LINE__, (char const*)0)

namespace {

// Kinds of fillet cross sections.
enum {
    kSectionExactArc = 0,
    kSectionApproxArc = 1,
    kSectionLine = 2,
    kSectionCubic = 3,
    kSectionQuintic = 4,
    kSectionSeptic = 5,
    kSectionPoint = 10
};

// Which single-span shape the profile has.
enum { kShapeGeneral = 0, kShapeCubic = 3, kShapeQuintic = 5, kShapeSeptic = 7 };

GkVector3d my_unit(const GkVector3d& v)
{
    double const l = v.Length();
    return l > 0.0 ? v * (1.0 / l) : v;
}

} // namespace

// ---------------------------------------------------------------------------
// Fair blend curves

long GkBSplineCurve::FairBlendCurveDerivatives(const GkTA<GkVector3d>& points, GkTA<GkVector3d>& tangents,
                                               GkTA<GkVector3d>* derivatives, int noCrossing)
{
    if (points.GetSize() != 2 || tangents.GetSize() != 2) {
        GK_BSC_REPORT(1001);
        return 1001;
    }
    GkVector3d const P0 = points[0];
    GkVector3d const P1 = points[1];
    GkVector3d const T0 = tangents[0];
    GkVector3d const T1 = tangents[1];
    if (T0.LengthSquared() < 1e-24 || T1.LengthSquared() < 1e-24)
        return 1000;
    double const L0 = T0.Length();
    double const L1 = T1.Length();
    GkVector3d const t0 = T0 * (1.0 / L0);
    GkVector3d const t1 = T1 * (1.0 / L1);
    GkVector3d const chord = P1 - P0;
    double const c = chord.Length();

    int backwards = (t0.Dot(chord) < -1e-12 * c && t1.Dot(chord) < -1e-12 * c) ? 1 : 0;
    int parallel = 0;
    if (!backwards && t0.Dot(t1) > 0.0) {
        double angle = 0.0;
        long const status = t0.AngleBetween(-t1, angle);
        if (status != 1000) {
            GK_BSC_REPORT(status);
            return status;
        }
        if (angle > 3.0543261909900763) {
            if (t1.Dot(chord) < 0.0)
                backwards = 1;
            else
                parallel = 1;
        }
    }

    double a0 = 1.0, a1 = 1.0;
    double s = 0.0;
    int haveLength = 1;
    if (backwards) {
        s = 3.0 * c;
    } else if (parallel) {
        s = c;
    } else {
        GkVector3d const sum = t0 + t1;
        double coeff[3];
        coeff[2] = sum.LengthSquared() - 1.0;
        coeff[1] = 2.0 * (P0 - P1).Dot(sum);
        coeff[0] = (P0 - P1).LengthSquared();
        // Keep a real root: lower the constant term to the discriminant's zero.
        if (4.0 * coeff[2] * coeff[0] > coeff[1] * coeff[1] && coeff[2] != 0.0)
            coeff[0] = coeff[1] * coeff[1] / (4.0 * coeff[2]);
        unsigned long count = 0;
        double roots[2] = {0.0, 0.0};
        long const status = GkPolynomial::SolveQuadricEqn(coeff, 1e-12, count, roots);
        if (status != 1000) {
            GK_BSC_REPORT(status);
            return status;
        }
        if (count == 1) {
            double x = roots[0];
            if (gkos_Fabs(x) < c / 3.0)
                x = c / 0.8;
            s = 3.0 * gkos_Fabs(x);
        } else if (count == 2) {
            double const lo = roots[0] < roots[1] ? roots[0] : roots[1];
            double const hi = roots[0] < roots[1] ? roots[1] : roots[0];
            if (lo >= 0.0)
                s = 3.0 * lo;
            else if (hi >= 0.0)
                s = 3.0 * hi;
            else
                s = 3.0 * c / 0.8;
        } else {
            a0 = 2.0 * c / L0;
            a1 = 2.0 * c / L1;
            haveLength = 0;
        }
    }
    if (haveLength) {
        if (s > 3.0 * c)
            s = 3.0 * c;
        if (s > 0.0) {
            a0 = s / L0;
            a1 = s / L1;
        }
    }

    if (noCrossing) {
        GkVector3d const B = T0 * T1;
        GkVector3d const BT1 = B * T1;
        if (BT1.LengthSquared() > 1e-24 && c > 0.0) {
            GkVector3d const U = my_unit(BT1);
            GkVector3d const g = P0 + T0 * (a0 / 3.0);
            double u = 1.0;
            if ((P0 - P1).Dot(U) * (g - P1).Dot(U) < 0.0) {
                long const status = gkgu_LinePlaneIntersect(P0, g - P0, P1, U, u);
                if (status != 1000) {
                    GK_BSC_REPORT(status);
                    return status;
                }
            }
            GkVector3d F = B * T0;
            long status = F.Unitize();
            if (status != 1000) {
                GK_BSC_REPORT(status);
                return status;
            }
            GkVector3d const k = P1 - T1 * (a1 / 3.0);
            double w = 1.0;
            if ((P1 - P0).Dot(F) * (k - P0).Dot(F) < 0.0) {
                status = gkgu_LinePlaneIntersect(P1, k - P1, P0, F, w);
                if (status != 1000) {
                    GK_BSC_REPORT(status);
                    return status;
                }
            }
            // A crossing very near the start is ignored; a parameter off the
            // segment is reported and treated as no crossing, so the lengths
            // never grow here.
            double* params[2] = {&u, &w};
            for (double* p : params) {
                if (*p < 0.2)
                    *p = 1.0;
                if (*p < 0.0 || *p > 1.0) {
                    GK_BSC_REPORT(1001);
                    *p = 1.0;
                }
            }
            double const m = u < w ? u : w;
            a0 *= m;
            a1 *= m;
        }
    }

    unsigned long const nd = derivatives ? derivatives->GetSize() : 0;
    if (nd == 2) {
        a0 *= 0.8;
        a1 *= 0.8;
    } else if (nd == 4) {
        a0 *= 0.75;
        a1 *= 0.75;
    }
    tangents[0] = T0 * a0;
    tangents[1] = T1 * a1;
    if (nd == 2 || nd == 4) {
        GkTA<GkVector3d>& d = *derivatives;
        d[0] = d[0] * (a0 * a0);
        d[1] = d[1] * (a1 * a1);
        if (nd == 4) {
            d[2] = d[2] * (a0 * a0 * a0);
            d[3] = d[3] * (a1 * a1 * a1);
        }
    }
    return 1000;
}

long GkBSplineCurve::CreateFairBlendCurve(const GkContext& context, double speed, const GkVector3d& start,
                                          const GkVector3d& end, const GkVector3d& startTangent,
                                          const GkVector3d& endTangent, GkTA<GkVector3d>* derivatives,
                                          int noCrossing, GkBSplineCurve*& out)
{
    out = nullptr;
    GkTA<GkVector3d> points(context);
    GkTA<GkVector3d> tangents(context);
    points.Add(start);
    points.Add(end);
    tangents.Add(startTangent);
    tangents.Add(endTangent);
    long status = FairBlendCurveDerivatives(points, tangents, derivatives, noCrossing);
    if (status != 1000) {
        GK_BSC_REPORT(status);
        return status;
    }
    tangents[0] = tangents[0] * speed;
    tangents[1] = tangents[1] * speed;
    unsigned long degree = 3;
    unsigned long const nd = derivatives ? derivatives->GetSize() : 0;
    if (derivatives) {
        GkTA<GkVector3d>& d = *derivatives;
        if (nd == 2) {
            d[0] = d[0] * (speed * speed);
            d[1] = d[1] * (speed * speed);
            degree = 5;
        } else if (nd == 4) {
            d[0] = d[0] * (speed * speed);
            d[1] = d[1] * (speed * speed);
            d[2] = d[2] * (speed * speed * speed);
            d[3] = d[3] * (speed * speed * speed);
            degree = 7;
        } else {
            GK_BSC_REPORT(1001);
            return 1001;
        }
    }
    GkBSplineCurve* curve = nullptr;
    status = CreateInterpolatingCurve(context, GK_PARAM_CHORD_LENGTH, 3, degree, points, tangents, derivatives, 1,
                                      curve);
    if (status != 1000) {
        delete curve;
        GK_BSC_REPORT(status);
        return status;
    }
    out = curve;
    return 1000;
}

// ---------------------------------------------------------------------------
// Fillet cross sections

namespace {

// Builds the blend of the given degree from the end data and measures it
// against the profile. accepted is 1 when the blend reproduces the profile.
long my_try_blend(const GkBSplineCurve& curve, const GkContext& context, double tolerance, unsigned long degree,
                  int singleSpan, const GkTA<GkVector3d>& points, const GkTA<GkVector3d>& tangents,
                  const GkTA<GkVector3d>* derivatives, int& accepted)
{
    accepted = 0;
    GkBSplineCurve* candidate = nullptr;
    long status = GkBSplineCurve::CreateInterpolatingCurve(context, GK_PARAM_CHORD_LENGTH, 3, degree, points,
                                                           tangents, derivatives, 0, candidate);
    if (status != 1000) {
        delete candidate;
        GK_BSC_REPORT(status);
        return status;
    }
    GkExtent1d const natural = curve.GetNaturalInterval();
    GkExtent1d const other = candidate->GetNaturalInterval();
    if (!singleSpan) {
        GkVector3d mine, theirs;
        status = curve.EvaluatePoint(natural.Evaluate(0.5), mine);
        if (status == 1000)
            status = candidate->EvaluatePoint(other.Evaluate(0.5), theirs);
        if (status != 1000) {
            delete candidate;
            GK_BSC_REPORT(status);
            return status;
        }
        if ((mine - theirs).Length() > tolerance) {
            delete candidate;
            return 1000;
        }
    }
    double distance = 0.0;
    status = curve.CurveMaxDistanceBetween(natural, *candidate, other.GetMin(), other.GetMax(), 10, nullptr,
                                           distance);
    delete candidate;
    if (status != 1000) {
        GK_BSC_REPORT(status);
        return status;
    }
    if (singleSpan)
        distance /= 10.0;
    if (distance < tolerance)
        accepted = 1;
    return 1000;
}

// The average factor that brings the faired tangents back to the lengths of
// the profile's own end derivatives.
double my_tangent_scale(double a0, double a1, const GkTA<GkVector3d>& faired)
{
    return (a0 / faired[0].Length() + a1 / faired[1].Length()) / 2.0;
}

} // namespace

long GkBSplineCurve::TestForFilletCrossSection(const GkContext& context, double tolerance, int& isCrossSection,
                                               unsigned long& kind, double& chordLength, double& radius,
                                               double& tangentScale, GkAxis2Placement* placement) const
{
    isCrossSection = 0;
    radius = 0.0;
    tangentScale = 1.0;

    unsigned long const degree = GetDegree();
    unsigned long const count = GetNumberControlPoints();
    int shape = kShapeGeneral;
    if (degree == 3 && count == 4)
        shape = kShapeCubic;
    else if (degree == 5 && count == 6)
        shape = kShapeQuintic;
    else if (degree == 7 && count == 8)
        shape = kShapeSeptic;

    if (IsDegenerate(1e-12)) {
        isCrossSection = 1;
        kind = kSectionPoint;
        return 1000;
    }

    GkExtent1d const natural = GetNaturalInterval();
    GkVector3d S[4], E[4];
    long status = Evaluate(natural.GetMin(), 3, 0, S);
    if (status == 1000)
        status = Evaluate(natural.GetMax(), 3, 1, E);
    if (status != 1000) {
        GK_BSC_REPORT(status);
        return status;
    }
    chordLength = (S[0] - E[0]).Length();

    GkVector3d base, vector;
    if (IsLine(10, tolerance, base, vector)) {
        isCrossSection = 1;
        kind = kSectionLine;
        return 1000;
    }

    {
        GkAxis2Placement arcPlacement;
        double arcRadius = 0.0, startAngle = 0.0, endAngle = 0.0;
        if (IsArc(10, tolerance, arcPlacement, arcRadius, startAngle, endAngle)) {
            isCrossSection = 1;
            kind = IsRational() ? kSectionExactArc : kSectionApproxArc;
            radius = arcRadius;
            if (placement)
                *placement = arcPlacement;
            return 1000;
        }
    }

    {
        int found = 0;
        GkAxis2Placement circle;
        double circleRadius = 0.0, startAngle = 0.0, endAngle = 0.0;
        status = gkgu_CircleFromPointsTangents(S[0], S[1], E[0], E[1], 1.0, found, circle, circleRadius, startAngle,
                                               endAngle);
        if (status != 1000) {
            GK_BSC_REPORT(status);
            return status;
        }
        if (found) {
            radius = circleRadius;
            if (placement)
                *placement = circle;
        } else if (placement) {
            *placement = GkAxis2Placement();
        }
    }

    // A vanishing end derivative gives no tangent direction to fair and no
    // length to scale by: such a profile is not a blend.
    double const a0 = S[1].Length();
    double const a1 = E[1].Length();
    if (a0 < 1e-12 || a1 < 1e-12)
        return 1000;

    GkTA<GkVector3d> points(context);
    points.Add(S[0]);
    points.Add(E[0]);

    if (shape == kShapeGeneral || shape == kShapeCubic) {
        GkTA<GkVector3d> T(context);
        T.Add(S[1]);
        T.Add(E[1]);
        status = FairBlendCurveDerivatives(points, T, nullptr, 0);
        if (status != 1000) {
            GK_BSC_REPORT(status);
            return status;
        }
        double const k = my_tangent_scale(a0, a1, T);
        T[0] = T[0] * k;
        T[1] = T[1] * k;
        int accepted = 0;
        status = my_try_blend(*this, context, tolerance, 3, shape == kShapeCubic, points, T, nullptr, accepted);
        if (status != 1000) {
            GK_BSC_REPORT(status);
            return status;
        }
        if (accepted) {
            isCrossSection = 1;
            kind = kSectionCubic;
            tangentScale = k;
            return 1000;
        }
    }

    if (shape == kShapeGeneral || shape == kShapeQuintic) {
        GkTA<GkVector3d> T(context);
        GkTA<GkVector3d> D(context);
        T.Add(S[1]);
        T.Add(E[1]);
        D.Add(S[2]);
        D.Add(E[2]);
        status = FairBlendCurveDerivatives(points, T, &D, 0);
        if (status != 1000) {
            GK_BSC_REPORT(status);
            return status;
        }
        double const k = my_tangent_scale(a0, a1, T);
        T[0] = T[0] * k;
        T[1] = T[1] * k;
        D[0] = D[0] * (k * k);
        D[1] = D[1] * (k * k);
        int accepted = 0;
        status = my_try_blend(*this, context, tolerance, 5, shape == kShapeQuintic, points, T, &D, accepted);
        if (status != 1000) {
            GK_BSC_REPORT(status);
            return status;
        }
        if (accepted) {
            isCrossSection = 1;
            kind = kSectionQuintic;
            tangentScale = k;
            return 1000;
        }
    }

    if (shape == kShapeCubic || shape == kShapeQuintic)
        return 1000;

    {
        GkTA<GkVector3d> T(context);
        GkTA<GkVector3d> D(context);
        T.Add(S[1]);
        T.Add(E[1]);
        D.Add(S[2]);
        D.Add(E[2]);
        D.Add(S[3]);
        D.Add(E[3]);
        status = FairBlendCurveDerivatives(points, T, &D, 0);
        if (status != 1000) {
            GK_BSC_REPORT(status);
            return status;
        }
        double const k = my_tangent_scale(a0, a1, T);
        T[0] = T[0] * k;
        T[1] = T[1] * k;
        D[0] = S[2] * (k * k);
        D[1] = E[2] * (k * k);
        D[2] = S[3] * (k * k * k);
        D[3] = E[3] * (k * k * k);
        int accepted = 0;
        status = my_try_blend(*this, context, tolerance, 7, shape == kShapeSeptic, points, T, &D, accepted);
        if (status != 1000) {
            GK_BSC_REPORT(status);
            return status;
        }
        if (accepted) {
            isCrossSection = 1;
            kind = kSectionSeptic;
            tangentScale = k;
            return 1000;
        }
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Conversion to analytic curves

namespace {

// One arc test kept by a gkbsc_ArcScope: the whole of what the test reads of
// the curve, the number of samples, the tolerance, and the whole answer;
// for a test that went through all its samples and found the arc, also what
// it found there, from which a test of the same record and samples at
// another tolerance answers. Records larger than these few spans are tested
// afresh each time.
constexpr int kKeptArcKnots = 12;
constexpr int kKeptArcPoints = 9;
constexpr unsigned long kKeptArcs = 256;

struct my_kept_arc {
    std::uint64_t hash;
    unsigned long samples;
    int degree;
    int knots;
    int points;
    double tolerance;
    double knot[kKeptArcKnots];
    qd_cpoint point[kKeptArcPoints];
    int isArc;
    GkAxis2Placement arc;
    double radius = 0.0, start = 0.0, end = 0.0;
    int sampled = 0; // the test went through its samples and found the arc
    double worst = 0.0; // the largest deviation it met there
};

// The kept tests, found through an open-addressed table of their hashes
// (each slot the index of a test, or -1, probed linearly). The oldest test,
// replaced once all are in use, leaves the table by closing up the probe run
// behind its slot: the table then holds exactly the tests kept, as one built
// afresh from them would, without rebuilding it for every replacement.
constexpr std::size_t kArcSlots = 1024;

struct my_kept_arcs {
    std::vector<my_kept_arc> arcs;
    std::vector<int> slots;
    unsigned long next = 0; // the oldest, replaced first once all are in use

    static std::size_t Home(const my_kept_arc& arc) { return (std::size_t)arc.hash & (kArcSlots - 1); }

    void Index(int i)
    {
        std::size_t s = Home(arcs[(std::size_t)i]);
        while (slots[s] >= 0)
            s = (s + 1) & (kArcSlots - 1);
        slots[s] = i;
    }

    // Takes test i out of the table. Every later slot of its run whose home
    // does not lie cyclically after the hole and up to that slot would no
    // longer be reached from its home past the hole: it moves into the hole,
    // which moves on to where it was.
    void Unindex(int i)
    {
        std::size_t hole = Home(arcs[(std::size_t)i]);
        while (slots[hole] != i)
            hole = (hole + 1) & (kArcSlots - 1);
        for (std::size_t j = (hole + 1) & (kArcSlots - 1); slots[j] >= 0; j = (j + 1) & (kArcSlots - 1)) {
            std::size_t const home = Home(arcs[(std::size_t)slots[j]]);
            bool const reached = hole < j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (reached)
                continue;
            slots[hole] = slots[j];
            hole = j;
        }
        slots[hole] = -1;
    }
};

thread_local my_kept_arcs my_arcs_storage;
thread_local my_kept_arcs* my_arcs = nullptr;
thread_local unsigned long my_scope_number = 0; // the live outermost scope's
thread_local unsigned long my_scopes_opened = 0;

std::uint64_t my_mix(std::uint64_t h, const void* data, std::size_t bytes)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i + 8 <= bytes; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 1099511628211ull;
    }
    return h;
}

// What a test reads of the curve's record, read in place: a look-up that
// finds its test copies nothing, and only a test made afresh is copied into
// a key of its own.
struct my_arc_view {
    std::uint64_t hash;
    unsigned long samples;
    int degree;
    int knots;
    int points;
    double tolerance;
    const double* knot;
    const qd_cpoint* point;
};

// Views the curve's record; false when the record does not fit a key.
bool my_arc_view_of(const qd_curve* record, unsigned long samples, double tolerance, my_arc_view& view)
{
    if (!record || !record->knotvector || !record->polygon || !record->knotvector->knots || !record->polygon->points)
        return false;
    long const knots = (long)record->knotvector->last + 1;
    long const points = (long)record->polygon->last + 1;
    if (knots < 1 || knots > kKeptArcKnots || points < 1 || points > kKeptArcPoints)
        return false;
    view.samples = samples;
    view.degree = record->degree;
    view.knots = (int)knots;
    view.points = (int)points;
    view.tolerance = tolerance;
    view.knot = record->knotvector->knots;
    view.point = record->polygon->points;
    // The tolerance stays out of the hash: the tests of one record at every
    // tolerance share a probe run, where a test finds the others. The words
    // of round coordinates differ in their high bits only, which the
    // multiplications carry no lower: the last steps fold them down to the
    // bits that place the test in the table.
    std::uint64_t h = 1469598103934665603ull ^ (std::uint64_t)(knots * 64 + points) ^ ((std::uint64_t)view.degree << 16);
    h = (h ^ (std::uint64_t)samples) * 1099511628211ull;
    h = my_mix(h, view.knot, sizeof(double) * (std::size_t)knots);
    h = my_mix(h, view.point, sizeof(qd_cpoint) * (std::size_t)points);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    view.hash = h;
    return true;
}

// The key of a test made afresh: the viewed record copied.
void my_arc_key(const my_arc_view& view, my_kept_arc& key)
{
    key.hash = view.hash;
    key.samples = view.samples;
    key.degree = view.degree;
    key.knots = view.knots;
    key.points = view.points;
    key.tolerance = view.tolerance;
    std::memcpy(key.knot, view.knot, sizeof(double) * (std::size_t)view.knots);
    std::memcpy(static_cast<void*>(key.point), view.point, sizeof(qd_cpoint) * (std::size_t)view.points);
}

// The same record and number of samples, at any tolerance.
bool my_same_arc_record(const my_kept_arc& a, const my_arc_view& b)
{
    return a.hash == b.hash && a.samples == b.samples && a.degree == b.degree && a.knots == b.knots &&
           a.points == b.points && std::memcmp(a.knot, b.knot, sizeof(double) * (std::size_t)a.knots) == 0 &&
           std::memcmp(static_cast<const void*>(a.point), static_cast<const void*>(b.point),
                       sizeof(qd_cpoint) * (std::size_t)a.points) == 0;
}

} // namespace

int gkbsc_IsArcKept(const GkBSplineCurve& curve, unsigned long samples, double tolerance, GkAxis2Placement& arc,
                    double& radius, double& start, double& end)
{
    my_kept_arcs* kept = my_arcs;
    if (!kept)
        return curve.IsArc(samples, tolerance, arc, radius, start, end, nullptr);
    // Only a plain B-spline: a kind derived from it may evaluate otherwise.
    my_arc_view view;
    if (typeid(curve) != typeid(GkBSplineCurve) || !my_arc_view_of(curve.GetQdNurbPointer(), samples, tolerance, view))
        return curve.IsArc(samples, tolerance, arc, radius, start, end, nullptr);
    if (kept->slots.empty())
        kept->slots.assign(kArcSlots, -1);
    // A test of the record at another tolerance that went through its
    // samples and found the arc, if one is kept.
    int sibling = -1;
    for (std::size_t s = (std::size_t)view.hash & (kArcSlots - 1); kept->slots[s] >= 0; s = (s + 1) & (kArcSlots - 1)) {
        const my_kept_arc& k = kept->arcs[(std::size_t)kept->slots[s]];
        if (!my_same_arc_record(k, view))
            continue;
        if (std::memcmp(&k.tolerance, &view.tolerance, sizeof(double)) != 0) {
            if (k.sampled && sibling < 0)
                sibling = kept->slots[s];
            continue;
        }
        if (k.isArc) {
            arc = k.arc;
            radius = k.radius;
            start = k.start;
            end = k.end;
        }
        return k.isArc;
    }
    my_kept_arc ask;
    my_arc_key(view, ask);
    // The test is made on the caller's own answer, as it would be outside a
    // scope. Only a quiet test is kept (one that reported anything on the way
    // reports it again when made again), and only one that either is an arc
    // (every answer written) or wrote none of the answer: a test failing
    // late leaves part of it written, which a kept answer could not repeat.
    unsigned long const reports = gkos_ReportCount();
    if (sibling >= 0 && !curve.IsKindOf(GK_TYPE_LINE)) {
        // The test as the sibling's samples answer it: its own degeneracy
        // test (the one IsArc makes of a curve other than a line), and past
        // it the deviations the sibling met.
        const my_kept_arc& k = kept->arcs[(std::size_t)sibling];
        int const degenerate = curve.GkCurve::IsDegenerate(tolerance);
        ask.isArc = !degenerate && !(k.worst > tolerance);
        if (ask.isArc) {
            ask.sampled = 1;
            ask.worst = k.worst;
            ask.arc = k.arc;
            ask.radius = k.radius;
            ask.start = k.start;
            ask.end = k.end;
            arc = ask.arc;
            radius = ask.radius;
            start = ask.start;
            end = ask.end;
        }
        if (gkos_ReportCount() != reports)
            return ask.isArc;
    } else {
        gkbsc_ArcSamples found;
        gkbsc_WantArcSamples(&found);
        ask.isArc = curve.IsArc(samples, tolerance, arc, radius, start, end, nullptr);
        gkbsc_WantArcSamples(nullptr);
        if (gkos_ReportCount() != reports || (!ask.isArc && gkbsc_ArcAnswerWritten()))
            return ask.isArc;
        if (ask.isArc) {
            ask.arc = arc;
            ask.radius = radius;
            ask.start = start;
            ask.end = end;
            if (found.curve == &curve) {
                ask.sampled = 1;
                ask.worst = found.worst;
            }
        }
    }
    if (kept->arcs.size() < kKeptArcs) {
        kept->arcs.push_back(ask);
        kept->Index((int)kept->arcs.size() - 1);
    } else {
        int const oldest = (int)kept->next;
        kept->Unindex(oldest);
        kept->arcs[(std::size_t)oldest] = ask;
        kept->Index(oldest);
        kept->next = (kept->next + 1) % kKeptArcs;
    }
    return ask.isArc;
}

gkbsc_ArcScope::gkbsc_ArcScope() : m_bOwner(my_arcs == nullptr)
{
    if (m_bOwner) {
        my_arcs = &my_arcs_storage;
        if (++my_scopes_opened == 0)
            ++my_scopes_opened;
        my_scope_number = my_scopes_opened;
        // The interpolation systems the NURBS layer factors are kept for
        // the same operation.
        N_operation_begin();
    }
}

gkbsc_ArcScope::~gkbsc_ArcScope()
{
    // The tests end with the operation that made them, and so do the cuts
    // and readings the curve caches kept for it: the next one tests and
    // cuts afresh, as it would alone.
    if (m_bOwner) {
        my_arcs_storage.arcs.clear();
        my_arcs_storage.slots.clear();
        my_arcs_storage.next = 0;
        my_arcs = nullptr;
        my_scope_number = 0;
        gkcache_EndOperation();
        N_operation_end();
    }
}

unsigned long gkbsc_ArcScopeNumber() { return my_scope_number; }

// The test's own steps, less the samples between the ends: a plain
// polynomial B-spline of one linear span has its samples on the chord, and
// their distances from the line through the start along the derivative are
// a few rounding units of the coordinates' size, many times inside any
// tolerance of at least floor times that size. A rational one whose two
// weights are the same is that curve: its weight is constant along the span,
// its derivative's weight term vanishes and each point is the polynomial
// one divided by a weight sum within a few rounding units of the weight (the
// straight edges of quarter cylinders and of sphere octants carry unit
// weights). Anything else is left to the test itself.
namespace {

// The point and first derivative Evaluate(U[0], 1, 0) makes of a two-point
// linear record whose start knot is doubled (U[0] = U[1] < U[2] <= U[3]),
// at t = U[0]; false where the record or t is not such. There the derivative evaluator's
// span search cannot take the domain's start on side 2, and what it falls
// back on finds span 1 without a search and passes every check on the way:
// the general path through the rational basis for a rational record, the
// plain rows for a non-rational one. These are its steps, each product and
// sum in its order.
bool my_line_start_derivative(const qd_curve* c, double t, qd_point out[2])
{
    if (!c || !c->polygon || !c->knotvector || !c->polygon->points || !c->knotvector->knots || c->degree != 1 ||
        c->polygon->last != 1 || c->knotvector->last != 3)
        return false;
    double const* U = c->knotvector->knots;
    double const u = U[0];
    if (t != u || !(U[0] == U[1] && U[1] < U[2] && U[2] <= U[3]))
        return false;
    double rows[5][DMAX];
    double* D[5] = {rows[0], rows[1], rows[2], rows[3], rows[4]};
    my_kntadb_rows(U, 1, 1, u, 1, D);
    qd_cpoint const* P = c->polygon->points;
    double basis[2][DMAX];
    double* R[2] = {basis[0], basis[1]};
    if (P[0].w != -DBL_MAX) {
        // my_N_kntacd: a non-rational point weighs 1.
        double w[2];
        for (int j = 0; j <= 1; ++j)
            w[j] = P[j].w == -DBL_MAX ? 1.0 : P[j].w;
        double W[2];
        for (long k = 0; k <= 1; ++k) {
            W[k] = 0.0;
            for (int j = 0; j <= 1; ++j)
                W[k] += D[k][j] * w[j];
        }
        int const binomial = 1;
        for (int j = 0; j <= 1; ++j) {
            R[0][j] = (D[0][j] * w[j]) / W[0];
            double v = D[1][j] * w[j];
            v -= binomial * W[1] * R[0][j];
            R[1][j] = v / W[0];
        }
    } else {
        R[0] = D[0];
        R[1] = D[1];
    }
    qd_point buffer[2];
    for (int j = 0; j <= 1; ++j) {
        // qd_A_euclid
        double const z = P[j].z;
        if (P[j].w != -DBL_MAX) {
            buffer[j].x = P[j].x / P[j].w;
            buffer[j].y = P[j].y / P[j].w;
            buffer[j].z = z == DBL_MAX ? 0.0 : z / P[j].w;
        } else {
            buffer[j].x = P[j].x;
            buffer[j].y = P[j].y;
            buffer[j].z = z == DBL_MAX ? 0.0 : z;
        }
    }
    my_curder_sum(R, 1, 1, buffer, out);
#ifdef GK_CHECK_LINE_START
    qd_point general[2];
    if (my_N_curder(c, u, 2, 1, general) != 0 || std::memcmp(general, out, sizeof general) != 0) {
        std::fprintf(stderr, "line start MISMATCH\n");
        std::abort();
    }
    static long hits = 0;
    ++hits;
    if ((hits & (hits - 1)) == 0)
        std::fprintf(stderr, "line start checks: %ld\n", hits);
#endif
    return true;
}

// Evaluate(natural start, 1, 0, pd) of a plain B-spline line: where the
// record is the one my_line_start_derivative makes, the derivation is its
// and only the steps around it (escape poll, evaluation count, record) are
// taken, as gkbcurv_EvaluateFirstOrderPointKnown takes them for a known
// point.
long my_line_start(const GkBSplineCurve& spline, double t, GkVector3d pd[2])
{
    qd_curve const* record = spline.GetQdNurbPointer();
    qd_point d[2];
    if (!my_line_start_derivative(record, t, d))
        return spline.Evaluate(t, 1, 0, pd);
    GkVector3d const known(d[0].x, d[0].y, d[0].z);
    long const status = gkbcurv_EvaluateFirstOrderPointKnown(spline, t, 0, record, known, pd[0]);
    if (status == 1000)
        pd[1].Set(d[1].x, d[1].y, d[1].z);
    return status;
}

} // namespace

int gkbsc_IsLineFromEnds(const GkCurve& curve, unsigned long samples, double tolerance, double floor,
                         GkVector3d& point, GkVector3d& vector)
{
    if (typeid(curve) != typeid(GkBSplineCurve))
        return curve.IsLine(samples, tolerance, point, vector);
    const GkBSplineCurve& spline = static_cast<const GkBSplineCurve&>(curve);
    // The record is taken once: once it is there, the curve's degree, point
    // count, rationality and natural interval are plain reads of it.
    const qd_curve* record = spline.GetQdNurbPointer();
    if (!record || record->degree != 1 || record->polygon->last != 1)
        return curve.IsLine(samples, tolerance, point, vector);
    if (record->polygon->points[0].w != -DBL_MAX) {
        double const w0 = record->polygon->points[0].w;
        double const w1 = record->polygon->points[1].w;
        if (!(w0 > 0.0) || !(w0 < 1e300) || w1 != w0)
            return curve.IsLine(samples, tolerance, point, vector);
    }
    const GkExtent1d natural(record->knotvector->knots[0], record->knotvector->knots[record->knotvector->last]);
    GkVector3d pd[2];
    long status = my_line_start(spline, natural.GetMin(), pd);
    if (status != 1000 || pd[1].Length() < 1e-6)
        return curve.IsLine(samples, tolerance, point, vector);
    GkVector3d end;
    status = spline.EvaluatePoint(natural.GetMax(), end);
    if (status != 1000)
        return curve.IsLine(samples, tolerance, point, vector);
    double const size = 1.0 + pd[0].GetMaxDimension() + end.GetMaxDimension() + (end - pd[0]).Length();
    if (!(tolerance >= floor * size))
        return curve.IsLine(samples, tolerance, point, vector);
    point = pd[0];
    vector = end - pd[0];
    return 1;
}

long GkBSplineCurve::CreateAnalyticCurve(const GkContext& context, const GkExtent1d& interval,
                                         GkCurve*& analytic) const
{
    analytic = nullptr;
    GkVector3d probe;
    long status = EvaluatePoint(interval.Evaluate(0.456789), probe);
    if (status != 1000) {
        GK_BSC_REPORT(status);
        return status;
    }
    double largest = gkos_Fabs(probe.x);
    if (gkos_Fabs(probe.y) > largest)
        largest = gkos_Fabs(probe.y);
    if (gkos_Fabs(probe.z) > largest)
        largest = gkos_Fabs(probe.z);
    double const tol = 1e-12 * (largest + 1.0);

    unsigned long const degree = GetDegree();
    GkCurve* candidate = nullptr;
    // The curves made on the way are this call's until one is handed out:
    // an exhausted heap while they are checked goes on as an exception, and
    // they go with it.
    GkCurve* madeCircle = nullptr;
    GkCurve* madeTrimmed = nullptr;
    struct my_made_curves {
        GkCurve*& candidate;
        GkCurve*& circle;
        GkCurve*& trimmed;
        int const unwinding = std::uncaught_exceptions();
        ~my_made_curves()
        {
            if (std::uncaught_exceptions() > unwinding) {
                delete candidate;
                delete circle;
                delete trimmed;
            }
        }
    } made{candidate, madeCircle, madeTrimmed};
    if (degree == 1 && GetNumberControlPoints() == 2) {
        GkVector3d P, V;
        // A tolerance of a ten-millionth of a millionth of the size.
        if (!gkbsc_IsLineFromEnds(*this, 10, tol, 1e-13, P, V))
            return 1000;
        double const span = interval.GetLength();
        double const length = V.Length();
        // An empty interval or a zero vector has no line parameterisation.
        if (!(span > 0.0) || !(length > 0.0))
            return 1000;
        candidate = new (context)
            GkLine(P - V * (interval.GetMin() / span), V * (1.0 / length), interval, length / span, GetDim());
        if (!candidate) {
            GK_BSC_REPORT(1006);
            return 1006;
        }
    } else if (degree == 2 && IsRational()) {
        GkAxis2Placement arc;
        double r = 0.0, a0 = 0.0, a1 = 0.0;
        if (!IsArc(20, tol, arc, r, a0, a1) || !(a1 - a0 > 5.0))
            return 1000;
        GkExtent1d const natural = GetNaturalInterval();
        double const slack = 1e-12 * (gkos_Fabs(natural.GetMin()) + 1.0 + gkos_Fabs(natural.GetMax()));
        int const inside = natural.GetMin() >= interval.GetMin() - slack &&
                           natural.GetMax() <= interval.GetMax() + slack;
        GkCurve*& trimmed = madeTrimmed;
        if (!inside) {
            status = Copy(context, trimmed);
            if (status != 1000 || !trimmed) {
                delete trimmed;
                GK_BSC_REPORT(status != 1000 ? status : 1006);
                return status != 1000 ? status : 1006;
            }
            GkExtent1d part = interval;
            status = trimmed->Trim(part);
            if (status != 1000) {
                delete trimmed;
                GK_BSC_REPORT(status);
                return status;
            }
            if (!static_cast<GkBSplineCurve*>(trimmed)->IsArc(20, tol, arc, r, a0, a1)) {
                delete trimmed;
                GK_BSC_REPORT(1001);
                return 1001;
            }
        }
        // The circle keeps the record of the part it stands for, so that it
        // is parameterised as this curve is over that part.
        const GkBSplineCurve& source = trimmed ? *static_cast<GkBSplineCurve*>(trimmed) : *this;
        GkCircle* circle = new (context) GkCircle(arc.GetOrigin(), arc.GetXAxis(), arc.GetYAxis(),
                                                  GkExtent1d(a0, a1), r, GetDim());
        if (!circle) {
            delete trimmed;
            trimmed = nullptr;
            GK_BSC_REPORT(1006);
            return 1006;
        }
        madeCircle = circle;
        status = circle->SetFromQdNurbOfArc(GetDim(), source.GetQdNurbPointer(), arc, r, a0, a1, tol);
        delete trimmed;
        trimmed = nullptr;
        if (status != 1000) {
            madeCircle = nullptr;
            delete circle;
            GK_BSC_REPORT(status);
            return status;
        }
        // A plain B-spline's circle over its whole record holds a copy of
        // that record, bit for bit, and evaluates it with the same code: its
        // end points are this curve's, so only this curve's are evaluated.
        // (The type is told by the address of its type information: should
        // a type have two, its curves are checked in full.)
        if (inside && &typeid(*this) == &typeid(GkBSplineCurve)) {
            GkVector3d end;
            for (double t : {interval.GetMin(), interval.GetMax()}) {
                status = EvaluatePoint(t, end);
                if (status != 1000) {
                    madeCircle = nullptr;
                    delete circle;
                    GK_BSC_REPORT(status);
                    return status;
                }
            }
            madeCircle = nullptr;
            analytic = circle;
            return 1000;
        }
        madeCircle = nullptr;
        candidate = circle;
    } else {
        return 1000;
    }

    GkVector3d mine, theirs;
    double const ends[2] = {interval.GetMin(), interval.GetMax()};
    for (double t : ends) {
        status = EvaluatePoint(t, mine);
        if (status == 1000)
            status = candidate->EvaluatePoint(t, theirs);
        if (status != 1000) {
            delete candidate;
            candidate = nullptr;
            GK_BSC_REPORT(status);
            return status;
        }
        if ((mine - theirs).Length() > tol) {
            delete candidate;
            candidate = nullptr;
            return 1000;
        }
    }
    analytic = candidate;
    candidate = nullptr;
    return 1000;
}
