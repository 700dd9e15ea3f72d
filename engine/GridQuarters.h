#pragma once

namespace hlvd
{

/** Length of one grid step in quarter notes, indexed by the grid choice: Off (not read), 1/8, 1/16. */
inline constexpr double gridQuarters[3]{0.0, 0.5, 0.25};

} // namespace hlvd
