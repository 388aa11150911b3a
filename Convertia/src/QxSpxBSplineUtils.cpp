// B-spline curves and surfaces from poles, weights and knots, and full knot
// vectors from distinct knots and multiplicities.

#include "QxSpxBSplineUtils.h"
#include "QxSpxObject.h"

#include "gkos_error.h"

#include <spx/alloc.h>
#include <spx/iges.h>

namespace {

char const* const s_source = "QxSpxBSplineUtils";

#define BS_FAIL(code)                                                                  \
    do {                                                                               \
        long bs_code_ = (code);                                                        \
        gkos_ErrorMessage(bs_code_, s_source, __LINE__, (unsigned short const*)0);     \
        return bs_code_;                                                               \
    } while (0)

} // namespace

long MakeBSplineCurve(int degree, int n, point* poles, double* weights, double* knots, stacks* workspace,
                      QxStdAutoPtr<QxSpxCurve>& result)
{
    if (degree < 1 || n < degree + 1 || poles == nullptr || knots == nullptr)
        BS_FAIL(1001);
    curve* record = nullptr;
    long status = MakeRawCurve(workspace, record);
    if (status != 1000)
        BS_FAIL(status);
    double const range[2] = {knots[degree], knots[n]};
    if (N_igs126(n - 1, static_cast<short>(degree), knots, weights, poles, range, record, workspace) != 0)
        BS_FAIL(ConvertSpxErrorToGkStatus());
    QxSpxCurve* made = new QxSpxCURVE(record, workspace);
    if (made == nullptr)
        BS_FAIL(1002);
    result.reset(made);
    return 1000;
}

long MakeBSplineSurface(int uDegree, int vDegree, int uCount, int vCount, point** poles, double** weights,
                        double* uKnots, double* vKnots, stacks* workspace, QxStdAutoPtr<QxSpxSurface>& result)
{
    if (uDegree < 1 || vDegree < 1 || uCount < uDegree + 1 || vCount < vDegree + 1 || poles == nullptr ||
        uKnots == nullptr || vKnots == nullptr)
        BS_FAIL(1001);
    surface* record = nullptr;
    long status = MakeRawSurface(workspace, record);
    if (status != 1000)
        BS_FAIL(status);
    double const uRange[2] = {uKnots[uDegree], uKnots[uCount]};
    double const vRange[2] = {vKnots[vDegree], vKnots[vCount]};
    if (N_igs128(uCount - 1, vCount - 1, static_cast<short>(uDegree), static_cast<short>(vDegree), uKnots, vKnots,
                 weights, poles, uRange, vRange, record, workspace) != 0)
        BS_FAIL(ConvertSpxErrorToGkStatus());
    QxSpxSurface* made = new QxSpxSURFACE(record, workspace);
    if (made == nullptr)
        BS_FAIL(1002);
    result.reset(made);
    return 1000;
}

template <class Knots, class Multiplicities>
long MakeBSplineKnots(unsigned int n, unsigned int distinct, Knots const& knots, Multiplicities const& mult,
                      stacks* workspace, double*& result)
{
    if (distinct > knots.size() || mult.size() < distinct || n == 0 || n > 0x7FFFFFFFu)
        BS_FAIL(1001);
    double* full = S_getr1d(static_cast<int>(n) - 1, workspace); // by last index
    if (full == nullptr)
        BS_FAIL(1002);
    unsigned int i = 0;
    for (unsigned int j = 0; j < distinct && i < n; ++j)
        for (int copies = 0; copies < mult[j] && i < n; ++copies)
            full[i++] = knots[j];
    if (i < n)
        BS_FAIL(1001);
    result = full;
    return 1000;
}

template long MakeBSplineKnots<QxStdVector<double>, QxStdVector<short>>(unsigned int, unsigned int,
                                                                         QxStdVector<double> const&,
                                                                         QxStdVector<short> const&, stacks*,
                                                                         double*&);
