#ifndef GKPOLYGONOUTPUTCALLBACK_H
#define GKPOLYGONOUTPUTCALLBACK_H

// The sink of tessellation output: a tessellator hands it, face by face,
// single polygons, indexed meshes or wireframe points, bracketed by face
// start and end calls and one final completion call. The base sink counts
// what it receives and carries the settings the tessellator reads back; file
// writers and mesh collectors derive from it. The order of the virtual
// operations is a binary contract with every subclass.

#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkos_error.h"

class GkContext;
class GkFace;
class GkSurface;
class GkVector2d;

// The kind of output a sink asks the tessellator for.
enum GkPolygonOutputType {
    GK_POLYOUT_POLYBREP = 0,
    GK_POLYOUT_POLYGONS = 1,
    GK_POLYOUT_QUADS = 2,
    GK_POLYOUT_STRIPS = 3,
    GK_POLYOUT_FANS = 4,
    GK_POLYOUT_STRIPS_FANS = 5,
    GK_POLYOUT_TRIANGLE_MESH = 6,
    GK_POLYOUT_WIREFRAME = 7,
    GK_POLYOUT_WIREFRAME_8 = 8,
    GK_POLYOUT_WIREFRAME_9 = 9,
    GK_POLYOUT_WIREFRAME_10 = 10,
    GK_POLYOUT_MIXED_MESH = 11
};

class GkPolygonOutputCallback {
public:
    // Output type 1, fans of at least 2 triangles, normals on, tolerances
    // 0.05, 0.2, 0.05, material 1, not smooth, no face, nothing counted.
    GkPolygonOutputCallback();
    // Every setting, counters at zero.
    GkPolygonOutputCallback(const GkPolygonOutputCallback& other);
    GkPolygonOutputCallback& operator=(const GkPolygonOutputCallback&) = delete;

    // A base-class sink with these settings, whatever the class of this one:
    // the copy only counts. Allocated from the general heap.
    virtual GkPolygonOutputCallback* Copy(const GkContext& context);
    // Adds the counters of the given sinks to this one.
    virtual void CombineResults(const GkTA<GkPolygonOutputCallback*>& sinks);
    virtual ~GkPolygonOutputCallback();

    // One polygon of count corners (kinds: 0 triangle, 1 quadrilateral, 2
    // general, 3 fan, 4 strip); normals, uvs and surface may be null and are
    // valid only during the call.
    virtual GkStatus OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points, GkVector3d* normals,
                                   GkVector2d* uvs, GkSurface* surface);
    // A face as an indexed mesh: counts per polygon, indices into points (and
    // normals), one edge flag per index. The base sink counts and validates.
    virtual GkStatus OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>& indices, GkTA<GkVector3d>& points,
                                GkTA<GkVector3d>& normals, GkTA<GkVector2d>& uvs, GkSurface* surface,
                                GkTA<int>& edgeFlags);
    // Wireframe segments as index pairs; the base sink lifts the points
    // toward the viewer by the third hidden-curve tolerance.
    virtual GkStatus OutputFaceWireframe(GkFace* face, const GkTA<unsigned long>& pairs, GkTA<GkVector3d>& points);
    virtual GkStatus StartFace(GkFace* face);
    virtual GkStatus EndFace();
    virtual GkStatus StartFaceTess(GkFace* face, GkFace* original);
    virtual GkStatus EndFaceTess(int failed);
    virtual GkStatus CompletedPolygonOutput();

    void SetOutputType(GkPolygonOutputType type) { m_eOutputType = type; }
    GkPolygonOutputType GetOutputType() const { return m_eOutputType; }
    int GetGenerateNormals() const { return m_bGenerateNormals; }
    long GetMinFanTriangles() const { return m_lMinFanTriangles; }
    void SetSmooth(unsigned long smooth) { m_lSmooth = smooth; }
    void SetMatID(unsigned long material) { m_lMatID = material; }
    void SetCurrentFace(GkFace* face) { m_pCurrentFace = face; }
    void SetHCRTolerances(double first, double second, double third)
    {
        m_dHCRTolerance[0] = first;
        m_dHCRTolerance[1] = second;
        m_dHCRTolerance[2] = third;
    }
    // The unit direction in which the viewer looks at the point.
    GkVector3d GetViewDirection(const GkVector3d& point) const;

    unsigned long GetSmooth() const { return m_lSmooth; }
    unsigned long GetMatID() const { return m_lMatID; }
    GkFace* GetCurrentFace() const { return m_pCurrentFace; }
    double GetHCRTolerance(int i) const { return m_dHCRTolerance[i]; }
    // Polygons (or the triangles of fans and strips) received.
    unsigned long GetNumPolygons() const { return m_lPrimitiveCount; }
    // Corners received.
    unsigned long GetNumCorners() const { return m_lVertexTotal; }

    // The owner sets these before tessellating: 0 makes the view vector a
    // direction, non-zero the eye point.
    int m_bPerspective;
    GkVector3d m_vView;

protected:
    GkPolygonOutputType m_eOutputType;
    long m_lMinFanTriangles;
    unsigned long m_lVertexTotal;
    unsigned long m_lPrimitiveCount;
    int m_bGenerateNormals;
    double m_dHCRTolerance[3];
    unsigned long m_lMatID;
    unsigned long m_lSmooth;
    GkFace* m_pCurrentFace;
};

#endif
