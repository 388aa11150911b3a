#ifndef GKPOLYMERGE_H
#define GKPOLYMERGE_H

// The polygon merge engine over two polygon B-reps: faces of the other B-rep
// are moved into the result one at a time, sharing result vertices and glued
// to coincident edges of faces moved before.
//
// Stand-in of the polygon operations' engine: MakeFace moves faces as the
// engine does (as copies on result vertices, the source face deleted, so that
// no element of the result lives in the source's pools); FixSelfIntersection
// is not in place yet and answers 1001.

#include "GkObject.h"
#include "GkTArray.h"

#include <unordered_map>

class GkContext;
class GkPolyBrep;
class GkPolyFace;
class GkPolyVertex;

class GkPolyMerge : public GkObject {
public:
    GkPolyMerge(const GkContext& context, GkPolyBrep* result, GkPolyBrep* other, double tolerance, double angle);
    virtual ~GkPolyMerge();

    long FixSelfIntersection();
    long MakeFace(GkPolyFace* face, int reverse, const GkTA<GkPolyFace*>* faces);

private:
    GkPolyMerge(const GkPolyMerge&) = delete;
    GkPolyMerge& operator=(const GkPolyMerge&) = delete;

    GkPolyBrep* m_pResult;
    GkPolyBrep* m_pOther;
    double m_dTolerance;
    double m_dAngle;
    std::unordered_map<GkPolyVertex*, GkPolyVertex*> m_sVertexMap; // source vertex -> result vertex
};

#endif
