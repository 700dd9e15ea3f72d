#pragma once

namespace brevmoor::airwindows::detail
{

/** The left and right double of one sample, worked on by one instruction where the machine can.
    Each lane does exactly the arithmetic the port does on one channel. */
#if defined(__GNUC__) || defined(__clang__)
using Pair = double __attribute__ ((vector_size (16)));
#else
struct Pair
{
    double v[2];

    double& operator[] (int i) noexcept { return v[i]; }
    double operator[] (int i) const noexcept { return v[i]; }

    friend Pair operator+ (Pair a, Pair b) noexcept { return {a.v[0] + b.v[0], a.v[1] + b.v[1]}; }
    friend Pair operator- (Pair a, Pair b) noexcept { return {a.v[0] - b.v[0], a.v[1] - b.v[1]}; }
    friend Pair operator* (Pair a, Pair b) noexcept { return {a.v[0] * b.v[0], a.v[1] * b.v[1]}; }
    Pair& operator+= (Pair b) noexcept { return *this = *this + b; }
    Pair& operator*= (Pair b) noexcept { return *this = *this * b; }
};
#endif

inline Pair pair (double left, double right) noexcept
{
    return Pair{left, right};
}

inline Pair both (double x) noexcept
{
    return Pair{x, x};
}

} // namespace brevmoor::airwindows::detail
