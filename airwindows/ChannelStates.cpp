/*
 * Runs the scalar dither once per lane; both states must already be advanced, since nothing here
 * steps them.
 */
#include "airwindows/ChannelStates.h"

namespace brevmoor::airwindows::detail
{

#if HLVD_PAIRED_DITHER
void ditherExactly (Pair y, std::uint32_t left, std::uint32_t right, float* outL, float* outR) noexcept
{
    *outL = ditherWithAdvancedState (y[0], left);
    *outR = ditherWithAdvancedState (y[1], right);
}
#endif

} // namespace brevmoor::airwindows::detail
