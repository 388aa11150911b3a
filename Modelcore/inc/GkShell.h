#ifndef GKSHELL_H
#define GKSHELL_H

// One connected piece of a region's boundary: faceuses (type 16022, held in
// the child list), wire edges (16005: the head names one wire edgeuse, size
// stays 0) or a single vertex (16006: the head names its vertexuse, size 0).
// Wire and vertex uses stay in their edge's or vertex's list and name the
// shell as their user.
//
// Virtual slots: 0-1 destructor, 2 Notify, 3 GetType, 4 IsKindOf, 5 Dump,
// 6 AssertValid, 7 GetShell, 8 GetBrep, 9 GetFaces.

#include "GkOwningTopology.h"
#include "GkRegion.h"

#include <cstdint>

class GkBrep;
class GkEdge;
class GkFace;
class GkFaceuse;
class GkPointClass;
class GkRegion;
class GkSolutionArray;
class GkVector3d;
class GkVertex;
template <class T> class GkTA;

class GkShell : public GkOwningTopology {
public:
    GkShell();
    virtual ~GkShell();

    virtual long GetType() const;              // 3
    virtual int IsKindOf(long id) const;       // 4
    virtual void Dump() const;                 // 5
    virtual GkBrep* GetBrep() const;           // 8
    // The faces of the shell's faceuses, each once.
    virtual void GetFaces(GkTA<GkFace*>& faces) const; // 9

    GkRegion* GetRegion() const
    {
        GK_ASSERT(m_pOwner);
        return static_cast<GkRegion*>(m_pOwner);
    }

    long GetShellType() const { return m_lShellType; }
    void SetShellType(long type) { m_lShellType = (int32_t)type; }
    int IsFaceuseShell() const { return m_lShellType == GK_TYPE_FACEUSE; }
    int IsWireShell() const { return m_lShellType == GK_TYPE_EDGEUSE; }
    int IsVertexShell() const { return m_lShellType == GK_TYPE_VERTEXUSE; }

    // The use a wire or vertex shell names (not linked into the shell's
    // list: the size stays 0). Builders set it with the shell type.
    void SetContentHead(GkTopology* use) { m_pHead = use; }

    long GetFaceuses(GkTA<GkFaceuse*>& faceuses) const;
    GkFaceuse* GetFirstFaceuse() const;
    GkEdge* GetWireEdge() const;
    GkVertex* GetVertex() const;
    // Appends the B-rep's wire edges whose primary edgeuse names this shell.
    long GetWireEdges(GkTA<GkEdge*>& edges) const;
    // Moves the faceuses and wire edges into the target; this shell is left empty.
    long TransferChildrenTo(GkShell* target, GkTA<GkEdge*>* edges);
    // The region the point lies in, as the first element of the shell that a
    // ray from the point meets sees it.
    long RayFire(const GkVector3d& point, const GkVector3d& direction, GkRegion*& region,
                 GkPointClass& pointClass) const;

    // The hit RayFire keeps of a solver's hits (nearest first): among hits
    // whose distances agree within 1e-6 a vertex beats an edge and an edge a
    // face, equal kinds going to the smaller first parameter; otherwise the
    // nearer hit. The index of the chosen hit; 0 for an empty array.
    static unsigned long ChooseRayFireHit(const GkSolutionArray& hits);

    void Draw() const;

protected:
    friend class GkBrep;
    friend class GkBrepData;
    friend class GkBrepConstructor;

    int32_t m_lShellType; // 16022 faceuses, 16005 wire edgeuses, 16006 one vertexuse
};

#endif
