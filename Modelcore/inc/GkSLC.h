#ifndef GKSLC_H
#define GKSLC_H

// Slice file writer: cuts a B-rep by horizontal planes from the bottom to
// the top of its box and writes every level's section as closed loops in the
// xy plane, outer loops counter-clockwise and their holes clockwise.
//
// The tolerances are the owner's to set; a new writer has them all 0 (points
// must then agree exactly, and a cut of 0 steps a third of the way between
// levels).

#include "GkTArray.h"
#include "GkVector3d.h"

#include <ostream>

class GkBrep;

class GkSLC {
public:
    GkSLC();

    // 0 on success, 1 when the file cannot be created, else the status of
    // the failing step. A null path slices without writing.
    long WriteFile(const GkBrep* brep, const char* path);
    long WriteFile(const GkBrep* brep, const char* path, double chordHeightTol, double angleTolDeg, double cut);

    void PutCut(double cut) { m_dCut = cut; }
    void PutChordHeightTol(double tolerance) { m_dChordHeightTol = tolerance; }
    void PutAngleTolDeg(double degrees) { m_dAngleTolDeg = degrees; }

    // The steps of WriteFile; file is the open slice file, or null.
    long SortZ(const GkBrep* brep, GkTA<double>& levels);
    int NextZ(double* z, GkTA<double>& levels);
    int PointEqual(double x1, double y1, double x2, double y2);
    void RemoveColinear(unsigned long count, GkVector3d* points);
    long SortLoops(std::ostream* file, double z, int polylineCount, GkTA<double>& x, GkTA<double>& y,
                   GkTA<int>& starts, GkTA<int>& ends);
    void RemoveDuplicates(int polylineCount, GkTA<double>& x, GkTA<double>& y, GkTA<int>& starts, GkTA<int>& ends);
    long OutputLoops(std::ostream* file, double z, GkTA<double>& x, GkTA<double>& y, GkTA<int>& loopStarts,
                     GkTA<int>& order);
    int Clockwise(int count, GkTA<double>& x, GkTA<double>& y, GkTA<int>& order, int first, int last);
    int BoundaryInOut(double px, double py, GkTA<double>& x, GkTA<double>& y, GkTA<int>& order, int first, int last);
    int OuterConfirm(int container, int candidate, GkTA<double>& x, GkTA<double>& y, GkTA<int>& loopStarts,
                     GkTA<int>& order);
    void RevLoop(GkTA<int>& order, int first, int last);
    int BoxOverlap(double xMin1, double xMax1, double yMin1, double yMax1, double xMin2, double xMax2, double yMin2,
                   double yMax2);

    double m_dPointTol;       // xy points closer than this in both coordinates are one
    double m_dSectionTol;     // intersection tolerance of the planar sections
    double m_dChordHeightTol; // curve tessellation
    double m_dAngleTolDeg;    // curve tessellation
    double m_dLevelTol;       // heights this close are one level
    double m_dColinearTol;    // a middle point this close to the line of its neighbours goes
    double m_dSnapDistance;   // a step ending this close below a level goes to the level
    double m_dCut;            // largest step between slices
};

#endif
