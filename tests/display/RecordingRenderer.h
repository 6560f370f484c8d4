/*
 * Extends JUCE's software renderer so that each rectangle fill, path fill and glyph draw is noted
 * with the colour and font in effect, then passed on to the base, so the image still gets its
 * pixels. Colour and font live in a private state that saveState and restoreState push and pop
 * together with the base renderer's own state. The free helpers after the class turn a font and a
 * text into expected glyph numbers, and split or flatten the noted glyphs, so tests can compare
 * them.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A software renderer that also notes what it was asked to draw: filled shapes with their
    bounds and colour, and glyphs with their font, colour and baseline. Tests read the notes
    for exact positions and colours, and the image for pixels. */
class RecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    // Bounds are recorded as the renderer received them, without any clipping.
    struct fill_t
    {
        bool is_path = false; // a path (circles) or a rectangle
        juce::Rectangle<float> bounds;
        juce::Colour colour;
    };

    struct glyph_t
    {
        int glyph = 0;
        float font_height = 0.0f;
        // Taken from the font's shared typeface pointer; tests compare it only for identity.
        juce::Typeface* typeface = nullptr;
        juce::Colour colour;
        juce::Point<float> position; // left end of the baseline
    };

    explicit RecordingRenderer (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    std::vector<fill_t> fills;
    std::vector<glyph_t> glyphs;

    // Keeps only the path fills, in drawing order, so tests can find circles among the rectangles.
    std::vector<fill_t> Paths() const
    {
        std::vector<fill_t> result;
        for (const auto& fill : fills)
            if (fill.is_path)
                result.push_back (fill);
        return result;
    }

    void saveState() override
    {
        // The noted state is pushed before the base saves its own, so both stacks stay the same
        // depth.
        saved.push_back (state);
        juce::LowLevelGraphicsSoftwareRenderer::saveState();
    }

    void restoreState() override
    {
        // An unmatched restore keeps the current noted state instead of popping an empty stack.
        if (! saved.empty())
        {
            state = saved.back();
            saved.pop_back();
        }
        juce::LowLevelGraphicsSoftwareRenderer::restoreState();
    }

    void setFill (const juce::FillType& fill) override
    {
        // Only the fill's plain colour is noted, so a gradient or image fill is recorded with
        // whatever colour the FillType holds.
        state.colour = fill.colour;
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void setOpacity (float opacity) override
    {
        // Opacity replaces the alpha of the noted colour, so a later setOpacity changes what
        // following fills record; 0.3 over opaque magenta records magenta at alpha 0.3.
        state.colour = state.colour.withAlpha (opacity);
        juce::LowLevelGraphicsSoftwareRenderer::setOpacity (opacity);
    }

    void setFont (const juce::Font& font) override
    {
        state.font = font;
        juce::LowLevelGraphicsSoftwareRenderer::setFont (font);
    }

    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        // The integer rectangle is converted so that all fills record float bounds.
        fills.push_back ({ false, r.toFloat(), state.colour });
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
    }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        fills.push_back ({ false, r, state.colour });
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (r);
    }

    void fillRectList (const juce::RectangleList<float>& list) override
    {
        for (const auto& r : list)
            fills.push_back ({ false, r, state.colour });
        juce::LowLevelGraphicsSoftwareRenderer::fillRectList (list);
    }

    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        // Bounds are taken after the transform, so a path drawn under a scale records its scaled
        // size.
        fills.push_back ({ true, path.getBoundsTransformed (t), state.colour });
        juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, t);
    }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        // Only the transform's translation is kept as the position; any scale in the transform is
        // not recorded.
        glyphs.push_back ({ glyph, state.font.getHeight(), state.font.getTypefacePtr().get(), state.colour,
                            juce::Point<float> (t.getTranslationX(), t.getTranslationY()) });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

private:
    struct state_t
    {
        // Opaque black is what gets recorded if nothing sets a fill first.
        juce::Colour colour { 0xff000000 };
        juce::Font font;
    };

    state_t state;
    std::vector<state_t> saved;
};

/** The glyphs a font draws for a text, whitespace left out (drawing skips it too). */
inline std::vector<int> visible_glyphs (const juce::Font& font, const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphs, offsets);
    std::vector<int> result;
    int i = 0;
    // i counts characters to index the glyph array, one glyph per character; characters beyond the
    // glyph count are dropped.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++i)
    {
        const auto c = p.getAndAdvance();
        if (! juce::CharacterFunctions::isWhitespace (c) && i < glyphs.size())
            result.push_back (glyphs[i]);
    }
    return result;
}

/** The drawn glyphs grouped into lines by baseline, top line first. */
inline std::vector<std::vector<int>> glyph_lines (const std::vector<RecordingRenderer::glyph_t>& glyphs)
{
    std::vector<std::vector<int>> lines;
    float baseline = 0.0f;
    for (const auto& glyph : glyphs)
    {
        // A glyph whose baseline is more than half a pixel from the current line's starts a new
        // line, so lines follow drawing order and a return to an earlier baseline opens a new
        // group.
        if (lines.empty() || std::abs (glyph.position.y - baseline) > 0.5f)
        {
            lines.emplace_back();
            baseline = glyph.position.y;
        }
        lines.back().push_back (glyph.glyph);
    }
    return lines;
}

/** All drawn glyph numbers in order. */
inline std::vector<int> glyph_numbers (const std::vector<RecordingRenderer::glyph_t>& glyphs)
{
    std::vector<int> result;
    for (const auto& glyph : glyphs)
        result.push_back (glyph.glyph);
    return result;
}
