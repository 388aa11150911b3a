#ifndef QXTESTALLOCATION_H
#define QXTESTALLOCATION_H

// Test helper over the exchange allocator's hook: while alive, lets `skip` raw
// requests through, then refuses the next `count` of them (count < 0: all that
// follow), and records the byte count of every request it sees.

#include "QxCommon.h"

#include <cstdint>
#include <vector>

class AllocationFailures {
public:
    explicit AllocationFailures(long count, long skip = 0)
    {
        s_lSkip = skip;
        s_lCount = count;
        s_requests.clear();
        s_refused = 0;
        m_pfPrevious = QxSetAllocationHook(&AllocationFailures::Hook);
    }
    ~AllocationFailures() { QxSetAllocationHook(m_pfPrevious); }
    AllocationFailures(AllocationFailures const&) = delete;
    AllocationFailures& operator=(AllocationFailures const&) = delete;

    // Byte counts of the requests seen, in order.
    static std::vector<std::uint64_t> const& Requests() { return s_requests; }
    static long Refused() { return s_refused; }

private:
    static bool Hook(std::uint64_t bytes)
    {
        s_requests.push_back(bytes);
        if (s_lSkip > 0) {
            --s_lSkip;
            return true;
        }
        if (s_lCount == 0)
            return true;
        if (s_lCount > 0)
            --s_lCount;
        ++s_refused;
        return false;
    }

    QxAllocationHook m_pfPrevious;
    static inline long s_lSkip = 0;
    static inline long s_lCount = 0;
    static inline long s_refused = 0;
    static inline std::vector<std::uint64_t> s_requests;
};

#endif
