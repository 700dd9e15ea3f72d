#pragma once

namespace tessel
{
/** The pictograms tessel::drawIcon knows. */
enum class Icon
{
    none = 0,
    menu = 1,
    save = 2,
    previous = 3,
    next = 4,
    undo = 5,
    redo = 6,
    settings = 7,
    help = 8,
    power = 9
};
} // namespace tessel

namespace tesselkit
{
/** The knob kit's visual finishes; this product draws finish 5 everywhere. */
enum class Finish
{
    finish0 = 0,
    finish1 = 1,
    finish2 = 2,
    finish3 = 3,
    finish4 = 4,
    finish5 = 5
};

/** How a kit widget is to look at the moment it paints. */
struct State
{
    bool hover = false;
    bool down = false;
    bool disabled = false;
    bool focusVisible = false;
    bool learn = false;
};
} // namespace tesselkit
