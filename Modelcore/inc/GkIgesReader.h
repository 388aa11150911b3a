#ifndef GKIGESREADER_H
#define GKIGESREADER_H

// The kernel's own small IGES reader: a fixed-format file read into memory,
// a fixed set of entity types turned into kernel objects (B-spline curves and
// surfaces, composite curves, curve-bounded surfaces, colours), and manifold
// solid B-rep objects assembled into B-reps through the indexed image.
//
// Files come from outside: pointers, counts and parameter positions are
// checked against what the file holds, and every object has one owner (an
// object taken over by a composite, a bounded surface or an image is not
// taken by a second one).

#include "GkObject.h"
#include "GkTArray.h"

#include <istream>

class GkBSplineCurve;
class GkBrep;
class GkBrepData;
class GkCompositeCurve;
class GkContext;
class GkCurve;
class GkCurveBoundedSurface;
class GkSurface;

// One boundary: the model-space composite and the parameter-space composite.
class Gk141 : public GkObject {
public:
    Gk141(GkCompositeCurve* modelSpace, GkCompositeCurve* parameterSpace)
        : m_pModelSpace(modelSpace), m_pParameterSpace(parameterSpace)
    {
    }

    GkCompositeCurve* m_pModelSpace;
    GkCompositeCurve* m_pParameterSpace;
};

class GkIgesReader {
public:
    explicit GkIgesReader(const GkContext& context);
    ~GkIgesReader();
    GkIgesReader(const GkIgesReader&) = delete;
    GkIgesReader& operator=(const GkIgesReader&) = delete;

    // 1000, or 1001 when the file cannot be opened, a line cannot be held
    // or is not in fixed 80-column form.
    long ReadLines(const char* path);
    // The same from a stream.
    long ReadLines(std::istream& in);
    long ParseLines();

    long GetCurves(GkTA<GkCurve*>& curves, int onlyUnused, int makeNurbs) const;
    long GetSurfaces(GkTA<GkSurface*>& surfaces, int onlyUnused) const;
    long GetTSurfaces(GkTA<GkCurveBoundedSurface*>& surfaces, int onlyUnused) const;
    long GetSolids(GkTA<GkBrep*>& breps);
    long BuildBrep(unsigned long entry, GkBrep*& brep);

    GkBSplineCurve* GetNurbFromCurve(unsigned long entry);
    GkBSplineCurve* GetNurbFromComposite(GkTA<unsigned long>& entries);
    GkSurface* GetNurbSurface(unsigned long entry);

    char GetCharFromColumn(char* line, unsigned long column);
    long GetNumFromColumn(char* line, unsigned long column);
    double GetDoubleFromColumn(char* line, unsigned long column);
    long GetNextLongParam(unsigned long& line, unsigned long& position);
    double GetNextDoubleParam(unsigned long& line, unsigned long& position);

    long Parse102_BndCrv(unsigned long entry);
    long Parse126_Curve_BS(unsigned long entry);
    long Parse128_FaceSrf(unsigned long entry);
    long Parse141_FaceBnd(unsigned long entry);
    long Parse142_FaceBnd(unsigned long entry);
    long Parse143_ShFace(unsigned long entry);
    long Parse144_ShFace(unsigned long entry);
    long Parse186_Solid(unsigned long entry);
    long Parse314_Color(unsigned long entry);
    long Parse502_VertexList(unsigned long entry);
    long Parse504_EdgeList(unsigned long entry);
    long Parse508_Loop(unsigned long entry);
    long Parse510_Face(unsigned long entry);
    long Parse514_Shell(unsigned long entry);

private:
    long my_Start(unsigned long entry, long type, unsigned long& line, unsigned long& position);
    int my_Entry(long pointer) const;
    int my_Fits(long count, unsigned long line) const;
    GkCompositeCurve* my_Composite(GkTA<unsigned long> const& entries, unsigned long dimension);
    int my_Take(unsigned long entry);
    long MakeBoundedSurface(unsigned long entry, long base, GkTA<unsigned long> const& boundaries);

    const GkContext& m_Context;
    GkTA<char*> m_Directory;
    GkTA<char*> m_Parameters;
    GkTA<GkObject*> m_Objects;
    GkTA<unsigned long> m_Uses;
    GkTA<long> m_Types;
    GkTA<int> m_Owned;
    GkBrepData* m_pImage;
    unsigned long m_ulColor;
    int m_bScanFailed;
};

#endif
