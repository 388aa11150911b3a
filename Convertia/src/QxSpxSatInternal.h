#ifndef QXSPXSATINTERNAL_H
#define QXSPXSATINTERNAL_H

// Helpers shared by the sources of the SAT translation. Each source names its
// own kSource before it includes this header.

#include "QxSatInternal.h"
#include "QxSpxSat.h"

#include <set>

// Appends to a container of the exchange library and confirms the change.
template <class C, class T>
long QxSatPush(C& container, T const& value)
{
    container.push_back(value);
    return QxFOIsOkay(container);
}

// Walks a ring of records of class T from first along the reference that
// next gives, calling visit (number, record) for each. The walk ends at -1,
// at a missing record or one of another class (1001 instead when
// missingFails), or back at the first record. A ring that closes on another
// of its records would be walked for ever: it gives 1001.
template <class T, class Next, class Visit>
long QxSatWalkRing(QxSatFile const& file, int first, Next next, Visit visit, bool missingFails = false)
{
    std::set<int> seen;
    for (int n = first; n >= 0;) {
        T* record = T::Get(file, n);
        if (!record)
            return missingFails ? 1001 : 1000;
        if (!seen.insert(n).second)
            return 1001;
        long status = visit(n, *record);
        if (status != 1000)
            return status;
        n = next(*record);
        if (n == first)
            break;
    }
    return 1000;
}

// Whether the text is the word; a text in its error state is no word.
inline bool QxSatIs(QxStdString const& text, char const* word)
{
    return QxFOIsOkay(text) == 1000 && text == word;
}

// Moves the object held by from into to, which may hold a base class.
template <class To, class From>
void QxSatHandOver(QxStdAutoPtr<From>& from, QxStdAutoPtr<To>& to)
{
    to.reset(from.release());
}

#endif
