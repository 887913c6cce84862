/* The yardstick for caption's start-up: a bare Allegro 4 program that opens
   the same 640x480 8-bit window and draws one button where the first file
   selector's red "Cancel" is, then waits for a key. */
#include <allegro.h>

int main(void) {
    allegro_init();
    install_keyboard();
    install_mouse();
    install_timer();
    set_color_depth(8);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0) return 1;
    clear_to_color(screen, makecol(255, 255, 255));
    rect(screen, 160, 140, 479, 339, makecol(0, 0, 0));
    rectfill(screen, 344, 324, 409, 335, makecol(255, 0, 0));
    while (!keypressed()) rest(1);
    return 0;
}
END_OF_MAIN()
