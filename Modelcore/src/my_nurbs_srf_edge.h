#ifndef MY_NURBS_SRF_EDGE_H
#define MY_NURBS_SRF_EDGE_H

// Points along one domain edge of a surface record, for callers that take
// many points of the same edge. Nothing here is part of the kernel's
// interface.

#include "my_nurbs.h"

// What the point evaluation at a domain end reads the same at every point of
// the edge: the fixed parameter's basis and span and, with v fixed, the sums
// of every row over the columns that basis takes (held here: an edge of more
// rows is not taken). direction -1 is an edge that my_N_surevn_edge leaves
// to my_N_surevn.
struct my_surface_edge {
    static constexpr long MAX_ROWS = 384;
    int direction = -1; // 0 u fixed, 1 v fixed
    double value = 0.0;
    long span = 0;
    double N[DMAX];
    qd_cpoint rows[MAX_ROWS];
};

// The running parameter's basis and span at the last point asked, for
// the edges of one direction that take their points at the same running
// parameters (the two opposite edges of a boundary check): made on the
// knot vector knots for the degree (knots null: nothing made yet), for the
// parameter's bits t.
struct my_surface_running {
    qd_knotvector const* knots = nullptr;
    int degree = 0;
    double t = 0.0;
    long span = 0;
    double N[DMAX];
};

// Prepares the edge of the record where u (direction 0) or v (direction 1)
// is value. It is taken only where the point evaluation would compute the
// same things at every point of the edge without a failure among them: the
// record passes its shape checks (with v fixed it has at most MAX_ROWS rows), value is a knot at a domain end with a
// sound knot window, and none of the control points read there has a weight
// the sums refuse. Otherwise edge.direction is -1. Reports nothing.
void my_N_surevn_edge_prepare(qd_surface const* surface, int direction, double value, my_surface_edge& edge);

// my_N_surevn(surface, u, v, 1, 1, point) for a point whose fixed parameter
// is the edge's value, on the record the edge was prepared for (unchanged
// since): the same answer to the bit and the same reports, without making
// the fixed parameter's basis and row sums again. Any other point, or an
// edge not taken, goes to my_N_surevn. With running, the running
// parameter's basis is taken from there when it was made there for the same
// knot vector and parameter, and left there when made here.
short my_N_surevn_edge(qd_surface const* surface, my_surface_edge const& edge, double u, double v, qd_point* point,
                       my_surface_running* running = nullptr);

#endif
