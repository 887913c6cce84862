// What a Workstation has each module of the graphics layer release before
// its state goes. Only the Workstation calls these.
#pragma once

void release_display();
void release_cursor();
