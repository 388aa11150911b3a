#include "GkCacheMgr.h"

#include "GkContext.h"

GkGlobalCache::GkGlobalCache(unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces,
                             unsigned long breps)
    : m_lNumCaches(4), m_pCaches{nullptr, nullptr, nullptr, nullptr}, m_pRootMgr(nullptr)
{
    GkContext* context = const_cast<GkContext*>(GetContext());
    if (!context) {
        gkos_ErrorMessage(1001L, "GkCacheMgr", __LINE__, (unsigned short const*)0);
        return;
    }
    // Registered first, so that the manager finds it.
    context->SetGlobalCache(this);
    new (context) GkCacheMgr(context, curves, surfaces, trimmedSurfaces, breps);
}

GkGlobalCache::~GkGlobalCache()
{
    delete m_pRootMgr;
    m_pRootMgr = nullptr;
}

GkCacheMgr::GkCacheMgr(GkContext* context, unsigned long curves, unsigned long surfaces,
                       unsigned long trimmedSurfaces, unsigned long breps)
    : m_pMgrContext(context), m_ulMaxSize{curves, surfaces, trimmedSurfaces, breps}
{
    GkGlobalCache* global = context ? static_cast<GkGlobalCache*>(context->GetGlobalCache()) : nullptr;
    if (global && !global->GetRootMgr())
        global->SetRootMgr(this);
}

GkCacheMgr::~GkCacheMgr()
{
    GkGlobalCache* global = m_pMgrContext ? static_cast<GkGlobalCache*>(m_pMgrContext->GetGlobalCache()) : nullptr;
    if (global && global->GetRootMgr() == this)
        global->SetRootMgr(nullptr);
}

void GkCacheMgr::Dump() const
{
    gkos_WriteBuffer("Dumping GkCacheMgr - cache manager\n");
}
