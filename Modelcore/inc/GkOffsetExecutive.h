#ifndef GKOFFSETEXECUTIVE_H
#define GKOFFSETEXECUTIVE_H

// The offset and shelling executive, as far as the B-rep editing operations
// call it: replacing implicit offset surfaces and the local operation that
// puts new surfaces under faces and rebuilds the solid around them.
// Offsetting itself is not built yet: every operation that would change a
// B-rep answers 1001 and changes nothing.

#include "GkObject.h"

class GkBrep;
class GkContext;
class GkFace;
class GkSurface;
template <class T> class GkTA;

// The geometry of a local operation: the surfaces that take the place of the
// faces (parallel lists), with the distance and tolerance of the rebuild.
class GkLocalOperationGeometryCreation {
public:
    GkLocalOperationGeometryCreation(double distance, double tolerance, GkTA<GkFace*> const& faces,
                                     GkTA<GkSurface*> const& surfaces);
    virtual ~GkLocalOperationGeometryCreation();

    double GetDistance() const { return m_dDistance; }
    double GetTolerance() const { return m_dTolerance; }
    GkTA<GkFace*> const& GetFaces() const { return m_rFaces; }
    GkTA<GkSurface*> const& GetSurfaces() const { return m_rSurfaces; }

private:
    double m_dDistance;
    double m_dTolerance;
    GkTA<GkFace*> const& m_rFaces;
    GkTA<GkSurface*> const& m_rSurfaces;
};

class GkOffsetExecutive {
public:
    // Operation type 3 is the local operation.
    GkOffsetExecutive(GkContext const& context, long operationType, GkLocalOperationGeometryCreation* geometry,
                      GkBrep* brep);
    virtual ~GkOffsetExecutive();

    // Replaces the offset surfaces of the B-rep's faces by B-spline
    // approximations within the tolerance.
    static long ReplaceImplicitOffsets(GkBrep* brep, double tolerance);
    // Offsets every face (inset for a negative distance); consumes the input
    // on success.
    static long OffsetBrep(GkContext const& context, GkBrep* brep, double distance, int extendConvexEdges,
                           int mergeResults, double tolerance, GkBrep*& result);
    // Hollows the solid leaving the faces open, or builds a solid from an
    // open B-rep; faces only gives the offset B-rep alone.
    static long ShellBrep(GkContext const& context, GkBrep* brep, double distance, int extendConvexEdges,
                          int mergeResults, int createSolid, int facesOnly, GkTA<GkFace*> const& faces,
                          double tolerance, GkBrep*& result);

    void SetShellFaces(GkTA<GkFace*> const& faces);
    void SetExtendConvexEdges(int extend) { m_bExtendConvexEdges = extend; }
    // A new B-rep with the faces replaced and their neighbours extended.
    long DoExtendedOffset(GkBrep*& result);
    // The executive's own offset B-rep, which the caller deletes.
    GkBrep* GetOffsetBrep() const { return m_pOffsetBrep; }

private:
    GkContext const* m_pContext;
    long m_lOperationType;
    GkLocalOperationGeometryCreation* m_pGeometry;
    GkBrep* m_pBrep;
    GkBrep* m_pOffsetBrep;
    int m_bExtendConvexEdges;
    unsigned long m_ulShellFaces;
};

#endif
