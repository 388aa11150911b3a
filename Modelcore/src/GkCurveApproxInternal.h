#ifndef GKCURVEAPPROXINTERNAL_H
#define GKCURVEAPPROXINTERNAL_H

// The span machinery of the generic curve approximation: cubic Hermite spans
// tested against the curve, chained as cubic Bezier segments and turned into
// one B-spline (or a circular arc) at the end.

#include "GkCurve.h"
#include "GkTArray.h"
#include "GkVector3d.h"

// Whether the cubic Hermite span through the two span ends (point and first
// derivative each) stays within the tolerance of the curve. Spans shorter
// than a thousandth of the larger of the natural interval and floorRange (the
// floor, which bounds the subdivision of any breakpoint range) are accepted
// untested unless testBelowFloor is set; tested, they answer no deviation.
// belowFloor, when given, says whether the span was below the floor.
long my_test_span_accuracy(const GkCurve& curve, double startParameter, const GkVector3d* start,
                           double endParameter, const GkVector3d* end, double squaredTolerance, int& accurate,
                           double& squaredDeviation, double floorRange = 0.0, int testBelowFloor = 0,
                           int* belowFloor = nullptr);

// Appends one span to the Bezier chain; 1001 when it does not continue it.
long my_add_to_curve(const GkVector3d* start, const GkVector3d* end, double startParameter, double endParameter,
                     GkTA<GkVector3d>& chain, GkTA<double>& spanParameters);

// The finished chain as a circular arc (when allowed and it is one) or as the
// cubic B-spline of its Bezier segments.
long my_flush_curve(const GkContext& context, double tolerance, GkTA<GkVector3d>& chain,
                    GkTA<double>& spanParameters, GkBSplineCurve*& result, int allowArc);

// The work stack of span ends: seven doubles each (t, point, derivative).
long my_push_point(double t, GkVector3d* pair, GkTA<double>& stack);
long my_pop_stack(double& t, GkVector3d* pair, GkTA<double>& stack);
long my_stack_look(double& t, GkVector3d* pair, GkTA<double>& stack);

#endif
