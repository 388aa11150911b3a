// The ray tracer without its grid: every ray meets every face of every
// target. B-rep faces answer through the topology solver's ray query,
// polygon faces through a fan of triangles per loop.

#include "GkRayTracer.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkPoly.h"
#include "GkSolutionArray.h"
#include "GkTopologySolver.h"
#include "gkos_error.h"

#include <cmath>

namespace {

long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkRayTracer", line, (unsigned short const*)0);
    return status;
}

// Distance along the ray to the triangle, or a negative value for a miss.
double my_ray_triangle(GkVector3d const& start, GkVector3d const& direction, GkVector3d const& a,
                       GkVector3d const& b, GkVector3d const& c)
{
    GkVector3d const e1 = b - a;
    GkVector3d const e2 = c - a;
    GkVector3d const p = direction * e2;
    double const det = e1.Dot(p);
    if (std::fabs(det) < 1e-300)
        return -1.0;
    GkVector3d const s = start - a;
    double const u = s.Dot(p) / det;
    if (u < -1e-12 || u > 1.0 + 1e-12)
        return -1.0;
    GkVector3d const q = s * e1;
    double const v = direction.Dot(q) / det;
    if (v < -1e-12 || u + v > 1.0 + 1e-12)
        return -1.0;
    return e2.Dot(q) / det;
}

} // namespace

GkRayTracer::GkRayTracer(GkContext const& context, GkTA<GkBrep*> const& breps, GkTA<GkPolyBrep*> const& polyBreps)
    : m_sBreps(context), m_sPolyBreps(context)
{
    m_sBreps.Append(breps);
    m_sPolyBreps.Append(polyBreps);
}

GkRayTracer::~GkRayTracer() {}

long GkRayTracer::CreateRayTracer(GkContext const& context, GkTA<GkBrep*> const& breps,
                                  GkTA<GkPolyBrep*> const& polyBreps, GkVector3d const&, int, GkRayTracer*& tracer)
{
    tracer = nullptr;
    GkExtent3d box;
    for (unsigned long i = 0; i < breps.GetSize(); ++i) {
        if (!breps[i])
            return my_report(1006, __LINE__);
        GkExtent3d one;
        long const status = breps[i]->CalculateBoundingBox(one, 0);
        if (status != 1000)
            return my_report(status, __LINE__);
        box.Union(one, box);
    }
    for (unsigned long i = 0; i < polyBreps.GetSize(); ++i) {
        if (!polyBreps[i])
            return my_report(1006, __LINE__);
        GkExtent3d one;
        long const status = polyBreps[i]->CalculateBoundingBox(one);
        if (status != 1000)
            return my_report(status, __LINE__);
        box.Union(one, box);
    }
    GkRayTracer* made = new (context) GkRayTracer(context, breps, polyBreps);
    if (!made)
        return my_report(1006, __LINE__);
    if (box.GetMin().x <= box.GetMax().x) {
        GkVector3d const grow = 0.01 * box.GetSize().Length() * GkVector3d(1.0, 1.0, 1.0);
        made->m_sBox = box;
        made->m_sBox.Union(GkExtent3d(box.GetMin() - grow, box.GetMax() + grow), made->m_sBox);
    }
    tracer = made;
    return 1000;
}

long GkRayTracer::FireRay(GkVector3d const& start, GkVector3d const& direction, double maxDistance, int& hit,
                          GkSolution& solution, GkSolutionArray& scratch) const
{
    hit = 0;
    double best = maxDistance;
    for (unsigned long i = 0; i < m_sBreps.GetSize(); ++i) {
        GkBrep const* brep = m_sBreps[i];
        scratch.ReSet();
        long const status =
            GkTopologySolver::BrepPointSolve(brep, start, 8, 1, brep->GetTolerance(), 1e20, &direction, scratch);
        if (status != 1000)
            return my_report(status, __LINE__);
        for (unsigned long k = 0; k < scratch.GetSize(); ++k) {
            double const d = scratch.GetAt(k).m_sStart.m_dValue;
            if (d >= 0.0 && d < best) {
                best = d;
                hit = 1;
            }
        }
    }
    GkContext const& context = *GetContext();
    GkTA<GkPolyFace*> faces(context);
    GkTA<GkPolyLoop*> loops(context);
    GkTA<GkPolyEdge*> edges(context);
    for (unsigned long i = 0; i < m_sPolyBreps.GetSize(); ++i) {
        faces.ReSet();
        m_sPolyBreps[i]->GetPolyFaces(faces);
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            faces[f]->GetPolyLoops(loops);
            for (unsigned long l = 0; l < loops.GetSize(); ++l) {
                loops[l]->GetPolyEdges(edges);
                for (unsigned long e = 1; e + 1 < edges.GetSize(); ++e) {
                    double const d = my_ray_triangle(start, direction, edges[0]->GetStartPoint(),
                                                     edges[e]->GetStartPoint(), edges[e + 1]->GetStartPoint());
                    if (d >= 0.0 && d < best) {
                        best = d;
                        hit = 1;
                    }
                }
            }
        }
    }
    if (hit) {
        GkVector3d const point = start + best * direction;
        solution = GkSolution();
        solution.m_lNumParameters = 6;
        solution.m_sStart.m_dValue = best;
        solution.m_sStart.m_dParameters[3] = point.x;
        solution.m_sStart.m_dParameters[4] = point.y;
        solution.m_sStart.m_dParameters[5] = point.z;
    }
    return 1000;
}
