#ifndef QXSATINTERNAL_H
#define QXSATINTERNAL_H

// Failure reports and record-making helpers shared by the SAT sources. Each
// source names its own kSource before it includes this header.

#include "QxSatAuto.h"

#include <cstdint>
#include <new>
#include <vector>

inline long QxSatFail(char const* source, long code, int line)
{
    gkos_ErrorMessage(code, source, line, (unsigned short const*)0);
    return code;
}

#define SAT_FAIL(code) QxSatFail(kSource, (code), __LINE__)
#define SAT_CHECK(expression)                                                                      \
    do {                                                                                           \
        long satStatus_ = (expression);                                                            \
        if (satStatus_ != 1000)                                                                    \
            return QxSatFail(kSource, satStatus_, __LINE__);                                       \
    } while (0)

// Up to count elements, each read by read(element), into a list of one block
// of exactly the number read: a list read from a file never grows again and
// an image holds one or more per record, so the growth rule's sixteen slots
// would be mostly spare. The elements gather in a small buffer and then in a
// scratch list that grows only with what the text holds, so a count larger
// than the text allocates no more than the text holds. Elements read before a
// failure stay in the list, as they would one by one.
template <class T, class Reader>
long QxSatReadExactList(QxStdVector<T>& list, std::uint64_t count, Reader read)
{
    list.clear();
    long status = QxFOIsOkay(list);
    if (status != 1000)
        return QxSatFail("Convertia/src/QxSatAuto", status, __LINE__);
    std::uint32_t const kFirst = 32;
    T first[kFirst];
    std::vector<T> more;
    std::uint32_t got = 0;
    try {
        while (got < count) {
            if (got >= 2147483646u) {
                status = 1002;
                break;
            }
            T element = T();
            status = read(element);
            if (status != 1000)
                break;
            if (got < kFirst) {
                first[got] = element;
            } else {
                if (got == kFirst)
                    more.assign(first, first + kFirst);
                more.push_back(element);
            }
            ++got;
        }
    } catch (std::bad_alloc const&) {
        status = 1002;
    }
    list.AppendExact(got > kFirst ? more.data() : first, got);
    long held = QxFOIsOkay(list);
    if (held != 1000)
        return QxSatFail("Convertia/src/QxSatAuto", held, __LINE__);
    if (status != 1000)
        return QxSatFail("Convertia/src/QxSatAuto", status, __LINE__);
    return 1000;
}

// A new default record of class C handed to out.
template <class C, class Root>
long QxSatCreateOf(Root*& out)
{
    out = new (std::nothrow) C;
    if (!out)
        return QxSatFail("Convertia/src/QxSatAuto", 1002, __LINE__);
    return 1000;
}

// A new record of class C with the fields of source, handed to out only whole.
template <class C, class Root>
long QxSatCopyOf(C const& source, Root*& out)
{
    QxStdAutoPtr<C> copy(new (std::nothrow) C);
    if (!copy.get())
        return QxSatFail("Convertia/src/QxSatAuto", 1002, __LINE__);
    long status = source.CopyTo(copy.get());
    if (status != 1000)
        return QxSatFail("Convertia/src/QxSatAuto", status, __LINE__);
    out = copy.release();
    return 1000;
}

// One class of a registry: its type name and how to make its prototype.
template <class Root>
struct QxSatRegistration {
    char const* name;
    long (*make)(Root*&);
};

// Adds one prototype per registration, in order; the first failure ends it.
template <class Root>
long QxSatRegister(QxFactory<QxStdString, Root>& factory, QxSatRegistration<Root> const* registrations,
                   std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        QxStdString name(registrations[i].name);
        Root* prototype = nullptr;
        long status = registrations[i].make(prototype);
        if (status != 1000)
            return QxSatFail("Convertia/src/QxSatAuto", status, __LINE__);
        status = factory.AddFactory(name, prototype);
        if (status != 1000) {
            // A prototype the registry did not take is nobody's but ours.
            delete prototype;
            return QxSatFail("Convertia/src/QxSatAuto", status, __LINE__);
        }
    }
    return 1000;
}

// A string copied and checked.
inline long QxSatCopyText(char const* source, QxStdString const& from, QxStdString& to)
{
    to = from;
    long status = QxFOIsOkay(to);
    if (status != 1000)
        return QxSatFail(source, status, __LINE__);
    return 1000;
}

// Discontinuity lists copied and checked.
inline long QxSatCopyDiscontinuities(QxSatDiscontinuityInfo const& from, QxSatDiscontinuityInfo& to)
{
    to = from;
    QxStdVector<double> const* lists[] = {&to.m_discontinuities1, &to.m_discontinuities2, &to.m_discontinuities3};
    for (QxStdVector<double> const* list : lists) {
        long status = QxFOIsOkay(*list);
        if (status != 1000)
            return QxSatFail("Convertia/src/QxSatAuto", status, __LINE__);
    }
    return 1000;
}

// The target gets its own copy of the source's lower record, or none.
template <class T>
long QxSatCopyOwned(QxStdAutoPtr<T> const& source, QxStdAutoPtr<T>& target)
{
    T* copy = nullptr;
    if (source.get()) {
        long status = source->MakeCopy(copy);
        if (status != 1000)
            return QxSatFail("Convertia/src/QxSatAuto", status, __LINE__);
    }
    target.reset(copy);
    return 1000;
}

// A lower record read into a local owner by read(input, pointer) and moved
// into the field only when it read whole.
template <class T, class Reader>
long QxSatReadOwned(QxStdAutoPtr<T>& field, Reader read)
{
    T* made = nullptr;
    long status = read(made);
    QxStdAutoPtr<T> owner(made);
    if (status != 1000)
        return QxSatFail("Convertia/src/QxSatAuto", status, __LINE__);
    field.reset(owner.release());
    return 1000;
}

inline long QxSatReadOwnedCurve(QxSatAbstractInput& input, QxStdAutoPtr<QxSatCurveBase>& field)
{
    return QxSatReadOwned(field, [&input](QxSatCurveBase*& made) { return input.ReadCurve(made); });
}

inline long QxSatReadOwnedSurface(QxSatAbstractInput& input, QxStdAutoPtr<QxSatSurfaceBase>& field)
{
    return QxSatReadOwned(field, [&input](QxSatSurfaceBase*& made) { return input.ReadSurface(made); });
}

inline long QxSatReadOwnedBSpline(QxSatAbstractInput& input, unsigned int dimension,
                                  QxStdAutoPtr<QxSatBSplineCurve>& field)
{
    return QxSatReadOwned(field, [&input, dimension](QxSatBSplineCurve*& made) {
        return input.ReadBSplineCurve(dimension, made);
    });
}

// Lists of law or law data wrappers, whose holder owns what they hold.
template <class W>
void QxSatReleaseWrappers(QxStdVector<W>& list, int& count)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
        list[i].Destory();
    list.clear();
    QxFOIsOkay(list);
    count = 0;
}

// A count and that many records, one wrapper at a time, so that a count
// larger than the text allocates no more than the text holds; the count
// always matches the list, also after a failure.
template <class W>
long QxSatReadWrappers(QxSatAbstractInput& input, QxStdVector<W>& list, int& count)
{
    QxSatReleaseWrappers(list, count);
    int wanted = 0;
    long status = input.ReadInt(wanted);
    if (status == 1000 && wanted < 0)
        status = 1001;
    if (status != 1000)
        return QxSatFail("Convertia/src/QxSatAuto", status, __LINE__);
    for (int i = 0; i < wanted; ++i) {
        list.push_back(W());
        status = QxFOIsOkay(list);
        if (status == 1000) {
            count = i + 1;
            status = list.back().Read(input);
        }
        if (status != 1000)
            return QxSatFail("Convertia/src/QxSatAuto", status, __LINE__);
    }
    return 1000;
}

// The count and the records; a count other than the list's would write
// records that are not there, so nothing is written then.
template <class W>
long QxSatWriteWrappers(QxSatAbstractOutput& output, QxStdVector<W> const& list, int count)
{
    long status = qx_assert2(count >= 0 && static_cast<std::uint32_t>(count) == list.size(), "Convertia/src/QxSatAuto",
                             __LINE__, 1005L);
    if (status == 1000)
        status = output.WriteInt(count);
    for (std::uint32_t i = 0; status == 1000 && i < list.size(); ++i)
        status = list[i].Write(output);
    if (status != 1000)
        return QxSatFail("Convertia/src/QxSatAuto", status, __LINE__);
    return 1000;
}

// The target's own copies of the records the wrappers hold.
template <class W, class T>
long QxSatCopyWrappers(QxStdVector<W> const& from, QxStdVector<W>& to, int& toCount, T* W::*held)
{
    QxSatReleaseWrappers(to, toCount);
    for (std::uint32_t i = 0; i < from.size(); ++i) {
        W wrapper;
        long status = 1000;
        if (from[i].*held)
            status = (from[i].*held)->MakeCopy(wrapper.*held);
        if (status == 1000) {
            to.push_back(wrapper);
            status = QxFOIsOkay(to);
            if (status != 1000)
                wrapper.Destory();
        }
        if (status != 1000)
            return QxSatFail("Convertia/src/QxSatAuto", status, __LINE__);
        toCount = static_cast<int>(i) + 1;
    }
    return 1000;
}

// The members every entity record class has in the same form.
#define QX_SAT_DEFINE_ENTITY(Class, Base, tag, name)                                               \
    Class::~Class() {}                                                                             \
    QxSatTypeTag Class::GetType() const { return tag; }                                            \
    char const* Class::GetTypeName() const { return name; }                                        \
    long Class::Create(QxSatEntityBase*& out) const { return QxSatCreateOf<Class>(out); }          \
    long Class::MakeCopy(QxSatEntityBase*& out) const { return QxSatCopyOf(*this, out); }          \
    bool Class::CanSafelyCastToType(QxSatTypeTag t) const                                          \
    {                                                                                              \
        return t == tag || Base::CanSafelyCastToType(t);                                           \
    }                                                                                              \
    Class* Class::Get(QxSatFile const& file, int n) { return static_cast<Class*>(GetKnown(file, n, tag)); }

// The members every lower-record class (no number of its own) has in the
// same form; no record of a file is ever one of them.
#define QX_SAT_DEFINE_LOWER(Class, Root, tag, name)                                                \
    Class::~Class() {}                                                                             \
    QxSatTypeTag Class::GetType() const { return tag; }                                            \
    char const* Class::GetTypeName() const { return name; }                                        \
    long Class::Create(Root*& out) const { return QxSatCreateOf<Class>(out); }                     \
    long Class::MakeCopy(Root*& out) const { return QxSatCopyOf(*this, out); }                     \
    bool Class::CanSafelyCastToType(QxSatTypeTag t) const { return t == tag || Root::CanSafelyCastToType(t); } \
    Class* Class::Get(QxSatFile const&, int) { return nullptr; }

// A record that holds one definition by value as member: the parent's
// fields, then the definition's without a type word.
#define QX_SAT_DEFINE_HOLDER_RECORD(Class, Parent, member, tag, name)                              \
    QX_SAT_DEFINE_ENTITY(Class, Parent, tag, name)                                                 \
    Class::Class() {}                                                                              \
    long Class::Read(QxSatAbstractInput& input)                                                    \
    {                                                                                              \
        SAT_CHECK(Parent::Read(input));                                                            \
        SAT_CHECK(member.Read(input));                                                             \
        return 1000;                                                                               \
    }                                                                                              \
    long Class::Write(QxSatAbstractOutput& output) const                                           \
    {                                                                                              \
        SAT_CHECK(Parent::Write(output));                                                          \
        SAT_CHECK(member.Write(output));                                                           \
        return 1000;                                                                               \
    }                                                                                              \
    long Class::CopyTo(Class* target) const                                                        \
    {                                                                                              \
        SAT_CHECK(Parent::CopyTo(target));                                                         \
        SAT_CHECK(member.CopyTo(&target->member));                                                 \
        return 1000;                                                                               \
    }

// The members every subtype class has in the same form.
#define QX_SAT_DEFINE_SUBTYPE(Class, Base, tag, name)                                              \
    QxSatTypeTag Class::GetType() const { return tag; }                                            \
    char const* Class::GetTypeName() const { return name; }                                        \
    long Class::Create(QxSatSubtype*& out) const { return QxSatCreateOf<Class>(out); }             \
    long Class::MakeCopy(QxSatSubtype*& out) const { return QxSatCopyOf(*this, out); }             \
    bool Class::CanSafelyCastToType(QxSatTypeTag t) const { return t == tag || Base::CanSafelyCastToType(t); } \
    Class* Class::Get(QxSatFile const&, int) { return nullptr; }

// The members of a class without fields of its own: its base's fields,
// nothing more.
#define QX_SAT_DEFINE_BASE_FIELDS_ONLY(Class, Base)                                                \
    Class::Class() {}                                                                              \
    long Class::Read(QxSatAbstractInput& input)                                                    \
    {                                                                                              \
        SAT_CHECK(Base::Read(input));                                                              \
        return 1000;                                                                               \
    }                                                                                              \
    long Class::Write(QxSatAbstractOutput& output) const                                           \
    {                                                                                              \
        SAT_CHECK(Base::Write(output));                                                            \
        return 1000;                                                                               \
    }                                                                                              \
    long Class::CopyTo(Class* target) const                                                        \
    {                                                                                              \
        SAT_CHECK(Base::CopyTo(target));                                                           \
        return 1000;                                                                               \
    }

// An entity class without fields of its own.
#define QX_SAT_DEFINE_FAMILY_BASE(Class, Base, tag, name)                                          \
    QX_SAT_DEFINE_ENTITY(Class, Base, tag, name)                                                   \
    QX_SAT_DEFINE_BASE_FIELDS_ONLY(Class, Base)

#endif
