#ifndef GKVERTEX_H
#define GKVERTEX_H

// A point of the radial-edge B-rep with its tolerance; its child list holds
// its vertexuses (the primary at the head). A vertex's tolerance covers the
// tolerances and end points of its edges; it is raised, never lowered, except
// by the callers that set it outright.
//
// Virtual slots: 0-1 destructor, 2 Notify, 3 GetType, 4 IsKindOf, 5 Dump,
// 6 AssertValid, 7 GetShell, 8 GetBrep, 9 Draw.

#include "GkOwningTopology.h"
#include "GkVector3d.h"

class GkBrep;
class GkEdge;
class GkFace;
class GkRegion;
class GkShell;
class GkVertexuse;
template <class T> class GkTA;

class GkVertex : public GkOwningTopology {
public:
    GkVertex();
    virtual ~GkVertex();

    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual GkBrep* GetBrep() const;
    virtual void Draw() const;

    GkVector3d GetPoint() const { return m_sPoint; }
    void SetPoint(const GkVector3d& point)
    {
        gktopo_NoteEdit(this);
        m_sPoint = point;
    }
    double GetTolerance() const { return m_dTolerance; }
    // onlyIfLarger non-zero: a smaller value than the current one changes nothing.
    long SetTolerance(double tolerance, int onlyIfLarger);

    inline GkVertexuse* GetPrimaryVertexuse() const;
    long GetVertexuses(GkTA<GkVertexuse*>& vertexuses) const;

    inline int IsShellVertex() const;
    int IsLaminaVertex() const;
    int IsWireVertex() const;
    int IsTopologicalVertex() const;
    int AreEdgesTangent(const GkEdge* edge1, const GkEdge* edge2, double angleTolerance) const;

    void GetEdges(GkTA<GkEdge*>& edges) const;
    void GetCommonEdges(GkVertex* other, GkTA<GkEdge*>& edges) const;
    void GetFaces(GkTA<GkFace*>& faces) const;
    void GetRegions(GkTA<GkRegion*>& regions) const;
    long GetShellInRegion(const GkRegion* region, GkShell*& shell) const;

    GkVertexuse* FindAndRemoveVertexuseByEdge(GkEdge* edge);
    long UpdateTolerance();

    long OutputGraphics() const;

protected:
    friend class GkBrep;
    friend class GkBrepData;
    friend class GkBrepConstructor;

    GkVector3d m_sPoint;
    double m_dTolerance;
};

// The vertex's inline readers of its vertexuse list need GkVertexuse complete; they
// are written at the end of GkVertexuse.h, which includes this header first.
#include "GkVertexuse.h"

#endif
