#!/usr/bin/env python3
"""GdkPixbuf's own clients read textures through the built loader module.

GDK_PIXBUF_MODULE_FILE names a loader cache made for the built module alone;
a scratch MIME database holds the program's MIME package, as the installed
one does. Every level of every texture of the folders, read with
GdkPixbuf.Pixbuf.new_from_file, a GdkPixbufLoader fed in small pieces (asking
for each level's size) and gdk-pixbuf-thumbnailer, must equal the PNG that
`ruvoruraz-cli export --format png --mip all` writes of it. A cut-short
texture, a tiny file claiming a huge level and PNG bytes are refused, the
33-byte file claiming 16384 x 16384 with little memory; two threads load
every texture at once. Prints "N passed, N failed".
"""
import argparse
import os
import shutil
import subprocess
import sys
import threading

parser = argparse.ArgumentParser()
parser.add_argument("--converter", required=True)
parser.add_argument("--mime-package", required=True)
parser.add_argument("--thumbnailer", required=True)
parser.add_argument("--scratch", required=True)
parser.add_argument("folders", nargs="+")
args = parser.parse_args()

shutil.rmtree(args.scratch, ignore_errors=True)
xdg = os.path.join(args.scratch, "xdg")
os.makedirs(os.path.join(xdg, "mime", "packages"))
shutil.copy(args.mime_package, os.path.join(xdg, "mime", "packages"))
subprocess.run(["update-mime-database", os.path.join(xdg, "mime")], check=True)
# GIO reads these when it first guesses a type, after the import below.
os.environ["XDG_DATA_DIRS"] = xdg + ":/usr/local/share:/usr/share"
os.environ["XDG_DATA_HOME"] = os.path.join(args.scratch, "home")
if "GDK_PIXBUF_MODULE_FILE" not in os.environ:
    sys.exit("GDK_PIXBUF_MODULE_FILE is not set")

import gi  # noqa: E402

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib  # noqa: E402

passed = 0
failed = 0


def check(condition, what):
    global passed, failed
    if condition:
        passed += 1
    else:
        failed += 1
        print("FAILED: " + what, file=sys.stderr)


def exported_levels(texture):
    folder = os.path.join(args.scratch, "png", os.path.basename(texture))
    os.makedirs(folder)
    subprocess.run([args.converter, "export", "--format", "png", "--mip", "all", "--out", folder, texture],
                   check=True, stdout=subprocess.DEVNULL)
    stem = os.path.splitext(os.path.basename(texture))[0]
    levels = []
    while os.path.exists(os.path.join(folder, "%s_mip%d.png" % (stem, len(levels)))):
        levels.append(os.path.join(folder, "%s_mip%d.png" % (stem, len(levels))))
    return levels


def rgba(pixbuf):
    """The pixels as rows of RGBA bytes without padding."""
    if pixbuf is None or pixbuf.get_bits_per_sample() != 8:
        return None
    if not pixbuf.get_has_alpha():
        pixbuf = pixbuf.add_alpha(False, 0, 0, 0)
    data = pixbuf.get_pixels()
    width, height, stride = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride()
    return (width, height, b"".join(data[y * stride:y * stride + width * 4] for y in range(height)))


def same(pixbuf, png):
    expected = rgba(GdkPixbuf.Pixbuf.new_from_file(png))
    return pixbuf is not None and pixbuf.get_has_alpha() and rgba(pixbuf) == expected


def load_in_pieces(data, size=None, piece=997):
    loader = GdkPixbuf.PixbufLoader.new_with_type("paa")
    if size:
        loader.connect("size-prepared", lambda l, w, h: l.set_size(*size))
    for at in range(0, len(data), piece):
        loader.write(data[at:at + piece])
    loader.close()
    return loader.get_pixbuf()


def refused(load):
    try:
        load()
    except GLib.Error:
        return True
    return False


def thumbnail(texture, size, out):
    if os.path.exists(out):
        os.remove(out)
    run = subprocess.run([args.thumbnailer, "-s", str(size), texture, out], stderr=subprocess.DEVNULL)
    return run.returncode == 0 and os.path.exists(out)


formats = {f.get_name(): f for f in GdkPixbuf.Pixbuf.get_formats()}
check("paa" in formats, "the loader is not listed")
if "paa" in formats:
    f = formats["paa"]
    check(set(f.get_mime_types()) == {"image/x-paa", "image/x-pac"}, "MIME types %s" % f.get_mime_types())
    check(set(f.get_extensions()) == {"paa", "pac"}, "extensions")
check(os.access(args.thumbnailer, os.X_OK), "gdk-pixbuf-thumbnailer missing: " + args.thumbnailer)

textures = sorted(os.path.join(folder, name) for folder in args.folders for name in os.listdir(folder)
                  if name.endswith((".paa", ".pac")))
check(len(textures) >= 8, "textures found: %d" % len(textures))
pngs = {}
for texture in textures:
    name = os.path.basename(texture)
    pngs[texture] = levels = exported_levels(texture)
    check(levels, name + ": the converter exported nothing")
    with open(texture, "rb") as f:
        data = f.read()
    try:
        whole = GdkPixbuf.Pixbuf.new_from_file(texture)
    except GLib.Error as error:
        whole = None
        check(False, "%s: new_from_file: %s" % (name, error.message))
    check(same(whole, levels[0]), name + ": new_from_file differs from the converter's top level")
    info, width, height = GdkPixbuf.Pixbuf.get_file_info(texture)
    check(info is not None and info.get_name() == "paa", name + ": get_file_info")
    for k, png in enumerate(levels):
        size = GdkPixbuf.Pixbuf.get_file_info(png)[1:]
        check(same(load_in_pieces(data, size if k else None), png),
              "%s: level %d through a loader fed in pieces" % (name, k))
    out = os.path.join(args.scratch, "thumbnail.png")
    check(thumbnail(texture, max(width, height), out) and same(GdkPixbuf.Pixbuf.new_from_file(out), levels[0]),
          name + ": gdk-pixbuf-thumbnailer differs from the converter's top level")

first = textures[0]
with open(first, "rb") as f:
    cut = f.read()[:200]
cut_path = os.path.join(args.scratch, "cut.paa")
with open(cut_path, "wb") as f:
    f.write(cut)
check(refused(lambda: GdkPixbuf.Pixbuf.new_from_file(cut_path)), "a cut-short texture was read")
check(refused(lambda: load_in_pieces(cut)), "a cut-short texture was read in pieces")
check(not thumbnail(cut_path, 128, os.path.join(args.scratch, "cut.png")), "a cut-short texture was thumbnailed")
huge = bytes([0x01, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 8, 0, 0]) + bytes(29)
huge_path = os.path.join(args.scratch, "huge.paa")
with open(huge_path, "wb") as f:
    f.write(huge)
check(refused(lambda: GdkPixbuf.Pixbuf.new_from_file(huge_path)), "a huge level claimed by a tiny file was read")
# The 33-byte file whose DXT1 level claims 16384 x 16384 from 22 stored
# bytes: refused by each client, whose peak resident memory stays under
# 50 MB (the level's picture is 1 GiB): GdkPixbuf in a Python process of its
# own (its growth over the import), gdk-pixbuf-thumbnailer whole.
tiny = bytes([0x01, 0xFF, 0, 0, 0x00, 0x40, 0x00, 0x40, 22, 0, 0]) + bytes([0x5A]) * 22
tiny_path = os.path.join(args.scratch, "tiny.paa")
with open(tiny_path, "wb") as f:
    f.write(tiny)
check(refused(lambda: GdkPixbuf.Pixbuf.new_from_file(tiny_path)), "a 33-byte file claiming 16384 x 16384 was read")
check(refused(lambda: load_in_pieces(tiny)), "a 33-byte file claiming 16384 x 16384 was read in pieces")
child = subprocess.run([sys.executable, "-c", """
import resource, sys, gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
try:
    GdkPixbuf.Pixbuf.new_from_file(sys.argv[1])
    print("read")
except GLib.Error:
    print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)
""", tiny_path], capture_output=True, text=True)
grown = child.stdout.strip()
check(child.returncode == 0 and grown.isdigit() and int(grown) < 50 * 1000,
      "GdkPixbuf's read of the 33-byte file: %s %s" % (grown, child.stderr))
def thumbnail_peak(texture, output):
    """The exit status and peak resident KiB of gdk-pixbuf-thumbnailer run alone."""
    thumbnailer = subprocess.Popen([args.thumbnailer, "-s", "128", texture, output], stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(thumbnailer.pid, 0)
    return os.waitstatus_to_exitcode(status), usage.ru_maxrss


# Against the same program thumbnailing a small sample: a loader built with
# a sanitizer starts the program far above 50 MB before it reads a byte.
_, sample_peak = thumbnail_peak(first, os.path.join(args.scratch, "sample-thumbnail.png"))
tiny_png = os.path.join(args.scratch, "tiny.png")
tiny_status, tiny_peak = thumbnail_peak(tiny_path, tiny_png)
check(tiny_status != 0 and not os.path.exists(tiny_png), "the 33-byte file was thumbnailed")
check(tiny_peak < sample_peak + 50 * 1000,
      "gdk-pixbuf-thumbnailer on the 33-byte file peaked at %d KiB (%d KiB on a sample)" % (tiny_peak, sample_peak))

png = pngs[first][0]
renamed = os.path.join(args.scratch, "renamed.paa")
shutil.copy(png, renamed)
# GdkPixbuf picks the loader by content: a PNG named .paa is the PNG
# loader's, never this one's.
info = GdkPixbuf.Pixbuf.get_file_info(renamed)[0]
check(info is not None and info.get_name() == "png", "a PNG named .paa went to the %s loader" % (info and info.get_name()))
with open(png, "rb") as f:
    png_bytes = f.read()
check(refused(lambda: load_in_pieces(png_bytes)), "PNG bytes were read as a texture")
check(refused(lambda: load_in_pieces(png_bytes + bytes(70000))), "long PNG bytes were read as a texture")

mismatches = []


def load_all():
    for texture in textures:
        if not same(GdkPixbuf.Pixbuf.new_from_file(texture), pngs[texture][0]):
            mismatches.append(texture)


threads = [threading.Thread(target=load_all) for _ in range(2)]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
check(not mismatches, "textures loaded on two threads at once differ: %s" % mismatches)

print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
