#include "QxSpxSurface.h"

long QxFOIsOkay(QxSpxSurface const* surface)
{
    qx_assert(surface != nullptr, "QxSpxSurface", __LINE__);
    return surface->IsOkay();
}
