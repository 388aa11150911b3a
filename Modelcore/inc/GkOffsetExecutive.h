#ifndef GKOFFSETEXECUTIVE_H
#define GKOFFSETEXECUTIVE_H

// The offset and shelling executive, as far as the B-rep editing operations
// call it: replacing implicit offset surfaces and the local operation that
// puts new surfaces under faces and rebuilds the solid around them.
// Offsetting itself is not built yet: every operation that would change a
// B-rep answers 1001 and changes nothing.

#include "GkObject.h"
#include "GkOffsetGeometryCreation.h"

class GkBrep;
class GkContext;
class GkEdgeuse;
class GkExtent2d;
class GkFace;
class GkSurface;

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

public:
    // --- offset geometry creation ---
    int GetInset() const;
    void GetShellFaces(GkTA<GkFace*>& faces) const;
    int GetExtendConvexEdges() const;
    double GetTangencyTolDegrees() const;
    GkEdgeuse* GetOffsetEdgeuse(GkEdgeuse const* edgeuse);
    long GetCreateExtendedSurface(GkSurface* surface, GkExtent2d& domain, GkSurface*& extended);
    // --- end offset geometry creation ---
};

// --- offset geometry creation ---
typedef long GkTsectCurveType;

// Surface/surface intersection results handed between the offset steps; the
// lists own nothing.
class GkSSIData {
public:
    GkSSIData()
        : m_aCurves(0, nullptr, 0), m_aFirstUVCurves(0, nullptr, 0), m_aSecondUVCurves(0, nullptr, 0),
          m_aCurveTypes(0, nullptr, 0), m_aParameters(0, nullptr, 0)
    {
    }

    GkTA<GkCurve*> m_aCurves;
    GkTA<GkBSplineCurve*> m_aFirstUVCurves;
    GkTA<GkBSplineCurve*> m_aSecondUVCurves;
    GkTA<GkTsectCurveType> m_aCurveTypes;
    GkTA<double> m_aParameters;
};
// --- end offset geometry creation ---

#endif
