#ifndef GKFILLETEXECUTIVESURFACEINTERNAL_H
#define GKFILLETEXECUTIVESURFACEINTERNAL_H

// What face-to-face and edge-loop filleting share inside the executive's
// sources: the cross-section generator table and the owned lists of one call.

#include "GkTArray.h"
#include "GkVector2d.h"

class GkContext;
class GkCurve;
class GkFilletSurfaceGenerator;
class GkSurface;

// The generator of a face-to-face or edge-loop cross-section type: 0 exact
// arcs, 1 approximated arcs, 2 straight sections, 3 to 5 blend curves of
// continuity 1 to 3; any other type is reported and refused with 1001.
long gkfe_CreateSectionGenerator(const GkContext& context, unsigned long type, double approximationTol,
                                 double blendScale, GkFilletSurfaceGenerator*& generator);

// The angle and tangency tolerances face-to-face and edge-loop filleting fix
// (radians), and where along a UV curve its help point lies.
double const my_angle_tolerance = 0.5235987755982988;     // pi / 6
double const my_tangency_tolerance = 0.017453292519943295; // pi / 180
double const my_help_fraction = 0.4567;

// The first two coordinates of the UV curve at the help fraction of its interval.
long my_help_point(const GkCurve& uvCurve, GkVector2d& uv);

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
