#ifndef QX_SPX_IGES_IMPORT_INTERNAL_H
#define QX_SPX_IGES_IMPORT_INTERNAL_H

// Failure reporting and the small parameter readers shared by the sources of
// the IGES import. A source defines QX_IGES_SOURCE, the family name its
// reports carry, before it includes this header; the helpers below live in an
// unnamed namespace so that each source reports under its own name.

#ifndef QX_IGES_SOURCE
#error "QX_IGES_SOURCE must name the reporting family before this header is included"
#endif

#include "QxSpxIgesProcessor.h"

#include <cstdint>

namespace {

// Reports a failing status and passes it on unchanged.
inline long QxIgesFail(long code, int line)
{
    gkos_ErrorMessage(code, QX_IGES_SOURCE, line, static_cast<unsigned short const*>(nullptr));
    return code;
}

} // namespace

#define QX_FAIL(code) QxIgesFail((code), __LINE__)
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return QxIgesFail(qx_status_, __LINE__);                                              \
    } while (0)
#define QX_SPX_FAIL() QxIgesFail(ConvertSpxErrorToGkStatus(), __LINE__)
// A report only, for a failure the caller goes on from.
#define QX_REPORT(code) ((void)QxIgesFail((code), __LINE__))

namespace {

// True when the record holds at least `needed` values from the iterator's
// position on. Counts come from the file: the values they announce must be
// there, so that no array is sized and no walk is driven beyond the record.
inline bool QxIgesValuesLeft(QxFFDIterator const& iterator, QxFreeFormattedData const& record,
                             std::uint64_t needed)
{
    std::uint64_t const size = record.Size();
    std::uint64_t const position = iterator.Position();
    return position <= size && needed <= size - position;
}

// Whether count groups of width values still follow the iterator's position.
inline bool QxIgesCountFits(QxFFDIterator const& iterator, QxFreeFormattedData const& data, std::uint64_t count,
                            unsigned width)
{
    return QxIgesValuesLeft(iterator, data, count * width);
}

// The DE number a required pointer names; pointers that cannot name an
// entity are refused here rather than looked up.
inline long QxIgesPointerToDE(int pointer, unsigned int& de)
{
    if (pointer <= 0)
        return QX_FAIL(1001);
    de = static_cast<unsigned int>(pointer);
    return 1000;
}

// The value is taken with its getter and followed by a step, whose status
// (2021 for a value of the wrong kind) is passed on unreported.
inline long QxIgesReadUnsigned(QxFFDIterator& iterator, unsigned int& value)
{
    value = iterator.GetUnsignedInteger(0);
    return iterator++;
}

// A negative pointer names no entity and is read as 0, which every lookup
// refuses.
inline long QxIgesReadOptionalDE(QxFFDIterator& iterator, unsigned int& de)
{
    int value = iterator.GetPointer(0);
    de = value > 0 ? static_cast<unsigned int>(value) : 0u;
    return iterator++;
}

// A message to the import's logger, when it has one.
inline long QxIgesSend(QxAbstractMessageLogger* logger, QxMessageSeverityClass level, char const* text)
{
    if (logger == nullptr)
        return 1000;
    return logger->Send(level, text);
}

// The common end of an entity's processing: the made object takes the
// entity's attributes and transformation and only then goes to the caller,
// who gets nothing when that fails.
template <class T>
long QxIgesFinish(QxSpxIgesProcessor& processor, QxFFDIterator& iterator, QxStdAutoPtr<T>& made,
                  QxStdAutoPtr<QxSpxObject>& object)
{
    QxStdAutoPtr<QxSpxObject> result(made.release());
    QX_CHECK(processor.AttributesAndTransformations(iterator, result));
    object.reset(result.release());
    return 1000;
}

} // namespace

#endif
