#ifndef GKFILLETINTERSECTOR_H
#define GKFILLETINTERSECTOR_H

// Traces the spine of one fillet: the meeting of the solver's two offset
// surfaces, marched on the solver's own equations. A span stands only when
// the rails on both faces are reproduced by cubic Hermite spans within the
// fit tolerance. The finished trace goes into a fillet piece rather than
// back to the caller as curves.

#include "GkAdvSurfaceIntersector.h"

class GkFilletGeom;
class GkFilletSolver;

class GkFilletIntersector : public GkAdvSurfaceIntersector {
public:
    // A null piece means the solver's last piece.
    GkFilletIntersector(const GkSurface& surface0, const GkExtent2d& domain0, const GkSurface& surface1,
                        const GkExtent2d& domain1, GkFilletSolver& solver, GkFilletGeom* geometry);
    virtual ~GkFilletIntersector();

    // ---- replaced stages (the other slots are inherited) --------------------------
    virtual long ComputePointValuesDelta(GkVector2d* uvA, GkVector2d* uvB, GkTsectPnt& point,
                                         GkTsectPnt& neighbour);
    virtual long EvaluateLawPoint(double t, const GkVector2d& guess1, const GkVector2d& guess2, const GkFilletLaw& law,
                                  int reversed, const GkExtent1d& guideExtent, double* offsetFactors,
                                  const GkVector3d& planePoint, const GkVector3d& planeNormal, double& lawValue,
                                  GkVector2d* uv);
    virtual long FlushCurve(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves1, GkTA<GkCurve*>& uvCurves2,
                            GkTA<GkTsectCurveType>& types, GkTA<double>& values);
    virtual long ComputePointValues(GkVector2d* uv, GkTsectPnt& point, GkTsectPnt* previous, double* step);
    virtual long ComputeNextPoint(GkTsectPnt& current, double step, GkTsectPnt& next, int& accepted,
                                  double& deviation, double& turnAngle, int& clipped, int& stalled);
    virtual long TestSpanAccuracy(GkTsectPnt& first, GkTsectPnt& second, GkTsectPnt* middle, int& accepted,
                                  double& deviation, double& turnAngle);

    void SetSelfIntersect(int flag) { m_bSelfIntersect = flag; }
    int GetSelfIntersect() const { return m_bSelfIntersect; }
    // Where the last trace ended: 2 on a UV box side, 1 on a knot line of
    // limited continuity, 0 elsewhere. The trace list is emptied; the point
    // stays valid while the intersector lives.
    long GetTerminalPointType(GkTsectPnt*& last);

    GkFilletSolver& GetSolver() const { return m_rSolver; }
    GkFilletGeom* GetFilletGeom() const { return m_pFilletGeom; }

protected:
    GkFilletSolver& m_rSolver;
    GkFilletGeom* m_pFilletGeom;
    int m_bSelfIntersect;
};

#endif
