#include <allegro.h>

#include "app/startup.h"

int main() {
    start_up(1);
    shut_down();
}
END_OF_MAIN()
