#ifndef GKEXTENTND_H
#define GKEXTENTND_H

// A box of any dimension, one interval per dimension: the domain of the
// n-dimensional Newton solver. Ten dimensions live inline; more take an array
// from the default memory, so the box owns storage and is not copied.

#include "GkExtent1d.h"
#include "GkTArray.h"
#include "gkos_error.h"

class GkExtentNd {
public:
    explicit GkExtentNd(unsigned long dimension);
    ~GkExtentNd();

    GkExtentNd(const GkExtentNd&) = delete;
    GkExtentNd& operator=(const GkExtentNd&) = delete;

    GkExtent1d& operator[](unsigned long i)
    {
        GK_ASSERT(i < m_ulDimension);
        if (i >= m_ulDimension)
            return my_Scratch();
        return i < 10 ? m_aInline[i] : m_pExtra[i - 10];
    }

    // An index beyond the dimension reads as the empty interval.
    GkExtent1d operator[](unsigned long i) const
    {
        GK_ASSERT(i < m_ulDimension);
        if (i >= m_ulDimension)
            return GkExtent1d();
        return i < 10 ? m_aInline[i] : m_pExtra[i - 10];
    }

    // Brings v into the box: periodic dimensions are wrapped by whole periods,
    // the others clamped; clampCounts, when given, counts the clamps that moved
    // a value by more than 1e-12. v and out may be the same array.
    void ClampVector(const GkTA<double>& v, const GkTA<int>* periodic, GkTA<double>& out,
                     GkTA<unsigned long>* clampCounts) const;

    void Dump() const;

private:
    // Where writes through a bad index go, so that no dimension is overwritten.
    static GkExtent1d& my_Scratch();

    unsigned long m_ulDimension;
    GkExtent1d m_aInline[10];
    GkExtent1d* m_pExtra;
};

#endif
