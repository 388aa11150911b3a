#ifndef QXSPXIGESWRITETOPOLOGYINTERNAL_H
#define QXSPXIGESWRITETOPOLOGYINTERNAL_H

// Failure reporting and count writing shared by the creator's topology,
// trimmed-surface and subfigure writers.

#include "QxSpxIgesWrite.h"

#include <cstdint>

namespace {

inline long my_IgesWriteFail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxIgesWrite", line, static_cast<unsigned short const*>(nullptr));
    return code;
}

// Counts and one-based indexes are integers in IGES; one beyond the 32-bit
// signed range cannot be written and fails rather than wrap.
inline long QxIgesWriteCount(QxIgesWritingAid& aid, std::uint64_t value)
{
    if (value > 2147483647u)
        return my_IgesWriteFail(1001, __LINE__);
    return aid.AddInteger(static_cast<int>(value));
}

} // namespace

#define QX_IGESW_FAIL(code) my_IgesWriteFail((code), __LINE__)
#define QX_IGESW_CHECK(expr)                                                                                          \
    do {                                                                                                              \
        long qx_status_ = (expr);                                                                                     \
        if (qx_status_ != 1000)                                                                                       \
            return my_IgesWriteFail(qx_status_, __LINE__);                                                            \
    } while (0)

#endif
