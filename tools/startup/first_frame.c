/* first_frame X Y RRGGBB PROGRAM [ARG...]: starts the program and prints
   the milliseconds until the root window's pixel (X, Y) has the colour
   (-1 after 10 s), then its peak resident memory in kB once it has settled,
   and ends it. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static long peak_kb(pid_t pid) {
    char path[64], line[256];
    long kb = -1;
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    while (f && fgets(line, sizeof line, f))
        if (strncmp(line, "VmHWM:", 6) == 0) kb = strtol(line + 6, NULL, 10);
    if (f) fclose(f);
    return kb;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: first_frame X Y RRGGBB PROGRAM [ARG...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "first_frame: no X display\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const unsigned long colour = strtoul(argv[3], NULL, 16);
    const Window root = DefaultRootWindow(d);
    const double start = now_ms();
    const pid_t pid = fork();
    if (pid == 0) {
        /* Allegro says so on standard error when the program is ended. */
        if (!freopen("/dev/null", "w", stderr)) _exit(127);
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    double shown = -1;
    while (now_ms() - start < 10000) {
        XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
        const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xffffff : 0;
        if (image) XDestroyImage(image);
        if (pixel == colour) {
            shown = now_ms() - start;
            break;
        }
        usleep(500);
    }
    usleep(500000);
    printf("%.1f %ld\n", shown, peak_kb(pid));
    kill(pid, SIGTERM);
    usleep(100000);
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
    return 0;
}
