/*
 * Keeps a record of what a point lies on: a class code, an untyped object pointer, curve or
 * surface parameters and a deviation. The class code decides which type the pointer is cast to, so
 * the two have to be set together throughout. A record can be filled from an intersection result,
 * have its parameters solved from a 3D point, and be weighed against another record so that the
 * more specific one survives. Merging then turns the classification into real topology, after
 * which the record names a vertex. Status 1000 means success throughout.
 */
#include "GkPointClass.h"

#include "GkBrep.h"
#include "GkCurve.h"
#include "GkRegion.h"
#include "GkTArray.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkObject.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "gkos_error.h"
#include "GkVertexInternal.h"

#include <cstdio>

// Only vertex, edge and face classes carry a tolerance here. Every other class, and a null object,
// yields 0.0, so a zero result does not tell those cases apart.
double GkPointClass::GetTolerance() const
{
    switch (m_lPointClass) {
    case GK_POINT_ON_VERTEX:
        return m_pObject ? static_cast<const GkVertex*>(m_pObject)->GetTolerance() : 0.0;
    case GK_POINT_ON_EDGE:
        return m_pObject ? static_cast<const GkEdge*>(m_pObject)->GetTolerance() : 0.0;
    case GK_POINT_ON_FACE:
        return m_pObject ? static_cast<const GkFace*>(m_pObject)->GetTolerance() : 0.0;
    default:
        return 0.0;
    }
}

// Solves the parameters and deviation for the object already stored, so class and object must be
// set first. Classes other than edge and face return 1000 with nothing changed. On any failure the
// old parameters and deviation stay, because members are written only after a successful solve.
long GkPointClass::ComputePointParameters(const GkVector3d& point)
{
    if (m_lPointClass == GK_POINT_ON_EDGE) {
        const GkEdge* edge = static_cast<const GkEdge*>(m_pObject);
        const GkCurve* curve = edge ? edge->GetCurve() : nullptr;
        if (curve == nullptr) {
            GK_REPORT(1006);
            return 1006;
        }
        int found = 0;
        double t = 0.0;
        double distance = 0.0;
        // The search passes 100 times the edge tolerance, so an edge tolerance of 0.001 gives 0.1.
        // A point farther off than the edge's own tolerance can therefore still get a parameter,
        // and m_dDeviation records how far off it was.
        long status = curve->DropPoint(edge->GetInterval(), point, nullptr, 100.0 * edge->GetTolerance(), nullptr,
                                       found, t, distance);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // A miss is an ordinary outcome, so 1001 is returned without being reported, unlike a
        // failing solver status.
        if (!found)
            return 1001;
        m_dDeviation = distance;
        m_dTParam = t;
        return 1000;
    }
    if (m_lPointClass == GK_POINT_ON_FACE) {
        const GkFace* face = static_cast<const GkFace*>(m_pObject);
        const GkSurface* surface = face ? face->GetSurface() : nullptr;
        if (surface == nullptr) {
            GK_REPORT(1006);
            return 1006;
        }
        GkSolution buffer[16];
        GkSolutionArray solutions(16, buffer);
        const double tolerance = face->GetTolerance();
        long status = surface->GlobalPointSolve(face->GetUVDomain(), 0, point, tolerance, nullptr, 0, solutions);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // Exactly one solution is accepted. None or several at the face tolerance leads to a
        // second solve at 100 times that value, and if that is not unique either, the result is
        // 1001 with no report.
        if (solutions.GetSize() != 1) {
            // The array is reused, so it is reset first; otherwise results of the first solve
            // could count towards the size check below.
            solutions.ReSet();
            status = surface->GlobalPointSolve(face->GetUVDomain(), 0, point, 100.0 * tolerance, nullptr, 0,
                                               solutions);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (solutions.GetSize() != 1)
                return 1001;
        }
        // The first two values of the solution are taken as u and v, and its m_dValue as the
        // deviation.
        const GkSolutionEnd& end = solutions[0].m_sStart;
        m_sUVParam.Set(end[0], end[1]);
        m_dDeviation = end.m_dValue;
        return 1000;
    }
    return 1000;
}

// Picks the more specific record, ranked unknown, region, face, edge, vertex. On equal rank this
// record wins, except for two different vertices. For example, a face record combined with an edge
// record gives the edge, in either call order. Neither input is modified.
GkPointClass GkPointClass::Combine(const GkPointClass& other) const
{
    const GkPointClassType code = other.m_lPointClass;
    switch (m_lPointClass) {
    case GK_POINT_UNKNOWN:
        return other;
    case GK_POINT_IN_REGION:
        return code == GK_POINT_ON_FACE || code == GK_POINT_ON_EDGE || code == GK_POINT_ON_VERTEX ? other : *this;
    case GK_POINT_ON_FACE:
        return code == GK_POINT_ON_EDGE || code == GK_POINT_ON_VERTEX ? other : *this;
    case GK_POINT_ON_EDGE:
        return code == GK_POINT_ON_VERTEX ? other : *this;
    case GK_POINT_ON_VERTEX:
        // Two vertices claim the point: the nearer one, this one on a tie.
        if (code == GK_POINT_ON_VERTEX && other.m_pObject != m_pObject && m_dDeviation > other.m_dDeviation)
            return other;
        return *this;
    // Point, curve and surface classes have no rank here: as this record they are reported and
    // returned unchanged.
    default:
        GK_REPORT(1001);
        return *this;
    }
}

void GkPointClass::Dump() const
{
    char line[256];
    switch (m_lPointClass) {
    case GK_POINT_UNKNOWN:
        // Fixed text is written directly and the function returns, since the shared write at the
        // end would send a buffer that was never filled.
        gkos_WriteBuffer("       Unknown Point Classification\n");
        return;
    case GK_POINT_IN_REGION:
        gkos_WriteBuffer("        In Region - \n");
        return;
    case GK_POINT_ON_FACE:
        std::snprintf(line, sizeof line, "        On Face - , UV = %16.16lf,%16.16lf, Dev = %16.16lf\n", m_sUVParam.x,
                      m_sUVParam.y, m_dDeviation);
        break;
    case GK_POINT_ON_EDGE:
        std::snprintf(line, sizeof line, "        On Edge - , T = %16.16lf, Dev = %16.16lf\n", m_dTParam, m_dDeviation);
        break;
    case GK_POINT_ON_VERTEX:
        std::snprintf(line, sizeof line, "        On Vertex - , Dev = %16.16lf\n", m_dDeviation);
        break;
    case GK_POINT_ON_POINT:
        std::snprintf(line, sizeof line, "        On Point - , Dev = %16.16lf\n", m_dDeviation);
        break;
    case GK_POINT_ON_CURVE:
        std::snprintf(line, sizeof line, "        On Curve - , T = %16.16lf, Dev = %16.16lf\n", m_dTParam,
                      m_dDeviation);
        break;
    case GK_POINT_ON_SURFACE:
        std::snprintf(line, sizeof line, "        On Surface - , UV = %16.16lf,%16.16lf, Dev =%16.16lf\n",
                      m_sUVParam.x, m_sUVParam.y, m_dDeviation);
        break;
    default:
        GK_REPORT(1001);
        return;
    }
    gkos_WriteBuffer(line);
}

// Draws only edge, vertex and curve classes; a face or region record draws nothing, even with an
// object set.
void GkPointClass::Draw() const
{
    if (m_pObject == nullptr)
        return;
    switch (m_lPointClass) {
    case GK_POINT_ON_EDGE: {
        const GkEdge* edge = static_cast<const GkEdge*>(m_pObject);
        edge->Draw();
        if (edge->GetCurve())
            edge->GetCurve()->DrawAt(m_dTParam, 0);
        break;
    }
    case GK_POINT_ON_VERTEX:
        static_cast<const GkVertex*>(m_pObject)->Draw();
        break;
    case GK_POINT_ON_CURVE: {
        const GkCurve* curve = static_cast<const GkCurve*>(m_pObject);
        curve->DrawWDeriv(curve->GetNaturalInterval(), 0);
        curve->DrawAt(m_dTParam, 0);
        break;
    }
    default:
        break;
    }
}

// The index is the position in the solution end where this object's parameters begin. An edge
// reads one value and a face two in a row, so a face with index 2 takes u from end[2] and v from
// end[3]. A null object gets type 0 and falls to the error branch, which leaves the record
// untouched.
long GkPointClass::LoadFromIntersection(GkObject* object, const GkSolutionEnd& end, unsigned long index)
{
    long type = object ? object->GetType() : 0;
    switch (type) {
    case 16016: // edge
        m_lPointClass = GK_POINT_ON_EDGE;
        m_pObject = object;
        m_dDeviation = end.m_dValue;
        m_dTParam = end[index];
        return 1000;
    case 16021: // vertex: its parameters mean nothing here
        m_lPointClass = GK_POINT_ON_VERTEX;
        m_pObject = object;
        m_dDeviation = end.m_dValue;
        return 1000;
    case 16002: // face
        m_lPointClass = GK_POINT_ON_FACE;
        m_pObject = object;
        m_dDeviation = end.m_dValue;
        m_sUVParam.Set(end[index], end[index + 1]);
        return 1000;
    default:
        GK_REPORT(1001);
        return 1001;
    }
}

namespace {

// Raises only: a vertex never loses tolerance through a merge.
long my_raise_vertex_tolerance(GkVertex* vertex, double tolerance)
{
    long status = vertex->SetTolerance(tolerance, 1);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

void my_widen_to_point(const GkVector3d& point, const GkVertex* vertex, double& tolerance)
{
    double d = point.DistanceBetween(vertex->GetPoint());
    if (d > tolerance / 2.0)
        tolerance = 2.0 * d;
}

// After a vertex was made for the class (status of the making): the class
// names it, and its tolerance is raised to the larger of the two given.
long my_become_new_vertex(GkPointClass& pc, long status, GkVertex* vertex, GkTA<GkVertex*>* newVertices,
                          double tolerance, double floor)
{
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (newVertices)
        newVertices->Add(vertex);
    // Class and object change only once the vertex exists, and before the tolerance is raised. If
    // raising fails, the record and the list already name the new vertex although an error is
    // returned.
    pc.m_lPointClass = GK_POINT_ON_VERTEX;
    pc.m_pObject = vertex;
    return my_raise_vertex_tolerance(vertex, tolerance > floor ? tolerance : floor);
}

} // namespace

// Tolerance is passed by value, so widening it below never reaches the caller. Both output lists
// are optional and are appended to, not cleared.
long GkPointClass::Merge(GkVector3d point, double tolerance, GkTA<GkEdge*>* newEdges, GkTA<GkVertex*>* newVertices)
{
    // A null object is treated as unknown and ends in the error branch, so the casts in the other
    // cases can rely on a non-null pointer.
    switch (m_pObject ? m_lPointClass : GK_POINT_UNKNOWN) {
    case GK_POINT_ON_VERTEX: {
        GkVertex* vertex = static_cast<GkVertex*>(m_pObject);
        my_widen_to_point(point, vertex, tolerance);
        if (tolerance > vertex->GetTolerance())
            return my_raise_vertex_tolerance(vertex, tolerance);
        return 1000;
    }
    case GK_POINT_ON_EDGE: {
        GkEdge* edge = static_cast<GkEdge*>(m_pObject);
        GkBrep* brep = edge->GetBrep();
        GkEdge* first = nullptr;
        GkEdge* second = nullptr;
        GkVertex* vertex = nullptr;
        long status = brep ? brep->MakeVertexSplitEdge(edge, m_dTParam, first, second, vertex) : 1006;
        // A failed split that still hands back a vertex counts as success, and nothing is added to
        // the lists since nothing new was made. Without a brep the vertex stays null, so the
        // caller sees 1001 rather than 1006.
        if (status != 1000) {
            if (vertex == nullptr) {
                GK_REPORT(1001);
                return 1001;
            }
            // The split point already is a vertex of the edge.
            m_lPointClass = GK_POINT_ON_VERTEX;
            m_pObject = vertex;
            return 1000;
        }
        if (newEdges) {
            newEdges->Add(first);
            newEdges->Add(second);
        }
        if (newVertices)
            newVertices->Add(vertex);
        m_lPointClass = GK_POINT_ON_VERTEX;
        m_pObject = vertex;
        my_widen_to_point(point, vertex, tolerance);
        status = my_raise_vertex_tolerance(vertex, tolerance > edge->GetTolerance() ? tolerance : edge->GetTolerance());
        if (status != 1000)
            return status;
        gkvtx_UpdateToleranceOnce(*vertex);
        return 1000;
    }
    case GK_POINT_ON_FACE: {
        GkFace* face = static_cast<GkFace*>(m_pObject);
        GkBrep* brep = face->GetBrep();
        GkLoop* loop = nullptr;
        GkVertex* vertex = nullptr;
        long status = brep ? brep->MakeVertexLoop(face, point, loop, vertex) : 1006;
        return my_become_new_vertex(*this, status, vertex, newVertices, tolerance, face->GetTolerance());
    }
    case GK_POINT_IN_REGION: {
        GkRegion* region = static_cast<GkRegion*>(m_pObject);
        GkBrep* brep = region->GetBrep();
        GkShell* shell = nullptr;
        GkVertex* vertex = nullptr;
        long status = brep ? brep->MakeShellVertex(region, point, shell, vertex) : 1006;
        // The brep is tested again because arguments are evaluated before the call. The 0.0 is
        // never used as a tolerance, as status 1006 makes the helper return first.
        return my_become_new_vertex(*this, status, vertex, newVertices, tolerance, brep ? brep->GetTolerance() : 0.0);
    }
    default:
        GK_REPORT(1001);
        return 1001;
    }
}
