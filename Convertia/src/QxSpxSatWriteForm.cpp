// The NURBS form the SAT exporter writes for a neutral surface, and the
// carrying of a face's parameter-space curves into that form's parameters.

static char const* const kSource = "QxSpxSatWriteForm";
#include "QxSpxSatInternal.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether the NURBS form turns its normal against the surface's own, as a
// torus built by revolving its tube circle does: at the middle of the
// surface's range the two normals point to opposite sides. A point the NURBS
// does not reach, or a vanishing normal, tells nothing and answers false.
long RunsAgainst(QxSpxSurface const* s, surface const* nurbs, double tolerance, bool& against)
{
    against = false;
    if (!s->CanEvaluateDeriv())
        return 1000;
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    SAT_CHECK(s->GetParameterRange(u0, u1, v0, v1));
    double const u = (u0 + u1) / 2.0, v = (v0 + v1) / 2.0;
    point p, du, dv, duv;
    SAT_CHECK(s->Evaluate(u, v, p));
    SAT_CHECK(s->EvaluateDeriv(u, v, du, dv, duv));
    double const own[3] = {du.y * dv.z - du.z * dv.y, du.z * dv.x - du.x * dv.z, du.x * dv.y - du.y * dv.x};
    double a = 0.0, b = 0.0;
    point foot, at, su, sv, normal;
    if (dynamic_cast<QxSpxPlane const*>(s)) {
        // One normal everywhere: any point of the form will do, and finding
        // the surface's point on it would cost more than the whole record.
        double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
        U_surpar(nurbs, &a0, &a1, &b0, &b1);
        a = (a0 + a1) / 2.0, b = (b0 + b1) / 2.0;
    } else if (N_surinv(nurbs, p, tolerance, &a, &b, &foot) != 0 || Distance(foot, p) > 1e3 * tolerance) {
        return 1000;
    }
    if (N_surnor(nurbs, a, b, 1, 1, &at, &su, &sv, &normal) != 0)
        return 1000;
    double const dot = own[0] * normal.x + own[1] * normal.y + own[2] * normal.z;
    double const size = std::sqrt(own[0] * own[0] + own[1] * own[1] + own[2] * own[2]);
    against = dot < -0.5 * size;
    return 1000;
}

// A nonzero answer of the outside library as a status, reported.
long SpxStatus(int line)
{
    long const status = ConvertSpxErrorToGkStatus();
    return status == 1000 ? 1000 : QxSatFail(kSource, status, line);
}
#define SPX_CHECK(call)                                                                                               \
    do {                                                                                                              \
        if ((call) != 0)                                                                                              \
            SAT_CHECK(SpxStatus(__LINE__));                                                                           \
    } while (0)

double Dot(point const& p, point const& q) { return p.x * q.x + p.y * q.y + p.z * q.z; }

// The (da, db) that best carries the partials su and sv onto d, damped so
// that a direction the surface does not move in (a pole) stays still.
void SolveNormal(point const& su, point const& sv, point const& d, double& da, double& db)
{
    double const g11 = Dot(su, su), g12 = Dot(su, sv), g22 = Dot(sv, sv);
    double const mu = 1e-14 * (g11 + g22) + 1e-300;
    double const r1 = Dot(su, d), r2 = Dot(sv, d);
    double const det = (g11 + mu) * (g22 + mu) - g12 * g12;
    if (!(det > 0.0)) {
        da = db = 0.0;
        return;
    }
    da = (r1 * (g22 + mu) - r2 * g12) / det;
    db = ((g11 + mu) * r2 - g12 * r1) / det;
}

// The interior knot values of a knot vector, each once.
void InteriorKnots(int last, double const* knots, std::vector<double>& out)
{
    out.clear();
    for (int i = 1; i < last; ++i)
        if (knots[i] > knots[0] && knots[i] < knots[last] && (out.empty() || out.back() != knots[i]))
            out.push_back(knots[i]);
}

int const kMaxDepth = 24;

} // namespace

long QxSpxSatMakeForm(QxSpxSurface const* s, double tolerance, stacks* workspace, surface*& form)
{
    SAT_CHECK(s->MakeNurbs(workspace, tolerance, form));
    // The face's sense is taken against the surface's own normal, so the
    // form written must keep that normal's side.
    bool against = false;
    SAT_CHECK(RunsAgainst(s, form, tolerance, against));
    if (against && U_swapuv(form, workspace) != 0)
        return SAT_FAIL(ConvertSpxErrorToGkStatus());
    return 1000;
}

long QxSpxSatFaceForm::Make(QxSpxSurface const* neutral, double tolerance)
{
    m_neutral = neutral;
    m_tolerance = tolerance;
    SAT_CHECK(QxSpxSatMakeForm(neutral, tolerance, m_stack(), m_form));
    return 1000;
}

void QxSpxSatFaceForm::Clamp(double& a, double& b) const
{
    a = std::min(std::max(a, m_a0), m_a1);
    b = std::min(std::max(b, m_b0), m_b1);
}

void QxSpxSatFaceForm::Snap(double& a, double& b) const
{
    double const ea = 1e-10 * (m_a1 - m_a0), eb = 1e-10 * (m_b1 - m_b0);
    for (double k : m_knotsA)
        if (std::fabs(a - k) <= ea)
            a = k;
    for (double k : m_knotsB)
        if (std::fabs(b - k) <= eb)
            b = k;
    if (std::fabs(a - m_a0) <= ea)
        a = m_a0;
    if (std::fabs(a - m_a1) <= ea)
        a = m_a1;
    if (std::fabs(b - m_b0) <= eb)
        b = m_b0;
    if (std::fabs(b - m_b1) <= eb)
        b = m_b1;
}

// The form's parameters of the point p, by damped Newton steps from the
// guess (a, b), kept within the form's range. The guess decides the side of
// a seam, which inversion from nothing could not.
long QxSpxSatFaceForm::Solve(point const& p, double& a, double& b) const
{
    Clamp(a, b);
    double const stepA = 1e-15 * (m_a1 - m_a0 + 1.0), stepB = 1e-15 * (m_b1 - m_b0 + 1.0);
    for (int i = 0; i < 50; ++i) {
        point at, su, sv, normal;
        SPX_CHECK(N_surnor(m_form, a, b, 1, 1, &at, &su, &sv, &normal));
        point d;
        d.x = p.x - at.x, d.y = p.y - at.y, d.z = p.z - at.z;
        double da = 0.0, db = 0.0;
        SolveNormal(su, sv, d, da, db);
        double const a0 = a, b0 = b;
        a += da, b += db;
        Clamp(a, b);
        if (std::fabs(a - a0) <= stepA && std::fabs(b - b0) <= stepB)
            break;
    }
    return 1000;
}

long QxSpxSatFaceForm::Point3(curve const* c, double t, point& p) const
{
    point q;
    SPX_CHECK(N_curevn(c, t, 1, &q));
    SAT_CHECK(m_neutral->Evaluate(q.x, q.y, p));
    return 1000;
}

long QxSpxSatFaceForm::Image(curve const* c, double t, double& a, double& b) const
{
    point q, p;
    SPX_CHECK(N_curevn(c, t, 1, &q));
    SAT_CHECK(m_neutral->Evaluate(q.x, q.y, p));
    a = m_offset[0] + m_matrix[0][0] * q.x + m_matrix[0][1] * q.y;
    b = m_offset[1] + m_matrix[1][0] * q.x + m_matrix[1][1] * q.y;
    SAT_CHECK(Solve(p, a, b));
    Snap(a, b);
    return 1000;
}

// The derivative of the image along the curve at t: the curve's 3-D
// velocity, by central differences, carried back through the form's
// partials taken from the given sides.
long QxSpxSatFaceForm::Tangent(curve const* c, double t, double t0, double t1, double a, double b, short sideA,
                               short sideB, double& da, double& db) const
{
    double const h = 1e-6 * (t1 - t0);
    double const lo = std::max(t0, t - h), hi = std::min(t1, t + h);
    point p0, p1;
    SAT_CHECK(Point3(c, lo, p0));
    SAT_CHECK(Point3(c, hi, p1));
    point d;
    d.x = (p1.x - p0.x) / (hi - lo), d.y = (p1.y - p0.y) / (hi - lo), d.z = (p1.z - p0.z) / (hi - lo);
    point at, su, sv, normal;
    SPX_CHECK(N_surnor(m_form, a, b, sideA, sideB, &at, &su, &sv, &normal));
    SolveNormal(su, sv, d, da, db);
    return 1000;
}

// The Bezier points of the cubic Hermite piece between two images, within
// the form's range.
void QxSpxSatFaceForm::Bezier(Sample const& s0, Sample const& s1, point controls[4]) const
{
    double const h = s1.t - s0.t;
    controls[0].x = s0.a, controls[0].y = s0.b;
    controls[1].x = s0.a + h * s0.da / 3.0, controls[1].y = s0.b + h * s0.db / 3.0;
    controls[2].x = s1.a - h * s1.da / 3.0, controls[2].y = s1.b - h * s1.db / 3.0;
    controls[3].x = s1.a, controls[3].y = s1.b;
    for (int k = 0; k < 4; ++k) {
        controls[k].z = 0.0;
        Clamp(controls[k].x, controls[k].y);
    }
}

long QxSpxSatFaceForm::Analyse()
{
    if (m_analysed)
        return 1000;
    SAT_CHECK(m_neutral->GetParameterRange(m_u0, m_u1, m_v0, m_v1));
    U_surpar(m_form, &m_a0, &m_a1, &m_b0, &m_b1);
    int ku = 0, kv = 0;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    U_surknt(m_form, &ku, &knotsU, &kv, &knotsV);
    if (!knotsU || !knotsV)
        return SAT_FAIL(1001);
    InteriorKnots(ku, knotsU, m_knotsA);
    InteriorKnots(kv, knotsV, m_knotsB);
    double const du = m_u1 - m_u0, dv = m_v1 - m_v0;
    if (!(du > 0.0) || !(dv > 0.0) || !std::isfinite(du) || !std::isfinite(dv))
        return SAT_FAIL(1001);

    // How far the form strays from the affine map at a grid of the neutral
    // range, corners included. The grid avoids simple fractions, where the
    // joins of circular arcs lie and their parameters agree with the angle.
    auto const stray = [&](double& worst) -> long {
        static double const fractions[4] = {0.0, 0.137, 0.684, 1.0};
        worst = 0.0;
        for (double fu : fractions)
            for (double fv : fractions) {
                double const u = m_u0 + du * fu, v = m_v0 + dv * fv;
                double a = m_offset[0] + m_matrix[0][0] * u + m_matrix[0][1] * v;
                double b = m_offset[1] + m_matrix[1][0] * u + m_matrix[1][1] * v;
                double const ea = 1e-12 * (m_a1 - m_a0 + 1.0), eb = 1e-12 * (m_b1 - m_b0 + 1.0);
                if (a < m_a0 - ea || a > m_a1 + ea || b < m_b0 - eb || b > m_b1 + eb) {
                    worst = HUGE_VAL;
                    return 1000;
                }
                Clamp(a, b);
                point p, q;
                SAT_CHECK(m_neutral->Evaluate(u, v, p));
                SPX_CHECK(N_surevn(m_form, a, b, 1, 1, &q));
                worst = std::max(worst, Distance(p, q));
            }
        return 1000;
    };
    double const exactness = 1e-3 * m_tolerance;
    double worst = 0.0;
    // The neutral range laid onto the form's, straight or with u and v
    // exchanged, either way round in each: the forms of analytic surfaces
    // and B-spline surfaces are taken exactly so.
    for (int k = 0; k < 8; ++k) {
        bool const swap = (k & 4) != 0, flipA = (k & 1) != 0, flipB = (k & 2) != 0;
        double const da = m_a1 - m_a0, db = m_b1 - m_b0;
        double const sa = (flipA ? -da : da) / (swap ? dv : du), sb = (flipB ? -db : db) / (swap ? du : dv);
        m_matrix[0][0] = swap ? 0.0 : sa;
        m_matrix[0][1] = swap ? sa : 0.0;
        m_matrix[1][0] = swap ? sb : 0.0;
        m_matrix[1][1] = swap ? 0.0 : sb;
        m_offset[0] = (flipA ? m_a1 : m_a0) - sa * (swap ? m_v0 : m_u0);
        m_offset[1] = (flipB ? m_b1 : m_b0) - sb * (swap ? m_u0 : m_v0);
        SAT_CHECK(stray(worst));
        if (worst <= exactness) {
            m_exact = m_analysed = true;
            return 1000;
        }
    }
    // Otherwise the affine map through the images of interior points: the
    // map itself when it holds, else the guess each image starts from.
    double const us[3] = {m_u0 + 0.5 * du, m_u0 + 0.25 * du, m_u0 + 0.75 * du};
    double const vs[3] = {m_v0 + 0.5 * dv, m_v0 + 0.25 * dv, m_v0 + 0.75 * dv};
    double image[5][2];
    double const at[5][2] = {{us[0], vs[0]}, {us[1], vs[0]}, {us[2], vs[0]}, {us[0], vs[1]}, {us[0], vs[2]}};
    for (int k = 0; k < 5; ++k) {
        point p, foot;
        SAT_CHECK(m_neutral->Evaluate(at[k][0], at[k][1], p));
        SPX_CHECK(N_surinv(m_form, p, m_tolerance, &image[k][0], &image[k][1], &foot));
    }
    for (int r = 0; r < 2; ++r) {
        m_matrix[r][0] = (image[2][r] - image[1][r]) / (0.5 * du);
        m_matrix[r][1] = (image[4][r] - image[3][r]) / (0.5 * dv);
        m_offset[r] = image[0][r] - m_matrix[r][0] * us[0] - m_matrix[r][1] * vs[0];
    }
    SAT_CHECK(stray(worst));
    m_exact = worst <= exactness;
    m_analysed = true;
    return 1000;
}

long QxSpxSatFaceForm::MapCurve(curve const* c, stacks* workspace, curve*& mapped)
{
    SAT_CHECK(Analyse());
    if (m_exact)
        return MapAffine(c, workspace, mapped);
    return MapFitted(c, workspace, mapped);
}

// An affine map carries a B-spline curve by its control points, weights kept.
long QxSpxSatFaceForm::MapAffine(curve const* c, stacks* workspace, curve*& mapped) const
{
    SAT_CHECK(MakeRawCurve(workspace, mapped));
    SPX_CHECK(U_curcop(c, mapped, workspace));
    int last = 0, lastKnot = 0;
    cpoint* poles = nullptr;
    short degree = 0;
    double* knots = nullptr;
    U_curbre(mapped, &last, &poles, &degree, &lastKnot, &knots);
    if (!poles)
        return SAT_FAIL(1001);
    bool const rational = U_iscurr(mapped) == 1;
    for (int i = 0; i <= last; ++i) {
        point const q = A_exteco(poles[i]);
        point r;
        r.x = m_offset[0] + m_matrix[0][0] * q.x + m_matrix[0][1] * q.y;
        r.y = m_offset[1] + m_matrix[1][0] * q.x + m_matrix[1][1] * q.y;
        r.z = 0.0;
        // Images of the range's ends land on them, not a rounding beyond.
        Snap(r.x, r.y);
        if (rational)
            A_weight(r, A_extwei(poles[i]), &poles[i]);
        else
            A_poicpt(r, &poles[i]);
    }
    return 1000;
}

// A piecewise cubic Hermite curve through the images, each piece halved
// until the form at the piece stays within an eighth of the tolerance of the
// form at the images a quarter, half and three quarters of the way along.
long QxSpxSatFaceForm::MapFitted(curve const* c, stacks* workspace, curve*& mapped) const
{
    double t0 = 0.0, t1 = 0.0;
    U_curpar(c, &t0, &t1);
    if (!(t1 > t0))
        return SAT_FAIL(1001);

    // Breaks where the image crosses a knot line of the form: the form's
    // partials jump there, and one cubic across would need many halvings.
    int const count = 32;
    std::vector<double> ts(count + 1), as(count + 1), bs(count + 1);
    for (int i = 0; i <= count; ++i) {
        ts[i] = i == count ? t1 : t0 + (t1 - t0) * i / count;
        SAT_CHECK(Image(c, ts[i], as[i], bs[i]));
    }
    std::vector<double> breaks = {t0, t1};
    for (int dir = 0; dir < 2; ++dir) {
        std::vector<double> const& lines = dir == 0 ? m_knotsA : m_knotsB;
        std::vector<double> const& values = dir == 0 ? as : bs;
        for (double k : lines)
            for (int i = 0; i < count; ++i) {
                double const f0 = values[i] - k, f1 = values[i + 1] - k;
                if (f0 == 0.0 && i > 0)
                    breaks.push_back(ts[i]);
                if (!(f0 * f1 < 0.0))
                    continue;
                double lo = ts[i], hi = ts[i + 1], flo = f0;
                for (int n = 0; n < 60 && hi - lo > 1e-15 * (t1 - t0); ++n) {
                    double const mid = 0.5 * (lo + hi);
                    double a = 0.0, b = 0.0;
                    SAT_CHECK(Image(c, mid, a, b));
                    double const f = (dir == 0 ? a : b) - k;
                    if (f == 0.0) {
                        lo = hi = mid;
                        break;
                    }
                    if ((f < 0.0) == (flo < 0.0))
                        lo = mid, flo = f;
                    else
                        hi = mid;
                }
                breaks.push_back(0.5 * (lo + hi));
            }
    }
    std::sort(breaks.begin(), breaks.end());
    std::vector<double> pieces;
    for (double t : breaks)
        if (pieces.empty() || t - pieces.back() > 1e-12 * (t1 - t0))
            pieces.push_back(t);
    pieces.back() = t1;
    if (pieces.size() < 2)
        return SAT_FAIL(1001);

    struct Segment {
        Sample s0, s1;
    };
    std::vector<Segment> segments;
    double const allowed = m_tolerance / 8.0;
    for (std::size_t p = 0; p + 1 < pieces.size(); ++p) {
        Sample first, last;
        first.t = pieces[p], last.t = pieces[p + 1];
        SAT_CHECK(Image(c, first.t, first.a, first.b));
        SAT_CHECK(Image(c, last.t, last.a, last.b));
        // One-sided partials at the piece's ends, from within the piece.
        short const inA = last.a >= first.a ? 1 : 2, inB = last.b >= first.b ? 1 : 2;
        short const outA = inA == 1 ? 2 : 1, outB = inB == 1 ? 2 : 1;
        SAT_CHECK(Tangent(c, first.t, t0, t1, first.a, first.b, inA, inB, first.da, first.db));
        SAT_CHECK(Tangent(c, last.t, t0, t1, last.a, last.b, outA, outB, last.da, last.db));
        std::vector<std::pair<Segment, int> > stack = {{{first, last}, 0}};
        while (!stack.empty()) {
            Segment const seg = stack.back().first;
            int const depth = stack.back().second;
            stack.pop_back();
            double const h = seg.s1.t - seg.s0.t;
            point controls[4];
            Bezier(seg.s0, seg.s1, controls);
            double worst = 0.0;
            Sample middle;
            for (int q = 1; q <= 3 && depth < kMaxDepth; ++q) {
                double const s = q / 4.0, r = 1.0 - s;
                double const w[4] = {r * r * r, 3.0 * r * r * s, 3.0 * r * s * s, s * s * s};
                double ha = 0.0, hb = 0.0;
                for (int k = 0; k < 4; ++k)
                    ha += w[k] * controls[k].x, hb += w[k] * controls[k].y;
                Sample at;
                at.t = seg.s0.t + s * h;
                SAT_CHECK(Image(c, at.t, at.a, at.b));
                if (q == 2)
                    middle = at;
                Clamp(ha, hb);
                point fitted, exact;
                SPX_CHECK(N_surevn(m_form, ha, hb, 1, 1, &fitted));
                SPX_CHECK(N_surevn(m_form, at.a, at.b, 1, 1, &exact));
                worst = std::max(worst, Distance(fitted, exact));
            }
            if (depth >= kMaxDepth || worst <= allowed) {
                segments.push_back(seg);
                continue;
            }
            SAT_CHECK(Tangent(c, middle.t, t0, t1, middle.a, middle.b, inA, inB, middle.da, middle.db));
            // The later half goes first so that the earlier comes off first.
            stack.push_back({{middle, seg.s1}, depth + 1});
            stack.push_back({{seg.s0, middle}, depth + 1});
        }
    }

    // One cubic B-spline of the pieces, joined with triple knots.
    int const n = 3 * static_cast<int>(segments.size());
    SAT_CHECK(MakeRawCurve(workspace, mapped));
    SPX_CHECK(U_getcur(mapped, n, 3, n + 4, workspace));
    cpoint* poles = mapped->polygon->points;
    double* knots = mapped->knotvector->knots;
    for (int k = 0; k < 4; ++k)
        knots[k] = segments.front().s0.t, knots[n + 1 + k] = segments.back().s1.t;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        Segment const& seg = segments[i];
        point controls[4];
        Bezier(seg.s0, seg.s1, controls);
        for (int k = 0; k < 4; ++k)
            A_poicpt(controls[k], &poles[3 * i + k]);
        if (i > 0)
            for (int k = 0; k < 3; ++k)
                knots[4 + 3 * (i - 1) + k] = seg.s0.t;
    }
    return 1000;
}
