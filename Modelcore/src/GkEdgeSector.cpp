// Where a face or curve that starts on an edge goes among the wedges the
// edge's faces cut around it: stepping off into each face until the query's
// direction separates from the faces it hugs.

#include "GkEdge.h"
#include "GkEdgeSectorInternal.h"

#include "GkBrep.h"
#include "GkCurve.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSplineRecord.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkos_error.h"
#include "gkos_errorInternal.h"

#include <cmath>

#define GK_EDGE_REPORT(code) gkos_ErrorMessage((long)(code), "GkEdge", __LINE__, (char const*)0)

namespace {

const double my_ten_degrees = 0.17453292519943295;
const double my_half_degree = 0.008726646259971648;
const double my_milli_degree = 1.7453292519943296e-05;

int my_is_plane(const GkEdgeuse* use)
{
    const GkFace* face = use ? use->GetFace() : nullptr;
    const GkSurface* surface = face ? face->GetSurface() : nullptr;
    return surface && surface->IsKindOf(15011);
}

// A new edge may carry tolerance 0: the steps then never leave the edge, so
// the B-rep's tolerance is the least step.
double my_floor(const GkEdge* edge, double tolerance)
{
    const GkBrep* brep = edge->GetBrep();
    const double floor = brep ? brep->GetTolerance() : 0.0;
    return tolerance > floor ? tolerance : floor;
}

// Whether a step off landed at the distance asked of it: one asked past the
// end of its face's surface stops short there.
int my_reached(const GkVector3d& point, const GkVector3d& base, double distance, double tolerance)
{
    return (point - base).Length() >= 0.99 * distance - tolerance;
}

// The B-rep whose sewing the innermost live scope covers.
thread_local const GkBrep* t_clearJoins = nullptr;

} // namespace

GkClearJoinScope::GkClearJoinScope(const GkBrep* brep) : m_pOuter(t_clearJoins) { t_clearJoins = brep; }

GkClearJoinScope::~GkClearJoinScope() { t_clearJoins = m_pOuter; }

bool GkClearJoinScope::Covers(const GkEdge* edge)
{
    const GkBrep* const brep = t_clearJoins;
    return brep && edge && edge->GetBrep() == brep;
}

long GkEdge::RadialSectorClassify(double s, const GkEdgeuse* candidate, const GkEdgeuse* query,
                                  unsigned long& code) const
{
    if (!candidate || !query) {
        GK_EDGE_REPORT(1007);
        return 1007;
    }
    const GkEdgeuse* r = candidate->GetRadial();
    const int lamina = IsLamina();
    const double t = GetInterval().Evaluate(s);
    GkCurve* curve = GetCurve();
    GkEdge* Q = query->GetEdge();
    GkCurve* qCurve = Q ? Q->GetCurve() : nullptr;
    if (!curve || !Q || !qCurve || !r) {
        GK_EDGE_REPORT(1006);
        return 1006;
    }
    GkVector3d P;
    long status = curve->EvaluatePoint(t, P);
    if (status != 1000) {
        GK_EDGE_REPORT(status);
        return status;
    }
    const double sumTol = my_floor(this, Q->GetTolerance() + GetTolerance());
    double tq = t;
    // The query's edge may carry a copy of this edge's spline over the same
    // interval (two faces traced from one profile curve): the point lies on
    // the copy at its own parameter, which the search would only find again.
    if (qCurve != curve && !gk_SameSplineRecord(curve, GetInterval(), qCurve, Q->GetInterval())) {
        int found = 0;
        double distance = 0.0;
        for (double k = 1.0; k <= 100000.0 && !found; k *= 10.0) {
            status = qCurve->DropPoint(Q->GetInterval(), P, nullptr, sumTol * k, nullptr, found, tq, distance);
            if (status != 1000) {
                GK_EDGE_REPORT(status);
                return status;
            }
        }
        if (!found) {
            GK_EDGE_REPORT(1001);
            return 1001;
        }
    }
    const int planar = my_is_plane(candidate) && my_is_plane(r) && my_is_plane(query);
    // The candidate's radial may be its own mate, the same face seen from its
    // other side: the pair shares the trim curve, its tangent is the
    // candidate's negated and its normal too (the other faceuse), so its step
    // off, taken toward the same base point in the candidate's tangent plane,
    // lands on the same point with the same binormal, bit for bit. A pair
    // with no trim curve at all, asked for no step, answers alike: both take
    // the edge's one point and the binormal at its foot on the one surface,
    // where the negated tangent and normal cancel as before. A step off such
    // a face starts from each use's own foot, which a seam can make two, so
    // the mate's is taken there. Where the candidate's step reported
    // nothing, the mate's is not taken again.
    const GkBSplineCurve* const trim = candidate->GetUVTrimCurve();
    const int mateSide = r == candidate->GetMate() && r->GetFace() && r->GetFace() == candidate->GetFace() &&
                         r->GetFaceuse() && candidate->GetFaceuse() &&
                         r->GetFaceuse()->GetOrientation() != candidate->GetFaceuse()->GetOrientation() &&
                         r->GetOrientation() != candidate->GetOrientation() && trim == r->GetUVTrimCurve();

    double d = 0.0, p = 0.0, m1 = 0.0, m2 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    int n = 0, k = 0, inside = 0;
    // A face the query leaves by curvature alone keeps its angle to the
    // query as small as the separation's square root: on a large radius
    // (a hole of radius ten touching a face at tolerance 1e-7) the angle
    // stall counts out while the separation still grows fast, and the pair
    // would pass for one face. Such a stall's answer is held, and the step
    // goes on tripling: a separation measured where every step landed at
    // its full distance overturns it; a step that fails or stops short at a
    // face's end, a separation that stops growing, or the last pass keep
    // it. An approximation hugging the face it copies stays within its
    // fitting error up to the face's end, so it still reads as one face.
    int held = 0;
    unsigned long heldCode = 0;
    for (;;) {
        GkVector3d A, Ab, At, B, Bb, Bt, C, Cb, Ct, centre = P;
        const double asked = d;
        const unsigned long reports = mateSide ? gkos_ReportCount() : 0;
        int failed = candidate->EvaluateBinormalStepOff(t, d, A, Ab, &At, nullptr, &centre, nullptr) != 1000;
        GkVector3d plane = At;
        if (mateSide && (trim || d < 1e-12) && !failed && gkos_ReportCount() == reports) {
            B = A;
            Bb = Ab;
            Bt = -1.0 * At;
        } else {
            failed |= r->EvaluateBinormalStepOff(t, d, B, Bb, &Bt, nullptr, &centre, &plane) != 1000;
        }
        failed |= query->EvaluateBinormalStepOff(tq, d, C, Cb, &Ct, nullptr, &centre, &plane) != 1000;
        GkVector3d v = At * Ab;
        if (!failed) {
            status = At.Unitize();
            if (status != 1000) {
                GK_EDGE_REPORT(status);
                return status;
            }
            Cb = (At * Cb) * At;
        }
        if (failed) {
            if (n == 0)
                return 1001;
            if (held) {
                code = heldCode;
                return 1000;
            }
            if (a2 <= a3 + 1e-12 && a2 < my_half_degree)
                code = v.Dot(Ct * Cb) < 0.0 ? 3 : 2;
            else if (a3 <= a2 + 1e-12 && a3 < my_half_degree)
                code = (Bt * Bb).Dot(Ct * Cb) < 0.0 ? 5 : 4;
            else
                code = inside ? 1 : 0;
            return 1000;
        }
        inside = lamina ? 1 : Cb.IsInsideSector(Ab, v, Bb);
        int final = 1;
        const double ac = (A - C).Length(), bc = (B - C).Length();
        const double m = ac < bc ? ac : bc;
        if (n > 2 && m > sumTol) {
            if (held && !(my_reached(A, P, asked, sumTol) && my_reached(B, P, asked, sumTol) &&
                          my_reached(C, P, asked, sumTol))) {
                code = heldCode;
                return 1000;
            }
            if (lamina) {
                code = a2 > 1e-6 ? 1 : 2;
                return 1000;
            }
            break;
        }
        if (Ab.AngleBetween(Bb, a1) != 1000 || Ab.AngleBetween(Cb, a2) != 1000 ||
            Bb.AngleBetween(Cb, a3) != 1000) {
            GK_EDGE_REPORT(1007);
            return 1007;
        }
        if (a1 < my_ten_degrees || a2 < my_ten_degrees || a3 < my_ten_degrees) {
            if (lamina && a2 > my_ten_degrees) {
                code = 1;
                return 1000;
            }
            ++n;
            final = n > 19;
            if (n == 1) {
                d = sumTol;
            } else if (n == 2) {
                p = d;
                d = 2.0 * sumTol;
            } else if (held) {
                p = d;
                d = 3.0 * p;
            } else {
                const double delta = m - m1;
                if (std::fabs(delta) < 1e-12) {
                    // The separation has not grown measurably: double the
                    // step, and keep doubling while it stays so. A face that
                    // leaves the query only by its curvature (a cylinder
                    // touching a plane along a line) separates as the square
                    // of the step; held at one step, the two would stay
                    // closer than any tolerance until the stall count took
                    // them for one face, and the query went to the far side
                    // of the plane. A face the query runs along still
                    // stalls on its angles at every step.
                    p = d;
                    d = 2.0 * p;
                } else {
                    const double q = (d - p) / delta;
                    p = d;
                    d = sumTol * q;
                    if (d < 0.0)
                        d = 2.0 * p;
                    else if (d > 3.0 * p)
                        d = 3.0 * p;
                    else if (d < p / 3.0)
                        d = p / 3.0;
                }
            }
        }
        int stalled = 0;
        if (n > 2 && ((std::fabs(m - m1) < 1e-12 + m / 100.0 && std::fabs(m - m2) < 1e-12 + m / 100.0) ||
                      a2 < my_milli_degree || a3 < my_milli_degree)) {
            ++k;
            stalled = k > 7;
        } else {
            k = 0;
        }
        if (planar && (a2 < my_milli_degree || a3 < my_milli_degree))
            stalled = 1;
        if (stalled) {
            unsigned long coincident = 0;
            if (a2 <= a3 + 1e-12 && a2 < my_half_degree)
                coincident = v.Dot(Ct * Cb) < 0.0 ? 3 : 2;
            else if (a3 <= a2 + 1e-12 && a3 < my_half_degree)
                coincident = (Bt * Bb).Dot(Ct * Cb) < 0.0 ? 5 : 4;
            const int growing = m - m1 > 1e-12 + m / 100.0;
            if (coincident && held && !growing) {
                code = heldCode;
                return 1000;
            }
            if (coincident && !held && (planar || !growing)) {
                code = coincident;
                return 1000;
            }
            if (coincident && !held) {
                held = 1;
                heldCode = coincident;
                p = asked;
                d = 3.0 * asked;
            }
        }
        if (planar)
            break;
        m2 = m1;
        m1 = m;
        if (final) {
            if (held) {
                code = heldCode;
                return 1000;
            }
            break;
        }
    }
    code = inside ? 1 : 0;
    return 1000;
}

long GkEdge::FindRadialSector(const GkEdgeuse* query, const GkRegion* region, GkOrTy orientation,
                              GkEdgeuse*& edgeuse, GkFaceuse*& faceuse) const
{
    edgeuse = nullptr;
    faceuse = nullptr;
    GkEdgeuse* useBuffer[32];
    GkTA<GkEdgeuse*> uses(32, useBuffer, 0);
    GetEdgeuses(uses);
    GkEdgeuse* candidateBuffer[16];
    GkTA<GkEdgeuse*> candidates(16, candidateBuffer, 0);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkEdgeuse* u = uses[i];
        GkShell* shell = u->GetShell();
        if (region && (!shell || shell->GetRegion() != region))
            continue;
        if (u->GetOrientation() == orientation)
            candidates.Add(u);
    }
    if (candidates.GetSize() == 0)
        return 1001;
    if (candidates.GetSize() == 1 && (region || IsWire())) {
        edgeuse = candidates[0];
        return 1000;
    }
    // Faces a builder knows meet clearly (see GkClearJoinScope): the lamina
    // edge's one candidate is what the first sample below would answer.
    if (candidates.GetSize() == 1 && !region && GkClearJoinScope::Covers(this) && IsLamina()) {
        edgeuse = candidates[0];
        return 1000;
    }
    for (int j = 0; j < 10; ++j) {
        const double s = j == 0 ? 0.5 : j / 11.0;
        for (unsigned long i = 0; i < candidates.GetSize(); ++i) {
            GkEdgeuse* c = candidates[i];
            unsigned long code = 0;
            if (RadialSectorClassify(s, c, query, code) != 1000)
                return 1001;
            GkEdgeuse* radial = c->GetRadial();
            switch (code) {
            case 0:
                continue;
            case 1:
                edgeuse = c;
                return 1000;
            case 2:
                edgeuse = c;
                break;
            case 3:
                edgeuse = c->GetMate();
                break;
            case 4:
                edgeuse = radial;
                break;
            default:
                edgeuse = radial ? radial->GetMate() : nullptr;
                break;
            }
            faceuse = edgeuse ? edgeuse->GetFaceuse() : nullptr;
            return 1000;
        }
    }
    return 1001;
}

long GkEdge::RadialSectorOfCurveClassify(const GkEdgeuse* candidate, double t, const GkCurve& curve,
                                         const GkExtent1d& curveInterval, GkOrTy curveEnd, int noCoincidence,
                                         unsigned long& code) const
{
    if (!candidate || !candidate->GetRadial()) {
        GK_EDGE_REPORT(1006);
        return 1006;
    }
    const GkEdgeuse* r = candidate->GetRadial();
    const double tol = my_floor(this, GetTolerance());
    const double u0 = curveEnd == 2 ? curveInterval.GetMax() : curveInterval.GetMin();
    const int lamina = IsLamina();
    double d = 0.0, m1 = 0.0, m2 = 0.0;
    int n = 0, inside = 0;
    for (;;) {
        GkVector3d A, Ab, At, B, Bb, Bt;
        if (candidate->EvaluateBinormalStepOff(t, d, A, Ab, &At, nullptr, nullptr, nullptr) != 1000 ||
            r->EvaluateBinormalStepOff(t, d, B, Bb, &Bt, nullptr, nullptr, nullptr) != 1000)
            return 1001;
        GkVector3d v = At * Ab;
        int left = 0;
        double u = u0;
        (void)curve.EuclidianStepOff(curveInterval, u0, curveEnd, d, d / 100.0, left, u);
        GkVector3d CD[2];
        long status = curve.Evaluate(u, 1, 0, CD);
        if (status != 1000) {
            GK_EDGE_REPORT(status);
            return status;
        }
        const GkVector3d C = CD[0];
        GkVector3d Cd = curveEnd == 2 ? -CD[1] : CD[1];
        status = At.Unitize();
        if (status == 1000)
            status = v.Unitize();
        if (status != 1000) {
            GK_EDGE_REPORT(status);
            return status;
        }
        Bb = (At * Bb) * At;
        Cd = (At * Cd) * At;
        if (Cd.Dot(Cd) < 1e-24)
            return 1001;
        inside = Cd.IsInsideSector(Ab, v, Bb);
        int final = 1;
        double a1 = 0.0, a2 = 0.0, a3 = 0.0;
        if (Ab.AngleBetween(Bb, a1) != 1000 || Ab.AngleBetween(Cd, a2) != 1000 ||
            Bb.AngleBetween(Cd, a3) != 1000) {
            GK_EDGE_REPORT(1007);
            return 1007;
        }
        if (a1 < my_ten_degrees || a2 < my_ten_degrees || a3 < my_ten_degrees) {
            if (lamina && a2 > my_ten_degrees) {
                code = 1;
                return 1000;
            }
            ++n;
            final = n > 19;
            d = n == 1 ? tol : n == 2 ? 2.0 * tol : 4.0 * d;
        }
        const double ac = (A - C).Length(), bc = (B - C).Length();
        const double m = ac < bc ? ac : bc;
        if (n > 2 && m > tol) {
            if (lamina && a2 > 1e-6) {
                code = 1;
                return 1000;
            }
            final = 1;
        }
        const int stalled = n > 2 && ((std::fabs(m - m1) < 1e-12 + m / 100.0 &&
                                       std::fabs(m - m2) < 1e-12 + m / 100.0) ||
                                      a2 < 1e-12 || a3 < 1e-12);
        if (stalled) {
            if (noCoincidence)
                break;
            if (a3 > a2 && a2 < my_half_degree) {
                code = 2;
                return 1000;
            }
            if (a2 > a3 && a3 < my_half_degree) {
                code = 3;
                return 1000;
            }
        }
        m2 = m1;
        m1 = m;
        if (final)
            break;
    }
    code = inside ? 1 : 0;
    return 1000;
}

long GkEdge::FindRadialSectorOfCurve(double t, const GkCurve& curve, const GkExtent1d& curveInterval,
                                     GkOrTy curveEnd, int noCoincidence, GkEdgeuse*& edgeuse,
                                     GkFaceuse*& faceuse) const
{
    edgeuse = nullptr;
    faceuse = nullptr;
    if (IsWire()) {
        edgeuse = GetPrimaryEdgeuse();
        return 1000;
    }
    GkTA<GkEdgeuse*> uses(*GetContext());
    GetEdgeuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkEdgeuse* c = uses[i];
        unsigned long code = 0;
        if (RadialSectorOfCurveClassify(c, t, curve, curveInterval, curveEnd, noCoincidence, code) != 1000)
            continue;
        if (code == 1) {
            edgeuse = c;
            return 1000;
        }
        if (code == 2) {
            faceuse = c->GetFaceuse();
            return 1000;
        }
        if (code == 3) {
            faceuse = c->GetRadial() ? c->GetRadial()->GetFaceuse() : nullptr;
            return 1000;
        }
    }
    return 1000;
}
