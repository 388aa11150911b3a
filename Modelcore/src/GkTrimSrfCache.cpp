// The trimmed-surface cache: the face's surface cache with the face's trims
// implanted. Implanting and leaf classification are not in place yet: their
// operations report and answer 1001, and callers fall back on the face's loops.

#include "GkTrimSrfCache.h"

#include "GkFace.h"
#include "GkSurface.h"
#include "GkTree.h"
#include "gkos_error.h"

#include <cstdio>

namespace {

// The manager makes this cache only for a surface owned by a face, so both exist.
const GkSurface& my_face_surface(const GkFace* face)
{
    GK_ASSERT(face && face->GetSurfacePointer());
    return *face->GetSurfacePointer();
}

} // namespace

GkTrimSrfCache::GkTrimSrfCache(const GkFace* face, double chordTolerance, double angleTolerance,
                               double maxAspectRatio, double maxEdgeLength, double minEdgeLength,
                               double minDomainFraction)
    : GkSurfaceCache(my_face_surface(face), my_face_surface(face).GetNaturalUVDomain(), chordTolerance,
                     angleTolerance, maxAspectRatio, maxEdgeLength, minEdgeLength, minDomainFraction)
{
}

GkTrimSrfCache::~GkTrimSrfCache() {}

void GkTrimSrfCache::Dump() const
{
    long nodes = m_pTree ? (long)m_pTree->GetNodeAllocator().GetNumActiveElements() : 0;
    char buf[96];
    snprintf(buf, sizeof buf, "GkTrimSrfCache = , Number of Nodes = %ld", nodes);
    gkos_WriteBuffer(buf);
    gkos_WriteBuffer("\n");
}

long GkTrimSrfCache::PointTest(const GkVector2d&, int& inside)
{
    inside = 0;
    GK_REPORT(1001);
    return 1001;
}

long GkTrimSrfCache::PointClassify(const GkVector2d&, GkPointClassType& pointClass, GkObject*& object)
{
    pointClass = 100;
    object = nullptr;
    GK_REPORT(1001);
    return 1001;
}

long GkTrimSrfCache::BuildTree()
{
    GK_REPORT(1001);
    return 1001;
}

const GkFace* GkTrimSrfCache::GetFace() const
{
    GkObject* owner = m_pSurface ? m_pSurface->GetOwner() : nullptr;
    return owner && owner->IsKindOf(16002) ? static_cast<const GkFace*>(owner) : nullptr;
}

long GkTrimSrfCache::ImplantVertexuse(GkVertexuse*, GkExtent2d&)
{
    GK_REPORT(1001);
    return 1001;
}

long GkTrimSrfCache::ImplantEdgeuse(GkEdgeuse*, int, GkExtent2d&)
{
    GK_REPORT(1001);
    return 1001;
}

long GkTrimSrfCache::MarkFaceContainment()
{
    GK_REPORT(1001);
    return 1001;
}

long GkTrimSrfCache::PropigateClassifications(GkTreeNode*, unsigned long&, GkTA<GkTreeNode*>&)
{
    GK_REPORT(1001);
    return 1001;
}
