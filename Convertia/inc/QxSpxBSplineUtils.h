#ifndef QXSPXBSPLINEUTILS_H
#define QXSPXBSPLINEUTILS_H

// B-spline curves and surfaces from poles, weights and full knot vectors, and
// full knot vectors from distinct knots and their multiplicities.

#include "QxSpxCurve.h"
#include "QxSpxSurface.h"
#include "QxStdAutoPtr.h"
#include "QxStdVector.h"

// A NURBS curve of n poles over knots 0 to n + degree, on the workspace,
// parameterised from knot[degree] to knot[n].
long MakeBSplineCurve(int degree, int n, point* poles, double* weights, double* knots, stacks* workspace,
                      QxStdAutoPtr<QxSpxCurve>& result);
// The same for a surface; poles and weights are indexed [u][v].
long MakeBSplineSurface(int uDegree, int vDegree, int uCount, int vCount, point** poles, double** weights,
                        double* uKnots, double* vKnots, stacks* workspace, QxStdAutoPtr<QxSpxSurface>& result);

// n knots on the workspace: each distinct knot repeated by its multiplicity,
// in order; a surplus is dropped from the end. Multiplicities that cover
// fewer than n knots, or a multiplicity list shorter than the knots, are
// refused (1001) instead of leaving knots unset.
template <class Knots, class Multiplicities>
long MakeBSplineKnots(unsigned int n, unsigned int distinct, Knots const& knots, Multiplicities const& mult,
                      stacks* workspace, double*& result);

#endif
