#ifndef GKVERTEXINTERNAL_H
#define GKVERTEXINTERNAL_H

class GkVertex;

// GkVertex::UpdateTolerance, the same answer and reports, evaluating each
// end once: the uses of one edge in one sense start at the same point of
// the same curve, and the widest distance is the same without the repeats.
long gkvtx_UpdateToleranceOnce(GkVertex& vertex);

#endif
