#!/usr/bin/env bash
# Takes the README's pictures of the plugins at work in other programs: Eye
# of GNOME (GdkPixbuf loader) showing samples/rings_dxt5.paa, and qimgv (a
# Qt 5 picture viewer, Qt 5 plugin) showing the samples as its folder of
# thumbnails. Both run under Xvfb on the built plugins (nothing installed),
# the samples copied to /tmp/textures so that no folder of this machine shows.
#   tools/screenshot-plugins.sh   (installs eog, qimgv, imagemagick, x11-utils when missing)
# RUVO_BUILD_DIR picks the build folder (default build/release).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${RUVO_BUILD_DIR:-$here/build/release}")
missing=()
for p in eog qimgv imagemagick x11-utils xvfb dbus; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
cmake --build "$build" --target ruvo_gdk_pixbuf_loader ruvo_qt5_image_plugin ruvo_shell_data >/dev/null

work=$(mktemp -d)
textures=/tmp/textures
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work" "$textures"' EXIT
mkdir -p "$textures" "$work/xdg/mime/packages" "$work/home"
cp "$here"/samples/*.pa? "$textures"/
cp "$build/shell/share/mime/packages/vorel-ruvoruraz.xml" "$work/xdg/mime/packages/"
update-mime-database "$work/xdg/mime"
loaders=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)
"$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" "$loaders"/*.so \
  "$build/plugins/gdk-pixbuf/libpixbufloader-paa.so" >"$work/loaders.cache"

# X requests through Xlib and XTest: resize a window, press a key.
cat >"$work/x.py" <<'PY'
import ctypes, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
t = ctypes.cdll.LoadLibrary("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XStringToKeysym.restype = ctypes.c_ulong
d = ctypes.c_void_p(x.XOpenDisplay(None))
if sys.argv[1] == "resize":
    x.XMoveResizeWindow(d, ctypes.c_ulong(int(sys.argv[2], 16)), 0, 0, int(sys.argv[3]), int(sys.argv[4]))
elif sys.argv[1] == "key":
    code = x.XKeysymToKeycode(d, x.XStringToKeysym(sys.argv[2].encode()))
    t.XTestFakeKeyEvent(d, code, 1, 0)
    t.XTestFakeKeyEvent(d, code, 0, 0)
elif sys.argv[1] == "click":
    t.XTestFakeMotionEvent(d, -1, int(sys.argv[2]), int(sys.argv[3]), 0)
    x.XSync(d, 0)
    time.sleep(0.3)
    t.XTestFakeButtonEvent(d, 1, 1, 0)
    t.XTestFakeButtonEvent(d, 1, 0, 0)
x.XSync(d, 0)
PY
export DISPLAY=:99 HOME="$work/home" XDG_DATA_DIRS="$work/xdg:/usr/share" GDK_PIXBUF_MODULE_FILE="$work/loaders.cache"
Xvfb :99 -noreset -screen 0 1024x768x24 >/dev/null 2>&1 &
sleep 2
window() { # window TITLE-PATTERN: the id of the first top-level window whose line matches
  for _ in $(seq 20); do
    id=$(xwininfo -root -tree | grep -E "$1" | awk '{ print $1 }' | head -1)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.5
  done
  echo "no window matching $1" >&2
  return 1
}

(cd "$textures" && dbus-run-session eog rings_dxt5.paa >/dev/null 2>&1 &)
id=$(window '"rings_dxt5.paa": \("eog"')
sleep 2
/usr/bin/python3 "$work/x.py" resize "$id" 760 440
sleep 2
import -window "$id" "$here/docs/screenshot-eog.png"

QT_PLUGIN_PATH="$build/plugins/qt5" qimgv "$textures/spiral_argb8888.paa" >/dev/null 2>&1 &
id=$(window 'spiral_argb8888.paa.*\("qimgv"')
sleep 2
/usr/bin/python3 "$work/x.py" resize "$id" 820 600
sleep 1
/usr/bin/python3 "$work/x.py" key Return      # the folder view
sleep 2
/usr/bin/python3 "$work/x.py" click 20 19     # its side panel closed
sleep 1
/usr/bin/python3 "$work/x.py" resize "$id" 730 430
sleep 2
import -window "$id" "$here/docs/screenshot-qimgv.png"
echo "$here/docs/screenshot-eog.png $here/docs/screenshot-qimgv.png"
