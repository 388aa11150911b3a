#ifndef GKPOLYCONTOUR_H
#define GKPOLYCONTOUR_H

// A closed polygonal surface skinned over a stack of planar contour layers:
// the loops of each layer, the tie lines saying which loop continues into
// which loop of the layer below, and the contour B-rep that joins them.

#include "GkPoly.h"
#include "GkTArray.h"
#include "GkVector3d.h"

class GkContourLoop;

// One vertex slot of a loop.
class GkContourCoord {
public:
    GkContourCoord() : m_pLoop(nullptr), m_lIndex(0) {}
    GkContourCoord(GkContourLoop* loop, unsigned long index) : m_pLoop(loop), m_lIndex(index) {}

    GkContourLoop* m_pLoop; // borrowed
    unsigned long m_lIndex;
};

// Two or three slots, from the owning loop's layer down to the one below.
class GkTieLine : public GkTA<GkContourCoord> {
public:
    GkTieLine();
    ~GkTieLine();

    unsigned long GetNumTieLinePnts() const { return GetSize(); }
    int IsConnectingInnerAndOuterLoops() const;
    long FindDividingIndex(GkContourLoop* loop, unsigned long& index) const;
    void Draw() const {}
};

class GkContourLoop {
public:
    GkContourLoop();
    ~GkContourLoop();

    void AddNewVertex(GkPolyVertex* vertex) { m_Vertices.Add(vertex); }
    unsigned long GetNumVerts() const { return m_Vertices.GetSize(); }
    unsigned long GetNumTieLines() const { return m_TieLines.GetSize(); }
    int FindPointInLoop(GkVector3d& point, unsigned long& index);
    static int FindPointInLoops(GkVector3d& point, GkTA<GkContourLoop*>& loops, GkContourLoop*& loop,
                                unsigned long& index);
    long CombineInnerOuterLoops(unsigned long first, unsigned long last, GkContourLoop* other,
                                unsigned long otherLast, unsigned long otherFirst, GkContourLoop*& joined,
                                GkContourLoop*& remaining);
    long Split(int side, GkVector3d& stacking, unsigned long a, unsigned long b, GkContourLoop*& newLoop);
    GkContourLoop* FindBetterConnectingLoop(unsigned long index, GkVector3d& stacking, GkContourLoop* whole,
                                            GkContourLoop* part, unsigned long a, unsigned long b);
    long Copy(GkContourLoop*& copy);
    long CreateTieLine(GkTA<GkContourLoop*>& loops, GkTieLine*& tie);
    void Draw(int) const {}

    GkTA<GkPolyVertex*> m_Vertices;        // empty slots keep their places after a split
    GkTA<GkTieLine*> m_TieLines;           // owned: read with this loop, down to the layer below
    GkTA<GkTieLine*> m_ArrivingTieLines;   // borrowed: from loops of the layer above
    int m_bPaired;                         // one of an inner/outer pair not yet joined

private:
    GkContourLoop(const GkContourLoop&) = delete;
    GkContourLoop& operator=(const GkContourLoop&) = delete;
};

class GkPolyContour : public GkPolyBrep {
public:
    GkPolyContour(double tolerance, unsigned long vertices, unsigned long edges, unsigned long loops,
                  unsigned long compositeFaces, unsigned long faces, unsigned long shells, unsigned long regions);
    virtual ~GkPolyContour();

    long ReadFromContourFile(const GkContext& context, const char* name);
    long BuildContourFace(GkPolyShell* shell, GkContourLoop* loop, GkPolyFace*& face);
    void BuildContourLine(GkVector3d& stacking, GkTA<GkVector3d>& points, GkTA<unsigned long>& counts,
                          GkTA<GkPolyVertex*>& vertices);
    void RotateContourLine(GkVector3d& stacking, GkTA<GkPolyVertex*>& vertices);

    long JoinWithNextContourLine(GkPolyShell* shell, GkTA<GkContourLoop*>& lower, GkTA<GkContourLoop*>& upper);
    long JoinTwoSingleLoops(GkPolyShell* shell, GkTieLine* tie);
    long JoinSingleWithInnerOuterLoops(GkPolyShell* shell, GkTieLine* tie);
    long SplitAndJoinLoops(GkPolyShell* shell, GkTieLine* tie, GkContourLoop*& lowerPart,
                           GkContourLoop*& upperPart);
    long SplitSingleToDoubleContours(GkVector3d& stacking, GkTA<GkPolyVertex*>& single, GkTA<GkPolyVertex*>& P,
                                     GkTA<GkPolyVertex*>& Q, GkTA<GkPolyVertex*>& facingP,
                                     GkTA<GkPolyVertex*>& facingQ, int& divided);

    const GkVector3d& GetStackingVector() const { return m_sStackingVector; }
    void SetStackingVector(const GkVector3d& stacking) { m_sStackingVector = stacking; }
    int GetBuildingUpwards() const { return (int)m_bBuildingUpwards; }
    void SetBuildingUpwards(int upwards) { m_bBuildingUpwards = upwards; }

protected:
    GkVector3d m_sStackingVector;
    int32_t m_bBuildingUpwards;
};

#endif
