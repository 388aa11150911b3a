#ifndef QXKALYXSPXOBJECTINTERNAL_H
#define QXKALYXSPXOBJECTINTERNAL_H

// What the sources of the neutral/kernel conversion share: the report under
// the conversion's source name, the check that reports and returns, and
// lists that own what they hold until it is handed on.

#include "QxCommon.h"
#include "QxStdVector.h"

#include "GkTArray.h"
#include "gkos_error.h"

// Neutral minor types the conversions tell apart: surfaces, then curves.
enum {
    QXKALYXSPX_PLANE = 1,
    QXKALYXSPX_CYLINDER = 2,
    QXKALYXSPX_CONE = 3,
    QXKALYXSPX_SPHERE = 4,
    QXKALYXSPX_TORUS = 5,
    QXKALYXSPX_BLEND = 11,
    QXKALYXSPX_OFFSET = 13,
    QXKALYXSPX_INVERTED = 14,
    QXKALYXSPX_COMPOSITE = 7,
    QXKALYXSPX_CURVE_ON_SURFACE = 10,
    QXKALYXSPX_TRIMMED_CURVE = 11,
    QXKALYXSPX_CHARTED = 13
};

// The local-solver steps (Newton iterations) one trimmed surface may spend on
// its projections and intersections while it is made into a face; a B-rep may
// spend as much for each of its faces. No trimmed surface of the real files of
// the tests needs more than about 35,000; the malformed ones that hung the
// import asked for millions, and are stopped here within a fraction of a
// second. The fuzz build must try many inputs a second under the sanitizers
// (a step costs tens of microseconds there), so there a face gets a hundredth
// of that: a face of a real file may then be refused, a correct outcome too.
#ifdef GK_FUZZ
constexpr unsigned long QXKALYXSPX_FACE_SOLVE_STEPS = 2000;
#else
constexpr unsigned long QXKALYXSPX_FACE_SOLVE_STEPS = 200000;
#endif

inline long QxKalyxSpxReport(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxSpxObject", line, (unsigned short const*)0);
    return code;
}

#define QXKALYXSPX_CHECK(call)                                \
    do {                                                      \
        long status_ = (call);                                \
        if (status_ != 1000)                                  \
            return QxKalyxSpxReport(status_, __LINE__);       \
    } while (0)

// Appends an object the vector then owns; on a failing vector the object is
// deleted and the failure reported and returned.
template <class T> long QxKalyxSpxAppend(QxStdVector<T*>& list, T* object)
{
    list.push_back(object);
    long status = QxFOIsOkay(list);
    if (status != 1000) {
        delete object;
        return QxKalyxSpxReport(status, __LINE__);
    }
    return 1000;
}

// Deletes every object still held by a list when the scope ends.
template <class T> struct QxKalyxSpxOwned {
    QxStdVector<T*>& list;
    ~QxKalyxSpxOwned()
    {
        for (std::uint32_t i = 0; i < list.size(); ++i)
            delete list[i];
    }
};

template <class T> struct QxKalyxSpxOwnedArray {
    GkTA<T*>& list;
    ~QxKalyxSpxOwnedArray()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
    }
};

class GkExtent2d;

// The knots of a surface that stands for one polynomial piece of the given
// degree over its domain: the domain's ends in that direction (u for 0, v
// otherwise), each of multiplicity degree + 1.
long QxKalyxSpxDomainKnots(GkExtent2d const& domain, long direction, unsigned long degree, GkTA<double>& knots,
                           GkTA<unsigned long>* multiplicities);

#endif
