#ifndef GKUBERTESS_H
#define GKUBERTESS_H

// The tessellator of a B-rep that must stay exactly as it is: it writes no
// tolerance, trim curve, flag, mark or user index of the caller's B-rep.
// Its state goes on proxies, and where the B-rep tessellator would split an
// edge it splits the covering edge standing for it in a covering polygon
// B-rep, with the covering edges of the other faces of that edge and the
// face-boundary segments linked to them. The faces are taken neighbourhood
// by neighbourhood and meshed on the same face-polygon path as the B-rep
// tessellator's, in batches of 20 once their neighbours' boundaries are
// refined.
//
// UberTessellation meshes and outputs the faces between the callback's
// StartFaceTess and EndFaceTess; CompletedPolygonOutput is left to its
// caller (OutputPolygons calls it).

#include "GkTess.h"

class GkUberTess : public GkTess {
public:
    GkUberTess(const GkContext& context, GkCurveTessDriver& curveDriver, GkSurfaceTessDriver& surfaceDriver);
    virtual ~GkUberTess();

    // Slot 11: phase 2 of one face on its covering face.
    virtual long Phase2CreateFacePolygonsPoly(GkFace* face, GkPolyFace* coveringFace);

    // Meshes and outputs the faces of the list (every face when null),
    // passing over faces whose own flag word carries 16384; their neighbours
    // are laid out too, so that shared edges are cut alike. Long status;
    // failed tells whether a face could not be meshed.
    long UberTessellation(const GkBrep* brep, int& failed, GkTA<GkFace*>* faces, GkPolygonOutputCallback& callback);
    // Refines the boundaries of the batch's faces whose neighbours are laid
    // out (every face with force set), once each.
    long FlushUVRefinementPoly(GkTA<GkFace*>& batch, const GkTA<GkPolyFace*>& coveringFaces, int force);
    // Meshes, outputs and removes from the batch the faces whose neighbours
    // are refined (every face with force set).
    long FlushFacesPoly(GkTA<GkFace*>& batch, const GkTA<GkPolyFace*>& coveringFaces, int force,
                        GkPolygonOutputCallback& callback);
    // The edgeuse behind a segment's covering edge, or null.
    GkEdgeuse* GetPolyEdgeEUPoly(GkPolyEdge* segment) const;

    // The twins of the B-rep tessellator's operations, on covering edges.
    long IsoEdgeSubdividePoly(GkPolyEdge* coveringEdge);
    long TessellateEdgePoly(GkPolyEdge* coveringEdge);
    long CreateFaceUVSegmentsPoly(GkFace* face, GkPolyBrep* cover, GkPolyFace* coveringFace);
    long RefineFaceUVSegmentsPoly(GkFace* face, GkPolyFace* coveringFace, int& changed);
    // Loops are taken in the covering face's order, the first outer; a loop
    // of one or two covering edges fails the face (1001).
    long MakePolygonPoly(GkFace* face, GkPolyBrep* cover, GkPolyFace* coveringFace, double tolerance,
                         GkPolyBrep*& polygon, GkPolyFace*& polygonFace);
    long CheckPolygonNestingPoly(GkPolyFace* face, int& changed);
    long SplitSegmentOfLoopPoly(GkPolyLoop* loop, const GkPolyVertex* vertex, int& split);
    long TrySplitSegmentPoly(GkPolyEdge* segment, const GkVector3d& point, int& split);
    long CheckPolygonIntersectionsPoly(GkPolyFace* face, int& changed);
    long RemoveTopologicalVertexPoly(GkPolyVertex* vertex);
    long AddQuadBoundariesPoly(GkFace* face, GkPolyFace* coveringFace);
    // Output of one face after phase 2, with the callback's current face
    // set (but for wireframes).
    long OutputFacePolygonsPoly(GkFace* face, GkPolygonOutputCallback& callback);
    // Output type 0: corners that are one covering vertex share an output
    // vertex.
    long OutputToPolyBrepPoly(GkFace* face, GkPolygonOutputCallback& callback, const GkTA<GkVector3d>& points,
                              const GkTA<GkVector2d>& parameterPoints, const GkTA<GkVector3d>& normals,
                              const GkTA<GkPolyVertex*>& coverVertices);

    // Runs on the caller's thread only: does nothing.
    long ThreadedUBERTessellation(const GkBrep*, unsigned long, int&, GkTA<GkFace*>*, GkPolygonOutputCallback&)
    {
        return 1000;
    }
    // What a whole tessellation in a context of its own needs.
    struct ThreadArguments {
        const GkBrep* m_pBrep;
        GkCurveTessDriver* m_pCurveDriver;
        GkSurfaceTessDriver* m_pSurfaceDriver;
        GkTA<GkFace*>* m_pFaces;
        GkSmoothingData m_smoothingData;
        GkTessAlgorithmType m_lAlgorithm;
        GkPolygonOutputCallback* m_pCallback;
    };
    // A thread body that nothing starts: the tessellation of the record's
    // B-rep in a fresh context. Returns null.
    static void* TessellationThreadedFunction(void* arguments);

private:
    // Whether every face next to a face with a cache has reached the stage
    // the flag marks; a face without a cache waits for nothing.
    int NeighboursHave(GkFace* face, unsigned long flag);
    // GetAdjacentFaces, walked once per run for each face and kept with its
    // proxy: a face's neighbours are asked for at every selection and every
    // flush, and the walk through the B-rep's uses missed the cache at each
    // step. The B-rep is not written during a run.
    void AdjacentFacesOf(GkFace* face, GkTA<GkFace*>& faces);
    std::vector<std::vector<GkFace*>> m_adjacency;

    // Set by a face flush when a face's polygons could not be made, so that
    // the run's failed flag tells the caller a face is missing from the mesh.
    int m_iFlushFailed = 0;
};

#endif
