#ifndef QX_SPX_STEP_WRITE_INTERNAL_H
#define QX_SPX_STEP_WRITE_INTERNAL_H

// Failure reporting and instance making shared by the sources of the STEP
// export. Every report carries the family name of the writer, whatever the file.

#include "QxSpxStepWrite.h"
#include "QxStepAuto2.h"
#include "QxStepMulti.h"

#include <memory>
#include <new>

namespace {

inline long QxStepWriteFail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxStepWrite", line, static_cast<unsigned short const*>(nullptr));
    return code;
}

// A data object of one entity and the pool wrapper that will own it; the data
// object is set first, and Release hands the wrapper to the file model.
template <class W, class D>
class QxStepMade {
public:
    QxStepMade() : data(new (std::nothrow) D()), wrapper(nullptr)
    {
        if (data)
            wrapper = new W(data.get());
        if (wrapper)
            data.release();
    }
    ~QxStepMade() { delete wrapper; }
    bool Ok() const { return wrapper != nullptr; }
    D* operator->() const { return wrapper->Data(); }
    D* Get() const { return wrapper->Data(); }
    QxStepBase* Release()
    {
        QxStepBase* w = wrapper;
        wrapper = nullptr;
        return w;
    }
    QxStepMade(QxStepMade const&) = delete;
    QxStepMade& operator=(QxStepMade const&) = delete;

private:
    std::unique_ptr<D> data;
    W* wrapper;
};

} // namespace

#define QX_FAIL(code) QxStepWriteFail((code), __LINE__)
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return QxStepWriteFail(qx_status_, __LINE__);                                         \
    } while (0)
// Declares a data object with its wrapper and fails with 1002 when either is missing.
#define QX_MAKE(var, entity)                                                                      \
    QxStepMade<QxStepBase_##entity, QxStep_##entity> var;                                         \
    if (!var.Ok())                                                                                \
    return QxStepWriteFail(1002, __LINE__)
#define QX_STORE(var, number) QX_CHECK(CheckAndStore((var).Release(), (number)))
#define QX_PIECE(list, var) QX_CHECK((list).Add((var).Release()))

namespace {

template <class T>
long QxStepAppend(QxStdVector<T>& list, T const& value)
{
    list.push_back(value);
    return QxFOIsOkay(list);
}

// Every exporter slot turns an exhausted heap into 1002 instead of unwinding
// through the export walk.
template <class F>
long QxStepGuarded(F&& body)
{
    try {
        return body();
    } catch (std::bad_alloc const&) {
        return QxStepWriteFail(1002, __LINE__);
    }
}

// Owns the parts of a complex instance until they are stored as one instance,
// in the order they were added.
class QxStepPieces {
public:
    QxStepPieces() {}
    ~QxStepPieces()
    {
        if (QxFOIsOkay(list) == 1000)
            for (std::uint32_t i = 0; i < list.size(); ++i)
                delete list[i];
    }
    long Add(QxStepBase* piece)
    {
        list.push_back(piece);
        long status = QxFOIsOkay(list);
        if (status != 1000)
            delete piece;
        return status;
    }
    long Store(QxSpxStepCreator& creator, unsigned int& number)
    {
        QxStepMulti* multi = new QxStepMulti();
        long status = multi->SetEntities(list);
        if (status != 1000) {
            delete multi;
            return QxStepWriteFail(status, __LINE__);
        }
        list.clear();
        return creator.CheckAndStore(multi, number);
    }
    QxStepPieces(QxStepPieces const&) = delete;
    QxStepPieces& operator=(QxStepPieces const&) = delete;

private:
    QxStdVector<QxStepBase*> list;
};

} // namespace


#endif
