#pragma once

#include <cstddef>

/** Counts heap allocations made on the calling thread while a scope is alive.
    The replaced global operator new lives in AllocationCounter.cpp. */
namespace allocation
{
struct CountingScope
{
    CountingScope();
    ~CountingScope();
    std::size_t count() const;
};
} // namespace allocation
