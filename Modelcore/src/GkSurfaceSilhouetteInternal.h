#ifndef GKSURFACESILHOUETTEINTERNAL_H
#define GKSURFACESILHOUETTEINTERNAL_H

// The parallel-view split of traced silhouette curves, apart from the tracer
// so that it can be run on any set of curves.

#include "GkTArray.h"
#include "GkVector3d.h"

class GkContext;
class GkCurve;

namespace gksurfgeom {

// Splits every B-spline space curve (and its UV partner when uvCurves is
// given) where its tangent runs along the view: the traced curve keeps its
// last piece in place, the earlier pieces are appended in order.
long my_split_along_view(const GkContext& context, const GkVector3d& view, GkTA<GkCurve*>& spaceCurves,
                         GkTA<GkCurve*>* uvCurves);

} // namespace gksurfgeom

#endif
