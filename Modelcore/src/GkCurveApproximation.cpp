// Approximation, interpolation and coincidence of generic curves. Bodies not
// built yet answer 1001 with a report naming the family.

#include "GkCurve.h"
#include "GkCurveInternal.h"

#define NOT_BUILT GK_FAMILY_NOT_BUILT("GkCurve")

long GkCurve::ApproximateCurve(const GkContext&, GkApproxAlgorithmType, const GkTA<double>&, double, double&,
                               GkBSplineCurve*&, int) const
{
    return NOT_BUILT;
}

long GkCurve::CreateNonRationalNurb(const GkContext&, double, GkBSplineCurve*&) const
{
    return NOT_BUILT;
}

long GkCurve::SimpleCoincidenceChecker(const GkExtent1d&, const GkCurve&, const GkExtent1d&, double,
                                       const GkPseudoBox*, const GkPseudoBox*, unsigned long& count,
                                       GkSolution*) const
{
    count = 0;
    return NOT_BUILT;
}

long GkCurve::GlobalCoincidenceChecker(const GkExtent1d&, const GkCurve&, const GkExtent1d&, double, int& flag,
                                       GkSolutionArray&) const
{
    flag = 1;
    return NOT_BUILT;
}

long GkCurve::CreateByInterpolateWithKnots(const GkContext&, unsigned long, const GkTA<GkVector3d>&,
                                           const GkTA<GkVector3d>&, const GkTA<double>&, GkBSplineCurve*& result)
{
    result = nullptr;
    return NOT_BUILT;
}
