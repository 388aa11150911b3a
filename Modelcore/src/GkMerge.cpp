#include "GkMerge.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdgeuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "gkos_error.h"

#define GKMG_REPORT(code) gkos_ErrorMessage((long)(code), "GkMerge", __LINE__, (unsigned short const*)0)

namespace {

// 30 degrees, for an engine built without operands.
const double kDefaultAngleTolerance = 0.5235987755982988;

int my_void_of_shell(const GkEdgeuse* edgeuse)
{
    const GkShell* shell = edgeuse ? edgeuse->GetShell() : nullptr;
    const GkRegion* region = shell ? shell->GetRegion() : nullptr;
    return region ? region->IsVoid() : 0;
}

} // namespace

long GkMergeCallBack::BrepSelectFaces(GkBooleanOperationType, GkBrep*, int, GkTA<GkFace*>&, GkTA<GkFace*>&,
                                      GkTA<GkFace*>&)
{
    return 1000;
}

long GkMergeCallBack::OtherSelectFaces(GkBooleanOperationType, GkBrep*, int, GkTA<GkFace*>&, GkTA<GkFace*>&,
                                       GkTA<GkFace*>&)
{
    return 1000;
}

int GkMergeCallBack::IsInVoidRegion(GkEdgeuse* first, GkEdgeuse*) { return my_void_of_shell(first); }

int GkMergeCallBack::IsInOtherVoidRegion(GkEdgeuse*, GkEdgeuse* second) { return my_void_of_shell(second); }

GkMerge::GkMerge(const GkContext& context, GkBrep* primary, GkBrep* other, double tolerance, double angleTolerance)
    : m_pMergeCallBack(nullptr), m_bBooleanPostProcess(1), m_bManifold(1), m_bCookieCutter(0), m_bImprinting(0),
      m_sTopologyIntersector(context, primary, other, tolerance, angleTolerance), m_bKeepOperand(0),
      m_aCommonVertices(context), m_aOtherCommonVertices(context), m_aCommonEdges(context),
      m_aOtherCommonEdges(context), m_aPieces(context), m_aOtherPieces(context)
{
    m_pContext = &context;
    GK_ASSERT(primary != nullptr);
    GK_ASSERT(other != nullptr);
}

GkMerge::GkMerge(const GkContext& context)
    : m_pMergeCallBack(nullptr), m_bBooleanPostProcess(1), m_bManifold(1), m_bCookieCutter(0), m_bImprinting(0),
      m_sTopologyIntersector(context, nullptr, nullptr, 1e-24, kDefaultAngleTolerance), m_bKeepOperand(0),
      m_aCommonVertices(context), m_aOtherCommonVertices(context), m_aCommonEdges(context),
      m_aOtherCommonEdges(context), m_aPieces(context), m_aOtherPieces(context)
{
    m_pContext = &context;
}

GkMerge::~GkMerge()
{
    if (m_bKeepOperand && m_sTopologyIntersector.GetOtherBrep() != nullptr) {
        delete m_sTopologyIntersector.GetOtherBrep();
        m_sTopologyIntersector.SetOtherBrep(nullptr);
    }
    // The pieces belong to whoever took them.
    m_aPieces.ReSet();
    m_aOtherPieces.ReSet();
}
