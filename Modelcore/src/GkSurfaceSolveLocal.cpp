// Local solves of a point, a curve and a line against a surface: Newton
// iterations (or a tangent-plane iteration) from a caller's start guess.

#include "GkSurfaceSolveInternal.h"

#include "GkSurfaceGeomInternal.h"

#include "GkLine.h"
#include "GkMatrix.h"
#include "GkSolveBudget.h"
#include "GkSurfaceReport.h"
#include "gkgu_tsect.h"

#include <cstring>

// Refines one start guess into the nearest or common point of a surface and a point, curve or
// line. The GkSurface methods set up unknowns, box and buffers and hand an equation object to
// GkLocalSolveNd, which gets residuals and Jacobian from the object's Evaluate. Operation 0 of the
// point solve and the line solve run tangent-plane loops of their own; the line solve can fall
// back on LocalCurveIntersect, which may call LocalCurveSolve. Thread-local scopes carry evaluated
// points between calls and must close in reverse order of opening. Status 1000 does not promise an
// answer: callers read found for that.
#define GKSOLVE_TRY(expr)              \
    do {                               \
        long const my_s = (expr);      \
        if (my_s != 1000) {            \
            GKSURF_REPORT(my_s);       \
            return my_s;               \
        }                              \
    } while (0)

namespace {

// Reports a size mismatch of the equation vectors and carries on.
void my_check_sizes(const GkTA<double>& x, const GkTA<double>& f, const GkMatrix* jacobian, unsigned long n)
{
    GKSURF_ASSERT(x.GetSize() == n);
    GKSURF_ASSERT(f.GetSize() == n);
    if (jacobian)
        GKSURF_ASSERT(jacobian->GetNumRows() == n && jacobian->GetNumColumns() == n);
}

// The normal-distance system of a curve and a surface (f = C'.D, Su.D, Sv.D)
// with its Jacobian, D = P - C.
void my_cs_normal_system(const GkVector3d* c, const GkVector3d& su, const GkVector3d& sv, const GkVector3d& suv,
                         const GkVector3d& suu, const GkVector3d& svv, const GkVector3d& d, GkTA<double>& f,
                         GkMatrix* jacobian)
{
    // Unknowns are ordered t, u, v. D moves by -C' with t and by Su and Sv with u and v, which
    // gives the signs below. For C = (0, 0, t) against P = (u, v, 0) at t = 2, u = 3, v = 4, D is
    // (3, 4, -2), f is (-2, 3, 4) and the Jacobian is diagonal with -1, 1, 1, so one Newton step
    // lands on zero.
    f[0] = c[1].Dot(d);
    f[1] = su.Dot(d);
    f[2] = sv.Dot(d);
    if (jacobian) {
        GkMatrix& j = *jacobian;
        j[0][0] = c[2].Dot(d) - c[1].Dot(c[1]);
        j[0][1] = c[1].Dot(su);
        j[0][2] = c[1].Dot(sv);
        j[1][0] = -su.Dot(c[1]);
        j[1][1] = suu.Dot(d) + su.Dot(su);
        j[1][2] = suv.Dot(d) + su.Dot(sv);
        j[2][0] = -sv.Dot(c[1]);
        j[2][1] = suv.Dot(d) + su.Dot(sv);
        j[2][2] = svv.Dot(d) + sv.Dot(sv);
    }
}

// The surface evaluations a curve/surface local solve took at its iterates'
// UV points while the solve runs. A solve held at a corner of its box moves
// along the curve only, its UV iterates taking two or three values, and each
// would evaluate the surface again (a vanishing partial's repair included).
// The surface stays as it is while the solve runs, and its evaluation is a
// function of the point alone (the sides are always the same here): a point
// met before, to the bit, is answered with the very bits its evaluation
// gave. Only the equations the scope names look here; scopes nest, the
// innermost is seen.
template <class Owner, class Values>
class my_uv_evaluations {
public:
    // The scope that was innermost is saved in m_pOuter before this one takes its place, and the
    // destructor puts it back. That works for scopes that end in reverse order, as local variables
    // do.
    explicit my_uv_evaluations(const Owner& owner) : m_pOwner(&owner), m_pOuter(t_pInnermost) { t_pInnermost = this; }
    ~my_uv_evaluations() { t_pInnermost = m_pOuter; }
    my_uv_evaluations(const my_uv_evaluations&) = delete;
    my_uv_evaluations& operator=(const my_uv_evaluations&) = delete;

    // The scope of the equations, or null.
    static my_uv_evaluations* For(const Owner* owner)
    {
        // The address of the equation object is the key, so a solve cannot pick up values that
        // another live equation object stored, perhaps for a different surface.
        return t_pInnermost && t_pInnermost->m_pOwner == owner ? t_pInnermost : nullptr;
    }
    // The values kept for uv, or null.
    Values* Find(const GkVector2d& uv)
    {
        for (int k = 0; k < m_iCount; ++k) {
            Entry& e = m_aEntries[k];
            // Bits are compared, not numbers: 0.0 and -0.0 count as different points, which costs
            // a fresh evaluation but cannot return another point's values.
            if (std::memcmp(&e.uv.x, &uv.x, sizeof(double)) == 0 && std::memcmp(&e.uv.y, &uv.y, sizeof(double)) == 0)
                return &e.values;
        }
        return nullptr;
    }
    void Add(const GkVector2d& uv, const Values& values)
    {
        // The slots form a ring: the fifth Add writes slot 0 again, and a pointer from an earlier
        // Find of that slot then shows the new values. Duplicates are not checked for; the callers
        // add after Find has missed.
        Entry& e = m_aEntries[m_iNext];
        e.uv = uv;
        e.values = values;
        m_iNext = (m_iNext + 1) % kSize;
        if (m_iCount < kSize)
            ++m_iCount;
    }

private:
    static constexpr int kSize = 4;
    struct Entry {
        GkVector2d uv;
        Values values;
    };
    Entry m_aEntries[kSize];
    int m_iCount = 0;
    int m_iNext = 0;
    const Owner* m_pOwner;
    my_uv_evaluations* m_pOuter;
    // One pointer per thread and per pair of template arguments, so first-derivative and
    // second-derivative scopes nest independently of one another.
    static thread_local my_uv_evaluations* t_pInnermost;
};

template <class Owner, class Values>
thread_local my_uv_evaluations<Owner, Values>* my_uv_evaluations<Owner, Values>::t_pInnermost = nullptr;

// GkSurface::Evaluate1stDerivatives at a point (sides 1, 1).
struct my_first_derivatives {
    GkVector3d p, su, sv;
};
using my_cs_first_derivatives = my_uv_evaluations<GkCSIntersectENFO, my_first_derivatives>;

// GkSurface::Evaluate2ndDerivatives at a point (sides 1, 1), and its
// GkSurface::EvaluateNormal (sides 1, 1) once asked for.
struct my_second_derivatives {
    GkVector3d p, su, sv, suv, suu, svv;
    GkVector3d normal;
    // Zero until a near contact makes GkCSNormalizeENFO::Evaluate ask for the normal; until then
    // normal is a zero placeholder.
    int haveNormal;
};
using my_cs_second_derivatives = my_uv_evaluations<GkCSNormalizeENFO, my_second_derivatives>;

} // namespace

using namespace gksolve;

namespace {

thread_local GkLocalSolvePoint* t_solvePoint = nullptr;

} // namespace

// Opens a scope on this thread. m_pOuter copies t_solvePoint before the body overwrites it. Both
// flags start at zero, so Find and TakeStart refuse until Hold or Start has stored something.
GkLocalSolvePoint::GkLocalSolvePoint()
    : m_pOuter(t_solvePoint), m_pSurface(nullptr), m_bHeld(0), m_pStartSurface(nullptr), m_bStart(0)
{
    t_solvePoint = this;
}

GkLocalSolvePoint::~GkLocalSolvePoint() { t_solvePoint = m_pOuter; }

GkLocalSolvePoint* GkLocalSolvePoint::Current() { return t_solvePoint; }

// Replaces the pair held before. The caller vouches that point is the surface's value at uv,
// because Find hands it out without evaluating. LocalPointSolve calls this when it has an answer.
void GkLocalSolvePoint::Hold(const GkSurface* surface, const GkVector2d& uv, const GkVector3d& point)
{
    m_pSurface = surface;
    m_sUV = uv;
    m_sPoint = point;
    m_bHeld = 1;
}

int GkLocalSolvePoint::Find(const GkSurface* surface, const GkVector2d& uv, GkVector3d& point) const
{
    if (!m_bHeld || surface != m_pSurface || std::memcmp(&uv.x, &m_sUV.x, sizeof(double)) != 0 ||
        std::memcmp(&uv.y, &m_sUV.y, sizeof(double)) != 0)
        return 0;
    point = m_sPoint;
    return 1;
}

void GkLocalSolvePoint::Start(const GkSurface* surface, const GkVector2d& uv, const GkVector3d& point)
{
    m_pStartSurface = surface;
    m_sStartUV = uv;
    m_sStartPoint = point;
    m_bStart = 1;
}

// Uses up the offer before looking at it: even a mismatch of surface or uv clears it. A start
// point offered for one solve thus cannot turn up in a later one.
int GkLocalSolvePoint::TakeStart(const GkSurface* surface, const GkVector2d& uv, GkVector3d& point)
{
    int const offered = m_bStart;
    m_bStart = 0;
    if (!offered || surface != m_pStartSurface || std::memcmp(&uv.x, &m_sStartUV.x, sizeof(double)) != 0 ||
        std::memcmp(&uv.y, &m_sStartUV.y, sizeof(double)) != 0)
        return 0;
    point = m_sStartPoint;
    return 1;
}

// ---- point/surface ------------------------------------------------------------

long GkSurface::LocalPointSolve(const GkExtent2d& uvBox, GkSolverOperationType operation, const GkVector3d& point,
                                const GkVector2d& startUV, int& found, GkSolution& solution) const
{
    GKSURF_ASSERT(operation == 0 || operation == 3 || operation == 4 || operation == 5);
    found = 0;
    GkLocalSolvePoint* const kept = GkLocalSolvePoint::Current();
    // A start point the caller evaluated is the very point EvaluatePoint
    // gives here.
    GkVector3d offered;
    int const started = kept ? kept->TakeStart(this, startUV, offered) : 0;
    if (kept)
        kept->Clear();
    if (operation == 0) {
        GKSOLVE_TRY(GkSolveBudget::Check());
        GkVector2d uv = startUV;
        GkVector3d p = offered;
        if (!started)
            GKSOLVE_TRY(EvaluatePoint(uv, p));
        // Convergence length in space, relative with a floor: for a largest dimension of 999 it is
        // 1e-9.
        double const t = 1e-12 * (1.0 + p.GetMaxDimension());
        unsigned long outside = 0;
        unsigned long steps = 1;
        GkSolveStepCharge<unsigned long> const charge(steps, 0);
        for (unsigned long j = 0; j <= 99; ++j, ++steps) {
            GkVector2d next;
            GKSOLVE_TRY(DropPointsToTangentPlane(uv, 1, 1, 1, &point, &next));
            // outside adds up over the whole loop and is not reset by a step back inside: the
            // fourth step beyond the box ends the iteration, with uv and p still those of the step
            // before.
            bool const out = !uvBox.ContainsPoint2d(next, 1e-12);
            if (out) {
                if (++outside >= 4)
                    break;
            }
            GkVector2d const clamped = uvBox.ClampPoint2d(next);
            // A step that leaves uv as it was, to the bit, lands on the point
            // already evaluated there: the surface is not evaluated again.
            // (A start point handed in is evaluated once, as before.)
            bool const stayed = std::memcmp(&clamped.x, &uv.x, sizeof(double)) == 0 &&
                                std::memcmp(&clamped.y, &uv.y, sizeof(double)) == 0 && !(j == 0 && started);
            uv = clamped;
            GkVector3d moved = p;
            if (!stayed)
                GKSOLVE_TRY(EvaluatePoint(uv, moved));
            // Convergence means that the surface point has stopped moving, not that it is near the
            // given point. j then jumps to 98, so at most one more pass follows: convergence at j
            // = 12 leads to a last pass with j = 99.
            if ((moved - p).LengthSquared() < t * t) {
                found = 1;
                if (j <= 97)
                    j = 98;
            }
            p = moved;
            if (stayed && found) {
                // Every step left would drop the same point from the same uv
                // and stay again: only the count of steps they would take,
                // up to the fourth step outside the box, is added.
                unsigned long const left = 99 - j;
                // found has put j at 98 or 99, so left is 1 or 0. With left 1 and the step inside
                // the box, steps grows by 2, for this pass and the next. If this was the third
                // step outside, the next would break off uncounted as the fourth, so taken is 0
                // and steps grows by 1.
                unsigned long taken = left;
                if (out && 4 - outside <= left)
                    taken = 3 - outside;
                steps += 1 + taken;
                break;
            }
        }
        if (!found)
            return 1000;
        solution.m_lType = GK_ST_SINGLE_VALUE;
        solution.m_sStart.m_dValue = (p - point).Length();
        solution.m_sStart.m_dParameters[0] = uv.x;
        solution.m_sStart.m_dParameters[1] = uv.y;
        if (kept)
            kept->Hold(this, uv, p);
        return 1000;
    }
    GkExtentNd box(2);
    box[0] = GkExtent1d(uvBox.GetMin().x, uvBox.GetMax().x);
    box[1] = GkExtent1d(uvBox.GetMin().y, uvBox.GetMax().y);
    int flagBuffer[2] = {0, 0};
    double startBuffer[2] = {startUV.x, startUV.y};
    double answerBuffer[2] = {0.0, 0.0};
    GkTA<int> flags(2, flagBuffer, 2);
    GkTA<double> start(2, startBuffer, 2);
    GkTA<double> answer(2, answerBuffer, 2);
    GkFindPSNormalENFO equations(point, *this, 1e-24, operation);
    GkLocalSolveNd solver(equations, &box, &flags);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 3);
    // The residual limit grows with the coordinates but not below about 1e-4: a largest dimension
    // of 99 or less gives the floor, 999 gives 1e-3.
    double residual = 1e-6 * (1.0 + point.GetMaxDimension());
    if (residual < 9.999999999999999e-05)
        residual = 9.999999999999999e-05;
    int solverFound = 0;
    GKSOLVE_TRY(solver.SolveIt(start, residual, solverFound, answer));
    // For operations 3 and 4 a run that ends with solver status 2 still yields an answer although
    // solverFound is 0; operation 5 insists on solverFound.
    if (!solverFound && !(solver.m_lStatus == 2 && operation != 5))
        return 1000;
    GkVector2d const uv(answer[0], answer[1]);
    GkVector3d p;
    GKSOLVE_TRY(EvaluatePoint(uv, p));
    found = 1;
    solution.m_lType = GK_ST_SINGLE_VALUE;
    solution.m_sStart.m_dValue = (p - point).Length();
    solution.m_sStart.m_dParameters[0] = uv.x;
    solution.m_sStart.m_dParameters[1] = uv.y;
    if (kept)
        kept->Hold(this, uv, p);
    return 1000;
}

long GkFindPSNormalENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged)
{
    my_check_sizes(x, f, jacobian, 2);
    converged = 0;
    GkVector3d p, su, sv, suv, suu, svv;
    GKSOLVE_TRY(m_rSurface.Evaluate2ndDerivatives(GkVector2d(x[0], x[1]), 1, 1, p, su, sv, suv, suu, svv));
    if (su.LengthSquared() < 1e-24 || sv.LengthSquared() < 1e-24)
        return 1001;
    GkVector3d const d = p - m_rPoint;
    double const s = p.GetMaxDimension() + 1.0 + m_rPoint.GetMaxDimension();
    // Once the points coincide D has no usable direction, so the iteration is finished. The limit
    // is squared and scaled: with an accuracy of 1e-24 and s = 3, D must be shorter than 3e-12.
    if (m_dAccuracy * s * s > d.LengthSquared()) {
        converged = 1;
        return 1000;
    }
    if (jacobian) {
        GkMatrix& j = *jacobian;
        j[0][0] = suu.Dot(d) + su.Dot(su);
        j[0][1] = j[1][0] = suv.Dot(d) + su.Dot(sv);
        j[1][1] = svv.Dot(d) + sv.Dot(sv);
    }
    f[0] = su.Dot(d);
    f[1] = sv.Dot(d);
    // Dividing by the squared partial gives the squared length of D along that partial, so the
    // test does not depend on how fast the parameters run. With Su = (2, 0, 0) and D = (3e-13, 0,
    // 5), f[0] is 6e-13 and the quotient 9e-26, below an accuracy of 1e-24.
    if (f[0] * f[0] / su.LengthSquared() < m_dAccuracy && f[1] * f[1] / sv.LengthSquared() < m_dAccuracy)
        converged = 1;
    return 1000;
}

// ---- curve/surface ---------------------------------------------------------------

long GkSurface::LocalCurveSolve(const GkExtent2d& uvBox, const GkCurve& curve, const GkExtent1d& tInterval,
                                GkSolverOperationType operation, double value, const double*,
                                const GkVector3d* direction, const GkVector2d& startUV, double startT, int& found,
                                GkSolution& solution) const
{
    GKSURF_ASSERT(operation == 3 || operation == 4 || operation == 5 || operation == 9);
    found = 0;
    // Operation 9 has a fourth unknown, the multiple of direction that leads from the curve point
    // to the surface point.
    unsigned long const n = operation == 9 ? 4 : 3;
    GkExtentNd box(n);
    box[0] = tInterval;
    box[1] = GkExtent1d(uvBox.GetMin().x, uvBox.GetMax().x);
    box[2] = GkExtent1d(uvBox.GetMin().y, uvBox.GetMax().y);
    if (n == 4)
        box[3] = GkExtent1d(-1e20, 1e20);
    int flagBuffer[4] = {0, 0, 0, 0};
    double startBuffer[4] = {startT, startUV.x, startUV.y, 0.0};
    double answerBuffer[4] = {0.0, 0.0, 0.0, 0.0};
    GkTA<int> flags(4, flagBuffer, n);
    GkTA<double> start(4, startBuffer, n);
    GkTA<double> answer(4, answerBuffer, n);
    GkCSNormalizeENFO equations(curve, *this, operation, value, direction, 1e-24);
    // The scope must be open while SolveIt runs and be keyed on this very equations object, or
    // Evaluate finds no stored derivatives.
    my_cs_second_derivatives known(equations);
    GkLocalSolveNd solver(equations, &box, &flags);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 5);
    int solverFound = 0;
    GKSOLVE_TRY(solver.SolveIt(start, 1e-6, solverFound, answer));
    if (!solverFound && !(solver.m_lStatus == 2 && operation != 5))
        return 1000;
    GkVector3d c, s;
    GKSOLVE_TRY(curve.EvaluatePoint(answer[0], c));
    GKSOLVE_TRY(EvaluatePoint(GkVector2d(answer[1], answer[2]), s));
    found = 1;
    double distance = (c - s).Length();
    // The distance is negative where the surface point lies behind the curve point along
    // direction: c = (0, 0, 5), s = (0, 0, 2) and direction (0, 0, 1) give -3.
    if (operation == 9 && direction && (s - c).Dot(*direction) < 0.0)
        distance = -distance;
    solution.m_lType = GK_ST_SINGLE_VALUE;
    solution.m_sStart.m_dValue = distance;
    solution.m_sStart.m_dParameters[0] = answer[0];
    solution.m_sStart.m_dParameters[1] = answer[1];
    solution.m_sStart.m_dParameters[2] = answer[2];
    return 1000;
}

// A root is a pair whose connecting vector is perpendicular to curve and surface or, for operation
// 9, a pair joined along the direction where the curve tangent is parallel to the tangent plane.
long GkCSNormalizeENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged)
{
    unsigned long const n = m_eOperation == 9 ? 4 : 3;
    my_check_sizes(x, f, jacobian, n);
    converged = 0;
    GkVector3d c[3];
    GKSOLVE_TRY(m_rCurve.Evaluate(x[0], 2, 1, c));
    GkVector3d p, su, sv, suv, suu, svv;
    GkVector2d const uv(x[1], x[2]);
    my_cs_second_derivatives* const known = my_cs_second_derivatives::For(this);
    my_second_derivatives* met = known ? known->Find(uv) : nullptr;
    if (met) {
        p = met->p;
        su = met->su;
        sv = met->sv;
        suv = met->suv;
        suu = met->suu;
        svv = met->svv;
    } else {
        GKSOLVE_TRY(m_rSurface.Evaluate2ndDerivatives(uv, 1, 1, p, su, sv, suv, suu, svv));
        if (known) {
            // The entry is looked up again after Add so that met points into the stored copy: a
            // normal computed below is then kept for the next visit to this uv.
            known->Add(uv, my_second_derivatives{p, su, sv, suv, suu, svv, GkVector3d(0.0, 0.0, 0.0), 0});
            met = known->Find(uv);
        }
    }
    if (su.LengthSquared() < 1e-24 || sv.LengthSquared() < 1e-24 || c[1].LengthSquared() < 1e-24)
        return 1001;
    if (m_eOperation == 9 && !m_pDirection) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkVector3d d = p - c[0];
    // Close to contact D is too short to give a direction, so a normal is added on the side D
    // points to. The limit is on the square, about 3.2e-5 in length near the origin. D = (0, 0,
    // 1e-6) with normal (0, 0, 1) becomes (0, 0, 1.000001): Su.D and Sv.D keep their values, while
    // C'.D now measures whether the curve is tangent.
    if (d.LengthSquared() < 1e-12 * 1000.0 * (1.0 + p.GetMaxDimension())) {
        GkVector3d normal;
        if (met && met->haveNormal) {
            normal = met->normal;
        } else {
            GKSOLVE_TRY(m_rSurface.EvaluateNormal(uv, 1, 1, normal));
            if (met) {
                met->normal = normal;
                met->haveNormal = 1;
            }
        }
        if (m_eOperation == 9)
            normal = *m_pDirection;
        d = normal.Dot(d) >= 0.0 ? (p + normal) - c[0] : (p - normal) - c[0];
    }
    if (m_eOperation == 9) {
        GkVector3d const& dir = *m_pDirection;
        // The operator * between two vectors is the cross product. b is the surface normal, not
        // normalised, and bu and bv are its derivatives by the product rule, needed in the first
        // Jacobian row.
        GkVector3d const b = su * sv;
        GkVector3d const bu = suu * sv + su * suv;
        GkVector3d const bv = suv * sv + su * svv;
        GkVector3d const gap = (p - c[0]) - x[3] * dir;
        f[0] = c[1].Dot(b);
        f[1] = gap.x;
        f[2] = gap.y;
        f[3] = gap.z;
        if (jacobian) {
            GkMatrix& j = *jacobian;
            j[0][0] = c[2].Dot(b);
            j[0][1] = c[1].Dot(bu);
            j[0][2] = c[1].Dot(bv);
            j[0][3] = 0.0;
            for (unsigned long k = 0; k < 3; ++k) {
                j[k + 1][0] = -c[1][k];
                j[k + 1][1] = su[k];
                j[k + 1][2] = sv[k];
                j[k + 1][3] = -dir[k];
            }
        }
        return 1000;
    }
    my_cs_normal_system(c, su, sv, suv, suu, svv, d, f, jacobian);
    return 1000;
}

long GkSurface::LocalCurveIntersect(const GkExtent2d& uvBox, const GkCurve& curve, const GkExtent1d& tInterval,
                                    double tolerance, const GkVector2d& startUV, double startT, int& found,
                                    GkVector2d& uv, double& t, double& distance) const
{
    // Three stages: solve for a zero gap, try the nearest approach if the curve runs nearly along
    // the surface, then judge the better pair by tolerance. The other outputs are written only on
    // a hit.
    found = 0;
    GkExtentNd box(3);
    box[0] = tInterval;
    box[1] = GkExtent1d(uvBox.GetMin().x, uvBox.GetMax().x);
    box[2] = GkExtent1d(uvBox.GetMin().y, uvBox.GetMax().y);
    int flagBuffer[3] = {0, 0, 0};
    double startBuffer[3] = {startT, startUV.x, startUV.y};
    double answerBuffer[3] = {0.0, 0.0, 0.0};
    GkTA<int> flags(3, flagBuffer, 3);
    GkTA<double> start(3, startBuffer, 3);
    GkTA<double> answer(3, answerBuffer, 3);
    GkCSIntersectENFO equations(curve, *this, 1e-24);
    my_cs_first_derivatives known(equations);
    GkLocalSolveNd solver(equations, &box, &flags);
    solver.SetDesiredAccuracy(9.999999999999999e-18);
    solver.SetStepCuttingEnabled(1);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 6);
    solver.SetMaximumItterations(40);
    int solverFound = 0;
    // The residual limit is wider than the last test below, so this solve merely proposes a pair.
    // If it finds none, the start pair goes on as the candidate, since it may be close enough
    // itself.
    GKSOLVE_TRY(solver.SolveIt(start, 4.0 * tolerance, solverFound, answer));
    double ct = solverFound ? answer[0] : startT;
    GkVector2d cuv = solverFound ? GkVector2d(answer[1], answer[2]) : startUV;
    GkVector3d c[2];
    GKSOLVE_TRY(curve.Evaluate(ct, 1, 1, c));
    GkVector3d s;
    GKSOLVE_TRY(EvaluatePoint(cuv, s));
    double gap = (c[0] - s).Length();
    GkVector3d normal;
    GKSOLVE_TRY(EvaluateNormal(cuv, 1, 1, normal));
    // Where the curve tangent is nearly perpendicular to the normal, the three gap equations are
    // close to singular. The nearest-approach equations, which bring in second derivatives, then
    // get a try from the same pair.
    if (gap > 1e-12 * (1.0 + s.GetMaxDimension()) && normal.LengthSquared() > 1e-24 &&
        c[1].LengthSquared() > 1e-24 && normal.IsPerpendicularTo(c[1], 5.0)) {
        int got = 0;
        GkSolution nearest;
        GKSOLVE_TRY(LocalCurveSolve(uvBox, curve, tInterval, 3, tolerance, nullptr, nullptr, cuv, ct, got, nearest));
        if (got && nearest.m_sStart.m_dValue < gap) {
            gap = nearest.m_sStart.m_dValue;
            ct = nearest.m_sStart.m_dParameters[0];
            cuv = GkVector2d(nearest.m_sStart.m_dParameters[1], nearest.m_sStart.m_dParameters[2]);
        }
    }
    if (gap < tolerance) {
        found = 1;
        uv = cuv;
        t = ct;
        distance = gap;
    }
    return 1000;
}

// Supplies f = P - C with the columns -C', Su and Sv. It keeps state between calls, namely the
// evaluation count, the last squared gap and the switch below, so what it returns depends on the
// calls before.
long GkCSIntersectENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged)
{
    my_check_sizes(x, f, jacobian, 3);
    ++m_lEvaluationCount;
    converged = 0;
    GkVector3d c[3];
    GKSOLVE_TRY(m_rCurve.Evaluate(x[0], 1, 1, c));
    GkVector3d p, su, sv;
    GkVector2d const uv(x[1], x[2]);
    my_cs_first_derivatives* const known = my_cs_first_derivatives::For(this);
    const my_first_derivatives* const met = known ? known->Find(uv) : nullptr;
    if (met) {
        p = met->p;
        su = met->su;
        sv = met->sv;
    } else {
        GKSOLVE_TRY(m_rSurface.Evaluate1stDerivatives(uv, 1, 1, p, su, sv));
        if (known)
            known->Add(uv, my_first_derivatives{p, su, sv});
    }
    if (su.LengthSquared() < 1e-24 || sv.LengthSquared() < 1e-24 || c[1].LengthSquared() < 1e-24)
        return 1001;
    GkVector3d const d = p - c[0];
    f[0] = d.x;
    f[1] = d.y;
    f[2] = d.z;
    if (jacobian) {
        GkMatrix& j = *jacobian;
        for (unsigned long k = 0; k < 3; ++k) {
            j[k][0] = -c[1][k];
            j[k][1] = su[k];
            j[k][2] = sv[k];
        }
    }
    double const gapSq = d.LengthSquared();
    // The first gap is recorded in the tenth evaluation and the first comparison made in the
    // eleventh. A squared gap of 0.05 after 0.04 then throws the switch, and nothing in this
    // method resets it.
    if (m_bSwitched || (m_lEvaluationCount > 10 && gapSq > 1e-12 * (1.0 + p.GetMaxDimension()) + m_dPreviousGapSq)) {
        // The iterate drifts away from an intersection: seek the nearest
        // approach instead, which also serves a near miss.
        m_bSwitched = 1;
        GKSOLVE_TRY(m_rCurve.Evaluate(x[0], 2, 1, c));
        GkVector3d suv, suu, svv;
        // The scope keeps first derivatives, and the other system needs second ones. It overwrites
        // f and the Jacobian written above, with the unknowns in the same order.
        GKSOLVE_TRY(m_rSurface.Evaluate2ndDerivatives(uv, 1, 1, p, su, sv, suv, suu, svv));
        my_cs_normal_system(c, su, sv, suv, suu, svv, p - c[0], f, jacobian);
    }
    if (m_lEvaluationCount > 9)
        m_dPreviousGapSq = gapSq;
    return 1000;
}

// ---- line/surface ----------------------------------------------------------------

long GkSurface::LocalLineIntersect(const GkExtent2d& uvBox, const GkVector3d& origin, const GkVector3d& direction,
                                   const GkExtent1d& lineInterval, double curveTolerance, double hitTolerance,
                                   const GkVector2d& startUV, int& found, GkVector2d& uv, double& s, double& gap,
                                   GkVector3d& point, GkVector3d& normal) const
{
    found = 0;
    // A line without a direction is invalid input, answered like every
    // other zero direction of the solvers.
    if (direction.LengthSquared() < 1e-24) {
        GKSURF_REPORT(1007);
        return 1007;
    }
    GkVector2d cuv = uvBox.ClampPoint2d(startUV);
    // As read below, entry 0 is the point, entry 1 the derivative by v and entry 2 the one by u.
    GkVector3d derivs[4];
    GKSOLVE_TRY(Evaluate(cuv, 1, 1, 1, 1, 0, derivs));
    GkVector3d p = derivs[0], su = derivs[2], sv = derivs[1];
    double cs = 0.0;
    GKSOLVE_TRY(gkgu_LineClosestPoint(origin, direction, p, cs));
    cs = lineInterval.ClampValue(cs);
    double const s0 = cs;
    GkVector3d n = su * sv;
    if (n.LengthSquared() < 1e-24)
        GKSOLVE_TRY(EvaluateNormal(cuv, 1, 1, n));
    GkVector2d const lo = uvBox.GetMin();
    GkVector2d const hi = uvBox.GetMax();
    double const e = 1e-12 * (1.0 + (gkos_Fabs(hi.x) > gkos_Fabs(hi.y) ? gkos_Fabs(hi.x) : gkos_Fabs(hi.y)) +
                              (gkos_Fabs(lo.x) > gkos_Fabs(lo.y) ? gkos_Fabs(lo.x) : gkos_Fabs(lo.y)));
    unsigned long outside = 0;
    for (unsigned long j = 0; j < 100; ++j) {
        GkVector3d const l = origin + cs * direction;
        double const g2 = (p - l).LengthSquared();
        if (g2 < hitTolerance * hitTolerance) {
            found = 1;
            uv = cuv;
            s = cs;
            gap = gkos_Sqrt(g2);
            point = p;
            normal = n;
            return 1000;
        }
        // A gap of 1e10 or more after three passes counts as divergence. Like a failed line/plane
        // intersection, it leads to the fallback and is no error.
        if (g2 >= 1e20 && j > 2)
            break;
        double next = 0.0;
        if (gkgu_LinePlaneIntersect(origin, direction, p, n, next) != 1000)
            break;
        cs = next;
        GkVector3d const lp = origin + cs * direction;
        double du = 0.0, dv = 0.0;
        // The plane hit is turned into parameter steps by projecting it on Su and Sv separately,
        // which is exact in the plane when the two are perpendicular. With p at the origin, Su =
        // (2, 0, 0), Sv = (0, 1, 0) and lp = (4, 3, 0), du is 2 and dv is 3.
        GKSOLVE_TRY(gkgu_LineClosestPoint(p, su, lp, du));
        GKSOLVE_TRY(gkgu_LineClosestPoint(p, sv, lp, dv));
        cuv = GkVector2d(cuv.x + du, cuv.y + dv);
        if (uvBox.ContainsPoint2d(cuv, e)) {
            outside = 0;
        } else {
            // Three steps in a row outside the box mean a miss, and the fallback is skipped; a
            // step inside starts the count afresh.
            if (++outside >= 3)
                return 1000;
            cuv = uvBox.ClampPoint2d(cuv);
        }
        GKSOLVE_TRY(Evaluate(cuv, 1, 1, 1, 1, 0, derivs));
        p = derivs[0];
        su = derivs[2];
        sv = derivs[1];
        n = su * sv;
        if (n.LengthSquared() < 1e-24)
            GKSOLVE_TRY(EvaluateNormal(cuv, 1, 1, n));
    }
    GkLine line(origin, direction, 3, 0);
    line.OnStack(GetContext());
    // The first try starts where the loop stopped, the second from the original start, as the loop
    // may have wandered away from it.
    GKSOLVE_TRY(LocalCurveIntersect(uvBox, line, lineInterval, curveTolerance, cuv, cs, found, uv, s, gap));
    if (!found)
        GKSOLVE_TRY(LocalCurveIntersect(uvBox, line, lineInterval, curveTolerance, startUV, s0, found, uv, s, gap));
    if (found) {
        GKSOLVE_TRY(EvaluatePoint(uv, point));
        GKSOLVE_TRY(EvaluateNormal(uv, 1, 1, normal));
    }
    return 1000;
}
