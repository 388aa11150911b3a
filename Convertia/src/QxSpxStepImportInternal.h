#ifndef QX_SPX_STEP_IMPORT_INTERNAL_H
#define QX_SPX_STEP_IMPORT_INTERNAL_H

// Failure reporting and typed lookups shared by the sources of the STEP import.
// Every report carries the family name of the processor, whatever the file.

#include "QxSpxStepProcessor.h"
#include "QxStepAuto2.h"
#include "QxStepMulti.h"

#include <cmath>

#include <cstdio>

namespace {

inline long QxStepImportFail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxStepProcessor", line, static_cast<unsigned short const*>(nullptr));
    return code;
}

} // namespace

#define QX_FAIL(code) QxStepImportFail((code), __LINE__)
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return QxStepImportFail(qx_status_, __LINE__);                                        \
    } while (0)
#define QX_ASSERT2(condition) qx_assert2(static_cast<bool>(condition), "QxSpxStepProcessor", __LINE__, 1005)
#define QX_CHECK_ASSERT(condition) QX_CHECK(QX_ASSERT2(condition))
#define QX_SPX(expr)                                                                              \
    do {                                                                                          \
        if ((expr) != 0) {                                                                        \
            long qx_spx_ = ConvertSpxErrorToGkStatus();                                           \
            return QxStepImportFail(qx_spx_ == 1000 ? 1001 : qx_spx_, __LINE__);                  \
        }                                                                                         \
    } while (0)

namespace {

// The instance of a number, or null when the file has none (no report).
inline QxStepBase const* QxStepFind(QxStepFile const& file, unsigned int number)
{
    return number != 0 && file.EntityPresent(number) ? file.GetEntity(number) : nullptr;
}

inline bool QxStepIsA(QxStepBase const* instance, QxStepBaseTypes type)
{
    return instance && instance->CanSafelyCastToType(type);
}

// Text of one message with one or two instance numbers.
inline long QxStepFormat(QxStdString& text, char const* format, unsigned int first)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(first));
    text = buffer;
    return QxFOIsOkay(text);
}

inline long QxStepFormat(QxStdString& text, char const* format, unsigned int first, unsigned int second)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(first), static_cast<int>(second));
    text = buffer;
    return QxFOIsOkay(text);
}

// The point and the vector (unit direction times magnitude) of a line.
inline long QxStepLine(QxSpxStepProcessor& processor, QxStepBase const* instance, point& p, point& v)
{
    QxStep_line const* line = instance->Get_line();
    QX_CHECK_ASSERT(line);
    QX_CHECK(processor.GetPosition(line->pnt.number, p));
    QX_CHECK(processor.GetVector(line->dir.number, v));
    return 1000;
}

} // namespace

#endif
