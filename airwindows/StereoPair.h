#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    friend Pair operator/ (Pair a, Pair b) noexcept { return {a.v[0] / b.v[0], a.v[1] / b.v[1]}; }
    friend Pair operator- (Pair a) noexcept { return {-a.v[0], -a.v[1]}; }
    Pair& operator+= (Pair b) noexcept { return *this = *this + b; }
    Pair& operator*= (Pair b) noexcept { return *this = *this * b; }
};
#endif

/** Per lane: a < b ? x : y. */
inline Pair lessThenElse (Pair a, Pair b, Pair x, Pair y) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    return a < b ? x : y;
#else
    return {a[0] < b[0] ? x[0] : y[0], a[1] < b[1] ? x[1] : y[1]};
#endif
}

/** Per lane std::max (a, b) and std::min (a, b): b where a < b (b < a), else a, so a where either is
    NaN. SSE2's maxpd and minpd give their second operand unless the first is greater (smaller). */
#if defined(__SSE2__)
inline Pair maxOf (Pair a, Pair b) noexcept
{
    return (Pair) _mm_max_pd ((__m128d) b, (__m128d) a);
}
inline Pair minOf (Pair a, Pair b) noexcept
{
    return (Pair) _mm_min_pd ((__m128d) b, (__m128d) a);
}
#else
inline Pair maxOf (Pair a, Pair b) noexcept
{
    return lessThenElse (a, b, b, a);
}
inline Pair minOf (Pair a, Pair b) noexcept
{
    return lessThenElse (b, a, b, a);
}
#endif

/** Per lane |x|, as std::fabs. */
inline Pair magnitude (Pair x) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    using Mask = long long __attribute__ ((vector_size (16)));
    return (Pair) ((Mask) x & Mask{0x7fffffffffffffffll, 0x7fffffffffffffffll});
#else
    return {x[0] < 0.0 || (x[0] == 0.0 && 1.0 / x[0] < 0.0) ? -x[0] : x[0],
            x[1] < 0.0 || (x[1] == 0.0 && 1.0 / x[1] < 0.0) ? -x[1] : x[1]};
#endif
}

inline Pair pair (double left, double right) noexcept
{
    return Pair{left, right};
}

inline Pair both (double x) noexcept
{
    return Pair{x, x};
}

} // namespace brevmoor::airwindows::detail
