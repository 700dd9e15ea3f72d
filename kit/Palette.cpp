#include "kit/Palette.h"

namespace tessel
{
const Palette& palette()
{
    static const Palette instance;
    return instance;
}
} // namespace tessel

namespace tesselkit
{
const Inks& inks()
{
    static const Inks instance;
    return instance;
}
} // namespace tesselkit
