#ifndef GKSURFACEINTERSECTORINTERNAL_H
#define GKSURFACEINTERSECTORINTERNAL_H

// Helpers shared by the sources of the surface/surface intersector. Nothing
// here is part of the kernel's interface.

#include "GkSurfaceIntersector.h"
#include "gkos_error.h"

// Reports of the intersector name its family, whichever source they come from.
#define GKSSI_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkSurfaceIntersector", (unsigned long)__LINE__, (char const*)0)
#define GKSSI_TRY(expr)              \
    do {                             \
        long const gkssi_s = (expr); \
        if (gkssi_s != 1000) {       \
            GKSSI_REPORT(gkssi_s);   \
            return gkssi_s;          \
        }                            \
    } while (0)

namespace gkssi {

// Containment tolerance, largest corner coordinate, edge distance and
// crossing threshold of a parameter box.
inline double my_box_contain_tol(const GkExtent2d& box)
{
    GkVector2d const a = box.GetMin(), b = box.GetMax();
    double const ma = gkos_Fabs(a.x) > gkos_Fabs(a.y) ? gkos_Fabs(a.x) : gkos_Fabs(a.y);
    double const mb = gkos_Fabs(b.x) > gkos_Fabs(b.y) ? gkos_Fabs(b.x) : gkos_Fabs(b.y);
    return 1e-12 * (1.0 + ma + mb);
}
inline double my_box_largest(const GkExtent2d& box)
{
    GkVector2d const a = box.GetMin(), b = box.GetMax();
    double m = gkos_Fabs(a.x);
    if (gkos_Fabs(a.y) > m)
        m = gkos_Fabs(a.y);
    if (gkos_Fabs(b.x) > m)
        m = gkos_Fabs(b.x);
    if (gkos_Fabs(b.y) > m)
        m = gkos_Fabs(b.y);
    return m;
}
inline double my_box_edge_dist(const GkExtent2d& box) { return (my_box_largest(box) + 1.0) * 1e-12 * 100.0; }
inline double my_box_cross_dist(const GkExtent2d& box) { return (my_box_largest(box) + 1.0) * 1e-6 * 10.0; }

// The same tolerances for one parameter direction k (0 u, 1 v), scaled by that
// direction's own range only. A box can be far longer in one direction than
// in the other (an unbounded cylinder is [0, 1] round and millions along);
// scaled by the whole box, the tolerances of the short direction would be
// larger than a step across it.
inline double my_range_largest(const GkExtent2d& box, int k)
{
    double const a = gkos_Fabs(box.GetMin()[k]), b = gkos_Fabs(box.GetMax()[k]);
    return a > b ? a : b;
}
inline double my_box_contain_tol(const GkExtent2d& box, int k)
{
    return 1e-12 * (1.0 + gkos_Fabs(box.GetMin()[k]) + gkos_Fabs(box.GetMax()[k]));
}
inline double my_box_edge_dist(const GkExtent2d& box, int k) { return (my_range_largest(box, k) + 1.0) * 1e-12 * 100.0; }
inline double my_box_cross_dist(const GkExtent2d& box, int k) { return (my_range_largest(box, k) + 1.0) * 1e-6 * 10.0; }

// Empties a list by unlinking its nodes one by one, so that none keeps links
// into the list.
inline void my_unlink_all(GkTList<GkTsectPnt>& list)
{
    while (list.GetFirstNode())
        list.RemoveLast();
}

} // namespace gkssi

#endif
