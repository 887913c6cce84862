// The headless stamp of one picture: the caption a recipe gives, drawn by the
// editor's renderer exactly as the editor's stamp draws it.
#pragma once
#include <array>
#include <optional>

#include "gfx/font.h"
#include "imaging/open_for_caption.h"
#include "render/recipe.h"

// Stamps the recipe's caption (which must have a text) onto the picture:
// the recipe's colours matched to the picture's nearest entries, or else
// palette entries `entries` (first, last; entry 0 alone when none); the
// recipe's anchor when it has one, else its place (the top left when none).
void stamp_recipe(CaptionPicture& picture, const Font& font, const Recipe& recipe,
                  const std::optional<std::array<int, 2>>& entries);
