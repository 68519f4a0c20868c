#pragma once
// Right-to-left Persian labels drawn into pixels through Pango and Cairo, with a
// font of the system found through fontconfig.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/sdl/raster.h"

namespace tav::sdl {

struct TextRequest {
    std::string text;       // rich text (see rich_text.h)
    float fontPixels = 48;  // drawn size of the font
    float unitScale = 1;    // drawn pixels per reference pixel, for <size=N>
    int boxWidth = 400, boxHeight = 100;  // drawn pixels
    TextAlign align = TextAlign::Center;
    bool bold = false;
    Color color;  // alpha is ignored: the drawing applies it

    friend bool operator==(const TextRequest&, const TextRequest&) = default;
};

// The label, laid out in its box (lines wrapped at the box's width, the block
// centred vertically) and aligned on each line. The picture is the box's width
// and at least its height: text taller than the box grows the picture evenly up
// and down instead of being cut.
Pixels RenderText(const TextRequest& request);

// The room a label's words take in its box, laid out as RenderText lays them
// (lines broken between words at the box's width), in drawn pixels. A word longer
// than the box's width makes `width` larger than the box instead of being broken.
// The ink (where the glyphs' marks fall) is measured from the box's top, the block
// centred in the box as it is drawn.
struct TextExtent {
    int width = 0;  // the widest line
    int lines = 0;
    int inkTop = 0, inkBottom = 0;
};
TextExtent MeasureText(const TextRequest& request);

// How `label` is drawn at `unitScale` drawn pixels per reference pixel; the
// object's own scale is left out (it stretches the drawn picture).
TextRequest LabelRequest(const Text& label, float unitScale);

// The glyphs of the first line as shaped, in visual order from left to right:
// the glyph of the font, the byte of the text it comes from, and its centre.
struct ShapedGlyph {
    unsigned glyph = 0;
    int byteIndex = 0;
    float centerX = 0;
};
std::vector<ShapedGlyph> ShapeText(const std::string& plainText, float fontPixels);

// The font family the labels use ("Noto Naskh Arabic" when installed).
const std::string& LabelFontFamily();

}  // namespace tav::sdl
