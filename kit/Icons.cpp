/*
 * Turns an icon value into strokes and fills on a juce::Graphics. drawIcon builds a Grid from the
 * target area, and the helpers map coordinates given in icon units through it into a juce::Path,
 * which strokeIn then draws with rounded ends.
 */
#include "kit/Icons.h"

namespace tessel
{
namespace
{
// The origin is the area's centre, y grows downwards and `u` is the canvas length of one icon
// unit. With `u` 1.5 and the centre at (20, 20), `at (-7, 5)` gives (9.5, 27.5).
struct Grid
{
    float cx, cy, u;

    juce::Point<float> at (float x, float y) const { return {cx + x * u, cy + y * u}; }
};

// Appends to `p`, so one path can collect several lines. The first point opens a new subpath,
// which keeps the line from being joined to what the path already held.
void polyline (juce::Path& p, const Grid& q, std::initializer_list<std::pair<float, float>> points,
               bool close = false)
{
    bool first = true;
    for (auto [x, y] : points)
    {
        if (first)
            p.startNewSubPath (q.at (x, y));
        else
            p.lineTo (q.at (x, y));
        first = false;
    }
    if (close)
        p.closeSubPath();
}

// Angles are radians clockwise from twelve o'clock. With `newSubPath` false, a straight line would
// join the arc to the path's current end.
void arc (juce::Path& p, const Grid& q, float x, float y, float radius, float from, float to, bool newSubPath)
{
    const auto c = q.at (x, y);
    p.addCentredArc (c.x, c.y, radius * q.u, radius * q.u, 0.0f, from, to, newSubPath);
}

void strokeIn (juce::Graphics& g, const juce::Path& p, float width)
{
    g.strokePath (p,
                  juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Rectangle<float> circle (const Grid& q, float diameter, float x = 0.0f, float y = 0.0f)
{
    const auto c = q.at (x, y);
    const auto d = diameter * q.u;
    return {c.x - d / 2, c.y - d / 2, d, d};
}
} // namespace

void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto kind = static_cast<int> (icon);
    // Leaves before the colour is set, so these values don't touch the graphics state.
    if (kind < 1 || kind > 9)
        return;

    const Grid q{area.getCentreX(), area.getCentreY(),
                 juce::jmin (area.getWidth(), area.getHeight()) / 18.0f};
    const auto line = 1.6f * q.u;
    g.setColour (colour);
    juce::Path p;

    switch (icon)
    {
        case Icon::menu:
            for (auto y : {-5.0f, 0.0f, 5.0f})
                polyline (p, q, {{-7.0f, y}, {7.0f, y}});
            strokeIn (g, p, line);
            break;

        case Icon::save:
            polyline (p, q, {{-7, -7}, {4, -7}, {7, -4}, {7, 7}, {-7, 7}}, true);
            polyline (p, q, {{-4, -7}, {-4, -3}, {3, -3}, {3, -7}});
            polyline (p, q, {{-4, 7}, {-4, 2}, {4, 2}, {4, 7}});
            strokeIn (g, p, line);
            break;

        case Icon::previous:
            polyline (p, q, {{2.5f, -6}, {-3, 0}, {2.5f, 6}});
            strokeIn (g, p, line);
            break;

        case Icon::next:
            polyline (p, q, {{-2.5f, -6}, {3, 0}, {-2.5f, 6}});
            strokeIn (g, p, line);
            break;

        case Icon::undo:
        case Icon::redo:
        {
            // Redo is undo mirrored left to right: the sign flips both the angles and the
            // arrowhead's x coordinates.
            const auto side = icon == Icon::undo ? 1.0f : -1.0f;
            arc (p, q, 0.0f, 0.5f, 6.5f, side * -1.9477875f, side * 2.670354f, true);
            strokeIn (g, p, line);
            juce::Path head;
            polyline (head, q, {{side * -6.0f, -7.6f}, {side * -6.0f, -3.6f}, {side * -2.0f, -3.0f}});
            strokeIn (g, head, line);
            break;
        }

        case Icon::settings:
        {
            juce::Path tooth;
            // Built around the origin so that each rotation turns it about the gear's centre
            // before the move. Its inner end, at 4.8 units, lies under the ring's stroke, which
            // spans 4.7 to 6.3.
            tooth.addRoundedRectangle (-1.6f * q.u, -8.2f * q.u, 3.2f * q.u, 3.4f * q.u, 0.8f * q.u);
            for (int k = 0; k < 8; ++k)
                g.fillPath (
                    tooth, juce::AffineTransform::rotation ((float) k * juce::MathConstants<float>::pi / 4.0f)
                               .translated (q.cx, q.cy));
            p.addEllipse (circle (q, 11.0f));
            p.addEllipse (circle (q, 4.4f));
            strokeIn (g, p, line);
            break;
        }

        case Icon::help:
        {
            constexpr auto pi = juce::MathConstants<float>::pi;
            p.addEllipse (circle (q, 16.0f));
            arc (p, q, 0.0f, -2.0f, 2.8f, -pi / 2.0f, 3.0f * pi / 4.0f, true);
            p.lineTo (q.at (0.0f, 2.0f));
            strokeIn (g, p, line);
            g.fillEllipse (circle (q, 2.2f, 0.0f, 5.0f));
            break;
        }

        case Icon::power:
            // The ends lie 0.69 radians either side of twelve o'clock, leaving a gap for the
            // vertical bar.
            arc (p, q, 0.0f, 0.8f, 6.5f, 0.6911504f, 5.592035f, true);
            polyline (p, q, {{0.0f, -7.5f}, {0.0f, -0.5f}});
            strokeIn (g, p, 1.9f * q.u);
            break;

        case Icon::none:
            break;
    }
}
} // namespace tessel
