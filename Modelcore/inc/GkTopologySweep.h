#ifndef GKTOPOLOGYSWEEP_H
#define GKTOPOLOGYSWEEP_H

// The topology sweeper: turns profile vertices into edges, edges into faces
// and moves faces, with a geometry strategy for every point, curve and
// surface, and remembers in four maps what each profile element became. The
// "same" image of an element is its like at the end of a step, the "higher"
// image what it traced (a vertex an edge, an edge a face).

#include "GkSew.h"

#include <vector>

class GkBrep;
class GkEdge;
class GkEdgeuse;
class GkFace;
class GkMapPtrToPtr;
class GkRegion;
class GkSweepGeometryCreation;
class GkTopology;
class GkVertex;
template <class T> class GkTA;

class GkTopologySweep;

// The sewing hook of one sweep step: the sewing's own choice of survivor,
// remembered so that the sweeper's maps can follow the survivors afterwards.
class GkSweepSewCallBack : public GkSewCallBack {
public:
    explicit GkSweepSewCallBack(GkTopologySweep* sweep);
    virtual ~GkSweepSewCallBack();

    virtual long SelectTopologyToKeep(GkTopology* first, GkTopology* second, double tolerance, double& distance,
                                      int& keepFirst);

    // Each pair: the element that may have gone, the one kept in its place.
    std::vector<std::pair<void*, void*>> const& GetReplacements() const { return m_aReplacements; }

private:
    GkTopologySweep* m_pSweep;
    std::vector<std::pair<void*, void*>> m_aReplacements;
};

class GkTopologySweep {
public:
    // The second integer has no effect; reserved and separateBody are not
    // meant to be set (an assertion reports them) but are stored.
    GkTopologySweep(GkSweepGeometryCreation& strategy, int doSewing, int, int reserved, int separateBody,
                    int tagging, long tagBase);
    ~GkTopologySweep();
    GkTopologySweep(GkTopologySweep const&) = delete;
    GkTopologySweep& operator=(GkTopologySweep const&) = delete;

    // 0 is reported (1001) and stored all the same: the sweep then makes no step.
    long SetRepetitions(unsigned long repetitions);
    void SetTagging(int tagging, long tagBase);
    void SetDoSewing(int doSewing);
    GkSweepGeometryCreation& GetSweepGeometryCreation() const { return m_rGeometry; }
    unsigned long GetRepetitions() const { return m_lRepetitions; }

    // The only writers of the maps: the first record of a vertex or an edge wins.
    void SetSame(GkTopology* from, GkTopology* to);
    void SetHigher(GkTopology* from, GkTopology* to);

    GkVertex* GetToSame(GkVertex* vertex) const;
    GkEdge* GetToSame(GkEdge* edge) const;
    GkFace* GetToSame(GkFace* face) const;
    GkEdge* GetToHigher(GkVertex* vertex) const;
    GkFace* GetToHigher(GkEdge* edge) const;

    void* GetToSamePriv(void* from) const;
    void* GetFromSamePriv(void* to) const;
    void* GetToHigherPriv(void* from) const;
    void RemoveFromToSamePriv(void* from);
    void RemoveFromFromSamePriv(void* to);

    // Vertices and edges.
    long SweepVertexSame(GkRegion* region, GkVertex* vertex, GkVertex*& image);
    long DoSweepVerticesSame(GkRegion* region, GkTA<GkVertex*> const& vertices);
    long DoSweepVerticesHigher(GkRegion* region, GkTA<GkVertex*> const& vertices);
    long SweepEdgeSame(GkRegion* region, GkEdgeuse* edgeuse, GkEdgeuse*& imageEdgeuse, GkEdge*& previousImage);
    long DoSweepEdgesSame(GkRegion* region, GkTA<GkEdge*> const& edges);
    long SweepEdgeHigh(GkRegion* region, GkEdge* edge, GkFace*& face, GkEdge*& unused, GkEdge*& startSideEdge,
                       GkEdge*& endSideEdge, GkEdge*& topEdge, GkVertex*& startImage, GkVertex*& endImage);
    long DoSweepEdgesHigher(GkRegion* region, GkTA<GkEdge*> const& edges);

    // Faces, tags and the driver.
    long SweepFaceSame(GkRegion* region, GkFace* face);
    long DoSweepFacesSame(GkRegion* region, GkTA<GkFace*> const& faces);
    long DoSweepFacesHigher(GkRegion* region, GkTA<GkFace*> const& faces);
    long TagProfile(GkTA<GkFace*>* facesHigher, GkTA<GkEdge*>* edgesHigher, GkTA<GkVertex*>* verticesHigher,
                    GkTA<GkFace*>* facesSame, GkTA<GkEdge*>* edgesSame, GkTA<GkVertex*>* verticesSame);
    long DoSweep(GkBrep* brep, GkRegion* region, GkTA<GkFace*>* facesHigher, GkTA<GkEdge*>* edgesHigher,
                 GkTA<GkVertex*>* verticesHigher, GkTA<GkFace*>* facesSame, GkTA<GkEdge*>* edgesSame,
                 GkTA<GkVertex*>* verticesSame);

    // After a sewing run: every map entry and list element that the sewing
    // deleted is replaced by the element kept in its place.
    void FollowSewing(GkBrep* brep, GkSweepSewCallBack const& callBack, GkTA<GkFace*>* lists0,
                      GkTA<GkEdge*>* lists1, GkTA<GkVertex*>* lists2, GkTA<GkFace*>* lists3,
                      GkTA<GkEdge*>* lists4, GkTA<GkVertex*>* lists5);

private:
    GkSweepGeometryCreation& m_rGeometry;
    int m_bReserved;
    int m_bDoSewing;
    int m_bSeparateBody;
    int m_bTagging;
    unsigned long m_lRepetitions;
    long m_lTagBase;
    GkMapPtrToPtr* m_pSameMap;
    GkMapPtrToPtr* m_pHigherMap;
    GkMapPtrToPtr* m_pFromSameMap;
    GkMapPtrToPtr* m_pFromHigherMap;
};

#endif
