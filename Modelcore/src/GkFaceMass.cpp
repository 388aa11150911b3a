// Mass properties of faces: the approximate way through a tessellated copy,
// the precise way by a nested adaptive integration (Green's theorem along the
// oriented trim boundary, an inner integral along each iso line): faces of
// planes, cylinders, cones and spheres along their exact edge curves in the
// surface's own coordinates, all others along their UV trim curves.
#include "GkFace.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent3d.h"
#include "GkFaceuse.h"
#include "GkIntegrator.h"
#include "GkOffsetSurface.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSphere.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <algorithm>
#include <cmath>
#include <vector>

#define GK_FACE_MASS_REPORT(code) gkos_ErrorMessage((long)(code), "GkFace", __LINE__, (char const*)0)

namespace {

const unsigned long kPropertyCount = 27;
const unsigned long kIntegratorSteps = 10000;
const double kScaleFloor = 1e-24;

struct my_CurveArrayGuard {
    GkTA<GkBSplineCurve*>& curves;
    ~my_CurveArrayGuard()
    {
        for (unsigned long i = 0; i < curves.GetSize(); i++)
            delete curves[i];
        curves.SetSize(0);
    }
};

void my_AddAreaProducts(double x, double y, double z, double dA, double* dydx);

// Area elements of one surface side at (u, v) into the derivative array
// (indexed from 1): component 1 is overwritten, 2 and 4-15 accumulate.
long my_AddAreaElements(const GkSurface& surface, const GkVector2d& uv, const GkVector3d& reference, double* dydx,
                        GkVector3d& relative, double& dA, GkVector3d& normal)
{
    GkVector3d derivs[4];
    long const status = surface.EvaluateSimple(uv, 1, 1, 0, 0, 0, derivs);
    if (status != 1000)
        return status;
    relative = derivs[0] - reference;
    normal = derivs[2] * derivs[1]; // S_u x S_v
    dA = normal.Length();
    my_AddAreaProducts(relative.x, relative.y, relative.z, dA, dydx);
    return 1000;
}

// Component 1 is overwritten, 2 and 4-15 accumulate.
void my_AddAreaProducts(double x, double y, double z, double dA, double* dydx)
{
    dydx[1] = dA;
    dydx[2] += dA;
    dydx[4] += x * dA;
    dydx[5] += y * dA;
    dydx[6] += z * dA;
    dydx[7] += x * x * dA;
    dydx[8] += y * y * dA;
    dydx[9] += z * z * dA;
    dydx[10] += y * z * dA;
    dydx[11] += x * z * dA;
    dydx[12] += x * y * dA;
    dydx[13] += (y * y + z * z) * dA;
    dydx[14] += (x * x + z * z) * dA;
    dydx[15] += (x * x + y * y) * dA;
}

// The volume elements of a thin face at a point P (relative to the reference)
// with unit normal n and area element dA: the divergence theorem with the
// field (0, 0, z) and its moments.
void my_SetVolumeElements(double x, double y, double z, double nz, double dA, double* dydx)
{
    double const dV = nz * dA * z;
    dydx[3] = dV;
    dydx[16] = x * dV;
    dydx[17] = y * dV;
    dydx[18] = z * dV / 2.0;
    dydx[19] = x * x * dV;
    dydx[20] = y * y * dV;
    dydx[21] = z * z * dV / 3.0;
    dydx[22] = y * z * dV / 2.0;
    dydx[23] = x * z * dV / 2.0;
    dydx[24] = x * y * dV;
    dydx[25] = (z * z / 3.0 + y * y) * dV;
    dydx[26] = (z * z / 3.0 + x * x) * dV;
    dydx[27] = (x * x + y * y) * dV;
}

// The inner integrand at (u, v) into dydx[1..27] (dydx[0] is left at 0);
// largest receives the largest absolute coordinate met.
long my_InnerElements(const GkSurface& surface, double u, double v, const GkVector3d& reference, double thickness,
                      double* dydx, double& largest)
{
    for (unsigned long k = 0; k <= kPropertyCount; k++)
        dydx[k] = 0.0;
    GkVector2d const uv(u, v);
    GkVector3d P, N;
    double dA = 0.0;
    if (thickness < 1e-12) {
        long status = my_AddAreaElements(surface, uv, reference, dydx, P, dA, N);
        if (status != 1000) {
            GK_FACE_MASS_REPORT(status);
            return status;
        }
        if (N.LengthSquared() > 1e-24) {
            status = N.Unitize();
            if (status != 1000) {
                GK_FACE_MASS_REPORT(status);
                return status;
            }
        }
        largest = std::max(largest, std::max(gkos_Fabs(P.x), std::max(gkos_Fabs(P.y), gkos_Fabs(P.z))));
        my_SetVolumeElements(P.x, P.y, P.z, N.z, dA, dydx);
        return 1000;
    }

    // A shell of the thickness centred on the surface: both offset sides.
    GkVector3d sidePoints[2];
    double sideAreas[2] = {0.0, 0.0};
    double const distances[2] = {thickness / 2.0, -thickness / 2.0};
    for (int side = 0; side < 2; side++) {
        GkOffsetSurface offset(distances[side], const_cast<GkSurface&>(surface), 0);
        offset.OnStack(surface.GetContext());
        long const status = my_AddAreaElements(offset, uv, reference, dydx, sidePoints[side], sideAreas[side], N);
        if (status != 1000) {
            GK_FACE_MASS_REPORT(status);
            return status;
        }
    }
    double const t = thickness;
    double const dV = dydx[2] * t / 2.0;
    dydx[3] = dV;

    // Centroid fraction across the thickness: the mean of 101 stations
    // weighted by the linearly varying area.
    double const h = t / 100.0;
    double W = h * sideAreas[0];
    double c = 0.0;
    for (int k = 1; k <= 100; k++) {
        double const s = k / 100.0;
        double const w = h * (sideAreas[0] + (sideAreas[1] - sideAreas[0]) * s);
        if (w + W != 0.0)
            c = c + (s - c) * w / (w + W);
        W = W + w;
    }
    GkVector3d const Pc = sidePoints[0] + c * (sidePoints[1] - sidePoints[0]);
    double const x = Pc.x, y = Pc.y, z = Pc.z;
    largest = std::max(largest, std::max(gkos_Fabs(x), std::max(gkos_Fabs(y), gkos_Fabs(z))));
    double const products[12] = {x,     y,     z,     x * x,         y * y,         z * z,
                                 y * z, x * z, x * y, y * y + z * z, x * x + z * z, x * x + y * y};
    for (int k = 0; k < 12; k++)
        dydx[16 + k] = products[k] * dV;
    return 1000;
}

void my_Zero(GkTA<double>& values)
{
    for (unsigned long i = 0; i < values.GetSize(); i++)
        values[i] = 0.0;
}

long my_Integrate(const GkODEIntegFuncEvalObj& integrand, GkTA<double>& results, double x1, double x2,
                  double accuracy, const GkTA<double>* floors)
{
    GkODEIntegrator integrator(integrand, kIntegratorSteps, kScaleFloor);
    unsigned long good = 0, bad = 0;
    return integrator.RungeKuttaODEIntegrate(results, x1, x2, accuracy, (x2 - x1) / 2.0, 0.0, good, bad, floors);
}

// ---- adaptive Gauss-Kronrod quadrature of the 27 components ------------------------
//
// The precise properties integrate by nested Gauss-Kronrod rules (7 Gauss
// points inside 15 Kronrod points) over the smooth pieces of the integrands:
// the outer integral along each trim curve split at its knots and where it
// crosses the surface's u knots, the inner one up each iso line split at the
// surface's v knots. On such pieces the integrands are smooth (polynomial or
// rational), so the rule converges geometrically and the difference of the
// two embedded rules bounds the error with a wide margin; a piece is halved
// only while that difference exceeds the tolerance asked for.

const double kKronrodNodes[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                                 0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                                 0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                                 0.207784955007898467600689403773245, 0.000000000000000000000000000000000};
const double kKronrodWeights[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                   0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                   0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                   0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
// The Gauss weights of the odd Kronrod nodes (the last one the centre).
const double kGaussWeights[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                 0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

// The power of length each result carries beyond an area: a component's error
// floor is the area's scale times the face's size to that power, so that a
// moment that vanishes by symmetry is not chased below rounding.
const int kLengthPower[kPropertyCount] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                                          2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3};

// Halvings one integration may spend before it takes whatever it has: a
// limit on pathological integrands, never reached on smooth ones.
const long kInnerBudget = 200;
const long kOuterBudget = 2000;

// The relative error below which the estimates are rounding: an accuracy
// asked finer than that is met once the estimates come down to it, as far as
// doubles carry the sums.
const double kRoundingLevel = 64.0 * 2.220446049250313e-16;

// A Kronrod rule of n node pairs (the last node the centre) and the Gauss
// rule on its odd nodes, over [a, b]: the two sums and the sum of absolute
// values, each component at once.
template <class Integrand>
long my_KronrodRuleOf(const Integrand& f, double a, double b, int n, const double* nodes, const double* weights,
                      const double* gaussWeights, double* kronrod, double* gauss, double* absolute)
{
    for (unsigned long k = 0; k < kPropertyCount; k++)
        kronrod[k] = gauss[k] = absolute[k] = 0.0;
    double const centre = 0.5 * (a + b), half = 0.5 * (b - a);
    double values[kPropertyCount];
    for (int j = 0; j < n; j++) {
        int const count = j == n - 1 ? 1 : 2;
        for (int side = 0; side < count; side++) {
            double const x = side == 0 ? centre - half * nodes[j] : centre + half * nodes[j];
            long const status = f(x, values);
            if (status != 1000)
                return status;
            double const wk = weights[j];
            for (unsigned long k = 0; k < kPropertyCount; k++) {
                kronrod[k] += wk * values[k];
                absolute[k] += wk * gkos_Fabs(values[k]);
            }
            if (j & 1) {
                double const wg = gaussWeights[j / 2];
                for (unsigned long k = 0; k < kPropertyCount; k++)
                    gauss[k] += wg * values[k];
            }
        }
    }
    for (unsigned long k = 0; k < kPropertyCount; k++) {
        kronrod[k] *= half;
        gauss[k] *= half;
        absolute[k] *= gkos_Fabs(half);
    }
    return 1000;
}

template <class Integrand>
long my_KronrodRule(const Integrand& f, double a, double b, double* kronrod, double* gauss, double* absolute)
{
    return my_KronrodRuleOf(f, a, b, 8, kKronrodNodes, kKronrodWeights, kGaussWeights, kronrod, gauss, absolute);
}

// The 3-point Gauss rule inside the 7-point Kronrod rule: for curves of
// many short spans, where the 15-point rule would spend most of its points
// on pieces that are already nearly polynomial.
template <class Integrand>
long my_KronrodRule7(const Integrand& f, double a, double b, double* kronrod, double* gauss, double* absolute)
{
    static const double nodes[4] = {0.960491268708020283423507092629080, 0.774596669241483377035853079956480,
                                    0.434243749346802558002071502844628, 0.0};
    static const double weights[4] = {0.104656226026467265193823857192073, 0.268488089868333440728569280666710,
                                      0.401397414775962222905051818618432, 0.450916538658474142345110087045571};
    static const double gaussWeights[2] = {0.555555555555555555555555555555556, 0.888888888888888888888888888888889};
    return my_KronrodRuleOf(f, a, b, 4, nodes, weights, gaussWeights, kronrod, gauss, absolute);
}

// Integrands of one kind, each over its own interval split at its own break
// points, integrated together to one tolerance: the error allowed to the
// sum, accuracy times the integral of the absolute value (with floors), is
// shared by all pieces, and the piece whose estimated error weighs most is
// halved until the sum of the estimates is within it. So pieces that carry
// next to nothing (a short gap connector, a curve running almost along the
// inner direction) are never refined for their own sake.
template <class Integrand>
class my_Integration {
public:
    // shortfall is set when the integration stops before its estimates are
    // within the tolerance (its budget spent, or pieces that cannot be
    // halved further).
    my_Integration(double accuracy, double areaFloor, const double* largest, long budget, int* shortfall,
                   int shortRule = 0)
        : m_dAccuracy(accuracy), m_dAreaFloor(areaFloor), m_pLargest(largest), m_lBudget(budget),
          m_pShortfall(shortfall), m_bShortRule(shortRule), m_bCoordinateRounding(0)
    {
    }

    // A face's outer integration may end at the rounding of its coordinates
    // (below). The inner ones may not: they run for every outer point, and
    // one that cannot meet its accuracy fails the face at once.
    void EndAtCoordinateRounding() { m_bCoordinateRounding = 1; }

    // Integrand f from a to b (either order), first split at the sorted
    // break points strictly inside. Ends equal within 1e-12 (|a| + 1) add
    // nothing.
    long Add(const Integrand* f, double a, double b, const std::vector<double>& breaks)
    {
        if (gkos_Fabs(b - a) <= 1e-12 * (gkos_Fabs(a) + 1.0))
            return 1000;
        double const sign = b < a ? -1.0 : 1.0;
        double const low = std::min(a, b), high = std::max(a, b);
        double const margin = 1e-12 * (high - low);
        size_t const before = m_Pieces.size();
        double start = low;
        long status = 1000;
        std::vector<double>::const_iterator it = std::upper_bound(breaks.begin(), breaks.end(), low + margin);
        for (; it != breaks.end() && *it < high - margin && status == 1000; ++it) {
            status = AddPiece(f, start, *it, sign);
            start = *it;
        }
        if (status == 1000)
            status = AddPiece(f, start, high, sign);
        if (status != 1000)
            m_Pieces.resize(before); // an integrand that fails is left out whole
        return status;
    }

    // Refines and adds the integrals into sum.
    long Run(double* sum)
    {
        double tolerance[kPropertyCount], total[kPropertyCount], error[kPropertyCount];
        for (;;) {
            for (unsigned long k = 0; k < kPropertyCount; k++)
                total[k] = error[k] = 0.0;
            for (size_t i = 0; i < m_Pieces.size(); i++)
                for (unsigned long k = 0; k < kPropertyCount; k++) {
                    total[k] += m_Pieces[i].absolute[k];
                    error[k] += m_Pieces[i].error[k];
                }
            double const size = *m_pLargest;
            double const powers[4] = {1.0, size, size * size, size * size * size};
            int fine = 1;
            for (unsigned long k = 0; k < kPropertyCount; k++) {
                double const floor = std::max(1e-3 * total[1], m_dAreaFloor) * powers[kLengthPower[k]];
                // Neither the relative nor the absolute part goes below
                // rounding: moments about a point near the face's centre
                // may be all cancellation.
                tolerance[k] = std::max(m_dAccuracy, kRoundingLevel) * std::max(total[k], floor);
                if (error[k] > tolerance[k])
                    fine = 0;
            }
            // A shortfall anywhere (an inner integration's included) already
            // fails the face: no point refining further.
            if (fine || *m_pShortfall)
                break;
            if (m_lBudget <= 0) {
                if (!WithinCoordinateRounding(error, total, size, powers))
                    *m_pShortfall = 1;
                break;
            }
            size_t worst = m_Pieces.size();
            double weight = 0.0;
            for (size_t i = 0; i < m_Pieces.size(); i++) {
                if (m_Pieces[i].final)
                    continue;
                for (unsigned long k = 0; k < kPropertyCount; k++)
                    if (m_Pieces[i].error[k] > weight * tolerance[k]) {
                        weight = m_Pieces[i].error[k] / tolerance[k];
                        worst = i;
                    }
            }
            if (worst == m_Pieces.size()) {
                if (!WithinCoordinateRounding(error, total, size, powers))
                    *m_pShortfall = 1;
                break;
            }
            Piece const piece = m_Pieces[worst];
            double const middle = 0.5 * (piece.a + piece.b);
            if (!(piece.a < middle && middle < piece.b)) {
                m_Pieces[worst].final = 1;
                continue;
            }
            m_lBudget--;
            Piece halves[2];
            if (Evaluate(piece.f, piece.a, middle, piece.sign, halves[0]) != 1000 ||
                Evaluate(piece.f, middle, piece.b, piece.sign, halves[1]) != 1000) {
                m_Pieces[worst].final = 1; // kept as it was
                continue;
            }
            m_Pieces[worst] = halves[0];
            m_Pieces.push_back(halves[1]);
        }
        for (size_t i = 0; i < m_Pieces.size(); i++)
            for (unsigned long k = 0; k < kPropertyCount; k++)
                sum[k] += m_Pieces[i].kronrod[k];
        return 1000;
    }

private:
    // The integrands read points rounded at their distance from the origin,
    // not at the face's size: a small face far out carries its coordinates
    // only to rounding times that distance over its size, and the estimates
    // stop there however far the pieces are halved. An integration that runs
    // out with every estimate within a few units of that level has met the
    // accuracy as far as the coordinates carry it. Near the origin the level
    // is below the rounding level the test above already allows.
    int WithinCoordinateRounding(const double* error, const double* total, double size, const double* powers) const
    {
        if (!m_bCoordinateRounding || m_Pieces.empty() || !(size > 0.0))
            return 0;
        GkVector3d const& reference = m_Pieces[0].f->reference;
        double const reach =
            std::max(gkos_Fabs(reference.x), std::max(gkos_Fabs(reference.y), gkos_Fabs(reference.z))) + size;
        double const level = 4.0 * 2.220446049250313e-16 * (reach / size);
        if (!(level > std::max(m_dAccuracy, kRoundingLevel)))
            return 0;
        for (unsigned long k = 0; k < kPropertyCount; k++) {
            double const floor = std::max(1e-3 * total[1], m_dAreaFloor) * powers[kLengthPower[k]];
            if (!(error[k] <= level * std::max(total[k], floor)))
                return 0;
        }
        return 1;
    }

    struct Piece {
        const Integrand* f;
        double a, b, sign;
        int final;
        double kronrod[kPropertyCount], error[kPropertyCount], absolute[kPropertyCount];
    };

    long Evaluate(const Integrand* f, double a, double b, double sign, Piece& piece)
    {
        double gauss[kPropertyCount];
        piece.f = f;
        piece.a = a;
        piece.b = b;
        piece.sign = sign;
        piece.final = 0;
        long const status = m_bShortRule ? my_KronrodRule7(*f, a, b, piece.kronrod, gauss, piece.absolute)
                                         : my_KronrodRule(*f, a, b, piece.kronrod, gauss, piece.absolute);
        if (status != 1000)
            return status;
        for (unsigned long k = 0; k < kPropertyCount; k++) {
            piece.error[k] = gkos_Fabs(piece.kronrod[k] - gauss[k]);
            piece.kronrod[k] *= sign;
        }
        return 1000;
    }

    long AddPiece(const Integrand* f, double a, double b, double sign)
    {
        m_Pieces.push_back(Piece());
        return Evaluate(f, a, b, sign, m_Pieces.back());
    }

    double m_dAccuracy;
    double m_dAreaFloor;
    const double* m_pLargest;
    long m_lBudget;
    int* m_pShortfall;
    int m_bShortRule;
    int m_bCoordinateRounding;
    std::vector<Piece> m_Pieces;
};

// The integral of f from a to b split at the sorted break points, added into
// sum: the pieces are first taken by one rule each on the stack, which for a
// smooth integrand already meets the tolerance; only otherwise does the
// adaptive integration take over.
template <class Integrand>
long my_QuickIntegrate(const Integrand& f, double a, double b, const std::vector<double>& breaks, double accuracy,
                       const double* largest, long budget, int* shortfall, double* sum, double areaFloor = 0.0)
{
    if (gkos_Fabs(b - a) <= 1e-12 * (gkos_Fabs(a) + 1.0))
        return 1000;
    double const low = std::min(a, b), high = std::max(a, b);
    double const margin = 1e-12 * (high - low);
    double ends[17];
    int count = 0;
    ends[count++] = low;
    std::vector<double>::const_iterator it = std::upper_bound(breaks.begin(), breaks.end(), low + margin);
    for (; it != breaks.end() && *it < high - margin && count < 16; ++it)
        ends[count++] = *it;
    if (it == breaks.end() || *it >= high - margin) {
        ends[count++] = high;
        double total[kPropertyCount], error[kPropertyCount], absolute[kPropertyCount];
        for (unsigned long k = 0; k < kPropertyCount; k++)
            total[k] = error[k] = absolute[k] = 0.0;
        for (int i = 0; i + 1 < count; i++) {
            double kronrod[kPropertyCount], gauss[kPropertyCount], abs[kPropertyCount];
            long const status = my_KronrodRule(f, ends[i], ends[i + 1], kronrod, gauss, abs);
            if (status != 1000)
                return status;
            for (unsigned long k = 0; k < kPropertyCount; k++) {
                total[k] += kronrod[k];
                error[k] += gkos_Fabs(kronrod[k] - gauss[k]);
                absolute[k] += abs[k];
            }
        }
        double const size = *largest;
        double const powers[4] = {1.0, size, size * size, size * size * size};
        int fine = 1;
        for (unsigned long k = 0; k < kPropertyCount && fine; k++)
            if (error[k] > std::max(accuracy, kRoundingLevel) *
                               std::max(absolute[k], std::max(1e-3 * absolute[1], areaFloor) * powers[kLengthPower[k]]))
                fine = 0;
        if (fine) {
            double const sign = b < a ? -1.0 : 1.0;
            for (unsigned long k = 0; k < kPropertyCount; k++)
                sum[k] += sign * total[k];
            return 1000;
        }
    }
    my_Integration<Integrand> integration(accuracy, areaFloor, largest, budget, shortfall);
    long const status = integration.Add(&f, a, b, breaks);
    return status == 1000 ? integration.Run(sum) : status;
}

// The distinct knots of a B-spline surface in one direction (0 u, 1 v);
// none for other surfaces.
void my_SurfaceKnots(const GkSurface& surface, GkSurfParamType direction, std::vector<double>& knots)
{
    knots.clear();
    const GkBSplineSurface* const spline = dynamic_cast<const GkBSplineSurface*>(&surface);
    if (!spline)
        return;
    unsigned long const count = spline->GetNumberNaturalKnots(direction);
    if (count == 0)
        return;
    knots.resize(count);
    if (spline->GetKnotsExpert(direction, 0, count - 1, &knots[0]) != 1000) {
        knots.clear();
        return;
    }
    std::sort(knots.begin(), knots.end());
    knots.erase(std::unique(knots.begin(), knots.end()), knots.end());
}

void my_CurveKnots(const GkBSplineCurve& curve, std::vector<double>& knots)
{
    knots.clear();
    unsigned long const count = curve.GetNumberNaturalKnots();
    if (count == 0)
        return;
    knots.resize(count);
    if (curve.GetKnotsExpert(0, count - 1, &knots[0]) != 1000) {
        knots.clear();
        return;
    }
    std::sort(knots.begin(), knots.end());
    knots.erase(std::unique(knots.begin(), knots.end()), knots.end());
}

// The inner integrand along an iso line: of fixed u up the v direction, or
// (alongU) of fixed v along the u direction.
struct my_IsoLine {
    const GkSurface& surface;
    double fixed;
    int alongU;
    const GkVector3d& reference;
    double thickness;
    double* largest;
    long operator()(double s, double* out) const
    {
        double elements[kPropertyCount + 1];
        long const status = alongU ? my_InnerElements(surface, s, fixed, reference, thickness, elements, *largest)
                                   : my_InnerElements(surface, fixed, s, reference, thickness, elements, *largest);
        if (status != 1000)
            return status;
        for (unsigned long k = 0; k < kPropertyCount; k++)
            out[k] = elements[k + 1];
        return 1000;
    }
};

// The outer integrand along a UV trim curve: minus the inner integral from
// the lower v bound up to the curve, times du/dt; or, with the inner
// integral along u from the lower u bound, that integral times dv/dt (the
// same region integral by Green's theorem taken the other way round).
struct my_TrimCurve {
    const GkSurface& surface;
    const GkCurve& curve;
    int alongU;
    double lowerBound;
    double innerAccuracy;
    const std::vector<double>& innerKnots;
    const GkVector3d& reference;
    double thickness;
    double* largest;
    int* shortfall;
    double innerFloor; // the inner integrals' share of the face's area floor
    long operator()(double t, double* out) const
    {
        GkVector3d values[2];
        long status = curve.Evaluate(t, 1, 0, values);
        if (status != 1000) {
            GK_FACE_MASS_REPORT(status);
            return status;
        }
        for (unsigned long k = 0; k < kPropertyCount; k++)
            out[k] = 0.0;
        if (*shortfall)
            return 1000;
        double const along = alongU ? values[0].x : values[0].y;
        double const fixed = alongU ? values[0].y : values[0].x;
        double const factor = alongU ? values[1].y : -values[1].x;
        if (gkos_Fabs(factor) <= 1e-12)
            return 1000;
        my_IsoLine const inner{surface, fixed, alongU, reference, thickness, largest};
        double results[kPropertyCount];
        for (unsigned long k = 0; k < kPropertyCount; k++)
            results[k] = 0.0;
        if (my_QuickIntegrate(inner, lowerBound, along, innerKnots, innerAccuracy, largest, kInnerBudget, shortfall,
                              results, innerFloor) !=
            1000)
            return 1000; // this boundary point contributes nothing
        for (unsigned long k = 0; k < kPropertyCount; k++)
            out[k] = results[k] * factor;
        return 1000;
    }
};

// The parameters within [t0, t1] where the curve's coordinate (0 u, 1 v)
// crosses one of the knots, appended to breaks: the outer integrand has a
// kink there.
void my_AddKnotCrossings(const GkCurve& curve, int coordinate, double t0, double t1, const std::vector<double>& uKnots,
                         std::vector<double>& breaks)
{
    if (uKnots.size() < 3)
        return;
    int const samples = 4;
    double ta = t0, ua = 0.0;
    GkVector3d point;
    if (curve.EvaluatePoint(ta, point) != 1000)
        return;
    ua = coordinate ? point.y : point.x;
    for (int i = 1; i <= samples; i++) {
        double const tb = t0 + (t1 - t0) * i / samples;
        if (curve.EvaluatePoint(tb, point) != 1000)
            return;
        double const ub = coordinate ? point.y : point.x;
        // A sample right on a knot (an iso line through knot values) is a
        // break itself.
        if (i < samples && std::binary_search(uKnots.begin() + 1, uKnots.end() - 1, ub))
            breaks.push_back(tb);
        double const low = std::min(ua, ub), high = std::max(ua, ub);
        std::vector<double>::const_iterator it = std::upper_bound(uKnots.begin() + 1, uKnots.end() - 1, low);
        for (; it != uKnots.end() - 1 && *it < high; ++it) {
            // Illinois regula falsi on u(t) - knot.
            double const knot = *it;
            double xa = ta, fa = ua - knot, xb = tb, fb = ub - knot;
            int side = 0;
            for (int iteration = 0; iteration < 60 && gkos_Fabs(xb - xa) > 1e-14 * (gkos_Fabs(t0) + gkos_Fabs(t1));
                 iteration++) {
                double const x = (fa * xb - fb * xa) / (fa - fb);
                if (curve.EvaluatePoint(x, point) != 1000)
                    break;
                double const fx = (coordinate ? point.y : point.x) - knot;
                if (fx == 0.0) {
                    xa = xb = x;
                    break;
                }
                if ((fx < 0.0) == (fb < 0.0)) {
                    xb = x;
                    fb = fx;
                    if (side == -1)
                        fa /= 2.0;
                    side = -1;
                } else {
                    xa = x;
                    fa = fx;
                    if (side == 1)
                        fb /= 2.0;
                    side = 1;
                }
            }
            breaks.push_back(0.5 * (xa + xb));
        }
        ta = tb;
        ua = ub;
    }
}

// The knot spans of a sorted knot list that overlap [low, high].
size_t my_SpansWithin(const std::vector<double>& knots, double low, double high)
{
    size_t spans = 0;
    for (size_t i = 0; i + 1 < knots.size(); i++)
        if (knots[i + 1] > low && knots[i] < high)
            spans++;
    return spans;
}

// ---- exact planar faces -----------------------------------------------------------
//
// A plane face is integrated along the 3-D curves of its edges: Green's
// theorem in plane coordinates (a, b) with the inner integral from b = 0
// taken by a three-point Gauss rule, exact for its integrands (polynomials of
// degree 3 in b), so the only approximation left is the outer rule along
// exact edge geometry. The UV trim curves of a plane are often fitted to the
// edges and would carry their fitting error into the area.

struct my_PlaneFrame {
    GkVector3d origin, x, y, z; // z the unit normal of the surface, (x, y, z) right-handed
};

// The integrand along a straight or curved 3-D boundary piece of a plane face.
// A point and tangent of a boundary piece: its edge curve, or the segment
// from start to end where it has none.
long my_BoundaryPoint(const GkCurve* curve, GkVector3d const& start, GkVector3d const& end, double t,
                      GkVector3d& point, GkVector3d& tangent)
{
    if (!curve) {
        point = start + t * (end - start);
        tangent = end - start;
        return 1000;
    }
    GkVector3d values[2];
    long const status = curve->Evaluate(t, 1, 0, values);
    if (status != 1000) {
        GK_FACE_MASS_REPORT(status);
        return status;
    }
    point = values[0];
    tangent = values[1];
    return 1000;
}

struct my_PlaneBoundary {
    const GkCurve* curve;          // null: the segment from start to end
    GkVector3d start, end;
    const my_PlaneFrame& frame;
    const GkVector3d& reference;
    double* largest;
    long operator()(double t, double* out) const
    {
        GkVector3d point, tangent;
        long const status = my_BoundaryPoint(curve, start, end, t, point, tangent);
        if (status != 1000)
            return status;
        for (unsigned long k = 0; k < kPropertyCount; k++)
            out[k] = 0.0;
        GkVector3d const local = point - frame.origin;
        double const a = local.Dot(frame.x), b = local.Dot(frame.y);
        double const dadt = tangent.Dot(frame.x);
        if (dadt == 0.0 || b == 0.0)
            return 1000;
        // Three-point Gauss-Legendre on [0, b].
        double const nodes[3] = {-0.774596669241483377035853079956480, 0.0, 0.774596669241483377035853079956480};
        double const weights[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
        double const half = 0.5 * b;
        GkVector3d const foot = frame.origin + a * frame.x - reference;
        double elements[kPropertyCount + 1];
        for (int i = 0; i < 3; i++) {
            double const s = half * (1.0 + nodes[i]);
            GkVector3d const P = foot + s * frame.y;
            for (unsigned long k = 0; k <= kPropertyCount; k++)
                elements[k] = 0.0;
            my_AddAreaProducts(P.x, P.y, P.z, 1.0, elements);
            my_SetVolumeElements(P.x, P.y, P.z, frame.z.z, 1.0, elements);
            double const w = weights[i] * half;
            for (unsigned long k = 0; k < kPropertyCount; k++)
                out[k] += w * elements[k + 1];
            *largest = std::max(*largest, std::max(gkos_Fabs(P.x), std::max(gkos_Fabs(P.y), gkos_Fabs(P.z))));
        }
        for (unsigned long k = 0; k < kPropertyCount; k++)
            out[k] *= -dadt;
        return 1000;
    }
};

// Sums the properties of a thin plane face into results; anything but 1000
// sends the caller to the general integration.
struct my_Revolved;
long my_MatchesUVBoundary(const GkFace& face, const GkSurface& surface, const GkTA<unsigned long>& counts,
                          const GkTA<GkBSplineCurve*>& curves, const my_Revolved* revolved);

// The face's oriented trim boundary, refused (1001) unless its loop counts
// add up to its curves and every curve is there.
long my_CheckedTrimBoundary(const GkFace& face, GkTA<unsigned long>& counts, GkTA<GkBSplineCurve*>& curves)
{
    long const status = face.CreateOrientedTrimBoundary(*face.GetContext(), 0, 0, counts, curves);
    if (status != 1000)
        return status;
    unsigned long total = 0;
    for (unsigned long i = 0; i < counts.GetSize(); i++)
        total += counts[i];
    if (total != curves.GetSize())
        return 1001;
    for (unsigned long c = 0; c < curves.GetSize(); c++)
        if (!curves[c])
            return 1001;
    return 1000;
}

long my_PlanarFace(const GkFace& face, const GkSurface& surface, double accuracy, double areaFloor,
                   const GkVector3d& reference, int* shortfall, double* results)
{
    const GkContext* const context = face.GetContext();
    GkTA<unsigned long> counts(*context);
    GkTA<GkBSplineCurve*> curves(*context);
    my_CurveArrayGuard curveGuard{curves};
    long status = my_CheckedTrimBoundary(face, counts, curves);
    if (status != 1000)
        return status;
    status = my_MatchesUVBoundary(face, surface, counts, curves, nullptr);
    if (status != 1000)
        return status;

    // The frame: the surface normal at the middle of the face's domain.
    GkExtent2d const domain = face.GetUVDomain();
    GkVector2d const middle = 0.5 * (domain.GetMin() + domain.GetMax());
    GkVector3d derivs[4];
    status = surface.EvaluateSimple(middle, 1, 1, 0, 0, 0, derivs);
    if (status != 1000)
        return status;
    my_PlaneFrame frame;
    frame.z = derivs[2] * derivs[1];
    if (!(frame.z.LengthSquared() > 1e-24) || frame.z.Unitize() != 1000)
        return 1001;
    frame.x = derivs[2] - derivs[2].Dot(frame.z) * frame.z;
    if (!(frame.x.LengthSquared() > 1e-24) || frame.x.Unitize() != 1000)
        return 1001;
    frame.y = frame.z * frame.x;
    if (curves.GetSize() == 0)
        return 1000;
    GkVector3d first;
    status = curves[0]->EvaluatePoint(curves[0]->GetNaturalInterval().GetMin(), first);
    if (status != 1000)
        return status;
    frame.origin = first - (first - derivs[0]).Dot(frame.z) * frame.z;

    double largest = 0.0;
    // The pieces of the boundary: each curve, then the straight gap to the
    // next curve of its loop where there is one.
    std::vector<my_PlaneBoundary> pieces;
    pieces.reserve(2 * curves.GetSize());
    unsigned long next = 0;
    for (unsigned long loop = 0; loop < counts.GetSize(); loop++) {
        unsigned long const begin = next, end = next + counts[loop];
        next = end;
        for (unsigned long c = begin; c < end; c++) {
            GkBSplineCurve* const curve = curves[c];
            pieces.push_back(my_PlaneBoundary{curve, GkVector3d(), GkVector3d(), frame, reference, &largest});
            GkBSplineCurve* const following = curves[c + 1 < end ? c + 1 : begin];
            GkVector3d tail, head;
            if (curve->EvaluatePoint(curve->GetNaturalInterval().GetMax(), tail) != 1000 ||
                following->EvaluatePoint(following->GetNaturalInterval().GetMin(), head) != 1000)
                return 1001;
            if ((head - tail).LengthSquared() > 0.0)
                pieces.push_back(my_PlaneBoundary{nullptr, tail, head, frame, reference, &largest});
        }
    }
    my_Integration<my_PlaneBoundary> integration(accuracy, areaFloor, &largest, kOuterBudget, shortfall);
    integration.EndAtCoordinateRounding();
    std::vector<double> knots;
    for (size_t i = 0; i < pieces.size(); i++) {
        double t0 = 0.0, t1 = 1.0;
        knots.clear();
        if (pieces[i].curve) {
            GkExtent1d const interval = pieces[i].curve->GetNaturalInterval();
            t0 = interval.GetMin();
            t1 = interval.GetMax();
            my_CurveKnots(*static_cast<const GkBSplineCurve*>(pieces[i].curve), knots);
        }
        status = integration.Add(&pieces[i], t0, t1, knots);
        if (status != 1000)
            return status;
    }
    return integration.Run(results);
}

// ---- exact faces of cylinders, cones and spheres --------------------------------
//
// A face on a cylinder, cone or sphere is integrated like a plane face, along
// the 3-D curves of its edges, but in the surface's canonical parameters: the
// angle theta about the axis (outer) and the height or latitude s (inner).
// The inner integrand is a polynomial in the height (cylinder, cone) or a
// short trigonometric polynomial in the latitude (sphere), which the
// Gauss-Kronrod rule integrates to rounding level, and it is periodic in
// theta, so seams need no care. The inner integral starts at the apex of a
// cone or the south pole of a sphere; a sphere face that holds the north pole
// adds the integral over the whole sphere once (the pole is a boundary piece
// in the canonical parameters that no edge stands for).

struct my_Revolved {
    int sphere;                 // 0: cylinder or cone, radius rho0 + k s at height s; 1: sphere, s the latitude
    GkVector3d origin, x, y, z; // the axis frame
    double rho0, k, radius;
    double sigma; // +1 when P_theta x P_s runs along the surface normal, else -1
    double lower; // the inner integral's lower bound

    void Evaluate(double c, double s, double h, GkVector3d& p, GkVector3d& pt, GkVector3d& ph) const
    {
        GkVector3d const radial = c * x + s * y, tangential = c * y - s * x;
        if (!sphere) {
            double const rho = rho0 + k * h;
            p = origin + rho * radial + h * z;
            pt = rho * tangential;
            ph = k * radial + z;
        } else {
            double const ch = std::cos(h), sh = std::sin(h);
            p = origin + radius * ch * radial + radius * sh * z;
            pt = radius * ch * tangential;
            ph = radius * (ch * z - sh * radial);
        }
    }
};

// The inner integrand along the line of fixed theta (cosine and sine given).
struct my_RevolvedLine {
    const my_Revolved& surface;
    double c, s;
    const GkVector3d& reference;
    double* largest;
    long operator()(double h, double* out) const
    {
        GkVector3d p, pt, ph;
        surface.Evaluate(c, s, h, p, pt, ph);
        GkVector3d const N = surface.sigma * (pt * ph);
        double const dA = N.Length();
        GkVector3d const P = p - reference;
        double elements[kPropertyCount + 1];
        for (unsigned long k = 0; k <= kPropertyCount; k++)
            elements[k] = 0.0;
        my_AddAreaProducts(P.x, P.y, P.z, dA, elements);
        my_SetVolumeElements(P.x, P.y, P.z, dA > 0.0 ? N.z / dA : 0.0, dA, elements);
        *largest = std::max(*largest, std::max(gkos_Fabs(P.x), std::max(gkos_Fabs(P.y), gkos_Fabs(P.z))));
        for (unsigned long k = 0; k < kPropertyCount; k++)
            out[k] = elements[k + 1];
        return 1000;
    }
};

// The inner integral from the lower bound up to h at the angle (c, s).
long my_RevolvedInner(const my_Revolved& surface, double c, double s, double h, double accuracy,
                      const GkVector3d& reference, double* largest, int* shortfall, double* results)
{
    for (unsigned long k = 0; k < kPropertyCount; k++)
        results[k] = 0.0;
    my_RevolvedLine const line{surface, c, s, reference, largest};
    // Latitudes in pieces of an eighth of a half turn, on which the rule
    // integrates the sphere's trigonometric integrands to rounding at once.
    static const double pi = 3.14159265358979323846;
    static const std::vector<double> none, latitudes = {-0.375 * pi, -0.25 * pi, -0.125 * pi, 0.0,
                                                         0.125 * pi,  0.25 * pi,  0.375 * pi};
    return my_QuickIntegrate(line, surface.lower, h, surface.sphere ? latitudes : none, accuracy, largest,
                             kInnerBudget, shortfall, results);
}

// The outer integrand along a 3-D boundary piece; or (pole) along the north
// pole at the angle t, where the inner integral runs over the whole
// meridian.
struct my_RevolvedBoundary {
    const GkCurve* curve; // null: the segment from start to end, or the pole
    GkVector3d start, end;
    int pole;
    const my_Revolved& surface;
    double innerAccuracy;
    const GkVector3d& reference;
    double* largest;
    int* shortfall;
    long operator()(double t, double* out) const
    {
        for (unsigned long k = 0; k < kPropertyCount; k++)
            out[k] = 0.0;
        if (*shortfall)
            return 1000;
        double results[kPropertyCount];
        if (pole) {
            long const status = my_RevolvedInner(surface, std::cos(t), std::sin(t), -surface.lower, innerAccuracy,
                                                 reference, largest, shortfall, results);
            if (status != 1000)
                return status;
            for (unsigned long k = 0; k < kPropertyCount; k++)
                out[k] = -surface.sigma * results[k];
            return 1000;
        }
        GkVector3d point, tangent;
        long const evaluated = my_BoundaryPoint(curve, start, end, t, point, tangent);
        if (evaluated != 1000)
            return evaluated;
        GkVector3d const q = point - surface.origin;
        double const qx = q.Dot(surface.x), qy = q.Dot(surface.y), qz = q.Dot(surface.z);
        double const rr = qx * qx + qy * qy;
        if (!(rr > 0.0))
            return 1000; // on the axis: the angle stands still
        double const dtheta = (qx * tangent.Dot(surface.y) - qy * tangent.Dot(surface.x)) / rr;
        if (dtheta == 0.0)
            return 1000;
        double const rho = std::sqrt(rr);
        double const h = surface.sphere ? std::atan2(qz, rho) : qz;
        long const status =
            my_RevolvedInner(surface, qx / rho, qy / rho, h, innerAccuracy, reference, largest, shortfall, results);
        if (status != 1000)
            return 1000; // this boundary point contributes nothing
        for (unsigned long k = 0; k < kPropertyCount; k++)
            out[k] = -surface.sigma * results[k] * dtheta;
        return 1000;
    }
};

// The canonical description of a cylinder, cone or sphere face, checked
// against the surface at points of the face's domain; anything but 1000 when
// the surface is none of them or does not match.
long my_DescribeRevolved(const GkFace& face, const GkSurface& surface, my_Revolved& r)
{
    GkAxis2Placement placement;
    const GkSphere* const sphere = dynamic_cast<const GkSphere*>(&surface);
    const GkCone* const cone = dynamic_cast<const GkCone*>(&surface);
    double radius = 0.0, halfAngle = 0.0;
    if (sphere) {
        if (sphere->GetCanonical(placement, radius) != 1000)
            return 1001;
    } else if (cone) {
        if (cone->GetCanonical(placement, radius, halfAngle) != 1000)
            return 1001;
    } else {
        return 1001;
    }
    r.sphere = sphere ? 1 : 0;
    r.origin = placement.GetOrigin();
    r.x = placement.GetXAxis();
    r.z = r.x * placement.GetYAxis();
    if (!(r.x.LengthSquared() > 1e-24) || r.x.Unitize() != 1000 || !(r.z.LengthSquared() > 1e-24) ||
        r.z.Unitize() != 1000)
        return 1001;
    r.y = r.z * r.x;

    // Three points of the face's domain: the radius (and its slope) from
    // them, the surface normal's side from the first.
    GkExtent2d const domain = face.GetUVDomain();
    GkVector2d const lo = domain.GetMin(), hi = domain.GetMax();
    GkVector2d const uv[3] = {lo + GkVector2d(0.3 * (hi.x - lo.x), 0.2 * (hi.y - lo.y)),
                              lo + GkVector2d(0.7 * (hi.x - lo.x), 0.8 * (hi.y - lo.y)),
                              lo + GkVector2d(0.45 * (hi.x - lo.x), 0.55 * (hi.y - lo.y))};
    double rho[3], h[3], theta[3];
    GkVector3d normal;
    for (int i = 0; i < 3; i++) {
        GkVector3d derivs[4];
        if (surface.EvaluateSimple(uv[i], 1, 1, 0, 0, 0, derivs) != 1000)
            return 1001;
        if (i == 0)
            normal = derivs[2] * derivs[1];
        GkVector3d const q = derivs[0] - r.origin;
        double const qx = q.Dot(r.x), qy = q.Dot(r.y);
        rho[i] = std::sqrt(qx * qx + qy * qy);
        h[i] = q.Dot(r.z);
        theta[i] = std::atan2(qy, qx);
    }
    double size = 0.0;
    for (int i = 0; i < 3; i++)
        size = std::max(size, std::max(rho[i], gkos_Fabs(h[i])));
    double const tolerance = 1e-9 * (size + 1e-300);
    if (r.sphere) {
        r.radius = std::sqrt(rho[0] * rho[0] + h[0] * h[0]);
        r.rho0 = r.k = 0.0;
        for (int i = 1; i < 3; i++)
            if (gkos_Fabs(std::sqrt(rho[i] * rho[i] + h[i] * h[i]) - r.radius) > tolerance)
                return 1001;
        r.lower = -0.5 * 3.14159265358979323846;
    } else {
        if (gkos_Fabs(h[1] - h[0]) > tolerance) {
            r.k = (rho[1] - rho[0]) / (h[1] - h[0]);
            r.rho0 = rho[0] - r.k * h[0];
        } else {
            return 1001;
        }
        if (gkos_Fabs(r.rho0 + r.k * h[2] - rho[2]) > tolerance)
            return 1001;
        // The inner integral must start at the apex only when the face may
        // hold it; anywhere else any height serves, and one inside the face
        // keeps the numbers small.
        double low = std::min(h[0], std::min(h[1], h[2])), high = std::max(h[0], std::max(h[1], h[2]));
        GkVector2d const corners[4] = {lo, hi, GkVector2d(lo.x, hi.y), GkVector2d(hi.x, lo.y)};
        for (int i = 0; i < 4; i++) {
            GkVector3d corner;
            if (surface.EvaluatePoint(corners[i], corner) != 1000)
                return 1001;
            double const hc = (corner - r.origin).Dot(r.z);
            low = std::min(low, hc);
            high = std::max(high, hc);
        }
        r.lower = h[0];
        if (r.k != 0.0) {
            double const apex = -r.rho0 / r.k;
            if (apex > low - (high - low) && apex < high + (high - low))
                r.lower = apex;
        }
    }
    GkVector3d p, pt, ph;
    double const hc = r.sphere ? std::atan2(h[0], rho[0]) : h[0];
    r.sigma = 1.0;
    r.Evaluate(std::cos(theta[0]), std::sin(theta[0]), hc, p, pt, ph);
    if ((p - (r.origin + rho[0] * (std::cos(theta[0]) * r.x + std::sin(theta[0]) * r.y) + h[0] * r.z)).Length() >
        tolerance)
        return 1001;
    double const side = (pt * ph).Dot(normal);
    if (side == 0.0)
        return 1001;
    r.sigma = side > 0.0 ? 1.0 : -1.0;
    return 1000;
}

// The 3-D boundary of a face stands for its UV boundary only when each curve
// starts where its UV trim curve does and runs the same way; a face whose
// edge curves run against its trim curves is left to the UV integration.
long my_MatchesUVBoundary(const GkFace& face, const GkSurface& surface, const GkTA<unsigned long>& counts,
                          const GkTA<GkBSplineCurve*>& curves, const my_Revolved* revolved)
{
    const GkContext* const context = face.GetContext();
    GkTA<unsigned long> uvCounts(*context);
    GkTA<GkBSplineCurve*> uvCurves(*context);
    my_CurveArrayGuard guard{uvCurves};
    long status = face.CreateOrientedTrimBoundary(*context, 1, 0, uvCounts, uvCurves);
    if (status != 1000)
        return status;
    if (uvCounts.GetSize() != counts.GetSize() || uvCurves.GetSize() != curves.GetSize())
        return 1001;
    for (unsigned long i = 0; i < counts.GetSize(); i++)
        if (uvCounts[i] != counts[i])
            return 1001;
    for (unsigned long c = 0; c < curves.GetSize(); c++) {
        if (!uvCurves[c])
            return 1001;
        GkVector3d uv[2], xyz[2], derivs[4];
        if (uvCurves[c]->Evaluate(uvCurves[c]->GetNaturalInterval().GetMin(), 1, 0, uv) != 1000 ||
            curves[c]->Evaluate(curves[c]->GetNaturalInterval().GetMin(), 1, 0, xyz) != 1000 ||
            surface.EvaluateSimple(GkVector2d(uv[0].x, uv[0].y), 1, 1, 0, 0, 0, derivs) != 1000)
            return 1001;
        GkVector3d const along = uv[1].x * derivs[2] + uv[1].y * derivs[1];
        double const scale = along.Length() * xyz[1].Length();
        double const gap = (derivs[0] - xyz[0]).Length();
        double const size = std::max(derivs[0].Length(), 1.0);
        if (gap > 1e-4 * size || (scale > 0.0 && along.Dot(xyz[1]) < 0.0))
            return 1001;
        if (revolved) {
            // The surface normal keeps to the side of the canonical one that
            // the face's description found, here too.
            GkVector3d const q = xyz[0] - revolved->origin;
            double const qx = q.Dot(revolved->x), qy = q.Dot(revolved->y), rho = std::sqrt(qx * qx + qy * qy);
            if (rho > 1e-6 * size) {
                double const h = revolved->sphere ? std::atan2(q.Dot(revolved->z), rho) : q.Dot(revolved->z);
                GkVector3d p, pt, ph;
                revolved->Evaluate(qx / rho, qy / rho, h, p, pt, ph);
                GkVector3d const canonical = pt * ph, normal = derivs[2] * derivs[1];
                double const product = canonical.Dot(normal) * revolved->sigma;
                if (!(product > 1e-6 * canonical.Length() * normal.Length()))
                    return 1001;
            }
        }
    }
    return 1000;
}

// The poles of the sphere the curve meets, its ends included: bit 1 (south)
// and bit 2 (north) of poles; the parameters strictly inside where it runs
// through one are appended to passes. The distance from the axis is sampled
// and each of its local minima refined by golden-section search.
long my_PolePasses(const GkCurve& curve, const my_Revolved& r, int& poles, std::vector<double>& passes)
{
    GkExtent1d const interval = curve.GetNaturalInterval();
    double const t0 = interval.GetMin(), t1 = interval.GetMax();
    auto distance = [&](double t, double& rr, double& height) {
        GkVector3d point;
        if (curve.EvaluatePoint(t, point) != 1000)
            return 1001L;
        GkVector3d const q = point - r.origin;
        double const qx = q.Dot(r.x), qy = q.Dot(r.y);
        rr = qx * qx + qy * qy;
        height = q.Dot(r.z);
        return 1000L;
    };
    int const samples = 64;
    double rr[samples + 1], heights[samples + 1];
    for (int i = 0; i <= samples; i++)
        if (distance(t0 + (t1 - t0) * i / samples, rr[i], heights[i]) != 1000)
            return 1001;
    double const onAxis = 1e-12 * r.radius * r.radius;
    if (rr[0] < onAxis)
        poles |= heights[0] > 0.0 ? 2 : 1;
    if (rr[samples] < onAxis)
        poles |= heights[samples] > 0.0 ? 2 : 1;
    // A curve that stays at a pole (a degenerate edge there) runs through
    // none.
    if (*std::max_element(rr, rr + samples + 1) < onAxis)
        return 1000;
    double const g = 0.381966011250105151795;
    double const end = 1e-9 * (t1 - t0);
    for (int i = 0; i <= samples; i++) {
        if ((i > 0 && rr[i] > rr[i - 1]) || (i < samples && rr[i] > rr[i + 1]) || !(rr[i] < 0.01 * r.radius * r.radius))
            continue;
        double a = t0 + (t1 - t0) * std::max(i - 1, 0) / samples, b = t0 + (t1 - t0) * std::min(i + 1, samples) / samples;
        double best = rr[i], at = t0 + (t1 - t0) * i / samples, height = heights[i];
        for (int iteration = 0; iteration < 80 && b - a > 1e-15 * (gkos_Fabs(t0) + gkos_Fabs(t1) + 1e-300);
             iteration++) {
            double const m1 = a + g * (b - a), m2 = b - g * (b - a);
            double r1, r2, h1, h2;
            if (distance(m1, r1, h1) != 1000 || distance(m2, r2, h2) != 1000)
                return 1001;
            if (r1 < best) {
                best = r1;
                at = m1;
                height = h1;
            }
            if (r2 < best) {
                best = r2;
                at = m2;
                height = h2;
            }
            if (r1 < r2)
                b = m2;
            else
                a = m1;
        }
        if (!(best < onAxis) || at < t0 + end || at > t1 - end)
            continue;
        if (!passes.empty() && at - passes.back() < end)
            continue;
        poles |= height > 0.0 ? 2 : 1;
        passes.push_back(at);
    }
    return 1000;
}

// Whether a point lies on the sphere's axis (at a pole), as the pole passes
// take it.
int my_AtPole(const GkVector3d& point, const my_Revolved& r)
{
    GkVector3d const q = point - r.origin;
    double const qx = q.Dot(r.x), qy = q.Dot(r.y);
    return qx * qx + qy * qy < 1e-12 * r.radius * r.radius;
}

// Whether the curve lies in a plane through the sphere's axis (a meridian
// arc, perhaps over a pole): its control points are (the curve keeps to
// their hull for positive weights). The angle about the axis is then fixed
// on either side of the axis and the curve carries nothing; its rounding
// near a pole, where the angle's rate is noise over a vanishing distance,
// would otherwise be integrated.
int my_IsMeridian(const GkBSplineCurve& curve, const my_Revolved& r)
{
    unsigned long const count = curve.GetNumberControlPoints();
    if (count < 2)
        return 0;
    std::vector<GkVector3d> points(count);
    double far = 0.0;
    GkVector3d normal;
    for (unsigned long i = 0; i < count; i++) {
        double weight = 1.0;
        if (curve.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, i, points[i], weight) != 1000 || !(weight > 0.0))
            return 0;
        GkVector3d const q = points[i] - r.origin;
        double const qx = q.Dot(r.x), qy = q.Dot(r.y), rr = qx * qx + qy * qy;
        if (rr > far) {
            far = rr;
            normal = (-qy) * r.x + qx * r.y;
        }
    }
    if (!(far > 1e-6 * r.radius * r.radius) || normal.Unitize() != 1000)
        return 0;
    for (unsigned long i = 0; i < count; i++)
        if (!(gkos_Fabs((points[i] - r.origin).Dot(normal)) <= 1e-12 * r.radius))
            return 0;
    return 1;
}

// The angle about the axis of a direction at a pole.
long my_PoleAngle(const my_Revolved& r, const GkVector3d& direction, double& angle)
{
    double const dx = direction.Dot(r.x), dy = direction.Dot(r.y);
    if (!(dx * dx + dy * dy > 1e-12 * direction.LengthSquared()))
        return 1001;
    angle = std::atan2(dy, dx);
    return 1000;
}

// The face's area, its first moments and its squares about the centre from
// its UV trims by fixed low-order rules (Gauss points along each knot span
// of the trim curves, and up each iso line): good to a few digits, enough to
// tell which of two regions bounded by the same edges the trims mean, even
// two of the same area (a hemisphere and the other half).
const int kEstimateCount = 7;
long my_UVEstimate(const GkFace& face, const GkSurface& surface, const GkVector3d& centre, double* estimate)
{
    static const double nodes[7] = {-0.949107912342758524526189684047851, -0.741531185599394439863864773280788,
                                    -0.405845151377397166906606412076961, 0.0,
                                    0.405845151377397166906606412076961,  0.741531185599394439863864773280788,
                                    0.949107912342758524526189684047851};
    static const double weights[7] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                      0.381830050505118944950369775488975, 0.417959183673469387755102040816327,
                                      0.381830050505118944950369775488975, 0.279705391489276667901467771423780,
                                      0.129484966168869693270611432679082};
    const GkContext* const context = face.GetContext();
    GkTA<unsigned long> counts(*context);
    GkTA<GkBSplineCurve*> curves(*context);
    my_CurveArrayGuard guard{curves};
    long status = face.CreateOrientedTrimBoundary(*context, 1, 1, counts, curves);
    if (status != 1000)
        return status;
    double const lower = face.GetUVDomain().GetMin().y;
    std::vector<double> knots;
    for (int e = 0; e < kEstimateCount; e++)
        estimate[e] = 0.0;
    for (unsigned long c = 0; c < curves.GetSize(); c++) {
        if (!curves[c])
            continue;
        GkExtent1d const interval = curves[c]->GetNaturalInterval();
        my_CurveKnots(*curves[c], knots);
        knots.push_back(interval.GetMin());
        knots.push_back(interval.GetMax());
        std::sort(knots.begin(), knots.end());
        knots.erase(std::unique(knots.begin(), knots.end()), knots.end());
        for (size_t i = 0; i + 1 < knots.size(); i++) {
            double const a = std::max(knots[i], interval.GetMin()), b = std::min(knots[i + 1], interval.GetMax());
            if (!(b > a))
                continue;
            for (int j = 0; j < 7; j++) {
                GkVector3d values[2];
                if (curves[c]->Evaluate(0.5 * (a + b) + 0.5 * (b - a) * nodes[j], 1, 0, values) != 1000)
                    return 1001;
                double const u = values[0].x, v = values[0].y, dudt = values[1].x;
                if (dudt == 0.0)
                    continue;
                double inner[kEstimateCount] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
                for (int k = 0; k < 7; k++) {
                    GkVector3d derivs[4];
                    double const w = 0.5 * (lower + v) + 0.5 * (v - lower) * nodes[k];
                    if (surface.EvaluateSimple(GkVector2d(u, w), 1, 1, 0, 0, 0, derivs) != 1000)
                        return 1001;
                    double const dA = weights[k] * (derivs[2] * derivs[1]).Length();
                    GkVector3d const q = derivs[0] - centre;
                    double const products[kEstimateCount] = {1.0, q.x, q.y, q.z, q.x * q.x, q.y * q.y, q.z * q.z};
                    for (int e = 0; e < kEstimateCount; e++)
                        inner[e] += dA * products[e];
                }
                double const factor = -0.25 * (b - a) * (v - lower) * weights[j] * dudt;
                for (int e = 0; e < kEstimateCount; e++)
                    estimate[e] += factor * inner[e];
            }
        }
    }
    return 1000;
}

// The estimate's seven sums of a result (27 components about the
// reference) about the centre c (given relative to the reference).
void my_EstimateSums(const double* result, const GkVector3d& c, double* sums)
{
    double const area = result[1];
    double const cc[3] = {c.x, c.y, c.z};
    sums[0] = area;
    for (int a = 0; a < 3; a++) {
        sums[1 + a] = result[3 + a] - area * cc[a];
        sums[4 + a] = result[6 + a] - 2.0 * cc[a] * result[3 + a] + cc[a] * cc[a] * area;
    }
}

// How far the sums of a result lie from the estimate: the largest
// difference, each on the sphere's own scale (area, times the radius, times
// its square), as a fraction of the sphere's.
double my_EstimateDistance(const double* sums, const double* estimate, double A, double R)
{
    double const scales[kEstimateCount] = {A, A * R, A * R, A * R, A * R * R, A * R * R, A * R * R};
    double distance = 0.0;
    for (int e = 0; e < kEstimateCount; e++)
        distance = std::max(distance, gkos_Fabs(sums[e] - estimate[e]) / scales[e]);
    return distance;
}

// Sums the properties of a thin cylinder, cone or sphere face into results;
// anything but 1000 sends the caller to the general integration.
long my_RevolvedFace(const GkFace& face, const GkSurface& surface, double accuracy, double areaFloor,
                     const GkVector3d& reference, int* shortfall, double* results)
{
    my_Revolved r;
    long status = my_DescribeRevolved(face, surface, r);
    if (status != 1000)
        return status;
    const GkContext* const context = face.GetContext();
    GkTA<unsigned long> counts(*context);
    GkTA<GkBSplineCurve*> curves(*context);
    my_CurveArrayGuard curveGuard{curves};
    status = my_CheckedTrimBoundary(face, counts, curves);
    if (status != 1000)
        return status;
    status = my_MatchesUVBoundary(face, surface, counts, curves, &r);
    if (status != 1000)
        return status;

    std::vector<std::vector<double>> passes(curves.GetSize());
    int bothPoles = 0, poleContact = 0;
    if (r.sphere) {
        // The inner integral starts at a pole the boundary runs through, if
        // any (its piece of boundary in the canonical parameters then
        // carries nothing); at the south pole otherwise.
        int poles = 0;
        for (unsigned long c = 0; c < curves.GetSize(); c++)
            if (my_PolePasses(*curves[c], r, poles, passes[c]) != 1000)
                return 1001;
        r.lower = (poles == 2 ? 0.5 : -0.5) * 3.14159265358979323846;
        bothPoles = poles == 3;
        for (unsigned long c = 0; c < curves.GetSize(); c++)
            if (!passes[c].empty())
                poleContact = 1;
        if (bothPoles)
            poleContact = 1;
    }
    double largest = 0.0;
    double const innerAccuracy = accuracy / 10.0;
    std::vector<my_RevolvedBoundary> pieces;
    pieces.reserve(2 * curves.GetSize() + 1);
    std::vector<size_t> loopEnds; // one past each loop's last piece
    unsigned long next = 0;
    for (unsigned long loop = 0; loop < counts.GetSize(); loop++) {
        unsigned long const begin = next, end = next + counts[loop];
        next = end;
        if (loop > 0)
            loopEnds.push_back(pieces.size());
        for (unsigned long c = begin; c < end; c++) {
            GkBSplineCurve* const curve = curves[c];
            pieces.push_back(my_RevolvedBoundary{curve, GkVector3d(), GkVector3d(), 0, r, innerAccuracy, reference,
                                                 &largest, shortfall});
            GkBSplineCurve* const following = curves[c + 1 < end ? c + 1 : begin];
            GkVector3d tail, head;
            if (curve->EvaluatePoint(curve->GetNaturalInterval().GetMax(), tail) != 1000 ||
                following->EvaluatePoint(following->GetNaturalInterval().GetMin(), head) != 1000)
                return 1001;
            if ((head - tail).LengthSquared() > 0.0)
                pieces.push_back(
                    my_RevolvedBoundary{nullptr, tail, head, 0, r, innerAccuracy, reference, &largest, shortfall});
        }
    }
    // A boundary through both poles: the inner integral starts at the south
    // pole, and where the boundary meets the north pole it runs along it in
    // the canonical parameters, from the angle it arrives at to the angle it
    // leaves at. The turn taken there is known only up to whole turns, each
    // of which adds or takes the whole sphere; the area settles that below.
    std::vector<my_RevolvedBoundary> poleLines;
    std::vector<double> poleEnds;
    loopEnds.push_back(pieces.size());
    if (bothPoles) {
        double const onAxis = 1e-12 * r.radius * r.radius;
        auto atNorth = [&](const GkVector3d& point) {
            GkVector3d const q = point - r.origin;
            double const qx = q.Dot(r.x), qy = q.Dot(r.y);
            return qx * qx + qy * qy < onAxis && q.Dot(r.z) > 0.0;
        };
        auto addLine = [&](double from, double to) {
            poleLines.push_back(
                my_RevolvedBoundary{nullptr, GkVector3d(), GkVector3d(), 1, r, innerAccuracy, reference, &largest,
                                    shortfall});
            poleEnds.push_back(from);
            poleEnds.push_back(to);
        };
        // The angle of the curve a little way off the pole must be the one
        // its tangent gives there, or the turn along the pole would not
        // join the angles the integration along the curve ends with (a curve
        // fitted near the pole can swerve where no rule point sees it).
        auto settled = [&](const GkCurve* curve, double t, double side, double angle) {
            if (!curve)
                return true;
            GkExtent1d const interval = curve->GetNaturalInterval();
            GkVector3d point;
            double const at = std::min(interval.GetMax(),
                                       std::max(interval.GetMin(), t + side * 1e-3 * interval.GetLength()));
            if (curve->EvaluatePoint(at, point) != 1000)
                return false;
            GkVector3d const q = point - r.origin;
            double const off = std::remainder(std::atan2(q.Dot(r.y), q.Dot(r.x)) - angle, 2.0 * 3.14159265358979323846);
            return gkos_Fabs(off) < 1e-9;
        };
        // A gap bridged or a degenerate edge at the pole itself turns
        // nothing: the turn is from
        // the curve before it to the piece after it.
        auto withinPole = [&](size_t i) {
            const GkCurve* const curve = pieces[i].curve;
            if (!curve)
                return atNorth(pieces[i].start) && atNorth(pieces[i].end);
            GkExtent1d const interval = curve->GetNaturalInterval();
            for (int k = 0; k <= 4; k++) {
                GkVector3d point;
                if (curve->EvaluatePoint(interval.GetMin() + 0.25 * k * interval.GetLength(), point) != 1000 ||
                    !atNorth(point))
                    return false;
            }
            return true;
        };
        size_t first = 0;
        for (size_t i = 0; i < pieces.size(); i++) {
            const GkCurve* const curve = pieces[i].curve;
            GkVector3d values[2];
            // The pieces of this loop and the one that follows this piece.
            size_t const loopBegin = first, loopEnd = *std::upper_bound(loopEnds.begin(), loopEnds.end(), i);
            if (i + 1 == loopEnd)
                first = i + 1;
            if (withinPole(i))
                continue;
            size_t following = i + 1 == loopEnd ? loopBegin : i + 1;
            for (size_t n = 0; withinPole(following) && n < loopEnd - loopBegin; n++)
                following = following + 1 == loopEnd ? loopBegin : following + 1;
            if (curve) {
                unsigned long const c = static_cast<unsigned long>(std::find(&curves[0], &curves[0] + curves.GetSize(),
                                                                             curve) -
                                                                   &curves[0]);
                for (size_t k = 0; c < curves.GetSize() && k < passes[c].size(); k++) {
                    double out = 0.0;
                    if (curve->Evaluate(passes[c][k], 1, 0, values) != 1000)
                        return 1001;
                    if (!atNorth(values[0]))
                        continue;
                    if (my_PoleAngle(r, values[1], out) != 1000 ||
                        !settled(curve, passes[c][k], -1.0, out + 3.14159265358979323846) ||
                        !settled(curve, passes[c][k], 1.0, out))
                        return 1001;
                    addLine(out + 3.14159265358979323846, out);
                }
            }
            GkVector3d tail, arriving;
            if (curve) {
                if (curve->Evaluate(curve->GetNaturalInterval().GetMax(), 1, 0, values) != 1000)
                    return 1001;
                tail = values[0];
                arriving = values[1];
            } else {
                tail = pieces[i].end;
                arriving = pieces[i].end - pieces[i].start;
            }
            if (!atNorth(tail))
                continue;
            GkVector3d leaving;
            const GkCurve* const next = pieces[following].curve;
            if (next) {
                if (next->Evaluate(next->GetNaturalInterval().GetMin(), 1, 0, values) != 1000)
                    return 1001;
                leaving = values[1];
            } else {
                leaving = pieces[following].end - pieces[following].start;
            }
            double in = 0.0, out = 0.0;
            if (my_PoleAngle(r, -1.0 * arriving, in) != 1000 || my_PoleAngle(r, leaving, out) != 1000 ||
                !settled(curve, curve ? curve->GetNaturalInterval().GetMax() : 0.0, -1.0, in) ||
                !settled(next, next ? next->GetNaturalInterval().GetMin() : 0.0, 1.0, out))
                return 1001;
            addLine(in, out);
        }
    }
    my_Integration<my_RevolvedBoundary> integration(accuracy, areaFloor, &largest, kOuterBudget, shortfall);
    integration.EndAtCoordinateRounding();
    std::vector<double> knots;
    for (size_t i = 0; i < pieces.size(); i++) {
        double t0 = 0.0, t1 = 1.0;
        knots.clear();
        if (pieces[i].curve) {
            GkExtent1d const interval = pieces[i].curve->GetNaturalInterval();
            t0 = interval.GetMin();
            t1 = interval.GetMax();
            my_CurveKnots(*static_cast<const GkBSplineCurve*>(pieces[i].curve), knots);
            if (r.sphere && my_IsMeridian(*static_cast<const GkBSplineCurve*>(pieces[i].curve), r))
                continue;
            if (r.sphere) {
                // Split where the curve runs through a pole: the angle
                // jumps there.
                unsigned long const c = static_cast<unsigned long>(
                    std::find(&curves[0], &curves[0] + curves.GetSize(), pieces[i].curve) - &curves[0]);
                if (c < curves.GetSize() && !passes[c].empty()) {
                    knots.insert(knots.end(), passes[c].begin(), passes[c].end());
                    std::sort(knots.begin(), knots.end());
                }
            }
        } else if (r.sphere && my_AtPole(pieces[i].start, r) && my_AtPole(pieces[i].end, r))
            continue; // a gap closed at a pole turns nothing the pole lines leave out
        status = integration.Add(&pieces[i], t0, t1, knots);
        if (status != 1000)
            return status;
    }
    double const pi = 3.14159265358979323846;
    for (size_t i = 0; i < poleLines.size(); i++) {
        double const from = poleEnds[2 * i], to = poleEnds[2 * i + 1];
        knots.clear();
        for (double q = std::ceil(std::min(from, to) / (0.5 * pi)) * 0.5 * pi; q < std::max(from, to); q += 0.5 * pi)
            knots.push_back(q);
        status = integration.Add(&poleLines[i], from, to, knots);
        if (status != 1000)
            return status;
    }
    double boundary[kPropertyCount];
    for (unsigned long k = 0; k < kPropertyCount; k++)
        boundary[k] = 0.0;
    status = integration.Run(boundary);
    if (status != 1000)
        return status;

    if (r.sphere) {
        // The whole sphere, in closed form about the reference: a face whose
        // area from its edges comes out negative (or above the whole) holds
        // a pole that no edge stands for, and whole spheres are added or
        // taken until it lies within one (a face all but empty or all but
        // the whole sphere is left to the general integration). The volume
        // components are those of the ball, signed by the side the surface
        // normal faces (P_theta x P_s runs outward).
        double const pi = 3.14159265358979323846;
        double const R = r.radius, A = 4.0 * pi * R * R, V = A * R / 3.0;
        double const areaSpread = A * R * R / 3.0, volumeSpread = V * R * R / 5.0;
        GkVector3d const c = r.origin - reference;
        double const cc[3] = {c.x, c.y, c.z};
        double whole[kPropertyCount];
        whole[0] = whole[1] = A;
        whole[2] = r.sigma * V;
        for (int a = 0; a < 3; a++) {
            whole[3 + a] = A * cc[a];
            whole[6 + a] = A * cc[a] * cc[a] + areaSpread;
            whole[15 + a] = r.sigma * V * cc[a];
            whole[18 + a] = r.sigma * (V * cc[a] * cc[a] + volumeSpread);
        }
        whole[9] = A * c.y * c.z;
        whole[10] = A * c.x * c.z;
        whole[11] = A * c.x * c.y;
        whole[21] = r.sigma * V * c.y * c.z;
        whole[22] = r.sigma * V * c.x * c.z;
        whole[23] = r.sigma * V * c.x * c.y;
        whole[12] = whole[7] + whole[8];
        whole[13] = whole[6] + whole[8];
        whole[14] = whole[6] + whole[7];
        whole[24] = whole[19] + whole[20];
        whole[25] = whole[18] + whole[20];
        whole[26] = whole[18] + whole[19];
        if (!(whole[1] > 0.0))
            return 1001;
        double const turns = boundary[1] / whole[1];
        double const fraction = turns - std::floor(turns);
        if (!(fraction > 1e-6 && fraction < 1.0 - 1e-6))
            return 1001;
        double const add = -std::floor(turns);
        for (unsigned long k = 0; k < kPropertyCount; k++)
            boundary[k] += add * whole[k];
        // A boundary that meets a pole leaves the side it bounds to the
        // trims: the edges' orientation can say the rest of the sphere where
        // the trims (taking the seam and the pole lines their own way) mean
        // the region the edges enclose. The region the trims' area names is
        // taken, the one enclosed or the rest.
        if (poleContact) {
            double estimate[kEstimateCount], region[kEstimateCount], restSums[kEstimateCount];
            if (my_UVEstimate(face, surface, r.origin, estimate) != 1000)
                return 1001;
            double rest[kPropertyCount];
            for (unsigned long k = 0; k < kPropertyCount; k++)
                rest[k] = whole[k] - boundary[k];
            my_EstimateSums(boundary, c, region);
            my_EstimateSums(rest, c, restSums);
            double const nearRegion = my_EstimateDistance(region, estimate, A, R);
            double const nearRest = my_EstimateDistance(restSums, estimate, A, R);
            // Regions the estimate cannot tell apart (of all but equal area
            // and moments) or that it matches neither.
            if (std::min(nearRegion, nearRest) > 0.02 || gkos_Fabs(nearRegion - nearRest) < 0.1)
                return 1001;
            if (nearRest < nearRegion)
                for (unsigned long k = 0; k < kPropertyCount; k++)
                    boundary[k] = rest[k];
        }
    }
    for (unsigned long k = 0; k < kPropertyCount; k++)
        results[k] += boundary[k];
    return 1000;
}

} // namespace

// ---- integrands ---------------------------------------------------------------------

GkODEAreaIFEO::GkODEAreaIFEO(const GkSurface& surface, const GkCurve& curve, double lowerV, double innerAccuracy,
                             GkTA<double>* floors, const GkVector3d& point, double thickness)
    : m_rSurface(surface), m_rCurve(curve), m_dLowerV(lowerV), m_dInnerAccuracy(innerAccuracy),
      m_pFloors(floors), m_sPoint(point), m_dThickness(thickness)
{
}

GkODEAreaIFEO::~GkODEAreaIFEO() {}

long GkODEAreaIFEO::Evaluate(double t, GkTA<double>&, GkTA<double>& dydx) const
{
    GkVector3d values[2];
    long status = m_rCurve.Evaluate(t, 1, 0, values);
    if (status != 1000) {
        GK_FACE_MASS_REPORT(status);
        return status;
    }
    double const u = values[0].x, v = values[0].y, dudt = values[1].x;
    my_Zero(dydx);
    if (gkos_Fabs(dudt) <= 1e-12)
        return 1000;

    GkODEIsoCurveLengthIFEO inner(m_rSurface, u, m_sPoint, m_dThickness);
    GkTA<double> results(*m_rCurve.GetContext());
    results.SetSize(kPropertyCount);
    my_Zero(results);
    status = my_Integrate(inner, results, m_dLowerV, v, m_dInnerAccuracy, m_pFloors);
    if (status != 1000)
        return 1000; // this boundary point contributes nothing
    for (unsigned long k = 0; k < kPropertyCount && k + 1 < dydx.GetSize(); k++)
        dydx[k + 1] = -results[k] * dudt;
    return 1000;
}

GkODEIsoCurveLengthIFEO::GkODEIsoCurveLengthIFEO(const GkSurface& surface, double u, const GkVector3d& point,
                                                 double thickness)
    : m_rSurface(surface), m_dU(u), m_sPoint(point), m_dThickness(thickness)
{
}

GkODEIsoCurveLengthIFEO::~GkODEIsoCurveLengthIFEO() {}

long GkODEIsoCurveLengthIFEO::Evaluate(double v, GkTA<double>&, GkTA<double>& dydx) const
{
    my_Zero(dydx);
    if (dydx.GetSize() < kPropertyCount + 1) {
        GK_FACE_MASS_REPORT(1007);
        return 1007;
    }
    double elements[kPropertyCount + 1];
    double largest = 0.0;
    long const status = my_InnerElements(m_rSurface, m_dU, v, m_sPoint, m_dThickness, elements, largest);
    if (status != 1000)
        return status;
    for (unsigned long k = 1; k <= kPropertyCount; k++)
        dydx[k] = elements[k];
    return 1000;
}

// ---- face properties ----------------------------------------------------------------

namespace {

double my_LargestCoordinate(const GkVector3d& p)
{
    return std::max(gkos_Fabs(p.x), std::max(gkos_Fabs(p.y), gkos_Fabs(p.z)));
}

// A face far from the origin for its size is evaluated in coordinates that
// carry the rounding of that distance: its points, taken from geometry held
// far out and then referred to the point near it, are noise at a level the
// inner integrals cannot get below, and the face came out short (1001)
// while the same face at the origin measured at once. A copy moved by minus
// the reference is measured instead: its geometry holds the same numbers
// close to zero (control points near the reference move without rounding),
// so its points are smooth to the face's own size. Anything but 1000 leaves
// the shortfall to the caller; a face that gains nothing by the move (its
// coordinates not well above their size about the reference) is not tried.
long my_MeasureMovedCopy(const GkFace& face, GkOrTy orientation, double accuracy, const GkVector3d& reference,
                         double areaScale, double thickness, double& area, double& volume,
                         GkTA<GkVector3d>& moments)
{
    GkBrep* const brep = face.GetBrep();
    GkExtent3d box;
    if (!brep || face.CalculateBoundingBox(box) != 1000)
        return 1001;
    double const reach = std::max(my_LargestCoordinate(box.GetMin()), my_LargestCoordinate(box.GetMax()));
    double const near = std::max(my_LargestCoordinate(box.GetMin() - reference),
                                 my_LargestCoordinate(box.GetMax() - reference));
    if (!(reach > 16.0 * near) || !(near > 0.0))
        return 1001;
    GkContext scratch(1000, 200, 200, 200);
    struct ScratchBrep {
        GkBrep* brep;
        ~ScratchBrep() { delete brep; }
    } guard{new (scratch) GkBrep};
    guard.brep->SetTolerance(brep->GetTolerance());
    GkTA<GkFace*> faces(scratch);
    faces.Add(const_cast<GkFace*>(&face));
    if (brep->CopyFaces(faces, guard.brep) != 1000)
        return 1001;
    GkAxis2Placement shift;
    if (shift.SetCanonical(-1.0 * reference, GkVector3d(1.0, 0.0, 0.0), GkVector3d(0.0, 1.0, 0.0)) != 1000 ||
        guard.brep->Transform(shift, nullptr) != 1000)
        return 1001;
    GkTA<GkFace*> copies(scratch);
    guard.brep->GetFaces(copies);
    if (copies.GetSize() != 1)
        return 1001;
    return copies[0]->ComputePreciseProperties(orientation, accuracy, GkVector3d(0.0, 0.0, 0.0), areaScale,
                                               thickness, area, volume, moments);
}

} // namespace

long GkFace::ComputeProperties(const GkVector3d& point, double& area, double& volume, GkVector3d& centroid,
                               GkVector3d* moments, double thickness, double maxEdgeLength) const
{
    GkBrep* const ownBrep = GetBrep();
    if (!ownBrep || !moments) {
        GK_FACE_MASS_REPORT(1006);
        return 1006;
    }
    GkContext scratch(1000, 200, 200, 200);
    struct ScratchBrep {
        GkBrep* brep;
        ~ScratchBrep() { delete brep; }
    } guard{new (scratch) GkBrep};

    GkTA<GkFace*> faces(scratch);
    faces.Add(const_cast<GkFace*>(this));
    long status = ownBrep->CopyFaces(faces, guard.brep);
    if (status != 1000) {
        GK_FACE_MASS_REPORT(status);
        return status;
    }

    if (thickness == 0.0) {
        GkFaceuse* const upward = GetUpwardFaceuse();
        GkOrTy orientation = upward ? upward->GetOrientation() : 1;
        GkShell* const shell = upward ? upward->GetShell() : nullptr;
        GkRegion* const region = shell ? shell->GetRegion() : nullptr;
        // Seen from the material's side: the upward side is the outside when
        // it lies in the infinite region or in a void cavity.
        if (region && region != ownBrep->GetInfiniteRegion() && !region->IsVoid() && upward->GetOtherFaceuse())
            orientation = upward->GetOtherFaceuse()->GetOrientation();
        if (orientation == 2) {
            GkTA<GkFace*> copies(scratch);
            guard.brep->GetFaces(copies);
            for (unsigned long i = 0; i < copies.GetSize(); i++) {
                status = copies[i]->SwapUV();
                if (status != 1000) {
                    GK_FACE_MASS_REPORT(status);
                    return status;
                }
            }
        }
    }

    status = guard.brep->ComputeProperties(point, area, volume, centroid, moments, thickness, maxEdgeLength, 0.0,
                                           20.0, 0.0);
    if (status != 1000) {
        GK_FACE_MASS_REPORT(status);
        return status;
    }
    return 1000;
}

long GkFace::ComputePreciseProperties(GkOrTy orientation, double accuracy, const GkVector3d& point,
                                      double areaScale, double thickness, double& area, double& volume,
                                      GkTA<GkVector3d>& moments) const
{
    moments.SetSize(8);
    for (unsigned long i = 0; i < 8; i++)
        moments[i].Set(0.0, 0.0, 0.0);
    const GkContext* const context = GetContext();
    GkSurface* const surface = GetSurface();
    if (!context || !surface) {
        GK_FACE_MASS_REPORT(1006);
        return 1006;
    }
    double const sign = orientation == 1 ? -1.0 : 1.0;
    double results[kPropertyCount];
    for (unsigned long k = 0; k < kPropertyCount; k++)
        results[k] = 0.0;
    // The outer and inner integrations each get a tenth of the accuracy.
    double const outerAccuracy = accuracy / 10.0;
    double const innerAccuracy = accuracy / 10.0;

    // Set when an integration stops short of the accuracy asked for: the
    // sums are then no measurement at that accuracy and the face fails.
    int shortfall = 0;
    int done = 0;
    if (thickness < 1e-12 && surface->IsKindOf(15011)) {
        done = my_PlanarFace(*this, *surface, outerAccuracy, areaScale / 10.0, point, &shortfall, results) == 1000;
        if (!done) {
            shortfall = 0;
            for (unsigned long k = 0; k < kPropertyCount; k++)
                results[k] = 0.0;
        }
    } else if (thickness < 1e-12 &&
               (dynamic_cast<const GkCone*>(surface) || dynamic_cast<const GkSphere*>(surface))) {
        done = my_RevolvedFace(*this, *surface, outerAccuracy, areaScale / 10.0, point, &shortfall, results) == 1000;
        if (!done) {
            shortfall = 0;
            for (unsigned long k = 0; k < kPropertyCount; k++)
                results[k] = 0.0;
        }
    }

    if (!done) {
        GkTA<unsigned long> counts(*context);
        GkTA<GkBSplineCurve*> curves(*context);
        my_CurveArrayGuard curveGuard{curves};
        long status = CreateOrientedTrimBoundary(*context, 1, 1, counts, curves);
        if (status != 1000) {
            GK_FACE_MASS_REPORT(status);
            return status;
        }
        GkExtent2d const domain = GetUVDomain();
        std::vector<double> uKnots, vKnots, curveKnots, breaks;
        my_SurfaceKnots(*surface, GK_SURF_PARAM_U, uKnots);
        my_SurfaceKnots(*surface, GK_SURF_PARAM_V, vKnots);
        // Every boundary point integrates across the knot spans of the inner
        // direction: the one with fewer of them inside the face is taken.
        int const alongU = thickness < 1e-12 &&
                           my_SpansWithin(uKnots, domain.GetMin().x, domain.GetMax().x) <
                               my_SpansWithin(vKnots, domain.GetMin().y, domain.GetMax().y);
        double const lowerBound = alongU ? domain.GetMin().x : domain.GetMin().y;
        const std::vector<double>& innerKnots = alongU ? uKnots : vKnots;
        const std::vector<double>& outerKnots = alongU ? vKnots : uKnots;
        double largest = 0.0;
        // An inner integral's error adds into the face's times the outer
        // coordinate's travel, about twice the domain's width per loop.
        double const width = alongU ? domain.GetMax().y - domain.GetMin().y : domain.GetMax().x - domain.GetMin().x;
        double const innerFloor =
            width > 0.0 ? areaScale / 10.0 / (2.0 * width * std::max<unsigned long>(counts.GetSize(), 1)) : 0.0;
        std::vector<my_TrimCurve> integrands;
        integrands.reserve(curves.GetSize());
        for (unsigned long c = 0; c < curves.GetSize(); c++)
            if (curves[c])
                integrands.push_back(my_TrimCurve{*surface, *curves[c], alongU, lowerBound, innerAccuracy, innerKnots,
                                                  point, thickness, &largest, &shortfall, innerFloor});
        unsigned long spans = 0;
        for (size_t c = 0; c < integrands.size(); c++)
            spans += static_cast<const GkBSplineCurve&>(integrands[c].curve).GetNumberNaturalKnots();
        my_Integration<my_TrimCurve> integration(outerAccuracy, areaScale / 10.0, &largest, kOuterBudget, &shortfall,
                                                 spans > 16 * integrands.size() + 16);
        integration.EndAtCoordinateRounding();
        for (size_t c = 0; c < integrands.size(); c++) {
            const GkBSplineCurve& curve = static_cast<const GkBSplineCurve&>(integrands[c].curve);
            GkExtent1d const interval = curve.GetNaturalInterval();
            double const t0 = interval.GetMin(), t1 = interval.GetMax();
            my_CurveKnots(curve, curveKnots);
            breaks.clear();
            double previous = t0;
            for (size_t i = 0; i <= curveKnots.size(); i++) {
                double const knot = i < curveKnots.size() ? curveKnots[i] : t1;
                if (knot <= previous || knot > t1)
                    continue;
                my_AddKnotCrossings(curve, alongU, previous, knot, outerKnots, breaks);
                if (knot < t1)
                    breaks.push_back(knot);
                previous = knot;
            }
            std::sort(breaks.begin(), breaks.end());
            integration.Add(&integrands[c], t0, t1, breaks); // a curve that cannot be integrated is left out
        }
        status = integration.Run(results);
        if (status != 1000) {
            GK_FACE_MASS_REPORT(status);
            return status;
        }
    }
    if (shortfall) {
        if (my_MeasureMovedCopy(*this, orientation, accuracy, point, areaScale, thickness, area, volume, moments) ==
            1000)
            return 1000;
        GK_FACE_MASS_REPORT(1001);
        return 1001;
    }

    area = results[1];
    volume = sign * results[2];
    for (unsigned long e = 0; e < 8; e++) {
        double const s = e < 4 ? 1.0 : sign;
        GkVector3d& m = moments[e];
        m.x = s * results[3 + 3 * e];
        m.y = s * results[4 + 3 * e];
        m.z = s * results[5 + 3 * e];
    }
    return 1000;
}
