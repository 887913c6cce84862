"""Writes the table of test pictures into a folder: every kind and depth the
program opens, and files that must be refused. For each picture that must
open pixel for pixel, NAME.rgb holds the colour of every pixel (320x200,
red, green, blue) as a reader other than the program's sees it. Pictures
of colour patches in other colour spaces (CMYK, colour profiles) and
pictures stored turned (EXIF and TIFF orientation) come with patches.rgb
and quadrants.rgb, the sRGB colours they must come in as.

usage: make_pictures.py FOLDER   (Debian's python3 with python3-pil)
"""
import io
import os
import random
import struct
import sys
import zlib

from PIL import Image, ImageCms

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
small_frames = [palette_picture(16, size=(100, 50)), palette_picture(20, size=(100, 50))]
small_frames[0].save(path("small_animated.gif"), save_all=True, append_images=small_frames[1:],
                     duration=100, loop=0)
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


# Sides past the longest the program opens, declared by a header alone.
with open(path("huge_side.png"), "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 100000, 1, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"\0" * 100001)) + chunk(b"IEND", b""))


# Header-only decompression bombs: the size their headers declare is
# refused before anything is decoded, so the rest need not be there.
with open(path("bomb.png"), "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 20000, 20000, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"\0" * 60001)) + chunk(b"IEND", b""))


def with_jpeg_size(name, source, width, height):
    """A copy of the JPEG source whose frame header declares width x height."""
    with open(path(source), "rb") as f:
        data = bytearray(f.read())
    at = 2
    while data[at + 1] not in (0xC0, 0xC1, 0xC2):
        at += 2 + struct.unpack(">H", data[at + 2:at + 4])[0]
    data[at + 5:at + 9] = struct.pack(">HH", height, width)
    with open(path(name), "wb") as f:
        f.write(data)


photo((64, 40)).save(path("small_baseline.jpg"), quality=90, subsampling=0)
photo((64, 40)).save(path("small_progressive.jpg"), quality=90, subsampling=0, progressive=True)
with_jpeg_size("jpeg_240mp.jpg", "small_baseline.jpg", 20000, 12000)
# Within the JPEG limit, but a progressive one holds all its coefficients:
# at full colour resolution 6 bytes a pixel.
with_jpeg_size("progressive_190mp.jpg", "small_progressive.jpg", 16000, 11900)
# 35 megapixels of two colours: a small file that opens at an eighth a side.
camera = Image.new("RGB", (7000, 5000), (90, 120, 160))
camera.paste((200, 60, 40), (0, 0, 3500, 2500))
camera.save(path("camera_35mp.jpg"), quality=50)
# Damaged ancillary chunks, each of which the library warns about.
with open(path("true_colour.png"), "rb") as f:
    plain = f.read()
with open(path("noisy.png"), "wb") as f:
    f.write(plain[:33] + (struct.pack(">I", 5) + b"tEXtab\0cd" + b"\0" * 4) * 20 + plain[33:])


# Colour profiles: ICC version 2 matrix-and-curve profiles, written here.
D50 = (0.9642, 1.0, 0.8249)


def s15(v):
    return struct.pack(">i", round(v * 65536))


def xyz_tag(xyz):
    return b"XYZ \0\0\0\0" + b"".join(s15(v) for v in xyz)


def desc_tag(text):
    ascii_text = text.encode() + b"\0"
    return b"desc\0\0\0\0" + struct.pack(">I", len(ascii_text)) + ascii_text + b"\0" * 79


def curve_tag(gamma=None):
    """A power curve, or with no gamma the sRGB curve as a table."""
    if gamma is not None:
        return b"curv\0\0\0\0" + struct.pack(">IH", 1, round(gamma * 256))
    table = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
             for c in (i / 1023 for i in range(1024))]
    return b"curv\0\0\0\0" + struct.pack(">I%dH" % 1024, 1024, *(round(v * 65535) for v in table))


def times(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(len(b[0]))] for i in range(3)]


def inverse(m):
    (a, b, c), (d, e, f), (g, h, i) = m
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [[(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
            [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
            [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]]


def column(v):
    return [[x] for x in v]


def primaries_to_d50(primaries):
    """RGB to XYZ for the primaries (x, y) with a D65 white, adapted to D50
    as a profile holds them (Bradford)."""
    xyz = [[x / y, 1.0, (1 - x - y) / y] for x, y in primaries + [(0.3127, 0.3290)]]
    m = [[xyz[j][i] for j in range(3)] for i in range(3)]
    weights = [w[0] for w in times(inverse(m), column(xyz[3]))]
    m = [[m[i][j] * weights[j] for j in range(3)] for i in range(3)]
    bradford = [[0.8951, 0.2664, -0.1614], [-0.7502, 1.7135, 0.0367], [0.0389, -0.0685, 1.0296]]
    cone_white = [v[0] for v in times(bradford, column(xyz[3]))]
    cone_d50 = [v[0] for v in times(bradford, column(D50))]
    scale = [[cone_d50[i] / cone_white[i] if i == j else 0 for j in range(3)] for i in range(3)]
    return times(inverse(bradford), times(scale, times(bradford, m)))


def icc_profile(space, name, tags):
    tags = [(b"desc", desc_tag(name)), (b"cprt", b"text\0\0\0\0none\0\0\0\0"),
            (b"wtpt", xyz_tag(D50))] + tags
    table_end = 128 + 4 + 12 * len(tags)
    table, data = b"", b""
    for signature, body in tags:
        body += b"\0" * (-len(body) % 4)
        table += signature + struct.pack(">II", table_end + len(data), len(body))
        data += body
    header = (struct.pack(">I", table_end + len(data)) + b"\0" * 4 + struct.pack(">I", 0x02100000) +
              b"mntr" + space + b"XYZ " + b"\0" * 12 + b"acsp" + b"\0" * 28 +
              b"".join(s15(v) for v in D50))
    return header + b"\0" * (128 - len(header)) + struct.pack(">I", len(tags)) + table + data


def rgb_profile(name, primaries, gamma=None):
    m = primaries_to_d50(primaries)
    return icc_profile(b"RGB ", name, [(tag, xyz_tag([m[i][j] for i in range(3)]))
                                       for j, tag in enumerate((b"rXYZ", b"gXYZ", b"bXYZ"))] +
                       [(tag, curve_tag(gamma)) for tag in (b"rTRC", b"gTRC", b"bTRC")])


ADOBE_RGB = rgb_profile("Adobe RGB (1998) primaries", [(0.64, 0.33), (0.21, 0.71), (0.15, 0.06)], 563 / 256)
DISPLAY_P3 = rgb_profile("Display P3 primaries", [(0.680, 0.320), (0.265, 0.690), (0.150, 0.060)])
SRGB = rgb_profile("sRGB primaries", [(0.64, 0.33), (0.30, 0.60), (0.15, 0.06)])
GREY_18 = icc_profile(b"GRAY", "Grey, gamma 1.8", [(b"kTRC", curve_tag(1.8))])

# Colour patches, 4 across and 2 down, 16x20 pixels each; patches.rgb holds
# their sRGB colours, left to right and top down.
PATCHES = [(220, 30, 30), (30, 200, 40), (30, 40, 210), (235, 220, 40),
           (40, 210, 220), (210, 50, 200), (230, 180, 150), (128, 128, 128)]
GREYS = [(v, v, v) for v in (30, 60, 100, 140, 170, 200, 230, 250)]


def patches(colours):
    image = Image.new("RGB", (64, 40))
    for i, colour in enumerate(colours):
        image.paste(colour, ((i % 4) * 16, (i // 4) * 20, (i % 4) * 16 + 16, (i // 4) * 20 + 20))
    return image


with open(path("patches.rgb"), "wb") as f:
    f.write(bytes(sum(PATCHES, ())))
with open(path("grey_patches.rgb"), "wb") as f:
    f.write(bytes(sum(GREYS, ())))
colour = patches(PATCHES)


def cmyk_of(image):
    """CMYK with black taken out, as a printer's separation would."""
    planes = [[], [], [], []]
    for r, g, b in image.getdata():
        k = 255 - max(r, g, b)
        for plane, v in zip(planes, (r, g, b)):
            plane.append(0 if k == 255 else round((255 - v - k) * 255 / (255 - k)))
        planes[3].append(k)
    channels = []
    for plane in planes:
        channel = Image.new("L", image.size)
        channel.putdata(plane)
        channels.append(channel)
    return Image.merge("CMYK", channels)


cmyk = cmyk_of(colour)
# Pillow, as Photoshop, stores a CMYK JPEG's samples inverted, with Adobe's marker.
cmyk.save(path("cmyk.jpg"), quality=95, subsampling=0)
cmyk.save(path("cmyk.tif"))


def ycck_jpeg(name, image):
    """A YCCK JPEG: the cyan, magenta and yellow stored as YCbCr (of their
    inverses, as libjpeg does), black as it is; Pillow's CMYK writer with the
    Adobe marker's transform set to YCCK."""
    c, m, y, k = image.split()
    luma, blue, red = Image.merge("RGB", (c, m, y)).convert("YCbCr").split()
    invert = lambda plane: plane.point(lambda v: 255 - v)
    buffer = io.BytesIO()
    Image.merge("CMYK", (invert(luma), invert(blue), invert(red), k)).save(
        buffer, "JPEG", quality=95, subsampling=0)
    data = bytearray(buffer.getvalue())
    adobe = data.find(b"Adobe")   # after the marker and its length
    assert data[adobe - 4:adobe - 2] == b"\xff\xee"
    data[adobe + 11] = 2
    with open(path(name), "wb") as f:
        f.write(data)


ycck_jpeg("ycck.jpg", cmyk)


def plain_cmyk_jpeg(name, image):
    """A CMYK JPEG as libjpeg writes one unless told otherwise: the samples
    as they are, not inverted, and no Adobe marker. Pillow inverts what it
    stores, so it is handed the inverse; the marker is then cut out."""
    invert = lambda plane: plane.point(lambda v: 255 - v)
    buffer = io.BytesIO()
    Image.merge("CMYK", [invert(plane) for plane in image.split()]).save(
        buffer, "JPEG", quality=95, subsampling=0)
    data = bytearray(buffer.getvalue())
    adobe = data.find(b"Adobe")
    assert data[adobe - 4:adobe - 2] == b"\xff\xee"
    length = data[adobe - 2] << 8 | data[adobe - 1]
    del data[adobe - 4:adobe - 2 + length]
    with open(path(name), "wb") as f:
        f.write(data)


plain_cmyk_jpeg("cmyk_plain.jpg", cmyk)
srgb_profile = ImageCms.createProfile("sRGB")


def encoded_in(image, profile):
    return ImageCms.profileToProfile(image, srgb_profile, ImageCms.ImageCmsProfile(io.BytesIO(profile)),
                                     renderingIntent=ImageCms.Intent.RELATIVE_COLORIMETRIC)


encoded_in(colour, ADOBE_RGB).save(path("adobe_rgb.png"), icc_profile=ADOBE_RGB)
encoded_in(colour, DISPLAY_P3).save(path("display_p3.jpg"), quality=95, subsampling=0,
                                    icc_profile=DISPLAY_P3)
encoded_in(colour, SRGB).save(path("srgb_profile.jpg"), quality=95, subsampling=0, icc_profile=SRGB)
# Grey of 16 bits in a grey space of gamma 1.8.
grey18 = Image.new("I;16", (64, 40))
to_linear = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in (v / 255 for v in range(256))]
grey18.putdata([round(to_linear[GREYS[(y // 20) * 4 + x // 16][0]] ** (1 / 1.8) * 65535)
                for y in range(40) for x in range(64)])
grey18.save(path("grey16_gamma18.png"), icc_profile=GREY_18)

# A 320x200 palette picture that carries an sRGB profile still opens pixel
# for pixel.
indexed.save(path("indexed_srgb.png"), icc_profile=SRGB)
expected("indexed_srgb.png", indexed)

# Stored turned: orientation N holds the upright 64x40 picture of four
# quadrants turned so that applying N brings it back.
QUADRANTS = [(220, 30, 30), (30, 200, 40), (30, 40, 210), (240, 240, 240)]
with open(path("quadrants.rgb"), "wb") as f:
    f.write(bytes(sum(QUADRANTS, ())))
upright = Image.new("RGB", (64, 40))
for i, colour in enumerate(QUADRANTS):
    upright.paste(colour, ((i % 2) * 32, (i // 2) * 20, (i % 2) * 32 + 32, (i // 2) * 20 + 20))
T = Image.Transpose
STORED = {1: None, 2: T.FLIP_LEFT_RIGHT, 3: T.ROTATE_180, 4: T.FLIP_TOP_BOTTOM, 5: T.TRANSPOSE,
          6: T.ROTATE_90, 7: T.TRANSVERSE, 8: T.ROTATE_270}
for orientation, turn in STORED.items():
    stored = upright if turn is None else upright.transpose(turn)
    exif = Image.Exif()
    exif[0x0112] = orientation
    stored.save(path("orientation%d.jpg" % orientation), quality=95, subsampling=0, exif=exif)
upright.transpose(STORED[6]).save(path("orientation6.tif"), tiffinfo={0x0112: 6})
