// placeholder
#include "GkBrep.h"
long GkBrep::Transform(GkAxis2Placement const&, GkVector3d const*) { return 1001; }
