// Edges that more than two faces meet at: a SAT edge whose partner ring
// holds four or more coedges, as along the line where two holes touch. The
// faces around such an edge bound wedges of material and of empty space in
// turn; each wedge of material is closed by two of them, whose coedges then
// share an edge of their own, so that every store edge has two uses and the
// shell stays a manifold one.

static char const* const kSource = "QxSpxSatProcessorRing";
#include "QxSpxSatInternal.h"

#include "spx.h"
#include "spx/eval.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

point Minus(point const& a, point const& b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
point Plus(point const& a, point const& b) { return point{a.x + b.x, a.y + b.y, a.z + b.z}; }
point Times(double s, point const& a) { return point{s * a.x, s * a.y, s * a.z}; }
double Dot(point const& a, point const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
point Cross(point const& a, point const& b)
{
    return point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
bool Unit(point& a)
{
    double const length = std::sqrt(Dot(a, a));
    if (!(length > 1e-300))
        return false;
    a = Times(1.0 / length, a);
    return true;
}

// Newton steps towards the point of the surface nearest p from (u, v),
// kept inside the domain; the distance reached.
bool Refine(surface* s, point const& p, double& u, double& v, double& distance)
{
    knotvector const* ku = s->knotvector_u;
    knotvector const* kv = s->knotvector_v;
    double const u0 = ku->knots[0], u1 = ku->knots[ku->last];
    double const v0 = kv->knots[0], v1 = kv->knots[kv->last];
    for (int step = 0; step < 30; ++step) {
        point d0[3], d1[3], d2[3];
        point* d[3] = {d0, d1, d2};
        if (N_surder(s, u, v, 1, 1, 1, 2, 2, d))
            return false;
        point const r = Minus(d[0][0], p);
        double const f = Dot(r, d[1][0]), g = Dot(r, d[0][1]);
        double const a11 = Dot(d[1][0], d[1][0]) + Dot(r, d[2][0]);
        double const a12 = Dot(d[1][0], d[0][1]) + Dot(r, d[1][1]);
        double const a22 = Dot(d[0][1], d[0][1]) + Dot(r, d[0][2]);
        double const det = a11 * a22 - a12 * a12;
        if (!(std::fabs(det) > 1e-300))
            break;
        double const nu = std::min(std::max(u - (a22 * f - a12 * g) / det, u0), u1);
        double const nv = std::min(std::max(v - (a11 * g - a12 * f) / det, v0), v1);
        bool const done = std::fabs(nu - u) <= 1e-14 * (u1 - u0) && std::fabs(nv - v) <= 1e-14 * (v1 - v0);
        u = nu;
        v = nv;
        if (done)
            break;
    }
    point q;
    if (N_surevn(s, u, v, 1, 1, &q))
        return false;
    distance = std::sqrt(Dot(Minus(q, p), Minus(q, p)));
    return true;
}

// The parameters of the point of the surface nearest p, from (u, v) and,
// when search is set, from the nearest point of a grid over the surface; a
// start on the border is also tried on the opposite border, where a closed
// surface meets itself.
bool Nearest(surface* s, point const& p, bool search, double& u, double& v, point& foot)
{
    knotvector const* ku = s->knotvector_u;
    knotvector const* kv = s->knotvector_v;
    double const u0 = ku->knots[0], u1 = ku->knots[ku->last];
    double const v0 = kv->knots[0], v1 = kv->knots[kv->last];
    std::vector<std::pair<double, double> > starts(1, std::make_pair(u, v));
    if (search) {
        int const n = 6;
        double best = -1.0;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                double const a = u0 + (u1 - u0) * i / n, b = v0 + (v1 - v0) * j / n;
                point q;
                if (N_surevn(s, a, b, 1, 1, &q))
                    return false;
                double const d = Dot(Minus(q, p), Minus(q, p));
                if (best < 0.0 || d < best) {
                    best = d;
                    starts[0] = std::make_pair(a, b);
                }
            }
    }
    double bestDistance = -1.0;
    for (size_t k = 0; k < starts.size(); ++k) {
        double a = starts[k].first, b = starts[k].second, distance = 0.0;
        if (!Refine(s, p, a, b, distance))
            return false;
        if (bestDistance < 0.0 || distance < bestDistance) {
            bestDistance = distance;
            u = a;
            v = b;
        }
        if (k == 0) {
            double const ou = a <= u0 ? u1 : a >= u1 ? u0 : a, ov = b <= v0 ? v1 : b >= v1 ? v0 : b;
            if (ou != a || ov != b) {
                starts.push_back(std::make_pair(ou, b));
                starts.push_back(std::make_pair(a, ov));
                starts.push_back(std::make_pair(ou, ov));
            }
        }
    }
    return N_surevn(s, u, v, 1, 1, &foot) == 0;
}

bool Forward(int version, QxSatEntityCoedge const& coedge)
{
    return version <= 201 ? coedge.m_senseNumber == 0 : !coedge.m_sense;
}

// Where one face leaves the edge: the angle about the edge of the direction
// into the face, and whether the face's material lies towards larger angles.
struct Side {
    unsigned int coedge;
    bool forward;
    double angle;
    bool materialAhead;
};

} // namespace

long QxSpxSatProcessor::PairEdgeRing(int n, QxSatEntityEdge const& edge, QxSatSolidComponentInfo& info)
{
    info.m_ringsExamined[static_cast<unsigned int>(n)] = 1;
    SAT_CHECK(QxFOIsOkay(info.m_ringsExamined));
    std::vector<int> ring;
    for (int c = edge.m_coedge; c >= 0;) {
        QxSatEntityCoedge const* coedge = QxSatEntityCoedge::Get(m_file, c);
        if (!coedge || coedge->m_edge != n || ring.size() > 4096 || std::find(ring.begin(), ring.end(), c) != ring.end())
            return 1000;
        ring.push_back(c);
        c = coedge->m_partner;
        if (c == edge.m_coedge)
            break;
    }
    // Two uses are an ordinary edge; an odd number cannot be paired.
    if (ring.size() <= 2 || ring.size() % 2 != 0)
        return 1000;

    // A point inside the edge and the edge's direction there.
    point start, end;
    SAT_CHECK(GetVertex(edge.m_startVertex, start));
    SAT_CHECK(GetVertex(edge.m_endVertex, end));
    QxStdAutoPtr<QxSpxCurve> curve;
    double tolerance = 0.0;
    if (edge.CanSafelyCastToType(QX_SAT_ENTITY_TEDGE)) {
        if (GetCurveFromTEdge(static_cast<QxSatEntityTEdge const&>(edge), curve, tolerance) != 1000)
            return 1000;
    } else {
        QxSatCurveBase const* geometry = QxSatEdgeGeometry(m_file, edge);
        if (!geometry || CreateAndTrimCurveProcessEdge(*geometry, true, start, 0.0, true, end, 0.0, edge.m_sense,
                                                       curve, tolerance) != 1000)
            return 1000;
    }
    double t0 = 0.0, t1 = 0.0;
    if (!curve.get() || !curve->CanEvaluate() || curve->GetParameterRange(t0, t1) != 1000)
        return 1000;
    double const tm = 0.5 * (t0 + t1), dt = 1e-4 * (t1 - t0);
    point p, ahead, behind;
    if (curve->Evaluate(tm, p) != 1000 || curve->Evaluate(tm + dt, ahead) != 1000 ||
        curve->Evaluate(tm - dt, behind) != 1000)
        return 1000;
    point along = Minus(ahead, behind);
    point const chord = Minus(end, start);
    // The edge's length, about: its chord, or for a closed edge its speed.
    double const size = std::max(std::sqrt(Dot(chord, chord)), std::sqrt(Dot(along, along)) / (2.0 * dt) * (t1 - t0));
    if (!Unit(along) || !(size > 0.0))
        return 1000;
    point e1 = std::fabs(along.x) < 0.6 ? point{1, 0, 0} : point{0, 1, 0};
    e1 = Minus(e1, Times(Dot(e1, along), along));
    if (!Unit(e1))
        return 1000;
    point const e2 = Cross(along, e1);
    double const step = 1e-3 * size;

    std::vector<Side> sides;
    for (int c : ring) {
        QxSatEntityCoedge const* coedge = QxSatEntityCoedge::Get(m_file, c);
        QxSatEntityLoop const* loop = QxSatEntityLoop::Get(m_file, coedge->m_owner);
        QxSatEntityFace const* face = loop ? QxSatEntityFace::Get(m_file, loop->m_face) : nullptr;
        if (!face)
            return 1000;
        QxStdAutoPtr<QxSpxSurface> surface;
        if (Process(face->m_surface, surface) != 1000)
            return 1000;
        if (face->m_sense)
            SAT_CHECK(QxSpxInvertedSurface::InvertSurface(surface));
        if (surface->IsInfinite()) {
            minmaxbox box;
            box.xmin = p.x - size, box.xmax = p.x + size;
            box.ymin = p.y - size, box.ymax = p.y + size;
            box.zmin = p.z - size, box.zmax = p.z + size;
            if (surface->BoundInfinite(&box) != 1000)
                return 1000;
        }
        QxSpxStack scratch;
        ::surface* nurbs = nullptr;
        if (surface->MakeNurbs(scratch(), m_file.GetTolerance3d(), nurbs) != 1000 || !nurbs)
            return 1000;
        knotvector const* ku = nurbs->knotvector_u;
        knotvector const* kv = nurbs->knotvector_v;
        double u = 0.5 * (ku->knots[0] + ku->knots[ku->last]), v = 0.5 * (kv->knots[0] + kv->knots[kv->last]);
        point foot, su, sv, normal;
        if (!Nearest(nurbs, p, true, u, v, foot) || N_surnor(nurbs, u, v, 1, 1, &foot, &su, &sv, &normal) ||
            !Unit(normal))
            return 1000;
        bool const forward = Forward(m_file.GetVersion(), *coedge);
        // The face lies to the left of its coedge seen from outside; a short
        // step that way, dropped back onto the surface, tells apart faces
        // that leave the edge tangent to each other.
        point into = Cross(normal, forward ? along : Times(-1.0, along));
        if (!Unit(into))
            return 1000;
        point near;
        if (!Nearest(nurbs, Plus(p, Times(step, into)), false, u, v, near))
            return 1000;
        point w = Minus(near, p);
        w = Minus(w, Times(Dot(w, along), along));
        if (!Unit(w))
            return 1000;
        Side side;
        side.coedge = static_cast<unsigned int>(c);
        side.forward = forward;
        side.angle = std::atan2(Dot(w, e2), Dot(w, e1));
        // The material lies against the normal.
        side.materialAhead = Dot(normal, Cross(along, w)) < 0.0;
        sides.push_back(side);
    }
    std::sort(sides.begin(), sides.end(), [](Side const& a, Side const& b) { return a.angle < b.angle; });
    std::vector<unsigned int> pairOf(sides.size(), ~0u);
    unsigned int pairs = 0;
    for (size_t i = 0; i < sides.size(); ++i) {
        size_t const j = (i + 1) % sides.size();
        if (!sides[i].materialAhead || sides[j].materialAhead)
            continue;
        // Two faces close a wedge only where their coedges run opposite ways.
        if (pairOf[i] != ~0u || pairOf[j] != ~0u || sides[i].forward == sides[j].forward)
            return 1000;
        pairOf[i] = pairOf[j] = pairs++;
    }
    if (pairs * 2 != sides.size())
        return 1000;
    // The pair of the edge's own coedge keeps the edge's own store entry.
    unsigned int first = 0;
    for (size_t i = 0; i < sides.size(); ++i)
        if (static_cast<int>(sides[i].coedge) == edge.m_coedge)
            first = pairOf[i];
    for (size_t i = 0; i < sides.size(); ++i) {
        unsigned int const pair = pairOf[i] == first ? 0u : pairOf[i] < first ? pairOf[i] + 1 : pairOf[i];
        info.m_coedgePair[sides[i].coedge] = pair;
        SAT_CHECK(QxFOIsOkay(info.m_coedgePair));
    }
    return 1000;
}
