#include "GkTopologySolver.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkShape.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>

// The ray query (operation 8) intersects the half-line with each face's
// surface by Newton steps from a grid of seeds, and keeps a hit when its UV
// point lies inside the polygon of the face's vertex UV points (outside its
// holes) or within the tolerance of one of its vertices. The other
// operations belong to the full solver.

namespace {

int const kSeeds = 6;

// Solves S(u, v) = P + s d from a seed.
int my_ray_newton(GkSurface const& surface, GkExtent2d const& domain, GkVector3d const& P, GkVector3d const& d,
                  GkVector2d uv, GkVector2d& hit, double& s)
{
    GkVector3d D[4];
    if (surface.Evaluate(uv, 1, 1, 1, 1, 0, D) != 1000)
        return 0;
    s = (D[0] - P).Dot(d);
    GkVector2d const lo = domain.GetMin();
    GkVector2d const hi = domain.GetMax();
    double const slackU = 1e-9 * (hi.x - lo.x + 1.0);
    double const slackV = 1e-9 * (hi.y - lo.y + 1.0);
    for (int iteration = 0; iteration < 40; ++iteration) {
        GkVector3d const F = D[0] - (P + s * d);
        double const scale = 1.0 + D[0].GetMaxDimension();
        if (F.Length() < 1e-11 * scale) {
            if (uv.x < lo.x - slackU || uv.x > hi.x + slackU || uv.y < lo.y - slackV || uv.y > hi.y + slackV)
                return 0;
            hit = uv;
            return 1;
        }
        GkVector3d const a = D[2]; // d/du
        GkVector3d const b = D[1]; // d/dv
        GkVector3d const c = -1.0 * d;
        GkVector3d const bc = b * c;
        double const det = a.Dot(bc);
        if (std::fabs(det) < 1e-300)
            return 0;
        GkVector3d const r = -1.0 * F;
        double const du = r.Dot(bc) / det;
        double const dv = a.Dot(r * c) / det;
        double const ds = a.Dot(b * r) / det;
        uv = GkVector2d(uv.x + du, uv.y + dv);
        s += ds;
        // Far outside the domain nothing sensible is found.
        if (uv.x < lo.x - (hi.x - lo.x) || uv.x > hi.x + (hi.x - lo.x) || uv.y < lo.y - (hi.y - lo.y) ||
            uv.y > hi.y + (hi.y - lo.y))
            return 0;
        if (surface.Evaluate(uv, 1, 1, 1, 1, 0, D) != 1000)
            return 0;
    }
    return 0;
}

// The UV point of a vertexuse: from its trim curves, else by projecting the
// vertex onto the surface.
int my_vertexuse_uv(GkVertexuse const* use, GkSurface const& surface, GkExtent2d const& domain, GkVector2d& uv)
{
    if (use->ComputeUVPoint(uv) == 1000)
        return 1;
    GkVertex* vertex = use->GetVertex();
    if (!vertex)
        return 0;
    GkVector3d const X = vertex->GetPoint();
    GkVector2d const lo = domain.GetMin();
    GkVector2d const hi = domain.GetMax();
    double best = 1e300;
    for (int i = 0; i <= kSeeds; ++i) {
        for (int j = 0; j <= kSeeds; ++j) {
            GkVector2d p(lo.x + (hi.x - lo.x) * i / kSeeds, lo.y + (hi.y - lo.y) * j / kSeeds);
            GkVector3d q;
            if (surface.EvaluatePoint(p, q) == 1000 && (q - X).Length() < best) {
                best = (q - X).Length();
                uv = p;
            }
        }
    }
    for (int iteration = 0; iteration < 40; ++iteration) {
        GkVector3d D[4];
        if (surface.Evaluate(uv, 1, 1, 1, 1, 0, D) != 1000)
            return 0;
        GkVector3d const r = X - D[0];
        double const a11 = D[2].Dot(D[2]);
        double const a12 = D[2].Dot(D[1]);
        double const a22 = D[1].Dot(D[1]);
        double const b1 = D[2].Dot(r);
        double const b2 = D[1].Dot(r);
        double const det = a11 * a22 - a12 * a12;
        if (std::fabs(det) < 1e-300)
            break;
        double const du = (b1 * a22 - b2 * a12) / det;
        double const dv = (a11 * b2 - a12 * b1) / det;
        uv = GkVector2d(uv.x + du, uv.y + dv);
        if (std::fabs(du) + std::fabs(dv) < 1e-14 * (1.0 + std::fabs(uv.x) + std::fabs(uv.y)))
            break;
    }
    return 1;
}

int my_in_polygon(GkTA<GkVector2d> const& polygon, GkVector2d const& p)
{
    int inside = 0;
    unsigned long const n = polygon.GetSize();
    for (unsigned long i = 0, j = n - 1; i < n; j = i++) {
        GkVector2d const a = polygon[i];
        GkVector2d const b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Whether the face keeps a hit at this UV point and model point.
int my_face_keeps(GkFace const* face, GkSurface const& surface, GkExtent2d const& domain, GkVector2d const& uv,
                  GkVector3d const& point, double tolerance, GkContext const& context)
{
    GkFaceuse* upward = face->GetUpwardFaceuse();
    if (!upward)
        return 0;
    GkTA<GkLoopuse*> loopuses(context);
    upward->GetLoopuses(loopuses);
    GkTA<GkVertexuse*> uses(context);
    GkTA<GkVector2d> polygon(context);
    int inOuter = 0;
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        loopuses[i]->GetVertexuses(uses);
        polygon.ReSet();
        for (unsigned long k = 0; k < uses.GetSize(); ++k) {
            GkVertex* vertex = uses[k]->GetVertex();
            if (vertex && (vertex->GetPoint() - point).Length() <= tolerance + vertex->GetTolerance())
                return 1;
            GkVector2d corner;
            if (my_vertexuse_uv(uses[k], surface, domain, corner))
                polygon.Add(corner);
        }
        if (polygon.GetSize() < 3)
            continue;
        int const inside = my_in_polygon(polygon, uv);
        if (i == 0)
            inOuter = inside;
        else if (inside)
            return 0;
    }
    return inOuter;
}

void my_ray_faces(GkTA<GkFace*> const& faces, GkVector3d const& point, GkVector3d const& direction, double tolerance,
                  double limit, GkContext const& context, GkSolutionArray& solutions)
{
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace* face = faces[f];
        GkSurface* surface = face->GetSurfacePointer();
        if (!surface)
            continue;
        GkExtent2d domain = face->GetUVDomain();
        if (domain.GetMin().x > domain.GetMax().x || domain.GetMin().y > domain.GetMax().y)
            domain = surface->GetNaturalUVDomain();
        GkVector2d const lo = domain.GetMin();
        GkVector2d const hi = domain.GetMax();
        GkTA<GkVector2d> found(context);
        GkTA<double> distances(context);
        for (int i = 0; i < kSeeds; ++i) {
            for (int j = 0; j < kSeeds; ++j) {
                GkVector2d seed(lo.x + (hi.x - lo.x) * (i + 0.5) / kSeeds, lo.y + (hi.y - lo.y) * (j + 0.5) / kSeeds);
                GkVector2d uv;
                double s = 0.0;
                if (!my_ray_newton(*surface, domain, point, direction, seed, uv, s))
                    continue;
                if (s < -tolerance || s > limit)
                    continue;
                int seen = 0;
                for (unsigned long k = 0; k < found.GetSize() && !seen; ++k)
                    seen = std::fabs(distances[k] - s) <= tolerance;
                if (seen)
                    continue;
                GkVector3d hitPoint = point + s * direction;
                if (!my_face_keeps(face, *surface, domain, uv, hitPoint, tolerance, context))
                    continue;
                found.Add(uv);
                distances.Add(s);
                GkSolution solution;
                solution.m_lType = GK_ST_SINGLE_VALUE;
                solution.m_lNumParameters = 2;
                solution.m_sStart.m_dValue = s;
                solution.m_sStart[0] = uv.x;
                solution.m_sStart[1] = uv.y;
                solution.m_sEnd = solution.m_sStart;
                solution.m_lNumObjects = 1;
                solution.m_pObjects[0] = face;
                solutions.Add(solution);
            }
        }
    }
    // Nearest first.
    unsigned long const n = solutions.GetSize();
    for (unsigned long i = 1; i < n; ++i) {
        GkSolution const held = solutions.GetAt(i);
        unsigned long j = i;
        while (j > 0 && solutions.GetAt(j - 1).m_sStart.m_dValue > held.m_sStart.m_dValue) {
            solutions.SetAt(j, solutions.GetAt(j - 1));
            --j;
        }
        solutions.SetAt(j, held);
    }
}

long my_unit_direction(GkVector3d const* direction, GkVector3d& unit)
{
    if (!direction) {
        GK_REPORT(1006);
        return 1006;
    }
    double const length = direction->Length();
    if (!(length * length >= 1e-24)) {
        GK_REPORT(1007);
        return 1007;
    }
    unit = (1.0 / length) * *direction;
    return 1000;
}

} // namespace

long GkTopologySolver::BrepPointSolve(GkBrep const* brep, GkVector3d const& point, GkSolverOperationType operation,
                                      GkSolutionRequestedType, double tolerance, double bestAnswer,
                                      GkVector3d const* direction, GkSolutionArray& solutions)
{
    if (!brep) {
        GK_REPORT(1006);
        return 1006;
    }
    if (brep->GetEditInProgress()) {
        GK_REPORT(1001);
        return 1001;
    }
    solutions.ReSet();
    if (operation != 8) {
        GK_REPORT(1007);
        return 1007;
    }
    GkVector3d unit;
    long status = my_unit_direction(direction, unit);
    if (status != 1000)
        return status;
    GkContext const& context = *brep->GetContext();
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    my_ray_faces(faces, point, unit, tolerance, bestAnswer > 0.0 ? bestAnswer : 1e20, context, solutions);
    return 1000;
}

long GkTopologySolver::ShapePointSolve(GkShape const* shape, GkVector3d const& point, GkSolverOperationType operation,
                                       GkSolutionRequestedType, double tolerance, double bestAnswer,
                                       GkVector3d const* direction, GkSolutionArray& solutions)
{
    if (!shape) {
        GK_REPORT(1006);
        return 1006;
    }
    solutions.ReSet();
    if (operation != 8) {
        GK_REPORT(1007);
        return 1007;
    }
    GkTA<GkEdge*> edges(0, nullptr, 0);
    shape->GetEdges(edges);
    if (edges.GetSize() == 0) {
        GK_REPORT(1001);
        return 1001;
    }
    GkVector3d unit;
    long status = my_unit_direction(direction, unit);
    if (status != 1000)
        return status;
    GkTA<GkFace*> faces(0, nullptr, 0);
    shape->GetFaces(faces);
    GkContext const* context = faces.GetSize() ? faces[0]->GetContext() : nullptr;
    if (!context) {
        GK_REPORT(1001);
        return 1001;
    }
    my_ray_faces(faces, point, unit, tolerance, bestAnswer > 0.0 ? bestAnswer : 1e20, *context, solutions);
    // Only the hits within the tolerance of the nearest.
    unsigned long keep = 0;
    while (keep < solutions.GetSize() &&
           solutions.GetAt(keep).m_sStart.m_dValue <= solutions.GetAt(0).m_sStart.m_dValue + tolerance)
        ++keep;
    solutions.SetSize(keep);
    return 1000;
}

long GkTopologySolver::BrepCurveSolve(GkBrep const*, GkCurve const&, GkExtent1d const&, GkSolverOperationType,
                                      GkSolutionRequestedType, double, double, GkVector3d const*, GkSolutionArray&)
{
    GK_REPORT(1001);
    return 1001;
}

long GkTopologySolver::BrepBrepSolve(GkBrep const*, GkBrep const*, GkSolverOperationType, GkSolutionRequestedType,
                                     double, double, GkVector3d const*, GkSolutionArray&)
{
    GK_REPORT(1001);
    return 1001;
}

long GkTopologySolver::ShapeCurveSolve(GkShape const*, GkCurve const&, GkExtent1d const&, GkSolverOperationType,
                                       GkSolutionRequestedType, double, double, GkVector3d const*, GkSolutionArray&)
{
    GK_REPORT(1001);
    return 1001;
}

long GkTopologySolver::ShapeShapeSolve(GkShape const*, GkShape const*, GkSolverOperationType, GkSolutionRequestedType,
                                       double, double, GkVector3d const*, GkSolutionArray&)
{
    GK_REPORT(1001);
    return 1001;
}
