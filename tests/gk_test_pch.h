// The headers nearly every test reads, parsed once for all test programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkPlane.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVertex.h"
