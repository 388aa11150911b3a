#ifndef GKBSPLINECURVESPLITINTERNAL_H
#define GKBSPLINECURVESPLITINTERNAL_H

// A B-spline curve cut in two at one parameter, for the edge splits that cut
// a trim curve into the piece its use keeps and the piece a new use takes.

#include <cstring>

class GkContext;
class GkCurve;
class GkBSplineCurve;
class GkExtent1d;

// Where keep and rest part the curve's natural interval at one parameter:
// both pieces from one cut, the copy holding rest, the curve trimmed to keep,
// as curve.CopyTrimmed(context, rest, copy) followed by curve.Trim(keep)
// leave them (intervals included); 1000 then. Anything else (another kind,
// a curve with attributes or another knot type, ends not clamped, parts that
// do not meet, another pool) is left untouched with another status and the
// copy null, for those two steps to make.
long gkbsc_split_copy_and_trim(GkBSplineCurve& curve, const GkContext& context, GkExtent1d& keep,
                               GkExtent1d& rest, GkCurve*& copy);

// Whether two parameters hold the same bits: the pieces' ends and the points
// offered for a split are matched so, not within a tolerance.
inline bool gkbsc_SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

#endif
