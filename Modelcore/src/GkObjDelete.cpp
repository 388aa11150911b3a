#include "GkObjDelete.h"

#include "GkObject.h"
#include "gkos_memory.h"

#include "spx.h"

GkObjDelete::~GkObjDelete()
{
    if (m_pObj)
        delete m_pObj;
}

GkMemDelete::~GkMemDelete()
{
    if (m_pBlock)
        gkos_Free(m_pBlock, m_pPool);
}

GkSpxStackHandler::GkSpxStackHandler(stacks* workspace) : m_pStacks(workspace)
{
    // The library's answer carries nothing the kernel acts on.
    N_inurbs(m_pStacks);
}

GkSpxStackHandler::~GkSpxStackHandler()
{
    N_enurbs(m_pStacks);
}
