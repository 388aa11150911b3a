#ifndef GKEDGESECTORINTERNAL_H
#define GKEDGESECTORINTERNAL_H

class GkBrep;
class GkEdge;

// Opened by a builder around the sewing of faces it has just made, when it
// knows that every two faces that sewing joins leave their common edge at
// least twenty degrees apart (each face's direction away from the edge, at
// right angles to it). The sector of such a join on a lamina edge is then
// the edge's one use oriented as asked: the first sample of the radial
// classification finds the query's face more than ten degrees from the
// edge's face, and that answer is its first candidate. Only edges of the
// B-rep named are covered, and only while the scope lives.
class GkClearJoinScope {
public:
    explicit GkClearJoinScope(const GkBrep* brep);
    ~GkClearJoinScope();
    GkClearJoinScope(const GkClearJoinScope&) = delete;
    GkClearJoinScope& operator=(const GkClearJoinScope&) = delete;
    static bool Covers(const GkEdge* edge);

private:
    const GkBrep* m_pOuter;
};

#endif
