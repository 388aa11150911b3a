#ifndef GKTOPOLOGYTRAVERSER_H
#define GKTOPOLOGYTRAVERSER_H

// Connectivity walks over the radial-edge B-rep: connected faces, connected
// wire edges, faceuses reachable across radial edgeuses, closure of a set of
// faceuses, the elements of a shell hanging together at a vertex. Each walk is
// a flood fill over the element marks. A value object made on the stack.

#include <cstddef>

class GkEdge;
class GkEdgeuse;
class GkFace;
class GkFaceuse;
class GkShell;
class GkVertex;
template <class T> class GkTA;

class GkTopologyTraverser {
public:
    GkTopologyTraverser() : m_pClosureStart(nullptr) {}
    ~GkTopologyTraverser() {}

    long CollectFaces(GkFace* start, GkTA<GkFace*>& faces);
    long CollectWireEdges(GkEdge* start, GkTA<GkEdge*>& edges);
    long FaceuseTraversal(GkFaceuse* start, int& closed, GkTA<GkFaceuse*>* collected);
    long FaceuseShellReplacement(GkFaceuse* start, GkShell* target, GkTA<GkFaceuse*>& collected);
    long ClosureTraversal(GkFaceuse* start, int& closed);
    long ShellTraversal(GkVertex* vertex, GkShell* shell, GkTA<GkEdgeuse*>* edgeuses, GkTA<GkFaceuse*>* faceuses);
    long RemoveShell(GkShell* shell, GkShell* target);

    GkFaceuse* GetClosureStart() const { return m_pClosureStart; }

private:
    GkFaceuse* m_pClosureStart; // where the last closure walk started
};

#endif
