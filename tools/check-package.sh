#!/usr/bin/env bash
# Checks what a build installs: `cmake --install` into a staging folder must
# lay down exactly the programs, desktop entry, MIME package, icons and
# thumbnailer entry, and those must pass the desktop tools; then, when dpkg-dev is there, the .deb
# from `cpack -G DEB` must hold the same files and name its dependencies.
#   tools/check-package.sh <build folder> [installed program...]
set -euo pipefail
build=$(cd "$1" && pwd)
shift
programs=("$@")

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

expected="$stage/expected.txt"
{
  for program in "${programs[@]}"; do echo "usr/bin/$program"; done
  echo usr/share/applications/vorel-ruvoruraz.desktop
  echo usr/share/mime/packages/vorel-ruvoruraz.xml
  for size in 16 24 32 48 64 128 256; do
    echo "usr/share/icons/hicolor/${size}x${size}/apps/vorel-ruvoruraz.png"
  done
  echo usr/share/thumbnailers/ruvoruraz.thumbnailer
} | sort >"$expected"

echo "== cmake --install into a staging folder"
DESTDIR="$stage/root" cmake --install "$build" --prefix /usr >/dev/null
(cd "$stage/root" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$stage/installed.txt"
diff -u "$expected" "$stage/installed.txt" || fail "installed files differ from the expected list"

share="$stage/root/usr/share"
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$share/applications/vorel-ruvoruraz.desktop" 2>&1) || true
  [ -z "$out" ] || fail "desktop-file-validate: $out"
fi
if command -v update-mime-database >/dev/null; then
  update-mime-database "$share/mime" || fail "update-mime-database rejected the MIME package"
  for glob in image/x-paa:\*.paa image/x-pac:\*.pac; do
    grep -qF ":$glob" "$share/mime/globs2" || fail "MIME database lacks $glob"
  done
fi
for program in "${programs[@]}"; do
  [ -x "$stage/root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
done
thumbnailer="$share/thumbnailers/ruvoruraz.thumbnailer"
grep -qx 'TryExec=ruvoruraz-cli' "$thumbnailer" || fail "thumbnailer entry lacks TryExec=ruvoruraz-cli"
grep -qx 'MimeType=image/x-paa;image/x-pac;' "$thumbnailer" || fail "thumbnailer entry lacks the MIME types"
# The installed entry's command, as a file manager runs it, with the installed converter.
if [[ " ${programs[*]} " == *" ruvoruraz-cli "* ]]; then
  exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
  sample=$(cd "$(dirname "$0")/../samples" && pwd)/rings_dxt5.paa
  command=${exec_line//%s/128}
  command=${command//%i/\'$sample\'}
  command=${command//%o/\'$stage/thumbnail.png\'}
  PATH="$stage/root/usr/bin:$PATH" sh -c "$command" || fail "the thumbnailer's command failed: $command"
  [ "$(head -c 8 "$stage/thumbnail.png" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "the thumbnailer's command wrote no PNG"
fi

if ! command -v dpkg-shlibdeps >/dev/null || ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-dev is not installed: the Debian package is not checked"
  exit $failed
fi

echo "== cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$stage/package" >"$stage/cpack.log" 2>&1 ||
  { cat "$stage/cpack.log" >&2; fail "cpack failed"; exit 1; }
deb=$(ls "$stage"/package/vorel-ruvoruraz_*.deb)
echo "$(basename "$deb")"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$stage/packaged.txt"
diff -u "$expected" "$stage/packaged.txt" || fail "packaged files differ from the expected list"

[ "$(dpkg-deb -f "$deb" Package)" = vorel-ruvoruraz ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
required=(qt6-qpa-plugins)
[ ${#programs[@]} -eq 0 ] || required+=(libc6 libqt6core6)
for program in "${programs[@]}"; do
  [ "$program" = ruvoruraz ] && required+=(libqt6widgets6 libqt6gui6)
done
for package in "${required[@]}"; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"

exit $failed
