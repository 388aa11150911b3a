#include "GkExtentNd.h"

#include "gkos_math.h"
#include "gkos_memory.h"

#include <cstdio>
#include <new>

GkExtentNd::GkExtentNd(unsigned long dimension) : m_ulDimension(dimension), m_pExtra(nullptr)
{
    // The inline intervals start empty whatever the dimension; the extra ones
    // start as [0, 0], the zero fill of the default memory.
    if (dimension > 10) {
        void* block = gkos_Calloc(dimension - 10, sizeof(GkExtent1d), nullptr);
        m_pExtra = static_cast<GkExtent1d*>(block);
        for (unsigned long i = 0; i < dimension - 10; ++i)
            new (&m_pExtra[i]) GkExtent1d(0.0);
    }
}

GkExtentNd::~GkExtentNd()
{
    if (m_pExtra) {
        gkos_Free(m_pExtra, nullptr);
        m_pExtra = nullptr;
    }
}

GkExtent1d& GkExtentNd::my_Scratch()
{
    static GkExtent1d s_scratch;
    s_scratch.Init();
    return s_scratch;
}

void GkExtentNd::ClampVector(const GkTA<double>& v, const GkTA<int>* periodic, GkTA<double>& out,
                             GkTA<unsigned long>* clampCounts) const
{
    unsigned long const n = m_ulDimension;
    // Sizes are read before out is resized: v may be out itself.
    unsigned long const valueCount = v.GetSize();
    GK_ASSERT(valueCount == n);
    unsigned long flagCount = 0;
    if (periodic) {
        flagCount = periodic->GetSize();
        GK_ASSERT(flagCount == n);
    }
    // Resizing keeps existing elements, so counts kept by the caller add up
    // over calls.
    out.SetSize(n);
    if (clampCounts)
        clampCounts->SetSize(n);

    // Only values that exist are read and only slots that exist are written;
    // a missing periodic flag counts as not periodic.
    unsigned long limit = n < valueCount ? n : valueCount;
    if (out.GetSize() < limit)
        limit = out.GetSize();
    unsigned long const countSize = clampCounts ? clampCounts->GetSize() : 0;
    double* const dst = out.GetDataArray();
    double const* const src = v.GetDataArray();
    int const* const flags = periodic ? periodic->GetDataArray() : nullptr;
    unsigned long* const counts = clampCounts ? clampCounts->GetDataArray() : nullptr;

    if (counts && limit <= 10 && limit <= countSize) {
        // The Newton solves' call, for every trial point: the loop below for
        // a few counted values, the intervals all inline and every counter
        // there.
        unsigned long const flagLimit = flags ? flagCount : 0;
        for (unsigned long i = 0; i < limit; ++i) {
            GkExtent1d const& interval = m_aInline[i];
            double const x = src[i];
            if (i < flagLimit && flags[i]) {
                dst[i] = interval.PeriodicWrap(x);
            } else if (interval.ContainsValue(x)) {
                dst[i] = x;
            } else {
                double const c = interval.ClampValue(x);
                dst[i] = c;
                if (gkos_Fabs(c - x) > 1e-12)
                    counts[i] += 1;
            }
        }
        return;
    }

    for (unsigned long i = 0; i < limit; ++i) {
        GkExtent1d const& interval = i < 10 ? m_aInline[i] : m_pExtra[i - 10];
        double const x = src[i];
        if (flags && i < flagCount && flags[i]) {
            dst[i] = interval.PeriodicWrap(x);
        } else if (!clampCounts) {
            dst[i] = interval.ClampValue(x);
        } else if (interval.ContainsValue(x)) {
            dst[i] = x;
        } else {
            double const c = interval.ClampValue(x);
            dst[i] = c;
            if (gkos_Fabs(c - x) > 1e-12 && i < countSize)
                counts[i] += 1;
        }
    }
}

void GkExtentNd::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "GkExtentNd =, Dimension = %ld\n", (long)m_ulDimension);
    gkos_WriteBuffer(text);
    for (unsigned long i = 0; i < m_ulDimension; ++i) {
        snprintf(text, sizeof text, "\t[%d] = ", (int)i);
        gkos_WriteBuffer(text);
        (*this)[i].Dump();
        gkos_WriteBuffer("\n");
    }
}
