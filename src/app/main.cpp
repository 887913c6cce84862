#include <allegro.h>

#include <cstdio>
#include <memory>

#include "app/editor.h"
#include "app/options.h"
#include "app/startup.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/workstation.h"
#include "dialog/frame.h"
#include "resource/resource.h"

int main(int argc, char** argv) {
    const Options options = parse_options({argv + 1, argv + argc});
    switch (options.action) {
    case Action::help: std::fputs(usage_text(), stdout); return 0;
    case Action::version: std::puts(version_text()); return 0;
    case Action::usage_error:
        std::fprintf(stderr, "caption: %s\n%s", options.error.c_str(), usage_text());
        return USAGE_ERROR_STATUS;
    case Action::run: break;
    }

    // The owners of the interface layers' state, kept until shut-down ends the process.
    const Workstation workstation;
    const Resources resources;
    const Dialogs dialogs;
    choose_window(options.scale, options.fullscreen);
    {
        // Opening the display and making the pointer both set colours: the
        // palette goes to the window once.
        const PaletteHold one_palette;
        start_up(1);
    }
    const FileSelector selector;
    if (options.scale > display_scale())
        std::fprintf(stderr, "caption: --scale %d does not fit the desktop; scale %d does\n",
                     options.scale, display_scale());
    {
        // Gone before shut-down, which does not return.
        const auto editor = std::make_unique<Editor>();
        editor->pictures.set_verbose(options.verbose);
        run_session(*editor, options.picture.empty() ? nullptr : options.picture.c_str());
    }
    shut_down();
}
END_OF_MAIN()
