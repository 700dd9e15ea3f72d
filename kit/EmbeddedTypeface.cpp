#include "kit/EmbeddedTypeface.h"

#if JUCE_LINUX || JUCE_BSD
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#endif

namespace tessel
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
/** One FreeType face on a copy of the font file's bytes, with a library of its own (FreeType's
    libraries are not shared between threads). Glyph outlines are loaded as the framework's text
    code asks for them, in font units scaled to a height of 1, the framework's convention. */
class FreeTypeMemoryTypeface final : public juce::CustomTypeface
{
public:
    static juce::Typeface::Ptr make (const void* data, size_t size)
    {
        auto typeface = std::unique_ptr<FreeTypeMemoryTypeface> (new FreeTypeMemoryTypeface (data, size));
        if (!typeface->usable())
            return nullptr;
        return typeface.release();
    }

    ~FreeTypeMemoryTypeface() override
    {
        if (face != nullptr)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    bool loadGlyphIfPossible (juce::juce_wchar character) override
    {
        const auto glyph = FT_Get_Char_Index (face, (FT_ULong) character);
        const auto flags =
            FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING;
        if (FT_Load_Glyph (face, glyph, flags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return false;

        juce::Path outline;
        if (!decompose (face->glyph->outline, outline))
            return false;

        addGlyph (character, outline, (float) face->glyph->metrics.horiAdvance * unit);
        if (FT_HAS_KERNING (face))
            addKerningAfter (character, glyph);
        return true;
    }

private:
    FreeTypeMemoryTypeface (const void* data, size_t size)
        : bytes (data, size)
    {
        if (FT_Init_FreeType (&library) != 0)
        {
            library = nullptr;
            return;
        }
        if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (bytes.getData()),
                                (FT_Long) bytes.getSize(), 0, &face) != 0)
        {
            face = nullptr;
            return;
        }
        // A face without a character map cannot find a glyph for any character.
        if (face->num_charmaps < 1 || face->ascender - face->descender <= 0)
            return;
        if (FT_Select_Charmap (face, FT_ENCODING_UNICODE) != 0)
            FT_Set_Charmap (face, face->charmaps[0]);

        const auto height = (float) (face->ascender - face->descender);
        unit = 1.0f / height;
        setCharacteristics (face->family_name, face->style_name, (float) face->ascender / height, L' ');
        ready = true;
    }

    bool usable() const noexcept { return ready; }

    /** The outline as a path, y pointing down, one closed sub-path per contour. */
    bool decompose (FT_Outline& source, juce::Path& path) const
    {
        struct Walk
        {
            juce::Path& path;
            float scale;
            bool open = false;

            juce::Point<float> at (const FT_Vector* v) const
            {
                return {(float) v->x * scale, -(float) v->y * scale};
            }
        };

        FT_Outline_Funcs funcs{};
        funcs.move_to = [] (const FT_Vector* to, void* user)
        {
            auto& w = *static_cast<Walk*> (user);
            if (w.open)
                w.path.closeSubPath();
            w.path.startNewSubPath (w.at (to));
            w.open = true;
            return 0;
        };
        funcs.line_to = [] (const FT_Vector* to, void* user)
        {
            auto& w = *static_cast<Walk*> (user);
            w.path.lineTo (w.at (to));
            return 0;
        };
        funcs.conic_to = [] (const FT_Vector* control, const FT_Vector* to, void* user)
        {
            auto& w = *static_cast<Walk*> (user);
            w.path.quadraticTo (w.at (control), w.at (to));
            return 0;
        };
        funcs.cubic_to =
            [] (const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
        {
            auto& w = *static_cast<Walk*> (user);
            w.path.cubicTo (w.at (control1), w.at (control2), w.at (to));
            return 0;
        };
        // Coordinates doubled, so that the on-curve points FreeType puts between two off-curve
        // ones fall on whole numbers instead of being rounded.
        funcs.shift = 1;

        Walk walk{path, unit * 0.5f};
        if (FT_Outline_Decompose (&source, &funcs, &walk) != 0)
            return false;
        if (walk.open)
            path.closeSubPath();
        return true;
    }

    /** The kerning of every pair that starts with this character. */
    void addKerningAfter (juce::juce_wchar character, FT_UInt glyph)
    {
        FT_UInt other = 0;
        for (auto code = FT_Get_First_Char (face, &other); other != 0;
             code = FT_Get_Next_Char (face, code, &other))
        {
            FT_Vector kerning{};
            if (FT_Get_Kerning (face, glyph, other, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
                addKerningPair (character, (juce::juce_wchar) code, (float) kerning.x * unit);
        }
    }

    juce::MemoryBlock bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float unit = 1.0f;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreeTypeMemoryTypeface)
};
} // namespace

juce::Typeface::Ptr makeEmbeddedTypeface (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return nullptr;
    return FreeTypeMemoryTypeface::make (data, size);
}
#else
juce::Typeface::Ptr makeEmbeddedTypeface (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data, size);
}
#endif
} // namespace tessel
