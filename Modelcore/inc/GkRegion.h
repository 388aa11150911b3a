#ifndef GKREGION_H
#define GKREGION_H

// A region of space bounded by shells; the B-rep's first region is the
// infinite outside region, which is void. Its child list holds its shells.
//
// Virtual slots: 0-1 destructor, 2 Notify, 3 GetType, 4 IsKindOf, 5 Dump,
// 6 AssertValid, 7 GetShell, 8 GetBrep, 9 GetFaces.

#include "GkOwningTopology.h"

#include <cstdint>

class GkBrep;
class GkFace;
class GkShell;
class GkVector3d;
template <class T> class GkTA;

class GkRegion : public GkOwningTopology {
public:
    GkRegion();
    virtual ~GkRegion();

    virtual long GetType() const;              // 3
    virtual int IsKindOf(long id) const;       // 4
    virtual void Dump() const;                 // 5
    virtual GkBrep* GetBrep() const;           // 8
    // Every face with a faceuse in a shell of the region, each once.
    virtual void GetFaces(GkTA<GkFace*>& faces) const; // 9

    int IsVoid() const { return m_bVoid; }
    void SetIsVoid(int isVoid) { m_bVoid = (int32_t)isVoid; }
    long GetShells(GkTA<GkShell*>& shells) const;

    void Draw() const;

    // Mass properties: the approximate form is not offered (1001); the precise
    // form sums the faces that bound the region.
    long ComputeProperties(const GkVector3d& point, double& area, double& volume, GkVector3d& centroid,
                           GkVector3d* moments) const;
    long ComputePreciseProperties(double accuracy, const GkVector3d& point, double areaScale, double& area,
                                  double& volume, GkTA<GkVector3d>& moments) const;

protected:
    friend class GkBrep;
    friend class GkBrepData;
    friend class GkBrepConstructor;

    int32_t m_bVoid; // non-zero for empty space
};

#endif
