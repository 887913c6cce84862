// Fixture for the dialogs on the built-in trees (what start-up provides),
// and key steps for scripts.
#pragma once
#include <allegro.h>

#include "dialog/frame.h"
#include "tree/tree.h"
#include "resource/resource.h"
#include "support/fake_device.h"
#include "support/started.h"

using StartedDialogsTest = StartedTest;

inline fake_device::Step enter_key() { return fake_device::key(KEY_ENTER, 13); }
inline fake_device::Step escape_key() { return fake_device::key(KEY_ESC, 27); }
inline fake_device::Step backspace_key() { return fake_device::key(KEY_BACKSPACE, 8); }
inline fake_device::Step type_key(char c) {
    return fake_device::type_char(static_cast<unsigned char>(c));
}
