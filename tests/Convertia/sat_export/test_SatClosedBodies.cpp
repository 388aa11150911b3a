// Closed bodies with seams written as SAT text and read back: the faces,
// edges (seams included) and vertices, the closed shell and the volume the
// faces bound; and their parameter-space curves as another reader takes
// them, on the surfaces written beside them.

#include "sat/SatTestSupport.h"
#include "support/SatTranslation.h"
#include "support/TemporaryDirectoryTest.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

using neutral_test::P;

double const pi = 3.14159265358979323846;

class SatClosedBodies : public qxtest::InTemporaryDirectory {
protected:
    SatClosedBodies() : InTemporaryDirectory("sat_closed", "QxSpxSat.msg") {}
};

QxStdVector<QxSpxCurve*> One(QxSpxCurve* curve)
{
    QxStdVector<QxSpxCurve*> list;
    list.push_back(curve);
    EXPECT_EQ(1000, QxFOIsOkay(list));
    return list;
}

// A straight line in a face's parameters.
QxSpxStraight* ParameterLine(double u0, double v0, double u1, double v1)
{
    return new QxSpxStraight(P(u0, v0, 0), P(u1, v1, 0));
}

// The full circle about the z axis at height z, starting on the x axis and
// running counter-clockwise seen from above.
QxSpxCircle* NewCircle(double radius, double z)
{
    QxSpxCircle* circle = new QxSpxCircle;
    EXPECT_EQ(1000, circle->SetCircle(P(0, 0, z), P(1, 0, 0), P(0, 1, 0), radius, 0.0, 2 * pi));
    return circle;
}

// A planar cap at height z bounded by the circle edge, with the boundary's
// image in the plane's parameters running the use's way.
void AddCap(QxSpxSolidComponents& store, std::uint32_t circle, bool up, double radius, double z)
{
    QxSpxPlane* plane = topology_support::NewInfinitePlane(P(0, 0, z), P(0, 0, up ? 1 : -1));
    QxCoordinateSystem const& s = plane->GetSystem();
    double cu, cv, cw, au, av, aw, du, dv, dw;
    ASSERT_EQ(1000, s.GlobalToLocal(P(0, 0, z), cu, cv, cw));
    ASSERT_EQ(1000, s.GlobalToLocal(P(radius, 0, z), au, av, aw));
    // Counter-clockwise about the cap's outward normal.
    ASSERT_EQ(1000, s.GlobalToLocal(P(radius, up ? 1 : -1, z), du, dv, dw));
    QxSpxCircle* image = new QxSpxCircle;
    ASSERT_EQ(1000, image->SetCircle(P(cu, cv, 0), P((au - cu) / radius, (av - cv) / radius, 0),
                                     P(du - au, dv - av, 0), radius, 0.0, 2 * pi));
    std::uint32_t loop = 0, face = 0;
    ASSERT_EQ(1000, store.AddLoop(loop));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, circle, up, One(image), true));
    ASSERT_EQ(1000, store.AddNewFace(plane, true, true, sattr::Indices({loop}), 0.001, face));
}

// The side of a solid of revolution about z, u from 0 to 360 degrees: its
// bottom (an edge or the apex), the seam up its right side, its top circle
// backwards and the seam down its left side.
void AddSide(QxSpxSolidComponents& store, QxSpxSurface* surface, bool bottomIsVertex, std::uint32_t bottom,
             std::uint32_t seam, std::uint32_t top, double v0, double v1)
{
    std::uint32_t loop = 0, face = 0;
    ASSERT_EQ(1000, store.AddLoop(loop));
    if (bottomIsVertex)
        ASSERT_EQ(1000, store.AddLoopEdge(loop, false, bottom, true));
    else
        ASSERT_EQ(1000, store.AddLoopEdge(loop, true, bottom, true, One(ParameterLine(0, v0, 360, v0)), true));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, seam, true, One(ParameterLine(360, v0, 360, v1)), true));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, top, false, One(ParameterLine(360, v1, 0, v1)), true));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, seam, false, One(ParameterLine(0, v1, 0, v0)), true));
    ASSERT_EQ(1000, store.AddNewFace(surface, true, true, sattr::Indices({loop}), 0.001, face));
}

QxSpxBrep* Closed(QxSpxSolidComponents& store)
{
    std::vector<std::pair<unsigned int, bool> > uses;
    for (unsigned int f = 0; f < store.GetNumberFaces(); ++f)
        uses.emplace_back(f, true);
    QxSpxShell shell(store);
    EXPECT_EQ(1000, shell.SetFaces(sattr::Uses(uses)));
    QxSpxBrep* brep = new QxSpxBrep(store);
    EXPECT_EQ(1000, brep->Create(&shell, true, true));
    return brep;
}

// Radius 1, from z = 0 to z = 2: side, bottom and top.
QxSpxBrep* NewCappedCylinder()
{
    QxSpxSolidComponents store;
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetStandardGlobalSystem());
    QxSpxCylinder* cylinder = new QxSpxCylinder;
    EXPECT_EQ(1000, cylinder->SetCylinder(system, 1.0, 1.0, 0.0, 2.0, 1.0));
    std::uint32_t a = 0, b = 0, low = 0, high = 0, seam = 0;
    EXPECT_EQ(1000, store.AddVertex(P(1, 0, 0), a));
    EXPECT_EQ(1000, store.AddVertex(P(1, 0, 2), b));
    EXPECT_EQ(1000, store.AddEdge(a, NewCircle(1.0, 0.0), true, a, 0.001, low));
    EXPECT_EQ(1000, store.AddEdge(b, NewCircle(1.0, 2.0), true, b, 0.001, high));
    EXPECT_EQ(1000, store.AddStraightEdge(a, b, 0.001, seam));
    AddSide(store, cylinder, false, low, seam, high, 0.0, 2.0);
    AddCap(store, low, false, 1.0, 0.0);
    AddCap(store, high, true, 1.0, 2.0);
    return Closed(store);
}

// Apex at the origin, radius 1 at z = 1 (half angle 45 degrees): side and top.
QxSpxBrep* NewCappedCone()
{
    QxSpxSolidComponents store;
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetStandardGlobalSystem());
    QxCoordinateSystem raised;
    EXPECT_EQ(1000, raised.SetSystem(P(0, 0, 1), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)));
    QxSpxCone* cone = new QxSpxCone;
    EXPECT_EQ(1000, cone->SetCone(raised, 1.0, std::atan(1.0), -1.0, 0.0, 1.0));
    std::uint32_t apex = 0, a = 0, rim = 0, seam = 0;
    EXPECT_EQ(1000, store.AddVertex(P(0, 0, 0), apex));
    EXPECT_EQ(1000, store.AddVertex(P(1, 0, 1), a));
    EXPECT_EQ(1000, store.AddEdge(a, NewCircle(1.0, 1.0), true, a, 0.001, rim));
    EXPECT_EQ(1000, store.AddStraightEdge(apex, a, 0.001, seam));
    AddSide(store, cone, true, apex, seam, rim, -1.0, 0.0);
    AddCap(store, rim, true, 1.0, 1.0);
    return Closed(store);
}

// A whole closed surface as the kernel hands it over: one face on seams.
QxSpxBrep* NewWhole(QxSpxStack& workspace, QxSpxSurface const& surface)
{
    QxStdAutoPtr<QxSpxBrep> brep;
    EXPECT_EQ(1000, SurfaceToBrep(workspace(), &surface, brep));
    return brep.release();
}

// The normal of the face as used in its shell, at the middle of its
// surface's parameter range, and the point there.
void OutwardNormal(QxSpxSurface const* surface, bool along, point& p, point& normal)
{
    double u0, u1, v0, v1;
    EXPECT_EQ(1000, surface->GetParameterRange(u0, u1, v0, v1));
    point du, dv, duv;
    EXPECT_EQ(1000, surface->Evaluate((u0 + u1) / 2, (v0 + v1) / 2, p));
    EXPECT_EQ(1000, surface->EvaluateDeriv((u0 + u1) / 2, (v0 + v1) / 2, du, dv, duv));
    double const sign = along ? 1.0 : -1.0;
    normal = P(sign * (du.y * dv.z - du.z * dv.y), sign * (du.z * dv.x - du.x * dv.z),
               sign * (du.x * dv.y - du.y * dv.x));
}

// The volume the closed shells bound, by the divergence theorem with the
// field (x, y, 0) / 2: the planar caps, square to z, add nothing, so only the
// curved faces count, each over its surface's whole parameter range, which
// for these bodies is the face. Gauss-Legendre on 8 x 8 equal pieces keeps
// the joints of the rational quarter arcs on piece ends.
double Volume(QxSpxBrep const* brep)
{
    static double const node[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244, 0.8650633666889845,
                                   0.9739065285171717};
    static double const weight[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                                     0.1494513491505806, 0.0666713443086881};
    int const pieces = 8;
    QxSpxSolidComponents const& store = brep->GetComponents();
    double total = 0.0;
    for (auto const& closed : brep->GetClosedShells()) {
        for (QxSpxFaceUse const& use : closed.first->GetFaces()) {
            QxSpxSurface const* surface = store.GetFace(use.first)->p_surface;
            double u0, u1, v0, v1;
            EXPECT_EQ(1000, surface->GetParameterRange(u0, u1, v0, v1));
            double const hu = (u1 - u0) / pieces, hv = (v1 - v0) / pieces;
            double sum = 0.0;
            for (int i = 0; i < pieces * 10; ++i)
                for (int j = 0; j < pieces * 10; ++j) {
                    // Ten nodes per piece: the five of the table mirrored.
                    double const su = (i % 10 < 5 ? -1 : 1) * node[i % 5], sv = (j % 10 < 5 ? -1 : 1) * node[j % 5];
                    double const u = u0 + hu * (i / 10 + 0.5 + su / 2), v = v0 + hv * (j / 10 + 0.5 + sv / 2);
                    point p, du, dv, duv;
                    EXPECT_EQ(1000, surface->Evaluate(u, v, p));
                    EXPECT_EQ(1000, surface->EvaluateDeriv(u, v, du, dv, duv));
                    double const nx = du.y * dv.z - du.z * dv.y, ny = du.z * dv.x - du.x * dv.z;
                    sum += weight[i % 5] * weight[j % 5] * (p.x * nx + p.y * ny);
                }
            total += (use.second == closed.second ? 1.0 : -1.0) * sum * hu * hv / 8.0;
        }
    }
    return total;
}

// Edges used twice within one loop: the seams.
int Seams(QxSpxSolidComponents const& store)
{
    int seams = 0;
    for (std::uint32_t l = 0; l < store.GetNumberLoops(); ++l) {
        QxStdVector<QxSpxSolidEdgeUse*> const& uses = store.GetLoop(l)->p_edge_uses;
        for (std::uint32_t i = 0; i < uses.size(); ++i)
            for (std::uint32_t j = i + 1; j < uses.size(); ++j)
                if (uses[i]->p_is_edge && uses[j]->p_is_edge && uses[i]->p_index == uses[j]->p_index) {
                    EXPECT_NE(uses[i]->p_sense, uses[j]->p_sense) << "a seam is used once each way";
                    ++seams;
                }
    }
    return seams;
}

// The sphere of radius 2 and the torus of radii 3 and 1 about the z axis.
struct WholeSurfaces {
    WholeSurfaces()
    {
        QxCoordinateSystem system;
        EXPECT_EQ(1000, system.SetStandardGlobalSystem());
        EXPECT_EQ(1000, sphere.SetSphere(system, 2.0));
        EXPECT_EQ(1000, torus.SetTorus(system, 3.0, 1.0));
    }
    QxSpxSphere sphere;
    QxSpxTorus torus;
};

TEST_F(SatClosedBodies, SolidsWithSeamsKeepTheirTopologyAndVolume)
{
    WholeSurfaces const closed;
    QxSpxSphere const& sphere = closed.sphere;
    QxSpxTorus const& torus = closed.torus;
    QxSpxStack workspace;
    struct Case {
        char const* name;
        QxSpxBrep* brep;
        std::vector<unsigned int> counts; // faces, edges, vertices
        int seams;
        double volume;
        point inside;
    } const cases[] = {
        {"cylinder", NewCappedCylinder(), {3, 3, 2}, 1, 2 * pi, P(0, 0, 1)},
        {"cone", NewCappedCone(), {2, 2, 2}, 1, pi / 3, P(0, 0, 0.6)},
        // Poles: two vertices the seam ends on.
        {"sphere", NewWhole(workspace, sphere), {1, 1, 2}, 1, 32 * pi / 3, P(0, 0, 0)},
        // One vertex where the two seams cross.
        {"torus", NewWhole(workspace, torus), {1, 2, 1}, 2, 6 * pi * pi, P(3, 0, 0)},
    };
    for (Case const& c : cases) {
        QxStdAutoPtr<QxSpxBrep> brep(c.brep);
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.counts, sattr::Counts(brep.get()));
        std::string text;
        ASSERT_EQ(1000, sattr::WriteSat({brep.get()}, {}, {}, text));
        qxtest::KeepLogger logger;
        sattr::Delivered back;
        ASSERT_EQ(1000, sattr::ReadSat(text, back, logger)) << text;
        ASSERT_EQ(1u, back.breps.size());
        QxSpxBrep const* read = back.breps[0];
        EXPECT_EQ(c.counts, sattr::Counts(read));
        ASSERT_EQ(1u, read->GetClosedShells().size());
        EXPECT_EQ(0u, read->GetOpenShells().size());
        QxSpxSolidComponents const& before = brep->GetComponents();
        QxSpxSolidComponents const& after = read->GetComponents();
        EXPECT_EQ(c.seams, Seams(after));
        for (std::uint32_t i = 0; i < after.GetNumberVertices(); ++i) {
            double nearest = DBL_MAX;
            for (std::uint32_t j = 0; j < before.GetNumberVertices(); ++j)
                nearest = std::min(nearest, Distance(after.GetVertex(i), before.GetVertex(j)));
            EXPECT_LE(nearest, 1e-12) << "vertex " << i;
        }
        // Positive: the faces still face out of the solid.
        EXPECT_NEAR(c.volume, Volume(read), 1e-9 * c.volume);
        // The planar caps, which add nothing to the volume, face out too.
        for (auto const& shell : read->GetClosedShells())
            for (QxSpxFaceUse const& use : shell.first->GetFaces()) {
                point p, normal;
                OutwardNormal(after.GetFace(use.first)->p_surface, use.second == shell.second, p, normal);
                double const length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
                if (std::fabs(normal.z) > 0.999 * length)
                    EXPECT_GT(normal.z * (p.z - c.inside.z), 0.0) << "face " << use.first;
            }
    }
}

// A SAT knot list in full: the end knots count one more than written.
std::vector<double> FullKnots(QxStdVector<QxStdPair<double, unsigned int> > const& list)
{
    std::vector<double> knots;
    for (unsigned int i = 0; i < list.size(); ++i) {
        unsigned int const extra = i == 0 || i + 1 == list.size() ? 1 : 0;
        for (unsigned int k = 0; k < list[i].second + extra; ++k)
            knots.push_back(list[i].first);
    }
    return knots;
}

// The B-spline basis values of the given degree at t (Cox-de Boor), one per
// control point; the last span is closed at its upper end.
std::vector<double> Basis(std::vector<double> const& knots, unsigned int degree, double t)
{
    std::size_t const count = knots.size() - degree - 1;
    std::vector<double> n(knots.size() - 1, 0.0);
    for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
        bool const last = knots[i] < knots[i + 1] && knots[i + 1] == knots.back() && t == knots.back();
        n[i] = (knots[i] <= t && t < knots[i + 1]) || last ? 1.0 : 0.0;
    }
    for (unsigned int p = 1; p <= degree; ++p)
        for (std::size_t i = 0; i + p + 1 < knots.size(); ++i) {
            double v = 0.0;
            if (knots[i + p] > knots[i])
                v += (t - knots[i]) / (knots[i + p] - knots[i]) * n[i];
            if (knots[i + p + 1] > knots[i + 1])
                v += (knots[i + p + 1] - t) / (knots[i + p + 1] - knots[i + 1]) * n[i + 1];
            n[i] = v;
        }
    n.resize(count);
    return n;
}

// A point of a written B-spline curve of dimension 2 or 3 (z = 0 for 2).
point CurvePoint(QxSatBSplineCurve const& c, double t)
{
    std::vector<double> const knots = FullKnots(c.m_knots);
    std::vector<double> const n = Basis(knots, c.m_degree, t);
    std::size_t const stride = c.m_dimension + (c.m_rational ? 1 : 0);
    double sum[3] = {0, 0, 0}, weights = 0.0;
    for (std::size_t i = 0; i < n.size(); ++i) {
        double const w = c.m_rational ? c.m_controlValues[i * stride + c.m_dimension] : 1.0;
        for (unsigned int k = 0; k < c.m_dimension; ++k)
            sum[k] += n[i] * w * c.m_controlValues[i * stride + k];
        weights += n[i] * w;
    }
    return neutral_test::P(sum[0] / weights, sum[1] / weights, sum[2] / weights);
}

// Whether t lies in the knot range, give or take rounding.
bool InRange(std::vector<double> const& knots, double t)
{
    double const slack = 1e-12 * (knots.back() - knots.front());
    return t >= knots.front() - slack && t <= knots.back() + slack;
}

// A point of a written B-spline surface; a parameter rounded a hair beyond
// the range is taken at its end.
point SurfacePoint(QxSatBSplineSurface const& s, double u, double v)
{
    std::vector<double> const ku = FullKnots(s.m_knotsU), kv = FullKnots(s.m_knotsV);
    EXPECT_TRUE(InRange(ku, u) && InRange(kv, v)) << u << ", " << v;
    u = std::min(std::max(u, ku.front()), ku.back());
    v = std::min(std::max(v, kv.front()), kv.back());
    std::vector<double> const nu = Basis(ku, s.m_degreeU, u);
    std::vector<double> const nv = Basis(kv, s.m_degreeV, v);
    std::size_t const stride = s.m_rational ? 4 : 3;
    double sum[3] = {0, 0, 0}, weights = 0.0;
    for (std::size_t j = 0; j < nv.size(); ++j)
        for (std::size_t i = 0; i < nu.size(); ++i) {
            std::size_t const at = (j * nu.size() + i) * stride;
            double const w = s.m_rational ? s.m_controlValues[at + 3] : 1.0;
            double const f = nu[i] * nv[j] * w;
            for (int k = 0; k < 3; ++k)
                sum[k] += f * s.m_controlValues[at + k];
            weights += f;
        }
    return neutral_test::P(sum[0] / weights, sum[1] / weights, sum[2] / weights);
}

// The distance from p to the curve: the nearest of many samples, refined by
// narrowing the bracket around it.
double DistanceToCurve(QxSatBSplineCurve const& c, point const& p)
{
    std::vector<double> const knots = FullKnots(c.m_knots);
    double const t0 = knots.front(), t1 = knots.back();
    int const samples = 400;
    int best = 0;
    double nearest = DBL_MAX;
    for (int i = 0; i <= samples; ++i) {
        double const d = Distance(CurvePoint(c, t0 + (t1 - t0) * i / samples), p);
        if (d < nearest)
            nearest = d, best = i;
    }
    double lo = t0 + (t1 - t0) * std::max(0, best - 1) / samples;
    double hi = t0 + (t1 - t0) * std::min(samples, best + 1) / samples;
    for (int k = 0; k < 100; ++k) {
        double const a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        if (Distance(CurvePoint(c, a), p) < Distance(CurvePoint(c, b), p))
            hi = b;
        else
            lo = a;
    }
    return std::min(nearest, Distance(CurvePoint(c, 0.5 * (lo + hi)), p));
}

// The B-spline data of a written spline surface.
QxSatBSplineSurface const* SplineData(QxSatSurfaceBase const* s)
{
    if (!s || !s->CanSafelyCastToType(QX_SAT_SURFACE_SPLINE))
        return nullptr;
    QxSatSubtype const* sub = static_cast<QxSatSurfaceSpline const*>(s)->m_subtype;
    if (!sub || !sub->CanSafelyCastToType(QX_SAT_SUBTYPE_SPLSUR))
        return nullptr;
    return static_cast<QxSatSubtypeSplsur const*>(sub)->m_approxSurface.get();
}

TEST_F(SatClosedBodies, EveryPcurveOnItsWrittenSurfaceLiesOnItsEdge)
{
    WholeSurfaces const closed;
    QxSpxSphere const& sphere = closed.sphere;
    QxSpxTorus const& torus = closed.torus;
    QxSpxStack workspace;
    double const corners[4][4] = {{0, 0, 0, -DBL_MAX}, {0, 2, 0, -DBL_MAX}, {3, 0, 0, -DBL_MAX}, {3, 2, 1, -DBL_MAX}};
    QxStdAutoPtr<QxSpxSurface> patch(neutral_test::NewBilinearSurface(workspace(), corners));
    struct Case {
        char const* name;
        QxSpxBrep* brep;
        int coedges;
    } const cases[] = {
        {"cylinder", NewCappedCylinder(), 6},
        // The apex is a lone vertex use, which has no coedge.
        {"cone", NewCappedCone(), 4},
        {"sphere", NewWhole(workspace, sphere), 2},
        {"torus", NewWhole(workspace, torus), 4},
        {"patch", NewWhole(workspace, *patch), 4},
    };
    for (Case const& c : cases) {
        QxStdAutoPtr<QxSpxBrep> brep(c.brep);
        SCOPED_TRACE(c.name);
        std::string text;
        ASSERT_EQ(1000, sattr::WriteSat({brep.get()}, {}, {}, text));
        QxSatFile file;
        ASSERT_EQ(1000, sattest::ReadText(text, file)) << text;
        int pcurves = 0;
        for (unsigned int n = 0; n < file.GetNumberEntities(); ++n) {
            QxSatEntityCoedge const* coedge = QxSatEntityCoedge::Get(file, static_cast<int>(n));
            if (!coedge || coedge->GetType() != QX_SAT_ENTITY_COEDGE)
                continue;
            QxSatEntityPcurve const* pcurve = QxSatEntityPcurve::Get(file, coedge->m_pcurve);
            ASSERT_TRUE(pcurve && pcurve->GetType() == QX_SAT_ENTITY_PCURVE);
            QxSatSubtype const* parcur = pcurve->m_definition.m_parCur;
            ASSERT_TRUE(parcur && parcur->CanSafelyCastToType(QX_SAT_SUBTYPE_EXP_PARCUR));
            QxSatSubtypeExpParcur const* exppc = static_cast<QxSatSubtypeExpParcur const*>(parcur);
            QxSatBSplineSurface const* surface = SplineData(exppc->m_surface.get());
            ASSERT_NE(nullptr, surface);
            QxSatEntityEdge const* edge = QxSatEntityEdge::Get(file, coedge->m_edge);
            ASSERT_TRUE(edge && edge->GetType() == QX_SAT_ENTITY_EDGE);
            QxSatEntityIntcurve const* curve = QxSatEntityIntcurve::Get(file, edge->m_curve);
            ASSERT_TRUE(curve && curve->GetType() == QX_SAT_ENTITY_INTCURVE);
            QxSatSubtype const* intcur = curve->m_curve.m_subtype;
            ASSERT_TRUE(intcur && intcur->CanSafelyCastToType(QX_SAT_SUBTYPE_INTCUR));
            QxSatBSplineCurve const& space = *static_cast<QxSatSubtypeIntcur const*>(intcur)->m_approxCurve;
            QxSatBSplineCurve const& plane = *exppc->m_bsplineCurve;
            ASSERT_EQ(2u, plane.m_dimension);
            std::vector<double> const knots = FullKnots(plane.m_knots);
            for (int i = 0; i <= 20; ++i) {
                double const t = knots.front() + (knots.back() - knots.front()) * i / 20;
                point const uv = CurvePoint(plane, t);
                EXPECT_LE(DistanceToCurve(space, SurfacePoint(*surface, uv.x, uv.y)), exppc->m_fitTolerance)
                    << "pcurve " << coedge->m_pcurve << " at " << t << " (" << uv.x << ", " << uv.y << ")";
            }
            ++pcurves;
        }
        EXPECT_EQ(c.coedges, pcurves);
    }
}

} // namespace
