// The eight built-in cursor shapes as string art, turned into cursor forms at
// compile time. 'X' is an image pixel (drawn in colour index 1), 'o' a mask
// pixel (the outline, and the inside of outlined drawings, in the mask
// colour), '.' a clear pixel. Image pixels carry a mask bit as well.
#include <string_view>

#include "gfx/cursor.h"

namespace {

using CursorArt = std::array<std::string_view, 16>;

// Consteval means each call runs at compile time. A throw stops the build with its message instead
// of failing at run time. Art row r becomes word r of mask and image, and column c becomes bit
// 0x8000 >> c. That matches bit_at in cursor.cpp, where bit 15 is column 0.
consteval CursorShape shape_from_art(int16_t hot_x, int16_t hot_y, const CursorArt& art) {
    // Mask colour 0 makes apply_cursor_shape use the palette entry matching system colour 0. Every
    // image pixel uses colour index 1. Both bit arrays start cleared.
    CursorShape shape{hot_x, hot_y, 0, 1, {}, {}};
    // art.size() is always 16. A CursorArt given fewer strings holds empty string_views in the
    // remaining rows, and those fail the width check below.
    for (size_t r = 0; r < art.size(); ++r) {
        if (art[r].size() != 16) throw "a cursor row is 16 pixels wide";
        for (size_t c = 0; c < 16; ++c) {
            // Column 0 gives 0x8000 and column 15 gives 0x0001.
            const auto bit = static_cast<uint16_t>(0x8000u >> c);
            switch (art[r][c]) {
            // An image pixel sets its mask bit too. apply_cursor_shape draws image pixels after
            // mask pixels, so the image colour shows. The mask then covers every drawn pixel.
            case 'X':
                shape.image[r] |= bit;
                shape.mask[r] |= bit;
                break;
            // An outline or outlined-inside pixel is drawn only in the mask colour.
            case 'o': shape.mask[r] |= bit; break;
            // A clear pixel leaves both bits unset, so the sprite keeps the 0 that clear_to_color
            // gives it in apply_cursor_shape.
            case '.': break;
            // Any other character, a space included, stops compilation.
            default: throw "cursor art uses 'X', 'o' and '.'";
            }
        }
    }
    // The finished form is copied into builtin_cursor_shapes in the order set_cursor indexes it,
    // from CURSOR_ARROW through CURSOR_OUTLINE_CROSS.
    return shape;
}

}   // namespace

// clang-format off
const std::array<CursorShape, 8> builtin_cursor_shapes{
    // arrow pointing up and left, hot spot (1, 1)
    shape_from_art(1, 1, CursorArt{
        "ooo.............",
        "oXoo............",
        "oXXoo...........",
        "oXXXoo..........",
        "oXXXXoo.........",
        "oXXXXXoo........",
        "oXXXXXXoo.......",
        "oXXXXXXXoo......",
        "oXXXXXXXXo......",
        "oXXXXXoooo......",
        "oXXoXXoo........",
        "oXoooXXo........",
        "ooo.oXXoo.......",
        "....ooXXo.......",
        ".....oXXo.......",
        ".....oooo.......",
    }),
    // text beam, hot spot (7, 7)
    shape_from_art(7, 7, CursorArt{
        "....ooooooo.....",
        "....oXXoXXo.....",
        "....oooXooo.....",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "....oooXooo.....",
        "....oXXoXXo.....",
        "....ooooooo.....",
    }),
    // busy: an insect, hot spot (8, 8)
    shape_from_art(8, 8, CursorArt{
        "...ooo.....ooo..",
        "...oXoo...ooXo..",
        "...ooXoooooXoo..",
        "....ooXoXoXoo...",
        ".ooo.ooXXXoo.ooo",
        ".oXoooXXXXXoooXo",
        ".ooXoXXXXXXXoXoo",
        "..ooXXXXXXXXXoo.",
        "..ooooXXXXXoooo.",
        ".ooXXXoooooXXXoo",
        ".oXooXXXXXXXooXo",
        ".ooooXoooooXoooo",
        "..ooXXXXXXXXXoo.",
        ".ooXooXXXXXooXoo",
        ".oXooooXXXooooXo",
        ".ooo..ooooo..ooo",
    }),
    // hand pointing up and left, hot spot (0, 0)
    shape_from_art(0, 0, CursorArt{
        "XXoo............",
        "XoXoo...........",
        "XooXoo..........",
        "oXooXoooooo.....",
        "ooXooXoXXXoo....",
        ".ooXooXoooXo....",
        "ooXoXoooooXoo...",
        "oXoooXoooooXoo..",
        "oXooooooooooXoo.",
        "ooXXoooooooooXo.",
        "oXooXooooooooXo.",
        "oXoooXoooooooXo.",
        "ooXXooooooooXoo.",
        ".oooXoooooooXo..",
        "...ooXXXXXXXoo..",
        "....ooooooooo...",
    }),
    // flat open hand, hot spot (8, 8)
    shape_from_art(8, 8, CursorArt{
        "........ooo.....",
        "......oooXooo...",
        ".....ooXXoXXoo..",
        ".....oXoXoXoXoo.",
        ".....oXoXoXoXXoo",
        ".oooooXoXoXoXoXo",
        "ooXXooXoXoXoXoXo",
        "oXooXoXoXoXoXoXo",
        "oXoooXXoooooooXo",
        "ooXoooooooooooXo",
        ".ooXooooooooooXo",
        "..ooXoooooooooXo",
        "...ooXoooooooXoo",
        "....ooXoooooXoo.",
        ".....oXXXXXXXo..",
        ".....ooooooooo..",
    }),
    // thin cross-hair, hot spot (7, 7)
    shape_from_art(7, 7, CursorArt{
        "......ooo.......",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "oooooooXooooooo.",
        "oXXXXXXXXXXXXXo.",
        "oooooooXooooooo.",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "......oXo.......",
        "......ooo.......",
        "................",
    }),
    // thick cross-hair, hot spot (7, 7)
    shape_from_art(7, 7, CursorArt{
        ".....ooooo......",
        ".....oXXXo......",
        ".....oXXXo......",
        ".....oXXXo......",
        ".....oXXXo......",
        "ooooooXXXoooooo.",
        "oXXXXXXXXXXXXXo.",
        "oXXXXXXXXXXXXXo.",
        "oXXXXXXXXXXXXXo.",
        "ooooooXXXoooooo.",
        ".....oXXXo......",
        ".....oXXXo......",
        ".....oXXXo......",
        ".....oXXXo......",
        ".....ooooo......",
        "................",
    }),
    // outlined cross-hair, hot spot (7, 7)
    shape_from_art(7, 7, CursorArt{
        ".....ooooo......",
        ".....oXXXo......",
        ".....oXoXo......",
        ".....oXoXo......",
        ".....oXoXo......",
        "ooooooXoXoooooo.",
        "oXXXXXXoXXXXXXo.",
        "oXoooooooooooXo.",
        "oXXXXXXoXXXXXXo.",
        "ooooooXoXoooooo.",
        ".....oXoXo......",
        ".....oXoXo......",
        ".....oXoXo......",
        ".....oXXXo......",
        ".....ooooo......",
        "................",
    }),
};
// clang-format on
