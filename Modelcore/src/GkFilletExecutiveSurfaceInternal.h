#ifndef GKFILLETEXECUTIVESURFACEINTERNAL_H
#define GKFILLETEXECUTIVESURFACEINTERNAL_H

// What face-to-face and edge-loop filleting share inside the executive's
// sources: the cross-section generator table and the owned lists of one call.

#include "GkTArray.h"

class GkContext;
class GkCurve;
class GkFilletSurfaceGenerator;
class GkSurface;

// The generator of a face-to-face or edge-loop cross-section type: 0 exact
// arcs, 1 approximated arcs, 2 straight sections, 3 to 5 blend curves of
// continuity 1 to 3; any other type is reported and refused with 1001.
long gkfe_CreateSectionGenerator(const GkContext& context, unsigned long type, double approximationTol,
                                 double blendScale, GkFilletSurfaceGenerator*& generator);

// Deletes what a call collected in its lists when the call returns.
template <class T> struct gkfe_OwnedList {
    GkTA<T*>& list;
    ~gkfe_OwnedList()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
        list.RemoveAll();
    }
};

#endif
