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
    GkTopologyTraverser() : m_pClosureStart(nullptr), m_pClosureEntry(nullptr) {}
    ~GkTopologyTraverser() {}

    long CollectFaces(GkFace* start, GkTA<GkFace*>& faces);
    long CollectWireEdges(GkEdge* start, GkTA<GkEdge*>& edges);
    long FaceuseTraversal(GkFaceuse* start, int& closed, GkTA<GkFaceuse*>* collected);
    long FaceuseShellReplacement(GkFaceuse* start, GkShell* target, GkTA<GkFaceuse*>& collected);
    long ClosureTraversal(GkFaceuse* start, int& closed);
    long ShellTraversal(GkVertex* vertex, GkShell* shell, GkTA<GkEdgeuse*>* edgeuses, GkTA<GkFaceuse*>* faceuses);
    long RemoveShell(GkShell* shell, GkShell* target);

    // Whether an edge of the faceuse's face has that face alone on it; stops
    // at the first such edge, looking from the given edgeuse of the faceuse
    // on when there is one.
    static int HasLaminaEdge(GkFaceuse const* faceuse, GkEdgeuse* from = nullptr);
    // An edgeuse of the start faceuse near which a closure walk looks for open
    // edges first (the edge just glued); the answer does not depend on it.
    void SetClosureEntry(GkEdgeuse* entry) { m_pClosureEntry = entry; }

    GkFaceuse* GetClosureStart() const { return m_pClosureStart; }

private:
    GkFaceuse* m_pClosureStart; // where the last closure walk started
    GkEdgeuse* m_pClosureEntry; // where its start's edgeuses are taken from
};

#endif
