// Cutting one B-rep with a cutter.

#include "GkBrepCutting.h"

#include "GkBrep.h"
#include "GkCutter.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "gkos_error.h"

namespace {

long my_fail(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrepCutting", line, (unsigned short const*)0);
    return status;
}

// Evaluates the expression once and, on any status but 1000, reports the line of use and returns
// from the enclosing function. The do-while form makes it a single statement, so it can be the
// body of an unbraced loop.
#define GKBC_CHECK(expr)                                                                                           \
    do {                                                                                                           \
        long const gkbc_status = (expr);                                                                           \
        if (gkbc_status != 1000)                                                                                   \
            return my_fail(gkbc_status, __LINE__);                                                                 \
    } while (0)

} // namespace

GkBrepCutting::GkBrepCutting(GkBrep* brep) : m_pBrep(brep), m_pCutter(nullptr)
{
    // A null B-rep still gives a constructed object; DoCut then returns 1006.
    if (!brep)
        GK_ASSERT(brep);
}

long GkBrepCutting::DoCut(GkCutter* cutter, double tolerance, int deletePositiveSide)
{
    if (!cutter) {
        GK_ASSERT(cutter);
        return my_fail(1006, __LINE__);
    }
    if (!m_pBrep)
        return my_fail(1006, __LINE__);
    // This named local lives until DoCut exits, early returns from the macro included.
    GkTemporaryChangeValue<int> editing(m_pBrep->EditInProgressFlag(), 1);
    m_pCutter = cutter;
    GKBC_CHECK(cutter->MergeIntersection(m_pBrep, tolerance));
    GkContext const& context = *m_pBrep->GetContext();
    GkTA<GkFace*> faces(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkVertex*> vertices(context);
    GKBC_CHECK(cutter->Classification(m_pBrep, tolerance, faces, edges, vertices));
    // By this point the intersection is already merged, so without deletion the B-rep is still
    // changed.
    if (!deletePositiveSide)
        return 1000;
    // Faces go before their edges, and edges before their vertices. A failed delete returns at
    // once and leaves the earlier deletions in place.
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        GKBC_CHECK(m_pBrep->DeleteFace(faces[i]));
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        GKBC_CHECK(m_pBrep->DeleteEdge(edges[i]));
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        GKBC_CHECK(m_pBrep->DeleteVertex(vertices[i]));
    return 1000;
}
