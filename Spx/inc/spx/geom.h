#ifndef SPX_GEOM_H
#define SPX_GEOM_H

#include "spx.h"

/* Point and vector geometry. Points go in by value; results come out through
 * the last argument (which may alias an input). Scalar results are also
 * returned. */

#ifdef __cplusplus
extern "C" {
#endif

void G_vecmak(double x, double y, double z, point* result);
/* p - q. */
void G_vecdif(point p, point q, point* result);
/* The vector from p to q. */
void G_vecdir(point p, point q, point* result);
void G_veccro(point p, point q, point* result);
/* a p + b q. */
void G_veccmb(double a, point p, double b, point q, point* result);
/* p scaled by s. */
void G_vecscp(point p, double s, point* result);
/* p + s v. */
void G_vecpfv(point p, double s, point v, point* result);
double G_vecdot(point p, point q, double* result);
double G_vecmag(point p, double* result);
double G_dispop(point p, point q, double* result);
/* The distance of the Euclidean points of two control points. */
double G_discpp(cpoint p, cpoint q, double* result);
/* The unit vector of p; 1 (error 17) for a vector shorter than 1e-14. unit
 * may alias p. */
short G_vecnor(point p, point* unit);
/* Normalises in place; 1 (error 17) for a zero vector. */
short G_vecnip(point* p);
/* 1 when p and q agree within tol in every coordinate. */
short G_arepos(point p, point q, double tol);

/* The angle in degrees, in [0, 360), through which u turns counter-clockwise
 * (seen from +z) onto v, in the xy plane; 1 (error 17) when either vector
 * has no xy extent. */
short G_vecdan(point u, point v, double* angle);
/* The cosine of the angle of u and v; 1 (error 17) when it cannot be
 * measured (a vector shorter than 1e-14). */
short G_veccos(point u, point v, double* cosine);
/* 1 when b lies within tol of the line through a and c (of a itself when
 * a = c), 0 otherwise. */
short G_aretrl(point a, point b, point c, double tol);

/* Lines and planes. */
void G_makpln(plane* result, point p, point normal);
void G_makln1(lineseg* result, point start, point end, short bounded);
void G_makln2(lineseg* result, point origin, point direction, short bounded);
void G_linbre(lineseg line, point* origin, point* direction, short* bounded);
/* The mirror of p in the plane, weight kept. */
void G_reflcp(cpoint p, plane pl, cpoint* result);
/* The midpoint of the shortest connection of two lines with its parameters
 * (units of each line's direction); found 0 for parallel lines or a meeting
 * outside a bounded segment. 1 (error 17) for a zero direction, (11) for an
 * overflowing division. */
short G_intlnl(lineseg a, lineseg b, point* result, double* ta, double* tb, short* found);
/* The foot of p on the line. */
short G_prjpln(lineseg line, point p, point* foot, double* t, short* found);
/* Distance of p from the line through origin along direction (bounded 1:
 * the segment origin..origin + direction). */
short G_displn(point origin, point direction, short bounded, point p, double* distance);
/* Distance of p from segment a-b when the foot lies within it, -1 otherwise;
 * the distance to a when a = b. */
short G_disqab(point p, point a, point b, double* distance);
/* Clamped distance of p from segment a-b. */
short G_dispab(point p, point a, point b, double* distance);

/* Transforms into 4 x 4 matrices (column vectors, translation in column 3,
 * [3][3] the divisor). An empty matrix gets rows on the workspace. */
/* The rigid motion carrying frame A onto frame B: a point with coordinates
 * (u, v, w) in A goes to the point with the same coordinates in B. The axes
 * are normalised here. */
short G_traort(point origin_a, point x_a, point y_a, point z_a, point origin_b, point x_b, point y_b,
               point z_b, rmatrix* m, stacks* workspace);
/* The translation carrying from onto to. */
short G_tratrl(point from, point to, rmatrix* m, stacks* workspace);

/* Boxes. */
void G_boxbre(const minmaxbox* box, double* xmin, double* ymin, double* zmin, double* xmax, double* ymax,
              double* zmax);
double G_boxdia(const minmaxbox* box, double* result);

#ifdef __cplusplus
}
#endif

#endif
