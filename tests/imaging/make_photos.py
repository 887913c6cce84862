"""Writes the colour reduction's test pictures into a folder, each as
NAME.rgb (320x200, red, green, blue, rows top down): real photos from
python3-skimage's data resampled to fill 320x200, and a smooth gradient of a sky.

usage: make_photos.py FOLDER   (Debian's python3 with python3-pil and python3-skimage)
"""
import os
import sys

from PIL import Image

W, H = 320, 200
PHOTOS = "/usr/lib/python3/dist-packages/skimage/data"
out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def write(name, image):
    with open(os.path.join(out, name + ".rgb"), "wb") as f:
        f.write(image.convert("RGB").tobytes())


# The middle of each photo at 320:200, resampled to 320x200.
for name in ("coffee", "astronaut", "camera"):
    photo = Image.open(os.path.join(PHOTOS, name + ".png"))
    scale = max(W / photo.width, H / photo.height)
    cut_w, cut_h = round(W / scale), round(H / scale)
    left, top = (photo.width - cut_w) // 2, (photo.height - cut_h) // 2
    box = (left, top, left + cut_w, top + cut_h)
    write(name, photo.convert("RGB").resize((W, H), Image.LANCZOS, box=box))

# A sky: deep blue at the top to pale near the horizon, a little warmer
# to the right.
top, horizon = (70, 120, 190), (170, 200, 230)
sky = Image.new("RGB", (W, H))
sky.putdata([
    tuple(round(a + (b - a) * y / (H - 1) + warm * 12 * x / (W - 1))
          for a, b, warm in zip(top, horizon, (1, 0, -1)))
    for y in range(H) for x in range(W)
])
write("sky", sky)
# The same sky without the warmth: a colour a row, fewer than the palette holds.
write("plain_sky", Image.frombytes("RGB", (W, H), b"".join(
    bytes(round(a + (b - a) * y / (H - 1)) for a, b in zip(top, horizon)) * W for y in range(H))))
