// The edgeuse frame for callers stepping along an edge.
#pragma once

#include "GkEdgeuse.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

// EvaluateBinormal at t for a caller that already knows a UV near t (the
// previous step's): an edgeuse without a trim curve finds its point on the
// surface by a local solve from there before it falls back to the
// whole-surface solve.
long gkeu_EvaluateBinormalNear(const GkEdgeuse& use, double t, const GkVector2d& seed, GkVector3d& point,
                               GkVector3d& binormal, GkVector3d* tangent, GkVector2d* uv);
