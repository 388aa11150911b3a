// Cutting tools: the plane cutter's imprint and its side classification.

#include "GkCutter.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkPlane.h"
#include "GkRegion.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_math.h"

namespace {

// Splits a brep along a plane, then reports what lies on the side the plane's normal points to.
// MergeIntersection imprints the section curves on the faces and splits wire edges where they
// cross. Classification sorts vertices, edges and faces by side, and counts on that imprint, since
// it judges an edge or face as a whole from one vertex or sample point. Both share the point and
// unit normal set by the constructor. Status 1000 means success; any other status is reported with
// its line number and returned at once.
long my_fail(long status, int line)
{
    gkos_ErrorMessage(status, "GkCutter", line, (unsigned short const*)0);
    return status;
}

// Hides a return, so it ends the calling function. As a macro it passes the line of the failing
// call, which a plain function could not.
#define GKCUT_FAIL(status) return my_fail((status), __LINE__)
// Evaluates the expression once, and the do/while makes it one statement, so it can stand under an
// if without braces.
#define GKCUT_CHECK(expr)                                                                                          \
    do {                                                                                                           \
        long const gkcut_status = (expr);                                                                          \
        if (gkcut_status != 1000)                                                                                  \
            GKCUT_FAIL(gkcut_status);                                                                              \
    } while (0)

// The section curves of one face, deleted when the face is done.
struct SectionCurves {
    GkTA<GkCurve*> curves3d, uvCurves;
    explicit SectionCurves(GkContext const& context) : curves3d(context), uvCurves(context) {}
    ~SectionCurves()
    {
        for (unsigned long i = 0; i < curves3d.GetSize(); ++i)
            delete curves3d[i];
        for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
            delete uvCurves[i];
    }
};

// Marks the edges and faces around a vertex that are not yet marked, and on
// the positive side lists them.
void my_settle_around(GkVertex* vertex, bool positive, GkTA<GkEdge*>& edges, GkTA<GkFace*>& faces)
{
    GkTA<GkEdge*> around(*vertex->GetContext());
    vertex->GetEdges(around);
    for (unsigned long i = 0; i < around.GetSize(); ++i) {
        // The first vertex to reach an edge or face settles its side. The mark also keeps an edge
        // shared by two positive vertices from being listed twice.
        if (around[i]->IsMarked())
            continue;
        around[i]->Mark();
        if (positive)
            edges.Add(around[i]);
    }
    GkTA<GkFace*> faceList(*vertex->GetContext());
    vertex->GetFaces(faceList);
    for (unsigned long i = 0; i < faceList.GetSize(); ++i) {
        if (faceList[i]->IsMarked())
            continue;
        faceList[i]->Mark();
        if (positive)
            faces.Add(faceList[i]);
    }
}

// A planar face lying in the cutting plane has no section to imprint: its
// edges already lie on the plane. Sectioning it would ask for the crossing of
// two coincident planes, which has no curve and is refused.
bool my_lies_in_plane(GkSurface const* surface, GkVector3d const& point, GkVector3d const& normal, double tolerance)
{
    // The type code is tested before the cast to GkPlane below; a surface of another type goes on
    // to be sectioned.
    if (surface->GetType() != 15011)
        return false;
    GkAxis2Placement const* placement = static_cast<GkPlane const*>(surface)->GetPosition();
    GkVector3d const z = placement->GetZAxis();
    // The cross product vanishes for parallel and opposite normals alike, so the face's
    // orientation does not matter. The second test measures the offset along the normal only: with
    // the cutter at the origin and normal (0,0,1), a face origin of (3,4,0.0005) is 0.0005 away
    // and passes at tolerance 0.001.
    return (z * normal).Length() < 1e-6 && gkos_Fabs((placement->GetOrigin() - point).Dot(normal)) <= tolerance;
}

} // namespace

GkCutter::~GkCutter() {}

// The base cutter has no shape to cut with, so this and Classification refuse with 1001 and leave
// their arguments untouched.
long GkCutter::MergeIntersection(GkBrep*, double)
{
    GKCUT_FAIL(1001);
}

long GkCutter::Classification(GkBrep*, double, GkTA<GkFace*>&, GkTA<GkEdge*>&, GkTA<GkVertex*>&)
{
    GKCUT_FAIL(1001);
}

GkPlaneCutter::GkPlaneCutter(const GkVector3d& point, const GkVector3d& normal) : m_sPoint(point), m_sNormal(normal)
{
    // Compares the squared length, so the limit is a length of 1e-12. Written as a negated
    // "greater than", it also catches a NaN normal.
    if (!(m_sNormal.LengthSquared() > 1e-24)) {
        GK_ASSERT(m_sNormal.LengthSquared() > 1e-24);
        return;
    }
    m_sNormal.Unitize();
}

long GkPlaneCutter::MergeIntersection(GkBrep* brep, double tolerance)
{
    if (!brep)
        GKCUT_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    GkTemporaryChangeValue<int> composites(brep->MakeCompositesFlag(), 1);

    // The list is taken once, before any imprint. Faces returned in "made" are not visited by this
    // loop.
    GkTA<GkFace*> faces(context);
    GKCUT_CHECK(brep->GetFaces(faces));
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkSurface* surface = faces[i]->GetSurface();
        if (!surface)
            GKCUT_FAIL(1006);
        if (my_lies_in_plane(surface, m_sPoint, m_sNormal, tolerance))
            continue;
        // Lives for one pass of the loop, so the curves are deleted after the merge has used them,
        // and also when a check returns early.
        SectionCurves section(context);
        GKCUT_CHECK(surface->CreatePlanarSectionCurves(context, faces[i]->GetUVDomain(), m_sPoint, m_sNormal,
                                                       &tolerance, nullptr, &section.curves3d, &section.uvCurves));
        // Runs parallel to curves3d by index. A missing uv curve, or one of another type, becomes
        // a null entry rather than being skipped: with two 3D curves and one uv curve, the second
        // entry is null. The pointers are borrowed from the section, which deletes them.
        GkTA<GkBSplineCurve*> uv(context);
        for (unsigned long k = 0; k < section.curves3d.GetSize(); ++k) {
            GkCurve* c = k < section.uvCurves.GetSize() ? section.uvCurves[k] : nullptr;
            uv.Add(c && c->GetType() == 14033 ? static_cast<GkBSplineCurve*>(c) : nullptr);
        }
        GkTA<GkFace*> made(context);
        GkTA<GkEdge*> edges(context);
        GKCUT_CHECK(brep->MergeCurvesOnSurface(*surface, tolerance, section.curves3d, &uv, made, edges, 0));
    }

    // Fetched after the faces are done, so the list reflects the imprint. Wire edges bound no
    // face, so the loop above cannot have split them.
    GkTA<GkEdge*> edges(context);
    GKCUT_CHECK(brep->GetEdges(edges));
    // Puts the plane in the form normal·x + offset = 0. For point (0,0,5) and normal (0,0,1) the
    // offset is -5.
    double const offset = -m_sPoint.Dot(m_sNormal);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        if (!edge->IsWire())
            continue;
        GkCurve const* curve = edge->GetCurve();
        if (!curve)
            GKCUT_FAIL(1006);
        GkSolution room[8];
        GkSolutionArray crossings(8, room);
        GKCUT_CHECK(curve->GlobalPropertyAnalysis(edge->GetInterval(), GK_CURVE_PROPERTY_PLANE_CROSSING, &offset,
                                                  &m_sNormal, edge->GetTolerance() + tolerance, crossings));
        for (unsigned long k = 0; k < crossings.GetSize(); ++k) {
            double const t = crossings[k].m_sStart[0];
            GkVector3d at;
            // Curve and end vertices are read from the edge again for each crossing, because an
            // earlier split may have moved "edge" on to a later piece.
            GKCUT_CHECK(edge->GetCurve()->EvaluatePoint(t, at));
            GkVertex* start = edge->GetVertex();
            GkVertex* other = start ? edge->GetOtherVertex(start) : nullptr;
            if (!start || !other)
                GKCUT_FAIL(1006);
            // A crossing at an existing end needs no new vertex, and splitting there would leave a
            // sliver edge. With tolerance 0.01 and a vertex tolerance of 0.02, a crossing 0.025
            // from that vertex is skipped.
            if ((at - start->GetPoint()).Length() <= tolerance + start->GetTolerance() ||
                (at - other->GetPoint()).Length() <= tolerance + other->GetTolerance())
                continue;
            GkEdge *first = nullptr, *second = nullptr;
            GkVertex* vertex = nullptr;
            GKCUT_CHECK(brep->MakeVertexSplitEdge(edge, t, first, second, vertex));
            if (vertex)
                GKCUT_CHECK(vertex->SetTolerance(tolerance, 1));
            // Go on with the second piece, where the next crossing is expected to lie. With
            // crossings at 0.3 and 0.7, the split at 0.7 applies to the piece after 0.3.
            if (second)
                edge = second;
        }
    }
    return 1000;
}

// Lists only what lies on the positive side; things on the plane or behind it appear in no list.
// The passes must run in the order vertices, edges, faces, as each handles only what the earlier
// ones left unmarked.
long GkPlaneCutter::Classification(GkBrep* brep, double tolerance, GkTA<GkFace*>& faces, GkTA<GkEdge*>& edges,
                                   GkTA<GkVertex*>& vertices)
{
    // Emptied before the null check, so a refused call does not leave old results behind.
    faces.ReSet();
    edges.ReSet();
    vertices.ReSet();
    if (!brep) {
        GK_ASSERT(brep);
        GKCUT_FAIL(1006);
    }
    GkContext const& context = *brep->GetContext();
    if (brep->GetInfiniteRegion())
        brep->GetInfiniteRegion()->NewMark();

    GkTA<GkVertex*> allVertices(context);
    GKCUT_CHECK(brep->GetVertices(allVertices));
    for (unsigned long i = 0; i < allVertices.GetSize(); ++i) {
        GkVertex* vertex = allVertices[i];
        GkVector3d foot;
        GKCUT_CHECK(gkgu_PointProjectToPlane(vertex->GetPoint(), m_sPoint, m_sNormal, foot));
        GkVector3d const d = vertex->GetPoint() - foot;
        // A vertex on the plane says nothing about its neighbours, so they stay unmarked for the
        // passes below.
        if (d.Length() < tolerance)
            continue;
        bool const positive = d.Dot(m_sNormal) > 0.0;
        if (positive)
            vertices.Add(vertex);
        my_settle_around(vertex, positive, edges, faces);
    }

    GkTA<GkEdge*> allEdges(context);
    GKCUT_CHECK(brep->GetEdges(allEdges));
    for (unsigned long i = 0; i < allEdges.GetSize(); ++i) {
        GkEdge* edge = allEdges[i];
        if (edge->IsMarked())
            continue;
        GkCurve const* curve = edge->GetCurve();
        if (!curve)
            GKCUT_FAIL(1006);
        GkVector3d at, foot;
        // An edge still unmarked has no end off the plane, such as an arc with both ends on it.
        // Once imprinted it does not change sides in between, so one inner point decides.
        GKCUT_CHECK(curve->EvaluatePoint(edge->GetInterval().Evaluate(0.45678), at));
        GKCUT_CHECK(gkgu_PointProjectToPlane(at, m_sPoint, m_sNormal, foot));
        GkVector3d const d = at - foot;
        // Marked before the distance test, so an edge lying in the plane counts as settled though
        // it is not listed.
        edge->Mark();
        if (d.Length() < tolerance)
            continue;
        bool const positive = d.Dot(m_sNormal) > 0.0;
        if (positive)
            edges.Add(edge);
        // Faces still unmarked here touch no vertex off the plane, so they take the side of this
        // edge.
        GkTA<GkFace*> around(context);
        edge->GetFaces(around);
        for (unsigned long k = 0; k < around.GetSize(); ++k) {
            if (around[k]->IsMarked())
                continue;
            around[k]->Mark();
            if (positive)
                faces.Add(around[k]);
        }
    }

    GkTA<GkFace*> allFaces(context);
    GKCUT_CHECK(brep->GetFaces(allFaces));
    for (unsigned long i = 0; i < allFaces.GetSize(); ++i) {
        GkFace* face = allFaces[i];
        if (face->IsMarked())
            continue;
        // What remains are faces whose edges all lie in the plane, such as a dome bounded by one
        // circle. Their boundary cannot tell the side, but the direction in which the surface
        // leaves it can.
        GkFaceuse* faceuse = face->GetUpwardFaceuse();
        if (!faceuse)
            GKCUT_FAIL(1006);
        GkTA<GkEdgeuse*> uses(context);
        faceuse->GetEdgeuses(uses);
        for (unsigned long k = 0; k < uses.GetSize(); ++k) {
            GkEdge* edge = uses[k]->GetEdge();
            if (!edge)
                GKCUT_FAIL(1006);
            GkVector3d point, binormal;
            GKCUT_CHECK(uses[k]->EvaluateBinormal(edge->GetInterval().Evaluate(0.5), 0, point, binormal, nullptr,
                                                  nullptr, nullptr));
            double const b = binormal.Dot(m_sNormal);
            // Here the surface runs along the plane at this edge, so the next edge is tried. A
            // face lying in the plane gets this result at each edge and ends up unmarked and
            // unlisted.
            if (gkos_Fabs(b) < 1e-6)
                continue;
            face->Mark();
            if (b > 0.0)
                faces.Add(face);
            break;
        }
    }
    return 1000;
}
