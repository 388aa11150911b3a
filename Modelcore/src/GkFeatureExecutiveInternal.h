#ifndef GKFEATUREEXECUTIVEINTERNAL_H
#define GKFEATUREEXECUTIVEINTERNAL_H

// What the sources of the feature executive share: their report and the
// reading of sweep tags.

#include "GkAObject.h"
#include "GkAttribute.h"
#include "gkos_error.h"

#define GKFEAT_REPORT(code) gkos_ErrorMessage((long)(code), "GkFeatureExecutive", __LINE__, (unsigned short const*)0)
#define GKFEAT_FAIL(status)                                                                                        \
    do {                                                                                                           \
        long const gkfeat_code = (status);                                                                         \
        GKFEAT_REPORT(gkfeat_code);                                                                                \
        return gkfeat_code;                                                                                        \
    } while (0)
#define GKFEAT_CHECK(expr)                                                                                         \
    do {                                                                                                           \
        long const gkfeat_status = (expr);                                                                         \
        if (gkfeat_status != 1000)                                                                                 \
            GKFEAT_FAIL(gkfeat_status);                                                                            \
    } while (0)

namespace gkfeat {

unsigned long const kTagId = 106;
// 20 and 15 degrees in radians.
double const kMergeAngle = 0.3490658503988659;
double const kIntersectAngle = 0.2617993877991494;

// The eight longs of an element's sweep tag, or null.
inline long const* TagValues(GkAObject const* element)
{
    GkAttribute* found = element ? element->FindAttribute(kTagId) : nullptr;
    return found && found->IsKindOf(12076) ? found->GetLongElementsAddress() : nullptr;
}

// The one reading of the second long for every reader: base and profile
// elements, side elements and top elements.
inline bool IsBaseOrProfile(long v) { return v >= -200000 && v < 100000; }
inline bool IsSide(long v) { return v >= 100000; }
inline bool IsTop(long v) { return v < -200000; }

} // namespace gkfeat

#endif
