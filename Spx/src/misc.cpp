// Named routines that are not provided: they fail cleanly.
#include "fitcore.hpp"

using namespace spxfit;

extern "C" {

short N_tessur(surface* s, curve*** outer, curve**** inner, int last_outer, int* outer_last_curve,
               int* inner_last, int** inner_counts, double tol2, double tol1, double tol3,
               double** u, double** v, void* result3, void* result4, void* result5,
               stacks* workspace)
{
    (void)s; (void)outer; (void)inner; (void)last_outer; (void)outer_last_curve;
    (void)inner_last; (void)inner_counts; (void)tol2; (void)tol1; (void)tol3; (void)u; (void)v;
    (void)result3; (void)result4; (void)result5; (void)workspace;
    clear_error();
    return fail(eCalled, "N_tessur");
}

short N_tesbat(void* result4, void* result5, void* result3, int** corner1, int** corner2,
               int** corner3, int* last, stacks* workspace)
{
    (void)result4; (void)result5; (void)result3; (void)corner1; (void)corner2; (void)corner3;
    (void)last; (void)workspace;
    clear_error();
    return fail(eCalled, "N_tesbat");
}

}  // extern "C"
