#ifndef GKFILLETCUSTOMSOLVER_H
#define GKFILLETCUSTOMSOLVER_H

// Constant-radius fillets whose section is not the plain rolling-ball
// circle: two arcs of radii r0 and r1 meeting with a common tangent, and a
// circle tangent to face 0 meeting face 1 at an angle. Hosts construct them;
// nothing in the kernel does.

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

#endif
