/*
 * Answers, for a sweep along one stored vector, what geometry a piece of the profile gives. The
 * Higher methods yield geometry one dimension up (a vertex gives a curve, an edge a surface),
 * while the Same methods yield the moved counterpart of the same dimension. All of them are const
 * and share just the vector, handing results back through reference arguments.
 */
#ifndef GKTRANSSWEEPGEOMETRY_H
#define GKTRANSSWEEPGEOMETRY_H

// The translational strategy: each step moves the profile along one fixed
// vector (boxes, linear sweeps, the straight sweeps of features).

#include "GkSweepGeometryCreation.h"
#include "GkVector3d.h"

class GkTranslationalSweepGeometry : public GkSweepGeometryCreation {
public:
    // Pass the full displacement, not a unit direction: (3, 4, 0) sweeps by 5, its normalised form
    // by 1.
    explicit GkTranslationalSweepGeometry(GkVector3d const& vector);
    virtual ~GkTranslationalSweepGeometry();

    virtual long VertexSweepHigher(GkContext const& context, GkVertex const* vertex, GkCurve*& curve,
                                   double& tolerance) const;
    virtual long VertexSweepSame(GkVertex const* vertex, GkVector3d& point, double& tolerance) const;
    virtual long EdgeSweepHigher(GkContext const& context, GkEdge const* edge, GkSurface*& surface,
                                 double& surfaceTolerance, GkCurve*& profileCurve, double& profileTolerance,
                                 GkCurve*& imageCurve, double& imageTolerance, GkCurve*& startSideCurve,
                                 double& startSideTolerance, GkCurve*& endSideCurve, double& endSideTolerance,
                                 GkTA<GkCurve*>& loopCurves, GkTA<GkBSplineCurve*>& loopUVCurves,
                                 GkTA<GkOrTy>& loopOrientations, GkVector3d& normal) const;
    virtual long EdgeSweepSame(GkContext const& context, GkEdge const* edge, GkCurve*& curve,
                               double& tolerance) const;
    virtual long FaceSweepSame(GkContext const& context, GkFace const* face, GkSurface*& surface,
                               double& tolerance) const;

    // The reference points into this object, so it must not outlive it.
    GkVector3d const& GetSweepVector() const { return m_sVector; }

private:
    // Its length is the sweep distance.
    GkVector3d m_sVector;
};

#endif
