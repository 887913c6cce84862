// Program frame: start-up of Allegro, the devices, the display, the cursor,
// the built-in resource and fonts, and the shut-down that ends the process.
#pragma once
#include <cstdint>

// Returns 1. Brings up everything in the order the program relies on; when
// Allegro, a device or the display cannot be started it says what failed on
// standard error and exits with status 1.
int start_up(int32_t mode);
// Lower layers report what the user must hear about through handlers: a
// scratch bitmap that cannot be made shows "Uh Oh"; a resource file that
// cannot be opened shows an alert, and its loader then returns 0 for its
// caller to decide what follows. Part of start_up.
void install_failure_handlers();
// Destroys the mouse sprite, shuts Allegro down and exits with status 0.
[[noreturn]] void shut_down();
