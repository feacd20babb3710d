#!/usr/bin/env bash
# Checks what a build installs and packages. `cmake --install` into a staging
# folder must lay down exactly the expected files, all components together and
# each alone; the desktop entry, MIME package, man pages, bash completion and
# AppStream metainfo must pass their tools; the installed thumbnailer entry,
# Qt plugins and GdkPixbuf loader must work for their real clients from the
# staging folder. Then `cpack -G DEB` must give one .deb per component with
# exactly its files, its dependencies, the copyright file and (the loader) the
# trigger that rebuilds GdkPixbuf's loader cache.
#   tools/check-package.sh <build folder> [--component NAME]... [installed program...]
# Components: Viewer Common Qt6Plugin Qt5Plugin GdkPixbufLoader.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
components=()
while [ $# -gt 0 ] && [ "$1" = --component ]; do
  components+=("$2")
  shift 2
done
programs=("$@")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
samples="$source_dir/samples"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }
need() { command -v "$1" >/dev/null || { fail "$1 is not installed (tools/install-deps.sh installs it)"; return 1; }; }
has_component() { [[ " ${components[*]} " == *" $1 "* ]]; }

multiarch=$(gcc -print-multiarch 2>/dev/null || true)
[ -n "$multiarch" ] || multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
qt6_plugin="usr/lib/$multiarch/qt6/plugins/imageformats/libqpaa.so"
qt5_plugin="usr/lib/$multiarch/qt5/plugins/imageformats/libqpaa.so"
gdk_loaders="usr/lib/$multiarch/gdk-pixbuf-2.0/2.10.0/loaders"
gdk_loader="$gdk_loaders/libpixbufloader-paa.so"

declare -A package=(
  [Viewer]=vorel-ruvoruraz [Common]=vorel-ruvoruraz-common [Qt6Plugin]=vorel-ruvoruraz-qt6-plugin
  [Qt5Plugin]=vorel-ruvoruraz-qt5-plugin [GdkPixbufLoader]=vorel-ruvoruraz-gdk-pixbuf-loader
)

# The files of one component, sorted.
expected_files() {
  {
    echo "usr/share/doc/${package[$1]}/copyright"
    case $1 in
      Viewer)
        for program in "${programs[@]}"; do
          echo "usr/bin/$program"
          echo "usr/share/man/man1/$program.1.gz"
        done
        echo usr/share/applications/vorel-ruvoruraz.desktop
        echo usr/share/thumbnailers/ruvoruraz.thumbnailer
        [[ " ${programs[*]} " == *" ruvoruraz "* ]] && echo usr/share/metainfo/invalid.vorel.RuvOruraz.metainfo.xml
        [[ " ${programs[*]} " == *" ruvoruraz-cli "* ]] && echo usr/share/bash-completion/completions/ruvoruraz-cli
        [[ " ${programs[*]} " == *" ruvoruraz-cli "* ]] && echo usr/share/ruvoruraz-cli/naming-rules.txt
        ;;
      Common)
        echo usr/share/mime/packages/vorel-ruvoruraz.xml
        for size in 16 24 32 48 64 128 256; do
          echo "usr/share/icons/hicolor/${size}x${size}/apps/vorel-ruvoruraz.png"
        done
        ;;
      Qt6Plugin) echo "$qt6_plugin" ;;
      Qt5Plugin) echo "$qt5_plugin" ;;
      GdkPixbufLoader) echo "$gdk_loader" ;;
    esac
  } | sort
}

files_under() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | sort); }

echo "== cmake --install into a staging folder: every component, then each alone"
for component in "${components[@]}"; do expected_files "$component"; done | sort >"$stage/expected.txt"
DESTDIR="$stage/root" cmake --install "$build" --prefix /usr >/dev/null
files_under "$stage/root" >"$stage/installed.txt"
diff -u "$stage/expected.txt" "$stage/installed.txt" || fail "installed files differ from the expected list"
for component in "${components[@]}"; do
  DESTDIR="$stage/$component" cmake --install "$build" --prefix /usr --component "$component" >/dev/null
  diff -u <(expected_files "$component") <(files_under "$stage/$component") ||
    fail "component $component installs other files"
done

root="$stage/root"
share="$root/usr/share"
for component in "${components[@]}"; do
  copyright="$share/doc/${package[$component]}/copyright"
  head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$copyright is not in the machine-readable format"
  grep -qx 'License: GPL-3+' "$copyright" || fail "$copyright names no GPL-3+"
done

if has_component Common; then
  if need update-mime-database; then
    update-mime-database "$share/mime" || fail "update-mime-database rejected the MIME package"
    for glob in image/x-paa:\*.paa image/x-pac:\*.pac; do
      grep -qF ":$glob" "$share/mime/globs2" || fail "MIME database lacks $glob"
    done
  fi
fi

if has_component Viewer; then
  if need desktop-file-validate; then
    out=$(desktop-file-validate "$share/applications/vorel-ruvoruraz.desktop" 2>&1) || true
    [ -z "$out" ] || fail "desktop-file-validate: $out"
  fi
  for program in "${programs[@]}"; do
    [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
    page="$share/man/man1/$program.1.gz"
    gzip -dc "$page" | grep -q "^\.TH \"\?${program^^}\"\? \"\?1\"\?" || fail "$page is no man page of section 1"
    gzip -dc "$page" | grep -q 'GPLv3+' || fail "$page does not name the licence"
    if command -v man >/dev/null; then
      warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man cannot show $page"
      [ -z "$warnings" ] || fail "man warns about $page: $warnings"
    fi
    "$root/usr/bin/$program" --version | grep -q '^License GPLv3+' || fail "$program --version names no licence"
  done
  if [[ " ${programs[*]} " == *" ruvoruraz "* ]] && need appstreamcli; then
    appstreamcli validate --no-net "$share/metainfo/invalid.vorel.RuvOruraz.metainfo.xml" >"$stage/appstream.txt" 2>&1 ||
      { cat "$stage/appstream.txt" >&2; fail "appstreamcli validate rejected the metainfo"; }
  fi
fi

if [[ " ${programs[*]} " == *" ruvoruraz-cli "* ]]; then
  thumbnailer="$share/thumbnailers/ruvoruraz.thumbnailer"
  grep -qx 'TryExec=ruvoruraz-cli' "$thumbnailer" || fail "thumbnailer entry lacks TryExec=ruvoruraz-cli"
  grep -qx 'MimeType=image/x-paa;image/x-pac;' "$thumbnailer" || fail "thumbnailer entry lacks the MIME types"
  # The installed entry's command, as a file manager runs it, with the installed converter.
  exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
  command=${exec_line//%s/128}
  command=${command//%i/\'$samples/rings_dxt5.paa\'}
  command=${command//%o/\'$stage/thumbnail.png\'}
  PATH="$root/usr/bin:$PATH" sh -c "$command" || fail "the thumbnailer's command failed: $command"
  [ "$(head -c 8 "$stage/thumbnail.png" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "the thumbnailer's command wrote no PNG"

  # The completion offers every command and every option --help lists.
  completion="$share/bash-completion/completions/ruvoruraz-cli"
  complete_words() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _ruvoruraz_cli; printf "%s\n" "${COMPREPLY[@]}"' \
      _ "$completion" "$@"
  }
  offers() { # offers WORD ARGUMENT...: the completion of the arguments offers WORD
    local word=$1
    shift
    grep -qx -- "$word" <<<"$(complete_words "$@")"
  }
  for command_name in info export thumbnail encode; do
    offers "$command_name" ruvoruraz-cli "" || fail "completion lacks the command $command_name"
  done
  offers png ruvoruraz-cli export --format "" || fail "completion lacks export --format png"
  offers dxt5 ruvoruraz-cli encode --format "" || fail "completion lacks encode --format dxt5"
  (cd "$samples" && offers rings_dxt5.paa ruvoruraz-cli info r) || fail "completion lacks the textures of the folder"
  help_text=$("$root/usr/bin/ruvoruraz-cli" --help)
  help_options=$({ grep -oE -- '--[a-z][a-z0-9-]+' <<<"$help_text"; grep -oE -- '^ +-[a-z],' <<<"$help_text" | tr -d ' ,'; } | sort -u)
  for option in $help_options; do
    grep -qE -- "(^|[ \"])$option([ \"]|$)" "$completion" || fail "completion lacks $option of --help"
  done
fi

# The staged plugins through their real clients: the tests' Qt programs and
# GdkPixbuf's own, as installed, reading every sample.
clients="$build/tests/plugins/clients"
converter="$build/export/cli/ruvoruraz-cli"
for major in 6 5; do
  has_component "Qt${major}Plugin" || continue
  client="$clients/read_with_qimagereader_qt$major"
  [ "$major" = 5 ] && client="$clients/qt5/read_with_qimagereader_qt5"
  [ -x "$client" ] || { fail "the Qt $major client is not built: $client"; continue; }
  plugin_dir=$(dirname "$(dirname "$root/$([ "$major" = 6 ] && echo "$qt6_plugin" || echo "$qt5_plugin")")")
  QT_PLUGIN_PATH="$plugin_dir" QT_QPA_PLATFORM=offscreen "$client" "$converter" "$stage/qt$major" "$samples" \
    >"$stage/qt$major.log" 2>&1 || { cat "$stage/qt$major.log" >&2; fail "Qt $major reads no sample from the staged plugin"; }
done
if has_component GdkPixbufLoader && need gdk-pixbuf-thumbnailer; then
  query_loaders=$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)
  preload=()
  runtime=$(ldd "$root/$gdk_loader" | awk '/libasan/ { print $3 }')
  [ -z "$runtime" ] || preload=(env "LD_PRELOAD=$runtime" ASAN_OPTIONS=detect_leaks=0)
  "${preload[@]}" "$query_loaders" "$root/$gdk_loader" >"$stage/loaders.cache"
  grep -q '"image/x-paa"' "$stage/loaders.cache" || fail "gdk-pixbuf-query-loaders does not list the staged loader"
  GDK_PIXBUF_MODULE_FILE="$stage/loaders.cache" "${preload[@]}" /usr/bin/python3 \
    "$source_dir/tests/plugins/clients/read_with_gdk_pixbuf.py" --converter "$converter" \
    --mime-package "$share/mime/packages/vorel-ruvoruraz.xml" --thumbnailer "$(command -v gdk-pixbuf-thumbnailer)" \
    --scratch "$stage/gdk" "$samples" >"$stage/gdk.log" 2>&1 ||
    { cat "$stage/gdk.log" >&2; fail "GdkPixbuf reads no sample from the staged loader"; }
fi

if ! command -v dpkg-shlibdeps >/dev/null || ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-dev is not installed: the Debian packages are not checked"
  exit $failed
fi

echo "== cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$stage/package" >"$stage/cpack.log" 2>&1 ||
  { cat "$stage/cpack.log" >&2; fail "cpack failed"; exit 1; }
depends_on() { grep -qE "(^|, )$2( |,|$)" <<<"$1"; }
for component in "${components[@]}"; do
  name=${package[$component]}
  deb=$(ls "$stage"/package/"${name}"_*.deb 2>/dev/null || true)
  [ -n "$deb" ] || { fail "no package $name"; continue; }
  echo "$(basename "$deb")"
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$stage/packaged.txt"
  diff -u <(expected_files "$component") "$stage/packaged.txt" || fail "$name holds other files"
  [ "$(dpkg-deb -f "$deb" Package)" = "$name" ] || fail "package name of $deb"
  [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "$name names no maintainer"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "  Depends: $depends"
  required=()
  case $component in
    Viewer)
      required=(qt6-qpa-plugins vorel-ruvoruraz-common)
      [ ${#programs[@]} -eq 0 ] || required+=(libc6 libqt6core6)
      [[ " ${programs[*]} " == *" ruvoruraz "* ]] && required+=(libqt6widgets6 libqt6gui6)
      ;;
    Common) required=(shared-mime-info) ;;
    Qt6Plugin) required=(vorel-ruvoruraz-common libqt6gui6 libqt6core6 libc6) ;;
    Qt5Plugin) required=(vorel-ruvoruraz-common libqt5gui5 libqt5core5a libc6) ;;
    GdkPixbufLoader) required=(vorel-ruvoruraz-common libgdk-pixbuf-2.0-0 libglib2.0-0 libc6) ;;
  esac
  for dependency in "${required[@]}"; do
    depends_on "$depends" "$dependency" || fail "$name: Depends lacks $dependency"
  done
  for other in libqt5core5a libqt6core6; do
    case $component in Qt5Plugin | Qt6Plugin | Viewer) continue ;; esac
    depends_on "$depends" "$other" && fail "$name depends on $other"
  done
  if [ "$component" = Qt5Plugin ]; then depends_on "$depends" libqt6core6 && fail "$name depends on Qt 6"; fi
  if [ "$component" = Qt6Plugin ]; then depends_on "$depends" libqt5core5a && fail "$name depends on Qt 5"; fi
  if [ "$component" = GdkPixbufLoader ]; then
    mkdir -p "$stage/control"
    dpkg-deb -e "$deb" "$stage/control"
    grep -qx "activate-noawait /$gdk_loaders" "$stage/control/triggers" 2>/dev/null ||
      fail "$name does not trigger the rebuild of GdkPixbuf's loader cache"
  fi
done

exit $failed
