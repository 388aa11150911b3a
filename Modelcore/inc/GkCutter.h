#ifndef GKCUTTER_H
#define GKCUTTER_H

// Cutting tools. A cutter imprints where its tool meets a B-rep (into the
// faces and the wire edges) and then sorts the B-rep's faces, edges and
// vertices by the side of the tool they lie on. The only tool is the plane;
// its positive side is the one its normal points into. Cutters are plain
// objects of the ordinary allocator, not of a context.

#include "GkVector3d.h"

class GkBrep;
class GkEdge;
class GkFace;
class GkVertex;
template <class T> class GkTA;

class GkCutter {
public:
    GkCutter() = default;
    virtual ~GkCutter();
    // The B-rep's editing flag must be on, as GkBrepCutting::DoCut arranges.
    virtual long MergeIntersection(GkBrep* brep, double tolerance);
    // The elements on the tool's positive side.
    virtual long Classification(GkBrep* brep, double tolerance, GkTA<GkFace*>& faces, GkTA<GkEdge*>& edges,
                                GkTA<GkVertex*>& vertices);
};

class GkPlaneCutter : public GkCutter {
public:
    GkPlaneCutter(const GkVector3d& point, const GkVector3d& normal);
    long MergeIntersection(GkBrep* brep, double tolerance) override;
    long Classification(GkBrep* brep, double tolerance, GkTA<GkFace*>& faces, GkTA<GkEdge*>& edges,
                        GkTA<GkVertex*>& vertices) override;

    GkVector3d GetPoint() const { return m_sPoint; }
    GkVector3d GetNormal() const { return m_sNormal; }

private:
    GkVector3d m_sPoint;
    GkVector3d m_sNormal; // unit
};

#endif
