#ifndef GKGU_TSECT_H
#define GKGU_TSECT_H

// The kernel's library of small geometric routines: closest points and
// distances, projections, plane and sphere intersections, segment and line
// intersections, circle constructions and intersections, and a few ordering
// routines. Free functions without state or context; each returns a status
// (1000 success, 1001 failure, 1007 invalid input) with its results in
// reference arguments unless noted otherwise.
//
// Lines are a point and a direction of any non-zero length; line parameters
// are in units of that direction. Segments are a start and an end with
// parameters in [0, 1]. A vector counts as zero when its squared length is
// below 1e-24.

#include "GkVector2d.h"
#include "GkVector3d.h"
#include "gkos_error.h"

class GkAxis2Placement;
class GkExtent2d;
template <class T>
class GkTA;

// ---------------------------------------------------------------------------
// Points, lines and planes
// ---------------------------------------------------------------------------

GkStatus gkgu_LineClosestPoint(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& Q, double& t);
GkStatus gkgu_LinePointDistance(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& Q, double& dist);
GkStatus gkgu_SegmentPointDistance(const GkVector3d& A, const GkVector3d& B, const GkVector3d& P, double& dist,
                                   double& s);
int gkgu_IsPointOnSegment(const GkVector3d& A, const GkVector3d& B, const GkVector3d& P, double tol, double& dist,
                          double& s);
double gkgu_SegmentPointAngleDegToPurpen(const GkVector3d& A, const GkVector3d& B, const GkVector3d& P, double& s);
GkStatus gkgu_SegmentPoint2DSide(const GkVector3d& A, const GkVector3d& B, const GkVector3d& P,
                                 unsigned long& side);
GkStatus gkgu_LineLineClosestPoint(const GkVector3d& P1, const GkVector3d& D1, const GkVector3d& P2,
                                   const GkVector3d& D2, double& t1, double& t2);
GkStatus gkgu_VectorProjectToPlane(const GkVector3d& V, const GkVector3d& Pp, const GkVector3d& N, GkVector3d& out);
GkStatus gkgu_PointProjectToPlane(const GkVector3d& Q, const GkVector3d& Pp, const GkVector3d& N, GkVector3d& out);
GkVector3d gkgu_VectorMirror(const GkVector3d& V, const GkVector3d& N);
GkStatus gkgu_PlanePointDistance(const GkVector3d& Pp, const GkVector3d& N, const GkVector3d& Q, double& dist);
GkVector3d gkgu_PlaneEvaluatePoint(const GkAxis2Placement& placement, const GkVector2d& uv);
GkVector2d gkgu_PlaneDropPoint(const GkAxis2Placement& placement, const GkVector3d& P);
GkStatus gkgu_PlaneFromPoints(const GkVector3d* points, unsigned long count, const GkVector3d& N,
                              GkAxis2Placement& placement, GkExtent2d& box, double& deviation);
GkStatus gkgu_PolygonArea(const GkVector3d* points, unsigned long count, const GkVector3d& N, double& area);
GkStatus gkgu_LinePlaneIntersect(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& Pp,
                                 const GkVector3d& N, double& t);
GkStatus gkgu_IntersectThreePlanes(const GkVector3d& P1, const GkVector3d& N1, const GkVector3d& P2,
                                   const GkVector3d& N2, const GkVector3d& P3, const GkVector3d& N3,
                                   GkVector3d& X);
GkStatus gkgu_IntersectTwoPlanes(const GkVector3d& P1, const GkVector3d& N1, const GkVector3d& P2,
                                 const GkVector3d& N2, GkVector3d& point, GkVector3d& direction);
double gkgu_Determinant3Vectors(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c);
// params has room for 3.
GkStatus gkgu_LineIntersectSphere(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& C, double R,
                                  double tol, unsigned long& count, double* params);
GkStatus gkgu_TriangleDecomposition(double a, double b, double c, double& foot, double& height);
GkStatus gkgu_ParallelogramCrossVectors(const GkVector3d& V1, const GkVector3d& V2, double d1, double d2,
                                        GkVector3d& diag1, GkVector3d& diag2);
int gkgu_ConesAreDisjointPerpen(const GkVector3d& A1, double h1, const GkVector3d& A2, double h2);

// ---------------------------------------------------------------------------
// Segment and line intersections
// ---------------------------------------------------------------------------

// points has room for 2.
GkStatus gkgu_SegmentSegmentIntersect(const GkVector3d& A1, const GkVector3d& B1, const GkVector3d& A2,
                                      const GkVector3d& B2, double tol, unsigned long& count, GkVector3d* points);
// s, t and dist have room for 2.
GkStatus gkgu_SegmentSegmentClosestPoint(const GkVector3d& A1, const GkVector3d& B1, const GkVector3d& A2,
                                         const GkVector3d& B2, double tol, unsigned long& count, double* s,
                                         double* t, double* dist);
GkStatus gkgu_SegmentSegmentProjectedIntersect(const GkVector3d& A1, const GkVector3d& B1, const GkVector3d& A2,
                                               const GkVector3d& B2, const GkVector3d& N, double tol,
                                               unsigned long& count, double* s, double* t, double* dist);
// params has room for 2.
GkStatus gkgu_LineSegmentIntersect(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& A,
                                   const GkVector3d& B, double tol, unsigned long& count, double* params);
// t1 and t2 have room for 4.
GkStatus gkgu_LineLineAtDistance(const GkVector3d& P1, const GkVector3d& D1, const GkVector3d& P2,
                                 const GkVector3d& D2, double dist, double* t1, double* t2);

// ---------------------------------------------------------------------------
// Circles
// ---------------------------------------------------------------------------

// Angles of the arcs are in degrees, and so are the tangent tolerances.
GkStatus gkgu_CircleFromPointsTangents(const GkVector3d& P1, const GkVector3d& T1, const GkVector3d& P2,
                                       const GkVector3d& T2, double tolDeg, int& found,
                                       GkAxis2Placement& placement, double& radius, double& startAngle,
                                       double& endAngle);
GkStatus gkgu_BestFitCircleFromPointsTangents(const GkVector3d& P1, const GkVector3d& T1, const GkVector3d& P2,
                                              const GkVector3d& T2, double tolDeg, GkAxis2Placement& placement,
                                              double& radius, double& startAngle, double& endAngle);
// 1000 with the centre; 0 (not a status) when the points give no centre.
GkStatus gkgu_CircleCenterFrom3Points(const GkVector2d& p1, const GkVector2d& p2, const GkVector2d& p3,
                                      GkVector2d& centre);
GkStatus gkgu_CircleCenterFrom3Points3D(const GkVector3d& P1, const GkVector3d& P2, const GkVector3d& P3,
                                        GkVector3d& centre);
// Counts: 0 none, 1 tangency, 2 two, 3 coincident (no points written).
GkStatus gkgu_LineCoPlanarCircleIntersect(const GkVector3d& P0, const GkVector3d& D, const GkVector3d& C,
                                          const GkVector3d& N, double R, double tol, unsigned long& count,
                                          double* params);
GkStatus gkgu_CircleCoPlanarCircleIntersect(const GkVector3d& N, const GkVector3d& C1, double R1,
                                            const GkVector3d& C2, double R2, double tol, unsigned long& count,
                                            GkVector3d* points);
GkStatus gkgu_CirclePlaneIntersect(double tol, double R, const GkVector3d& C, const GkVector3d& N,
                                   const GkVector3d& Pp, const GkVector3d& Np, unsigned long& count,
                                   GkVector3d* points);
GkStatus gkgu_CircleFindSilhouettePoints(const GkVector3d& C, const GkVector3d& N, double R, int perspective,
                                         const GkVector3d& E, int& found, GkVector3d& q1, GkVector3d& q2);

// ---------------------------------------------------------------------------
// Sorting and searching
// ---------------------------------------------------------------------------

// Comparison functions are handed the addresses of array slots, as qsort's are.

GkStatus gkgu_QuickSort(void** array, unsigned long count, int (*cmp)(const void*, const void*));
unsigned long gkgu_BinSearch(void* base, void* key, unsigned long first, unsigned long last,
                             unsigned long elementSize, int (*cmp)(const void*, const void*));
GkStatus gkgu_SortOneModified(void* base, unsigned long start, unsigned long end, unsigned long index,
                              unsigned long elementSize, int (*cmp)(const void*, const void*), char* spare,
                              unsigned long& from, unsigned long& to);
GkStatus gkgu_BubbleSortDoubleArray(GkTA<double>& array);
GkStatus gkgu_DampenKnots(double ratio, unsigned long multiplicity, GkTA<double>& values, GkTA<double>& knots);
GkStatus gkgu_SortPointsAlongLine(const GkVector3d& P0, const GkVector3d& D, const GkTA<GkVector3d>& points,
                                  GkTA<unsigned long>& order);

#endif
