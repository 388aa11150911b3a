#ifndef MY_NURBS_ARC_H
#define MY_NURBS_ARC_H

#include "my_nurbs.h"

// What qd_N_conci2 takes of its angles alone (degrees, finite): the number
// of spans, the corners' weight, the cosines and sines of the span ends and
// whether the last end is put on the first one. Arcs of one sweep about
// several centres share them.
struct qd_conci2_turns {
    int k;
    double w;
    double co[5];
    double si[5];
    int closes;
};

void qd_N_conci2_turns(double a0, double a1, qd_conci2_turns* turns);

// The control points qd_N_conci2 writes into its record (from index 0 to
// *last), made the same way and failing the same way, but into the caller's
// block of at least 9 points and without a record: for a caller that wants
// only the polygon. The turns are qd_N_conci2_turns(a0, a1).
short qd_N_conci2_points(qd_point c, qd_point x, qd_point y, double r, double a0, double a1,
                         const qd_conci2_turns* turns, qd_cpoint* points, int* last);

// qd_N_conci2 with the turns of its angles given (qd_N_conci2_turns(a0,
// a1), made once for several arcs of one sweep), or made here when null.
short qd_N_conci2_turned(qd_point c, qd_point x, qd_point y, double r, double a0, double a1,
                         const qd_conci2_turns* turns, qd_curve* out, qd_stacks* workspace);

// The 2k + 4 knots qd_N_conci2 writes for an arc of k spans (1 to 4).
void qd_N_conci2_knots(int k, double* knots);

#endif
