#include <allegro.h>

#include "app/editor.h"
#include "app/startup.h"

int main() {
    start_up(1);
    run_session();
    shut_down();
}
END_OF_MAIN()
