#ifndef QXSPXBSPLINEUTILS_H
#define QXSPXBSPLINEUTILS_H

// Knot vectors, weight arrays and the builders of neutral NURBS curves and
// surfaces from STEP-style data: poles and weights kept apart, knots given as
// distinct values with multiplicities or by a rule. Shared by the readers and
// by constructions of the neutral surfaces.

#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

// The full knot vector of knotCount values from distinct values and their
// multiplicities. Lists of unequal length, a multiplicity below 1, a total
// other than knotCount or decreasing values are refused with 1001.
long MakeBSplineKnots(unsigned int knotCount, unsigned int valueCount, QxStdVector<double> const& values,
                      QxStdVector<int> const& multiplicities, stacks* workspace, double*& knots);
// Knot i = i - degree.
long MakeUniformKnots(unsigned int knotCount, unsigned int degree, stacks* workspace, double*& knots);
// degree + 1 zeros, 1, 2, ..., then degree + 1 copies of the last value;
// 1001 when there are fewer than degree + 1 poles.
long MakeQuasiUniformKnots(unsigned int knotCount, unsigned int degree, stacks* workspace, double*& knots);
long MakeFlatWeights(stacks* workspace, unsigned int count, double*& weights);
long MakeFlatWeights(stacks* workspace, unsigned int rows, unsigned int columns, double**& weights);
// Copies and normalises; weights must be positive and at least count long.
long MakeWeights(stacks* workspace, unsigned int count, QxStdVector<double> const& data, double*& weights);
// Rows and columns of the data must match the grid exactly.
long MakeWeights(stacks* workspace, unsigned int rows, unsigned int columns,
                 QxStdVector<QxStdVector<double> > const& data, double**& weights);
// The record is taken from owner; degree at least 1, count at least degree + 1.
long MakeBSplineCurve(unsigned int degree, unsigned int count, point* points, double* weights, double* knots,
                      stacks* owner, QxStdAutoPtr<QxSpxCurve>& result);
long MakeBSplineSurface(unsigned int uDegree, unsigned int vDegree, unsigned int uCount, unsigned int vCount,
                        point** points, double** weights, double* uKnots, double* vKnots, stacks* owner,
                        QxStdAutoPtr<QxSpxSurface>& result);

#endif
