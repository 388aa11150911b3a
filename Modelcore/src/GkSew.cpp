// The sewing engine's interface; the engine itself is not built yet.

#include "GkSew.h"

#include "gkos_error.h"

GkSewCallBack::GkSewCallBack() {}

GkSewCallBack::~GkSewCallBack() {}

GkSew::GkSew(GkSewCallBack& callBack, double tolerance, int sortRadially, int second)
    : m_rCallBack(callBack), m_dTolerance(tolerance), m_bSortRadially(sortRadially), m_bSecond(second),
      m_bContinueOnFailure(0)
{
}

GkSew::~GkSew() {}

long GkSew::DoSewing(GkBrep*, GkTA<GkVertex*> const*, GkTA<GkEdge*> const*, unsigned long& gluedEdges,
                     unsigned long& laminaEdges, double& vertexGap, double& edgeGap)
{
    gluedEdges = 0;
    laminaEdges = 0;
    vertexGap = 0.0;
    edgeGap = 0.0;
    gkos_ErrorMessage(1001L, "GkSew", __LINE__, (unsigned short const*)0);
    return 1001;
}
