#pragma once
// The game's rich-text labels turned into Pango markup.
//
// Tags understood: <color=#RRGGBB> or <color=#RRGGBBAA> (or a colour name such
// as red), <size=85> (in the label's reference pixels), <b>, <i>, and <br> for a
// line break. Everything else is text and is escaped; a tag that is not known,
// malformed or not properly closed is shown as the plain text it is.

#include <string>
#include <string_view>

namespace tav::sdl {

// `pixelsPerUnit` converts <size=N> into drawn pixels (the label's scale on screen).
std::string RichTextToMarkup(std::string_view text, float pixelsPerUnit = 1);

// The text with every character that markup gives a meaning to escaped.
std::string EscapeMarkup(std::string_view text);

}  // namespace tav::sdl
