// Stand-in for the replacement of implicit offset surfaces until it is
// built: it changes nothing and answers 1001.

#include "GkOffsetExecutive.h"

#include "gkos_error.h"

long GkOffsetExecutive::ReplaceImplicitOffsets(GkBrep*, double)
{
    gkos_ErrorMessage(1001L, "GkOffsetExecutive", __LINE__, (unsigned short const*)0);
    return 1001;
}
