#ifndef GKTOPOLOGYSOLVER_H
#define GKTOPOLOGYSOLVER_H

// Solves points, curves and whole B-reps against the elements of B-reps and
// shapes. The entry points are static: each builds a solver for one query.

#include "GkGlobalSolver.h"

class GkBrep;
class GkCurve;
class GkExtent1d;
class GkShape;
class GkSolutionArray;
class GkVector3d;

class GkTopologySolver {
public:
    static long BrepPointSolve(GkBrep const* brep, GkVector3d const& point, GkSolverOperationType operation,
                               GkSolutionRequestedType requested, double tolerance, double bestAnswer,
                               GkVector3d const* direction, GkSolutionArray& solutions);
    static long BrepCurveSolve(GkBrep const* brep, GkCurve const& curve, GkExtent1d const& interval,
                               GkSolverOperationType operation, GkSolutionRequestedType requested, double tolerance,
                               double bestAnswer, GkVector3d const* direction, GkSolutionArray& solutions);
    static long BrepBrepSolve(GkBrep const* first, GkBrep const* second, GkSolverOperationType operation,
                              GkSolutionRequestedType requested, double tolerance, double bestAnswer,
                              GkVector3d const* direction, GkSolutionArray& solutions);
    static long ShapePointSolve(GkShape const* shape, GkVector3d const& point, GkSolverOperationType operation,
                                GkSolutionRequestedType requested, double tolerance, double bestAnswer,
                                GkVector3d const* direction, GkSolutionArray& solutions);
    static long ShapeCurveSolve(GkShape const* shape, GkCurve const& curve, GkExtent1d const& interval,
                                GkSolverOperationType operation, GkSolutionRequestedType requested, double tolerance,
                                double bestAnswer, GkVector3d const* direction, GkSolutionArray& solutions);
    static long ShapeShapeSolve(GkShape const* first, GkShape const* second, GkSolverOperationType operation,
                                GkSolutionRequestedType requested, double tolerance, double bestAnswer,
                                GkVector3d const* direction, GkSolutionArray& solutions);
};

#endif
