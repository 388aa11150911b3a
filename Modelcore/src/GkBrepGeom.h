#ifndef GKBREPGEOM_H
#define GKBREPGEOM_H

// Geometric services of the B-rep queries that stay inside the kernel: curve
// comparison for the blend builder, sector votes, curve sides and solver
// points. The two lookups that other libraries call are declared in GkBrep.h.

class GkCurve;
class GkFace;
class GkObject;
class GkRegion;
class GkSolution;
class GkVector2d;
class GkVector3d;
template <class T> class GkTA;

// How far apart two curves run when both are walked at the same normalized
// parameter over n + 1 samples: the largest distance plus the mean of the
// running maximum. Smaller is closer.
double my_measure_max_sync_dist(unsigned long n, const GkCurve* a, const GkCurve* b);

// The region on the side of the face towards the point, and the point's
// distance from the face's surface.
long my_find_sector_of_face(GkFace* face, const GkVector2d* uvGuess, const GkVector3d& point, double& distance,
                            GkRegion*& region);

// The region with the most votes (the earliest on a tie); null for none.
GkRegion* my_find_highest_vote(const GkTA<GkRegion*>& regions, const GkTA<unsigned long>& votes);

// Which side of the curve the point lies on, seen from the tip of the normal:
// 0 counter-clockwise of the tangent, 1 clockwise.
long my_find_side_of_curve(const GkCurve* curve, const GkVector3d& point, const GkVector3d& normal, double tolerance,
                           int& side);

// The point of a solution on its object at the index.
GkVector3d my_get_point_from_sol(const GkSolution& solution, unsigned long index);

#endif
