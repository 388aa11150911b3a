/*
 * Counts the primitives and vertices handed to a polygon sink and keeps the view and tolerance
 * settings that go with the output, without storing any polygon. Copies take over the settings but
 * count from zero, and CombineResults adds their totals to the sink they are gathered in.
 * Wireframe points are shifted along the view direction in place, and the face and completion
 * hooks just answer 1000.
 */
#include "GkPolygonOutputCallback.h"

#include "GkVector2d.h"

GkPolygonOutputCallback::GkPolygonOutputCallback()
    : m_bPerspective(0), m_vView(0.0, 0.0, 0.0), m_eOutputType(GK_POLYOUT_POLYGONS), m_lMinFanTriangles(2),
      m_lVertexTotal(0), m_lPrimitiveCount(0), m_bGenerateNormals(1), m_dHCRTolerance{0.05, 0.2, 0.05}, m_lMatID(1),
      m_lSmooth(0), m_pCurrentFace(nullptr)
{
}

// The totals start at zero so that combining does not count earlier output twice. If a sink at 10
// primitives is copied and the copies count 4 and 6, combining gives 20.
GkPolygonOutputCallback::GkPolygonOutputCallback(const GkPolygonOutputCallback& other)
    : m_bPerspective(other.m_bPerspective), m_vView(other.m_vView), m_eOutputType(other.m_eOutputType),
      m_lMinFanTriangles(other.m_lMinFanTriangles), m_lVertexTotal(0), m_lPrimitiveCount(0),
      m_bGenerateNormals(other.m_bGenerateNormals),
      m_dHCRTolerance{other.m_dHCRTolerance[0], other.m_dHCRTolerance[1], other.m_dHCRTolerance[2]},
      m_lMatID(other.m_lMatID), m_lSmooth(other.m_lSmooth), m_pCurrentFace(other.m_pCurrentFace)
{
}

GkPolygonOutputCallback::~GkPolygonOutputCallback() {}

GkPolygonOutputCallback* GkPolygonOutputCallback::Copy(const GkContext&)
{
    // Always the base class: the copy of a writer must not write a file.
    return new GkPolygonOutputCallback(*this);
}

// Adds to the totals already here and skips null entries. The sinks keep their counts, so
// combining the same ones again adds them again.
void GkPolygonOutputCallback::CombineResults(const GkTA<GkPolygonOutputCallback*>& sinks)
{
    for (unsigned long i = 0; i < sinks.GetSize(); ++i) {
        const GkPolygonOutputCallback* sink = sinks[i];
        if (!sink)
            continue;
        m_lPrimitiveCount += sink->m_lPrimitiveCount;
        m_lVertexTotal += sink->m_lVertexTotal;
    }
}

GkStatus GkPolygonOutputCallback::OutputPolygon(unsigned long kind, unsigned long count, GkVector3d*, GkVector3d*,
                                                GkVector2d*, GkSurface*)
{
    m_lVertexTotal += count;
    // For these kinds n vertices make n - 2 primitives, so 5 give 3. The test keeps the unsigned
    // subtraction from wrapping below 2.
    if (kind == 3 || kind == 4)
        m_lPrimitiveCount += count >= 2 ? count - 2 : 0;
    else
        m_lPrimitiveCount += 1;
    return 1000;
}

GkStatus GkPolygonOutputCallback::OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>& indices,
                                             GkTA<GkVector3d>& points, GkTA<GkVector3d>& normals,
                                             GkTA<GkVector2d>&, GkSurface*, GkTA<int>&)
{
    // Added before the checks, so a mesh refused below is still in the totals.
    m_lPrimitiveCount += counts.GetSize();
    m_lVertexTotal += points.GetSize();
    // The base sink only checks that every corner names a point with a
    // normal; subclasses that want the polygons override this.
    const unsigned long limit = points.GetSize() < normals.GetSize() ? points.GetSize() : normals.GetSize();
    // Runs on across polygons, as the indices lie end to end: counts 3 and 4 use entries 0 to 2
    // and 3 to 6.
    unsigned long at = 0;
    for (unsigned long p = 0; p < counts.GetSize(); ++p) {
        const unsigned long corners = counts[p];
        if (corners < 3) {
            GK_REPORT(1001);
            return 1001;
        }
        for (unsigned long c = 0; c < corners; ++c, ++at) {
            if (at >= indices.GetSize() || indices[at] >= limit) {
                GK_REPORT(1001);
                return 1001;
            }
        }
    }
    return 1000;
}

// m_vView is a direction in a parallel view and is returned unscaled; in perspective it is the eye
// point. A point practically at the eye is reported and gets the tiny difference vector, not a
// unit one.
GkVector3d GkPolygonOutputCallback::GetViewDirection(const GkVector3d& point) const
{
    if (!m_bPerspective)
        return m_vView;
    GkVector3d direction = point - m_vView;
    if (direction.LengthSquared() < 1e-24) {
        GK_REPORT(1001);
        return direction;
    }
    direction.Unitize();
    return direction;
}

GkStatus GkPolygonOutputCallback::OutputFaceWireframe(GkFace*, const GkTA<unsigned long>&, GkTA<GkVector3d>& points)
{
    const double lift = m_dHCRTolerance[2];
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        GkVector3d& p = points[i];
        // Subtracting the view direction brings the point towards the viewer: with the eye at
        // (0,0,10) and a lift of 0.05, the origin moves to (0,0,0.05).
        p = p - lift * GetViewDirection(p);
    }
    return 1000;
}

GkStatus GkPolygonOutputCallback::StartFace(GkFace*) { return 1000; }
GkStatus GkPolygonOutputCallback::EndFace() { return 1000; }
GkStatus GkPolygonOutputCallback::StartFaceTess(GkFace*, GkFace*) { return 1000; }
GkStatus GkPolygonOutputCallback::EndFaceTess(int) { return 1000; }
GkStatus GkPolygonOutputCallback::CompletedPolygonOutput() { return 1000; }
