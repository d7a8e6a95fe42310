#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes from the build: named and versioned as the
# program, depending on the runtime packages of the libraries it links (found by
# dpkg-shlibdeps) and on the fonts it draws with, recommending Qt's Wayland plugin, and holding
# the installed files under /usr.
source "$(dirname "$0")/lib.sh"
program=$1
build=$(cd "$(dirname "$program")/.." && pwd)
version=$("$program" --version)
version=${version#derivplot }

for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$E2E_TMP/package" >"$E2E_TMP/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$E2E_TMP/cpack.log")"
deb=$E2E_TMP/package/derivplot_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$E2E_TMP/package")"

[ "$(dpkg-deb -f "$deb" Package)" = "derivplot" ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
# The package names of the comma-separated list, without their version constraints.
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ *(.*//')
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 \
    libqcustomplot2.1-qt6 fonts-liberation2; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
# Qt's Wayland plugin, for sessions with no XWayland, and Qt's translations, for its own texts
# in the user's language: recommended, not required.
[ "$(dpkg-deb -f "$deb" Recommends)" = "qt6-wayland, qt6-translations-l10n" ] ||
    fail "Recommends is '$(dpkg-deb -f "$deb" Recommends)', expected qt6-wayland, qt6-translations-l10n"
# Read whole first: grep -q stops at its match, and under pipefail the writer's SIGPIPE fails.
grep -q '^ Maintainer: .*<.*@.*>' <<<"$(dpkg-deb -I "$deb")" || fail "no maintainer address"

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$E2E_TMP/contents"
icons=()
for size in 16 32 48 64 128 256; do icons+=("/usr/share/icons/hicolor/${size}x$size/apps/derivplot.png"); done
for path in /usr/bin/derivplot "${icons[@]}" \
    /usr/share/icons/hicolor/scalable/apps/derivplot.svg /usr/share/doc/derivplot/copyright; do
    grep -qxF "$path" "$E2E_TMP/contents" || fail "the package lacks $path"
done
grep -Eqx '/usr/share/applications/[^/]+\.desktop' "$E2E_TMP/contents" || fail "no desktop entry"
grep -Eqx '/usr/share/metainfo/[^/]+\.metainfo\.xml' "$E2E_TMP/contents" || fail "no metainfo"
grep -v '^/usr/' "$E2E_TMP/contents" | grep -v '^/$' && fail "files outside /usr"

# The packaged program is stripped and still runs.
dpkg-deb -x "$deb" "$E2E_TMP/unpacked"
file "$E2E_TMP/unpacked/usr/bin/derivplot" | grep -q ', stripped' || fail "the packaged program is not stripped"
[ "$("$E2E_TMP/unpacked/usr/bin/derivplot" --version)" = "derivplot $version" ] ||
    fail "the packaged program does not run"

echo "package test passed"
