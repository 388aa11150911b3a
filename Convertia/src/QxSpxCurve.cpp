#include "QxSpxCurve.h"

long QxFOIsOkay(QxSpxCurve const* curve)
{
    qx_assert(curve != nullptr, "QxSpxCurve", __LINE__);
    return curve->IsOkay();
}
