#ifndef GKIGESWRITER_H
#define GKIGESWRITER_H

// The kernel's own IGES writer: B-spline curves (126), B-spline surfaces
// (128) and the faces of B-reps as bounded surfaces (143 over 141
// boundaries), formatted into 80-column lines in memory and written as one
// fixed-format file. Entity subscripts come from counters shared by every
// writer of the process and never reset.

#include "GkObject.h"
#include "GkTArray.h"

class GkBSplineCurve;
class GkBSplineSurface;
class GkBrep;
class GkCurve;
class GkExtent1d;
class GkFace;
class GkLoopuse;
class GkMapPtrToPtr;
class GkSurface;

class GkIgesWriter : public GkObject {
public:
    GkIgesWriter();
    virtual ~GkIgesWriter();

    // type 0: a curve on its own, 1: a model-space boundary curve, 2: a
    // parameter-space curve. reverse writes the curve reversed over interval.
    long Write126_Curve_BS(GkBSplineCurve* curve, const GkExtent1d& interval, unsigned long type, int reverse);
    long Write128_FaceSrf(GkBSplineSurface* surface);
    long Write141_FaceBnd(GkLoopuse* loopuse);
    long Write143_ShFace(GkFace* face);
    // 1001 (1003 reported) when the file cannot be opened.
    long WriteLines(char* path);

    // The directory and parameter lines so far: 72 columns and the section letter.
    GkTA<char*>* m_pDirectoryLines;
    GkTA<char*>* m_pParameterLines;
    GkMapPtrToPtr* m_pNumbers;
    double m_dMaxCoordinate;

private:
    long my_AddLine(GkTA<char*>* lines, const char* text);
    long my_Directory(long type, long parameterStart, long parameterLines, const char* status, const char* label,
                      long subscript);
    long my_Reals(const double* values, unsigned long count, long entry, int polynomialWeights);
    long my_Number(const void* object) const;
};

// Writes the B-spline curves, B-spline surfaces and the faces of the B-reps
// as an IGES file; 1000 whatever happens (failures are reported). moreBreps
// is not read.
long gkiges_WriteIges(char* path, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps,
                      GkTA<GkBrep*>* moreBreps);

#endif
