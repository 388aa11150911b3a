#ifndef GKSLOTINDEX_H
#define GKSLOTINDEX_H

// Virtual slot orders are a binary contract with the exchange library. On
// LP64 Itanium a pointer to a virtual member function holds 1 plus the byte
// offset of its slot; SlotOf reads the slot back (-1: not virtual).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

template <class F> long SlotOf(F f)
{
    static_assert(sizeof(F) == 2 * sizeof(uintptr_t), "Itanium member pointer");
    uintptr_t raw[2];
    std::memcpy(raw, &f, sizeof raw);
    if ((raw[0] & 1) == 0)
        return -1; // not virtual
    return (long)((raw[0] - 1) / sizeof(void*));
}

#define EXPECT_SLOT(slot, pointer) EXPECT_EQ(slot, SlotOf(pointer)) << #pointer

#endif
