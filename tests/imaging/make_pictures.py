"""Writes the table of test pictures into a folder: every kind and depth the
program opens, and files that must be refused. For each picture that must
open pixel for pixel, NAME.rgb holds the colour of every pixel (320x200,
red, green, blue) as a reader other than the program's sees it.

usage: make_pictures.py FOLDER   (Debian's python3 with python3-pil)
"""
import os
import random
import struct
import sys
import zlib

from PIL import Image

W, H = 320, 200
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rng = random.Random(20)


def path(name):
    return os.path.join(out, name)


def expected(name, image):
    with open(path(name + ".rgb"), "wb") as f:
        f.write(image.convert("RGB").tobytes())


def palette_picture(colours, size=(W, H), first=0):
    """Pixels using palette entries first..first+colours-1 of a 256-entry
    palette whose entries are all different colours."""
    image = Image.new("P", size)
    palette = []
    for i in range(256):
        palette += [(i * 37) % 256, (i * 91 + 7) % 256, (255 - i * 13) % 256]
    image.putpalette(palette)
    image.putdata([first + (x * 7 + y * 3 + rng.randrange(3)) % colours
                   for y in range(size[1]) for x in range(size[0])])
    return image


def photo(size):
    """Smooth colour with detail: a picture of many colours."""
    image = Image.new("RGB", size)
    w, h = size
    image.putdata([((x * 255) // max(1, w - 1), (y * 255) // max(1, h - 1), (x * y) % 256)
                   for y in range(h) for x in range(w)])
    return image


# Lossless: 320x200, at most 240 exact colours.
indexed = palette_picture(200)
indexed.save(path("indexed.png"))
expected("indexed.png", indexed)
indexed.save(path("indexed.gif"))
expected("indexed.gif", indexed)
indexed.save(path("indexed.bmp"))
expected("indexed.bmp", indexed)
indexed.save(path("indexed.pcx"))
expected("indexed.pcx", indexed)
# Entries 240..255 in use, but no more than 240 colours in all.
high = palette_picture(100, first=156)
high.save(path("high_entries.pcx"))
expected("high_entries.pcx", high)
for bits in (1, 2, 4):
    low = palette_picture(1 << bits)
    low.save(path("depth%d.png" % bits), bits=bits)
    expected("depth%d.png" % bits, low)
grey = Image.new("L", (W, H))
grey.putdata([(x + y) % 200 for y in range(H) for x in range(W)])
grey.save(path("grey.png"))
expected("grey.png", grey)
few = Image.new("RGB", (W, H))
few.putdata([((x // 40) * 30, (y // 25) * 30, 99) for y in range(H) for x in range(W)])
few.save(path("few_colours_rgb.png"))
expected("few_colours_rgb.png", few)
few.save(path("few_colours.bmp"))
expected("few_colours.bmp", few)
# A transparent entry that no pixel uses.
unused_alpha = palette_picture(100)
unused_alpha.save(path("unused_transparency.png"), transparency=250)
expected("unused_transparency.png", unused_alpha)
# Animated: the first frame opens.
frames = [palette_picture(50), palette_picture(60)]
frames[0].save(path("animated.gif"), save_all=True, append_images=frames[1:], duration=100, loop=0)
expected("animated.gif", frames[0])

# Brought in.
photo((1200, 900)).save(path("photo.jpg"), quality=90)
photo((W, H)).save(path("true_colour.png"))
photo((W, H)).save(path("true_colour.tiff"))
photo((W, H)).save(path("true_colour.webp"))
photo((640, 400)).save(path("deep.bmp"))
palette_picture(256).save(path("all_entries.pcx"))
palette_picture(250).save(path("many_colours.png"))
palette_picture(100, size=(640, 480)).save(path("large.pcx"))
palette_picture(16, size=(100, 50)).save(path("small.gif"))
rgba = photo((W, H)).convert("RGBA")
rgba.putalpha(Image.linear_gradient("L").resize((W, H)))
rgba.save(path("transparent.png"))
used_alpha = palette_picture(100)
used_alpha.save(path("used_transparency.gif"), transparency=3)
Image.new("RGB", (1, 1), (200, 30, 40)).save(path("one_pixel.png"))
photo((10000, 10)).save(path("long.png"))
deep = Image.new("I;16", (W, H))
deep.putdata([(x * 200 + y) % 65536 for y in range(H) for x in range(W)])
deep.save(path("grey16.png"))

# Refused, or opened by what they are rather than what they are called.
with open(path("photo.jpg"), "rb") as f:
    jpeg = f.read()
with open(path("jpeg_named.png"), "wb") as f:
    f.write(jpeg)
with open(path("indexed.png"), "rb") as f:
    png = f.read()
with open(path("cut.png"), "wb") as f:
    f.write(png[: len(png) // 2])
with open(path("cut.jpg"), "wb") as f:
    f.write(jpeg[:200])
with open(path("text.png"), "wb") as f:
    f.write(b"not a picture at all\n" * 10)
with open(path("empty.gif"), "wb") as f:
    pass
with open(path("png_header_only.png"), "wb") as f:
    f.write(png[:8])


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


# A decompression bomb: 8000x8000 grey pixels, all zero, in a few tens of kilobytes.
side = 8000
squeeze = zlib.compressobj(9)
row = b"\0" * (side + 1)
body = b"".join(squeeze.compress(row) for _ in range(side)) + squeeze.flush()
with open(path("bomb.png"), "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", body) + chunk(b"IEND", b""))
# Sides past the library's limit, declared by a header alone.
with open(path("huge_side.png"), "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 100000, 1, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"\0" * 100001)) + chunk(b"IEND", b""))
