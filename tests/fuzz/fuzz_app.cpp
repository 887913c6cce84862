#include "fuzz_app.h"

#include "app/caption_line.h"
#include "app/editor.h"
#include "app/panels.h"
#include "app/pcx.h"
#include "app/startup.h"
#include "fuzz_support.h"

void fuzz_begin_editor() {
    fuzz_begin();
    reset_panels();
    reset_picture();
    reset_caption_line();
    reset_editor();
    start_dir[0] = picture_dir[0] = picture_name[0] = '\0';
    choose_font(1);
}
