#ifndef GKFILLETSTANDARDSOLVER_H
#define GKFILLETSTANDARDSOLVER_H

// The standard fillet solvers: the rolling ball of constant radius (and its
// assisted form, the base of the custom sections), the chamfer-like fillet of
// constant chord, and the fillet whose radius follows a law along the edge.

#include "GkFilletSolver.h"

class GkFilletLaw;

class GkConstantRadiusFS : public GkFilletSolver {
public:
    // Fillets the edge of the edgeuse; radius 1 is *secondRadius when given.
    GkConstantRadiusFS(const GkContext& context, double approximationTol, double angleTol, double tangencyTol,
                       double radius, GkEdgeuse* edgeuse, double* secondRadius);
    // Fillets two surfaces without topology; o_i = +1 when side_i is non-zero.
    GkConstantRadiusFS(const GkContext& context, double approximationTol, double angleTol, double tangencyTol,
                       double radius0, double radius1, const GkSurface& surface0, const GkSurface& surface1,
                       int side0, int side1);
    virtual ~GkConstantRadiusFS();

    virtual int CanMakeAnalytic();
    virtual void GetName(char* name);
    virtual long GetSolverType();
    virtual unsigned long GetJacobianSize() const;
    virtual long LoadJacobian(unsigned long& row, unsigned long& nextColumn, unsigned long solverIndex,
                              GkSurface*& surfaceA, unsigned long& columnA, GkSurface*& surfaceB,
                              unsigned long& columnB, const GkTA<double>& x, GkTA<double>& residuals,
                              GkMatrix* jacobian, int& converged);
    virtual long LoadInitialValues(unsigned long& count, unsigned long solverIndex, const GkSurface& surface,
                                   unsigned long column, GkSurface*& otherSurface, unsigned long& otherColumn,
                                   GkExtentNd& domains, GkTA<int>& flags, GkTA<double>& values);
    virtual int OffsetRadiiCanChange();
    virtual long SetupOffsetValues(const GkTsectPnt& point, double* size);
    virtual int SurfaceOffsetsCanChange();

    using GkFilletSolver::GetName;

    double GetFilletRadius(unsigned long i) const { return m_dRadius[i ? 1 : 0]; }

protected:
    double m_dRadius[2];
};

class GkConstantRadiusAssistedFS : public GkConstantRadiusFS {
public:
    GkConstantRadiusAssistedFS(const GkContext& context, double approximationTol, double angleTol,
                               double tangencyTol, double radius0, double radius1, GkEdgeuse* edgeuse);
    virtual ~GkConstantRadiusAssistedFS();

    virtual long GetSolverType();
    virtual long PointOnPlaneSolve(const GkVector3d& point, const GkVector3d& normal, const GkExtent2d& domain0,
                                   const GkExtent2d& domain1, const GkVector2d& uv0, const GkVector2d& uv1,
                                   int& found, GkTsectPnt& result);

    // The constant-radius equations (whatever this solver's class) plus the
    // plane, from start pairs on both surfaces.
    long GuessPointOnPlaneSolve(const GkVector3d& point, const GkVector3d& normal, const GkExtent2d& domain0,
                                const GkExtent2d& domain1, const GkVector2d& uv0, const GkVector2d& uv1, int& found,
                                GkTsectPnt& result);
};

class GkConstantDistanceFS : public GkFilletSolver {
public:
    GkConstantDistanceFS(const GkContext& context, double approximationTol, double angleTol, double tangencyTol,
                         double distance, GkEdgeuse* edgeuse);
    GkConstantDistanceFS(const GkContext& context, double approximationTol, double angleTol, double tangencyTol,
                         double distance, const GkSurface& surface0, const GkSurface& surface1, int side0,
                         int side1);
    virtual ~GkConstantDistanceFS();

    virtual int CanMakeAnalytic();
    virtual void GetName(char* name);
    virtual long GetSolverType();
    virtual unsigned long GetJacobianSize() const;
    virtual long LoadJacobian(unsigned long& row, unsigned long& nextColumn, unsigned long solverIndex,
                              GkSurface*& surfaceA, unsigned long& columnA, GkSurface*& surfaceB,
                              unsigned long& columnB, const GkTA<double>& x, GkTA<double>& residuals,
                              GkMatrix* jacobian, int& converged);
    virtual long LoadInitialValues(unsigned long& count, unsigned long solverIndex, const GkSurface& surface,
                                   unsigned long column, GkSurface*& otherSurface, unsigned long& otherColumn,
                                   GkExtentNd& domains, GkTA<int>& flags, GkTA<double>& values);
    virtual long SetupOffsetValues(const GkTsectPnt& point, double* size);

    using GkFilletSolver::GetName;

    double GetDistance() const { return m_dDistance; }

protected:
    double m_dDistance;
};

// The constant-radius equations plus one plane equation.
class GkGuessSphereSolveENFO : public GkFilletSphereSolveENFO {
public:
    GkGuessSphereSolveENFO(const GkVector3d& normal, double offset, GkFilletSolver& solver);
    virtual ~GkGuessSphereSolveENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& residuals, GkMatrix* jacobian, int& converged);
};

class GkVariableRadiusFS : public GkCurveBasedFS {
public:
    // Along an edge; the fourth double is accepted and not used.
    GkVariableRadiusFS(const GkContext& context, double approximationTol, double angleTol, double tangencyTol,
                       double reserved, GkEdgeuse* edgeuse, GkFilletLaw& law, int lawReversed);
    // Between two surfaces along a curve; the sides are the orientations.
    GkVariableRadiusFS(const GkContext& context, double approximationTol, double angleTol, double tangencyTol,
                       GkSurface* surface0, GkSurface* surface1, double side0, double side1, GkCurve* curve,
                       GkFilletLaw& law, int lawReversed);
    virtual ~GkVariableRadiusFS();

    virtual int CanMakeAnalytic();
    virtual void GetName(char* name);
    virtual long GetSolverType();
    virtual unsigned long GetJacobianSize() const;
    virtual long LoadJacobian(unsigned long& row, unsigned long& nextColumn, unsigned long solverIndex,
                              GkSurface*& surfaceA, unsigned long& columnA, GkSurface*& surfaceB,
                              unsigned long& columnB, const GkTA<double>& x, GkTA<double>& residuals,
                              GkMatrix* jacobian, int& converged);
    virtual long LoadInitialValues(unsigned long& count, unsigned long solverIndex, const GkSurface& surface,
                                   unsigned long column, GkSurface*& otherSurface, unsigned long& otherColumn,
                                   GkExtentNd& domains, GkTA<int>& flags, GkTA<double>& values);
    virtual long SetupOffsetValues(const GkTsectPnt& point, double* size);
    virtual long SetExtensionFlags();

    using GkFilletSolver::GetName;

    // The radius the law gives at t: a status, the radius by reference.
    long GetFilletRadius(double t, double& radius) const;
    // Traces the first piece again along the guide through its rail ends.
    long ReCalcFilletGeom(int tryAnalytic, GkVector3d* startTangent, GkCurve* guideCurve);
    GkFilletLaw* GetLaw() const { return m_pLaw; }
    int GetLawReversed() const { return m_bLawReversed; }
    const GkExtent1d& GetLawInterval() const { return m_sLawInterval; }

protected:
    // r, r' and r'' at t.
    long EvaluateLaw(double t, double* values) const;
    void HandLengthToLaw();

    GkFilletLaw* m_pLaw; // not owned
    int m_bLawReversed;
    GkExtent1d m_sLawInterval;
};

#endif
