#!/usr/bin/env bash
# Installs a build into a staging folder and packs it as a .deb, then checks
# that both hold what a desktop needs: the program, its desktop entry, its
# AppStream description and its icons, and that the package names the Debian
# packages the program needs at run time.
#   check-deb.sh CMAKE CPACK BUILD_DIR SCRATCH_DIR DESKTOP_ID VERSION
set -euo pipefail

cmake=$1 cpack=$2 build=$3 scratch=$4 id=$5 version=$6
icon_sizes=(16 24 32 48 64 128 256)

fail() { echo "FAIL: $*" >&2; exit 1; }

# Every path the program's installation must hold, relative to the prefix.
expected_files() {
    local icon=$1
    echo bin/plovane
    echo share/man/man1/plovane.1.gz
    echo "share/applications/$id.desktop"
    echo "share/metainfo/$id.metainfo.xml"
    echo "share/icons/hicolor/scalable/apps/$icon.svg"
    for size in "${icon_sizes[@]}"; do
        echo "share/icons/hicolor/${size}x${size}/apps/$icon.png"
    done
}

desktop_key() { sed -n "s/^$1=//p" "$2"; }

rm -rf "$scratch"
mkdir -p "$scratch"
stage=$scratch/stage

DESTDIR=$stage "$cmake" --install "$build" --prefix /usr --strip > "$scratch/install.log" ||
    fail "cmake --install failed, see $scratch/install.log"

# The desktop entry must start the installed program with the files it is
# given ("Open with", a drop on the launcher) and name an installed icon.
entry=$stage/usr/share/applications/$id.desktop
[ -f "$entry" ] || fail "no desktop entry $id.desktop"
exec_line=$(desktop_key Exec "$entry")
exec_name=${exec_line%% *}
icon_name=$(desktop_key Icon "$entry")
[ "$exec_name" = plovane ] || fail "desktop entry starts '$exec_name', not plovane"
[ "$exec_line" = "plovane %F" ] || fail "desktop entry does not pass the files: '$exec_line'"
while read -r path; do
    [ -s "$stage/usr/$path" ] || fail "installation lacks usr/$path"
done < <(expected_files "$icon_name")
[ -x "$stage/usr/bin/plovane" ] || fail "usr/bin/plovane is not executable"
for size in "${icon_sizes[@]}"; do
    file "$stage/usr/share/icons/hicolor/${size}x${size}/apps/$icon_name.png" |
        grep -q "PNG image data, $size x $size" || fail "the ${size}x${size} icon has another size"
done

# The manual page is the program's own --help, readable by man.
manual=$stage/usr/share/man/man1/plovane.1.gz
zcat "$manual" | grep -q '^\.TH PLOVANE 1' || fail "plovane.1 is no manual page"
for option in '\\-\\-help' '\\-\\-version'; do
    zcat "$manual" | grep -q -- "$option" || fail "plovane.1 does not describe $option"
done
if command -v man > /dev/null; then
    MANWIDTH=80 man -l "$manual" 2> "$scratch/man.log" | grep -q "Usage\|OPTIONS" ||
        fail "man cannot show plovane.1: $(cat "$scratch/man.log")"
fi

# The AppStream description must point at the installed desktop entry.
appstreamcli validate-tree --no-net --strict "$stage" > "$scratch/validate-tree.log" ||
    fail "appstreamcli validate-tree: $(cat "$scratch/validate-tree.log")"

# Pack the staged tree with the build's package settings. Left to install the
# project itself, cpack would first build the whole tree again, which a test
# running beside other tests must not do; the staged tree is what that install
# makes (stripped, as the package settings ask).
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" \
    -D CPACK_INSTALL_CMAKE_PROJECTS= -D "CPACK_INSTALLED_DIRECTORIES=$stage;." \
    > "$scratch/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -20 "$scratch/cpack.log")"
shopt -s nullglob
debs=("$scratch"/deb/plovane_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one plovane_*.deb, found ${#debs[@]}"
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = plovane ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "package version is '$(field Version)', not $version"
[ "$(field Section)" = utils ] || fail "package section is '$(field Section)'"
depends=$(field Depends)
# libqt6widgets6 and libarchive13 only come from dpkg-shlibdeps reading the
# program's links.
for needed in libqt6widgets6 libarchive13 libqt6gui6 "fonts-wqy-microhei | fonts-noto-cjk" xdg-utils; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks '$needed': $depends"
done

# Regular files only: a link would point into the machine that built it.
contents=$(dpkg-deb --contents "$deb" | sed -nE 's/^-([^ ]+ +){5}//p')
while read -r path; do
    grep -qxF "./usr/$path" <<< "$contents" || fail "the .deb lacks ./usr/$path"
done < <(expected_files "$icon_name")

echo "$(basename "$deb"): Depends: $depends"
