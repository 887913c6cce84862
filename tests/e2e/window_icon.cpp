// window_icon WINDOW_ID OUT.ppm: writes the icon a window gives the window
// manager (its WM_HINTS pixmap) as a binary PPM, with the pixels its mask
// leaves out white.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The 8 bits of a channel from a TrueColor pixel, given the channel's mask.
unsigned channel(unsigned long pixel, unsigned long mask) {
    // A zero mask means the visual has no such channel. Returning early also keeps the bit search
    // below from running forever.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // shift reaches the mask's lowest set bit and top is the channel's largest value. For the mask
    // 0xF800, shift is 11 and top is 31, so a raw 31 gives 255 and a raw 16 gives 16*255/31 = 131.
    const unsigned long top = mask >> shift;
    return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / top);
}

// Lets unique_ptr free each XImage with XDestroyImage on every path out of main.
struct ImageFree {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

}   // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: window_icon WINDOW_ID OUT.ppm\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("window_icon: cannot open the display\n", stderr);
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XWMHints* hints = XGetWMHints(display, window);
    if (!hints || !(hints->flags & IconPixmapHint)) {
        std::fputs("window_icon: the window gives no icon\n", stderr);
        return 1;
    }
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    // The hints carry only the pixmap's id, so its width and height come from XGetGeometry.
    XGetGeometry(display, hints->icon_pixmap, &root, &x, &y, &width, &height, &border, &depth);
    std::unique_ptr<XImage, ImageFree> image(
        XGetImage(display, hints->icon_pixmap, 0, 0, width, height, AllPlanes, ZPixmap));
    std::unique_ptr<XImage, ImageFree> mask;
    if (hints->flags & IconMaskHint)
        mask.reset(XGetImage(display, hints->icon_mask, 0, 0, width, height, 1, XYPixmap));
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    FILE* out = std::fopen(argv[2], "wb");
    if (!image || !out) {
        std::fputs("window_icon: cannot read the icon or write the file\n", stderr);
        return 1;
    }
    std::fprintf(out, "P6\n%u %u\n255\n", width, height);
    for (unsigned row = 0; row < height; ++row) {
        for (unsigned col = 0; col < width; ++col) {
            const int c = static_cast<int>(col), r = static_cast<int>(row);
            unsigned char rgb[3] = {255, 255, 255};
            // With no mask, every pixel is taken from the icon; pixels the mask excludes keep the
            // white they started with.
            if (!mask || XGetPixel(mask.get(), c, r)) {
                const unsigned long pixel = XGetPixel(image.get(), c, r);
                rgb[0] = static_cast<unsigned char>(channel(pixel, visual->red_mask));
                rgb[1] = static_cast<unsigned char>(channel(pixel, visual->green_mask));
                rgb[2] = static_cast<unsigned char>(channel(pixel, visual->blue_mask));
            }
            std::fwrite(rgb, 1, 3, out);
        }
    }
    // The size goes to standard output for the calling test to check.
    std::printf("%ux%u\n", width, height);
    XFree(hints);
    XCloseDisplay(display);
    // The exit status follows fclose, so a failure to flush the last of the file gives status 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
