#ifndef GKFILLETCUSTOMSOLVER_H
#define GKFILLETCUSTOMSOLVER_H

// Constant-radius fillets whose section is not the plain rolling-ball
// circle: two arcs of radii r0 and r1 meeting with a common tangent, and a
// circle tangent to face 0 meeting face 1 at an angle. Hosts construct them;
// nothing in the kernel does.

#include "GkFilletCorner.h"
#include "GkFilletStandardSolver.h"

class GkEiffelTowerFS : public GkConstantRadiusAssistedFS {
public:
    GkEiffelTowerFS(const GkContext& context, double approximationTol, double angleTol, double tangencyTol,
                    double radius0, double radius1, double angle, GkEdgeuse* edgeuse);
    virtual ~GkEiffelTowerFS();

    virtual void GetName(char* name);
    virtual long LoadJacobian(unsigned long& row, unsigned long& nextColumn, unsigned long solverIndex,
                              GkSurface*& surfaceA, unsigned long& columnA, GkSurface*& surfaceB,
                              unsigned long& columnB, const GkTA<double>& x, GkTA<double>& residuals,
                              GkMatrix* jacobian, int& converged);
    virtual long LoadInitialValues(unsigned long& count, unsigned long solverIndex, const GkSurface& surface,
                                   unsigned long column, GkSurface*& otherSurface, unsigned long& otherColumn,
                                   GkExtentNd& domains, GkTA<int>& flags, GkTA<double>& values);

    using GkFilletSolver::GetName;

    double GetAngle() const { return m_dAngle; }

protected:
    double m_dAngle; // radians
};

class GkSecantConstantRadiusFS : public GkConstantRadiusAssistedFS {
public:
    GkSecantConstantRadiusFS(const GkContext& context, double approximationTol, double angleTol,
                             double tangencyTol, double radius, double angle, GkEdgeuse* edgeuse);
    virtual ~GkSecantConstantRadiusFS();

    virtual void GetName(char* name);
    virtual long LoadJacobian(unsigned long& row, unsigned long& nextColumn, unsigned long solverIndex,
                              GkSurface*& surfaceA, unsigned long& columnA, GkSurface*& surfaceB,
                              unsigned long& columnB, const GkTA<double>& x, GkTA<double>& residuals,
                              GkMatrix* jacobian, int& converged);
    virtual long LoadInitialValues(unsigned long& count, unsigned long solverIndex, const GkSurface& surface,
                                   unsigned long column, GkSurface*& otherSurface, unsigned long& otherColumn,
                                   GkExtentNd& domains, GkTA<int>& flags, GkTA<double>& values);

    using GkFilletSolver::GetName;

    double GetAngle() const { return m_dAngle; }

protected:
    double m_dAngle; // radians
};

// The surface of a two-arc fillet: at every traced point a section of two
// arcs from rail 0 about the centre over face 0 to rail 1.
class GkEiffelTowerCrossSectionFSG : public GkFilletSurfaceGenerator {
public:
    GkEiffelTowerCrossSectionFSG();
    virtual ~GkEiffelTowerCrossSectionFSG();

    // May insert knots into both rails; the new surface goes to the caller.
    virtual long CreateSurface(GkFilletSolver& solver, GkBSplineCurve* centreCurve, GkBSplineCurve* rail0,
                               GkBSplineCurve* rail1, const GkTA<GkTsectPnt*>& points, GkSurface* surface0,
                               GkBSplineCurve* curve0, GkSurface* surface1, GkBSplineCurve* curve1,
                               GkBSplineSurface*& surface);
};

#endif
