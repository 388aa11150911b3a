// The fillet geometry computations that wait for the corner classes: each
// reports and answers 1001 until it is built.

#include "GkFilletGeom.h"

#include "gkos_error.h"

#define GKFG_PENDING()                                                                                                 \
    do {                                                                                                               \
        GK_REPORT(1001);                                                                                               \
        return 1001;                                                                                                   \
    } while (0)



long GkFilletGeom::AdjustCrossSectionalBoundaries(GkBSplineCurve**, GkFace**) { GKFG_PENDING(); }
long GkFilletGeom::InsertIntersectionTopology(GkBrep*) { GKFG_PENDING(); }
long GkFilletGeom::TrimOriginalSurfaces(GkTA<GkFace*>&, GkTA<GkFace*>&) { GKFG_PENDING(); }

