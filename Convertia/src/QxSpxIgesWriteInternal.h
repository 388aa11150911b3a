#ifndef QXSPXIGESWRITEINTERNAL_H
#define QXSPXIGESWRITEINTERNAL_H

// Failure reporting (under the creator's source name "QxSpxIgesWrite"), count
// writing and the small steps shared by the IGES creator's writers.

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

// Appends a written entity to a list of DEs; the list's error state is the
// answer, unreported, so the caller's check reports it once.
inline long QxIgesAppendDE(QxStdVector<unsigned int>& des, unsigned int de)
{
    des.push_back(de);
    return QxFOIsOkay(des);
}

} // namespace

#define QX_IGESW_FAIL(code) my_IgesWriteFail((code), __LINE__)
#define QX_IGESW_CHECK(expr)                                                                                          \
    do {                                                                                                              \
        long qx_status_ = (expr);                                                                                     \
        if (qx_status_ != 1000)                                                                                       \
            return my_IgesWriteFail(qx_status_, __LINE__);                                                            \
    } while (0)

// A nonzero answer of the outside library becomes its error status.
#define QX_IGESW_SPX(expr)                                                                                            \
    do {                                                                                                              \
        if ((expr) != 0) {                                                                                            \
            long qx_status_ = ConvertSpxErrorToGkStatus();                                                            \
            if (qx_status_ != 1000)                                                                                   \
                return my_IgesWriteFail(qx_status_, __LINE__);                                                        \
        }                                                                                                             \
    } while (0)

namespace {

// Written members under a named subfigure definition and one untransformed
// instance of it, which carries the attributes. Each failing step is reported
// here once; callers hand the answer on unreported.
inline long QxIgesWriteSubfigure(QxSpxIgesCreator& creator, QxStdString const& name,
                                 QxStdVector<unsigned int> const& members, unsigned int sub, unsigned int use,
                                 QxSpxAttribute const* attributes, unsigned int& de)
{
    unsigned int definition = 0;
    QX_IGESW_CHECK(creator.WriteSubfigureDefinition(name, members, definition));
    point origin = QxMakePoint(0.0, 0.0, 0.0);
    QX_IGESW_CHECK(creator.WriteSubfigureInstance(definition, origin, 1.0, 0, sub, use, attributes, de));
    return 1000;
}

} // namespace

#endif
