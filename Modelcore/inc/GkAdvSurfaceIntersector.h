#ifndef GKADVSURFACEINTERSECTOR_H
#define GKADVSURFACEINTERSECTOR_H

// The surface/surface intersector the kernel instantiates: the marching
// pipeline of its base with its own search over the two Bezier patch trees
// (the interference test and the interior candidates), the interior-loop
// search and the analysis of tangent and branch points.

#include "GkSurfaceIntersector.h"

class GkConic;

class GkAdvSurfaceIntersector : public GkSurfaceIntersector {
public:
    GkAdvSurfaceIntersector(const GkSurface& surface1, const GkExtent2d& domain1, const GkSurface& surface2,
                            const GkExtent2d& domain2);
    virtual ~GkAdvSurfaceIntersector();

    virtual long SolveBranch(GkTreeNode** nodes);
    virtual long FindBestSubdivisionNode(GkTreeNode** nodes, unsigned long& index, int& swap) const;
    virtual long LocalSolve(GkTreeNode** nodes, int& found);
    virtual long FindInteriorCurves(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves1, GkTA<GkCurve*>& uvCurves2,
                                    GkTA<GkTsectCurveType>& types, GkTA<double>& values);
    virtual long ComputeSingularityPoint(GkVector2d* uv, GkTsectPnt& point);

    // 1 in separated when the normal cones of the two patches are disjoint.
    long BranchIsGaussSeparate(GkTreeNode** nodes, int& separated) const;
    long MakeDupin(GkVector3d* partials, const GkVector3d& referenceNormal, GkTA<GkConic*>& positive,
                   GkTA<GkConic*>& negative, GkVector3d& e1, GkVector3d& e2, double& k1, double& k2) const;

    double m_dBestDistance;
    GkVector2d m_vBestUV[2];
    GkTreeNode* m_pBestNodes[2];
};

#endif
