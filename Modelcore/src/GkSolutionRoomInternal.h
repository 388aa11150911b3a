#ifndef GKSOLUTIONROOMINTERNAL_H
#define GKSOLUTIONROOMINTERNAL_H

// Room on the stack for the first records of a solution array, left unmade.
// An array handed a room writes each record whole as it comes into use and
// reads none past its size, so the records need no making: an array of
// GkSolution made them all, and a solve that finds nothing paid for every
// one of them.

#include "GkSolutionArray.h"

#include <type_traits>

template <unsigned long N>
class GkSolutionRoom {
    static_assert(std::is_trivially_copyable<GkSolution>::value &&
                      std::is_trivially_destructible<GkSolution>::value,
                  "a record taken into use by copying its bytes");

public:
    static constexpr unsigned long kRecords = N;

    GkSolution* Records() { return reinterpret_cast<GkSolution*>(m_bytes); }

private:
    alignas(GkSolution) unsigned char m_bytes[N * sizeof(GkSolution)];
};

#endif
