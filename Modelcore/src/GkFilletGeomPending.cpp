// The imprint of the fillet faces on the model and the choice of the model
// faces to keep and remove wait for the executive's run: until it is built
// each reports and answers 1001.

#include "GkFilletGeom.h"

#include "gkos_error.h"

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

#define GKFG_PENDING()                                                                                                 \
    do {                                                                                                               \
        GK_REPORT(1001);                                                                                               \
        return 1001;                                                                                                   \
    } while (0)

long GkFilletGeom::InsertIntersectionTopology(GkBrep*) { GKFG_PENDING(); }
long GkFilletGeom::TrimOriginalSurfaces(GkTA<GkFace*>&, GkTA<GkFace*>&) { GKFG_PENDING(); }

