#ifndef QXSPXCOLLECTIONINTERNAL_H
#define QXSPXCOLLECTIONINTERNAL_H

// Failure reporting shared by the sources of the neutral topology. Each
// source defines QX_COLLECTION_SOURCE (the name its reports carry) before
// including this header.

#include "QxSpxCollection.h"

#ifndef QX_COLLECTION_SOURCE
#define QX_COLLECTION_SOURCE "QxSpxCollection"
#endif

namespace {
inline long my_Fail(long code, int line)
{
    gkos_ErrorMessage(code, QX_COLLECTION_SOURCE, line, static_cast<unsigned short const*>(nullptr));
    return code;
}
} // namespace

#define QX_FAIL(code) my_Fail((code), __LINE__)
#define QX_CHECK(expr)                                                                                                \
    do {                                                                                                              \
        long qx_status_ = (expr);                                                                                     \
        if (qx_status_ != 1000)                                                                                       \
            return my_Fail(qx_status_, __LINE__);                                                                     \
    } while (0)
// A continuing assertion failure (1005), reported like any failure.
#define QX_ASSERT_FAIL() my_Fail(qx_assert2(false, QX_COLLECTION_SOURCE, __LINE__, 1005), __LINE__)
// The operations that need the topology store's body, which is not built yet.
#define QX_STORE_NOT_BUILT() my_Fail(1001, __LINE__)

#endif
