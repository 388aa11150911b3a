#include "GkTopologyTraverser.h"

#include "GkTArray.h"
#include "gkos_error.h"

long GkTopologyTraverser::CollectFaces(GkFace*, GkTA<GkFace*>& faces)
{
    faces.ReSet();
    GK_REPORT(1001);
    return 1001;
}

long GkTopologyTraverser::CollectWireEdges(GkEdge*, GkTA<GkEdge*>& edges)
{
    edges.ReSet();
    GK_REPORT(1001);
    return 1001;
}

long GkTopologyTraverser::FaceuseTraversal(GkFaceuse*, int&, GkTA<GkFaceuse*>*)
{
    GK_REPORT(1001);
    return 1001;
}

long GkTopologyTraverser::FaceuseShellReplacement(GkFaceuse*, GkShell*, GkTA<GkFaceuse*>&)
{
    GK_REPORT(1001);
    return 1001;
}

long GkTopologyTraverser::ClosureTraversal(GkFaceuse*, int& closed)
{
    closed = 0;
    GK_REPORT(1001);
    return 1001;
}

long GkTopologyTraverser::ShellTraversal(GkVertex*, GkShell*, GkTA<GkEdgeuse*>* edgeuses,
                                         GkTA<GkFaceuse*>* faceuses)
{
    if (edgeuses)
        edgeuses->ReSet();
    if (faceuses)
        faceuses->ReSet();
    GK_REPORT(1001);
    return 1001;
}

long GkTopologyTraverser::RemoveShell(GkShell*, GkShell*)
{
    GK_REPORT(1001);
    return 1001;
}
