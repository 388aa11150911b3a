#ifndef GKFILLETADVANCEDSOLVER_H
#define GKFILLETADVANCEDSOLVER_H

// The variable-radius fillet between two surfaces along a guide curve: the
// section at t lies in the plane through the guide curve's point normal to
// the fillet's spine direction.

#include "GkFilletStandardSolver.h"

class GkVariableRadiusSurfaceSurfaceFS : public GkVariableRadiusFS {
public:
    GkVariableRadiusSurfaceSurfaceFS(const GkContext& context, double approximationTol, double angleTol,
                                     double tangencyTol, GkSurface* surface0, GkSurface* surface1, double side0,
                                     double side1, GkCurve* guide, GkFilletLaw& law, int lawReversed);
    virtual ~GkVariableRadiusSurfaceSurfaceFS();

    virtual void GetName(char* name);
    virtual long GetSolverType();
    virtual long LoadJacobian(unsigned long& row, unsigned long& nextColumn, unsigned long solverIndex,
                              GkSurface*& surfaceA, unsigned long& columnA, GkSurface*& surfaceB,
                              unsigned long& columnB, const GkTA<double>& x, GkTA<double>& residuals,
                              GkMatrix* jacobian, int& converged);

    using GkFilletSolver::GetName;
};

#endif
