/*
 * Lays out label text with Pango and draws it with Cairo into pixel buffers. LabelRequest turns a
 * label into a request in pixels, which RenderText draws and MeasureText only measures; ShapeText
 * instead gives the glyphs of one plain line with their positions. All layouts come from
 * MakeLayout, over one context and one font family that are set up on first use and kept until the
 * process ends. Because that context is shared, the calls must not run on several threads at once.
 */
#include "platform/sdl/text_render.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "platform/sdl/cairo_util.h"
#include "platform/sdl/rich_text.h"
#include "platform/services.h"

namespace tav::sdl {
namespace {

// Limits each side of a picture; at 4096 x 4096 the ARGB32 surface already takes 64 MiB.
constexpr int kMaxTextPixels = 4096;

// For GObjects such as contexts and layouts only. Font descriptions, font options and layout
// iterators have their own free functions and are released by hand.
struct GObjectDeleter {
    void operator()(void* p) const {
        if (p) g_object_unref(p);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectDeleter>;

// The first of the Persian fonts that fontconfig really has (not a stand-in).
std::string FindPersianFont() {
    for (const char* family : {"Noto Naskh Arabic", "Noto Sans Arabic"}) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
        // Both substitutions have to be applied to the pattern before FcFontMatch.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* found = nullptr;
        // Fontconfig answers with its nearest font when the family is missing, so the name it
        // found is compared with the one asked for. That name points into `match`, which is why
        // the comparison comes before the pattern is destroyed.
        const bool ok = match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
                        strcasecmp(reinterpret_cast<const char*>(found), family) == 0;
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        if (ok) return family;
    }
    LogWarning("No Persian font found (Noto Naskh Arabic or Noto Sans Arabic, Debian package fonts-noto-core); "
               "labels use the default font");
    return "sans-serif";
}

// One Pango context for every label: 72 dpi (a point is a pixel), right to left
// unless a paragraph starts with a left-to-right letter.
PangoContext* LabelContext() {
    static GPtr<PangoContext> context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        pango_cairo_context_set_resolution(c, 72);
        pango_context_set_base_dir(c, PANGO_DIRECTION_RTL);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        // Unrounded advances let line widths grow evenly with the font size.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        return GPtr<PangoContext>(c);
    }();
    return context.get();
}

std::string ValidUtf8(const std::string& text) {
    // With the length given, a zero byte inside the text also counts as invalid. Pango needs valid
    // UTF-8, so bad bytes are replaced rather than the whole label being lost.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(fixed);
    g_free(fixed);
    return out;
}

GPtr<PangoLayout> MakeLayout(float fontPixels, bool bold) {
    GPtr<PangoLayout> layout(pango_layout_new(LabelContext()));
    PangoFontDescription* font = pango_font_description_new();
    // Characters missing from the first family are taken from the next one that has them.
    const std::string families = LabelFontFamily() + ",Noto Sans,DejaVu Sans,sans-serif";
    pango_font_description_set_family(font, families.c_str());
    // An absolute size is in device units and not affected by the resolution; PANGO_SCALE is 1024,
    // so 32 pixels become 32768.
    pango_font_description_set_absolute_size(font, std::clamp(fontPixels, 1.f, 1000.f) * PANGO_SCALE);
    if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_auto_dir(layout.get(), TRUE);
    return layout;
}

// Rich text as markup; the plain text if Pango still refuses the markup.
void SetRichText(PangoLayout* layout, const std::string& rich, float unitScale) {
    const std::string text = ValidUtf8(rich);
    const std::string markup = RichTextToMarkup(text, unitScale);
    GError* err = nullptr;
    // A trial parse, because pango_layout_set_markup reports bad markup only as a logged warning.
    // In the fallback below, the tags appear as ordinary characters.
    if (pango_parse_markup(markup.c_str(), -1, 0, nullptr, nullptr, nullptr, &err)) {
        pango_layout_set_markup(layout, markup.c_str(), -1);
        return;
    }
    if (err) g_error_free(err);
    pango_layout_set_text(layout, text.c_str(), -1);
}

double LineX(TextAlign align, double boxWidth, double lineWidth) {
    switch (align) {
        case TextAlign::Left: return 0;
        case TextAlign::Right: return boxWidth - lineWidth;
        case TextAlign::Center: break;
    }
    // A line wider than the box gives a negative x here and sticks out equally on both sides. For
    // a box of 200 and a line of 120, left, right and centre give 0, 80 and 40.
    return (boxWidth - lineWidth) / 2;
}

}  // namespace

const std::string& LabelFontFamily() {
    // The font search and its possible warning happen once per process.
    static const std::string family = FindPersianFont();
    return family;
}

Pixels RenderText(const TextRequest& r) {
    const int boxW = std::clamp(r.boxWidth, 1, kMaxTextPixels);
    const int boxH = std::clamp(r.boxHeight, 1, kMaxTextPixels);
    GPtr<PangoLayout> layout = MakeLayout(r.fontPixels, r.bold);
    pango_layout_set_width(layout.get(), boxW * PANGO_SCALE);
    // A word wider than the box is broken inside, so that it still fits the picture's width.
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);  // each line is placed below
    SetRichText(layout.get(), r.text, r.unitScale);

    int textW = 0, textH = 0;
    pango_layout_get_pixel_size(layout.get(), &textW, &textH);
    // Room above and below for marks that reach past the line (Persian dots, accents).
    const int pad = static_cast<int>(std::ceil(r.fontPixels * 0.25f));
    // The picture may be taller than the box asked for, with the text centred in it: a box of 40,
    // text of 50 and a 32-pixel font (pad 8) give 66.
    const int height = std::clamp(std::max(boxH, textH + 2 * pad), 1, kMaxTextPixels);
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, boxW, height));
    CairoContext cr(cairo_create(surface.get()));
    // Only red, green and blue are used; the colour's alpha does not reach the picture.
    cairo_set_source_rgb(cr.get(), r.color.r, r.color.g, r.color.b);

    // Lines are aligned by hand: Pango swaps left and right for paragraphs whose
    // direction differs from the context's, and a label's alignment is absolute.
    const double top = (height - textH) / 2.0;
    PangoLayoutIter* it = pango_layout_get_iter(layout.get());
    // A layout has at least one line even for empty text, so the body may run before the first
    // check.
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        // Subtracting logical.x puts the edge of the line's logical box, not its drawing origin,
        // at the aligned position.
        const double x = LineX(r.align, boxW, logical.width / double(PANGO_SCALE)) - logical.x / double(PANGO_SCALE);
        // The iterator's baseline is measured from the top of the layout, so adding `top` is
        // enough for every line.
        const double baseline = pango_layout_iter_get_baseline(it) / double(PANGO_SCALE);
        cairo_move_to(cr.get(), x, top + baseline);
        pango_cairo_show_layout_line(cr.get(), line);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return PixelsOf(surface.get());
}

TextExtent MeasureText(const TextRequest& r) {
    const int boxW = std::clamp(r.boxWidth, 1, kMaxTextPixels);
    const int boxH = std::clamp(r.boxHeight, 1, kMaxTextPixels);
    GPtr<PangoLayout> layout = MakeLayout(r.fontPixels, r.bold);
    pango_layout_set_width(layout.get(), boxW * PANGO_SCALE);
    // Unlike in RenderText, words stay whole here, so a word too long for the box shows up as a
    // width greater than boxWidth.
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD);
    SetRichText(layout.get(), r.text, r.unitScale);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    // Ink is reported relative to the box itself, not to the padded picture. In a box of 40, text
    // 50 high starts at -5, so ink 6 pixels down gives an inkTop of 1; a negative inkTop means ink
    // above the box.
    const double top = (boxH - logical.height) / 2.0;
    TextExtent e;
    e.width = logical.width;
    e.lines = pango_layout_get_line_count(layout.get());
    e.inkTop = static_cast<int>(std::floor(top + ink.y));
    e.inkBottom = static_cast<int>(std::ceil(top + ink.y + ink.height));
    return e;
}

TextRequest LabelRequest(const Text& label, float unitScale) {
    TextRequest r;
    r.text = label.text;
    r.fontPixels = label.fontSize * unitScale;
    r.unitScale = unitScale;
    // The size may be negative, so only its magnitude counts: -120.4 at scale 2 becomes 241
    // pixels. The font size stays fractional.
    r.boxWidth = static_cast<int>(std::lround(std::abs(label.size.x) * unitScale));
    r.boxHeight = static_cast<int>(std::lround(std::abs(label.size.y) * unitScale));
    r.align = label.align;
    r.bold = label.bold;
    r.color = label.color;
    return r;
}

std::vector<ShapedGlyph> ShapeText(const std::string& plainText, float fontPixels) {
    std::vector<ShapedGlyph> out;
    GPtr<PangoLayout> layout = MakeLayout(fontPixels, false);
    const std::string text = ValidUtf8(plainText);
    pango_layout_set_text(layout.get(), text.c_str(), -1);
    // No width is set, so nothing wraps, but a newline still starts another line, and only the
    // first is read.
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
    if (!line) return out;
    double x = 0;
    // Pango keeps runs in visual order, so x can simply add up from the left for Persian too.
    for (GSList* run = line->runs; run; run = run->next) {  // left to right
        auto* item = static_cast<PangoGlyphItem*>(run->data);
        PangoGlyphString* glyphs = item->glyphs;
        for (int i = 0; i < glyphs->num_glyphs; ++i) {
            const double w = glyphs->glyphs[i].geometry.width / double(PANGO_SCALE);
            // The run's offset plus the cluster index is a byte position in the repaired UTF-8
            // text; glyphs of one cluster share it. The position is the middle of the glyph's
            // advance: widths of 10 and 6 give 5 and 13.
            out.push_back({glyphs->glyphs[i].glyph, item->item->offset + glyphs->log_clusters[i],
                           static_cast<float>(x + w / 2)});
            x += w;
        }
    }
    return out;
}

}  // namespace tav::sdl

// Fontconfig keeps its font caches until the process ends, where LeakSanitizer
// takes them for lost; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
