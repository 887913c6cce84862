# The Debian package: cpack -G DEB makes it from a built tree, lintian finds
# nothing wrong with it, apt-get installs it (with the libraries it depends
# on), the installed programs answer --version and the desktop entry is in
# place; then it is removed.
# Needs root and apt-get, as on the project's machines and in CI.
# usage: package_test.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
work=$(mktemp -d /tmp/caption_package_XXXXXX)
installed=""
cleanup() {
    [[ -n "$installed" ]] && DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq caption >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

((EUID == 0)) || fail "installing the package needs root"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1) ||
    fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/caption_*.deb)
[[ -f "${debs[0]}" ]] || fail "cpack made no caption_*.deb: $(ls "$work")"
deb=${debs[0]}
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) kB"
dpkg-deb -f "$deb" Depends | grep -q 'liballegro4' || fail "the package does not depend on Allegro 4"
# Debian's own checks: no error and no warning. The address the build gives
# by default is a placeholder (a distributor sets CAPTION_MAINTAINER), so
# only the tags about its mail host are let pass.
command -v lintian >/dev/null || fail "lintian is missing"
report=$(lintian --fail-on error,warning \
    --suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog "$deb" 2>&1) ||
    fail "lintian: $report"

dpkg-query -W -f='${Status}' caption 2>/dev/null | grep -q 'install ok installed' &&
    fail "a caption package is already installed; remove it first"
installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    fail "apt-get install failed: $(cat "$work/apt.log")"
version=$(env -u DISPLAY /usr/bin/caption --version) || fail "the installed caption --version failed"
echo "installed: $version"
if dpkg -L caption | grep -q '^/usr/bin/caption-font$'; then
    env -u DISPLAY /usr/bin/caption-font --version >/dev/null || fail "caption-font --version failed"
fi
env -u DISPLAY /usr/bin/caption-stamp --version >/dev/null || fail "caption-stamp --version failed"
dpkg -L caption | grep -Eqx '/usr/share/man/man1/caption-stamp\.1(\.gz)?' || fail "no caption-stamp man page installed"
dpkg -L caption | grep -qx /usr/share/applications/caption.desktop || fail "no desktop entry installed"
dpkg -L caption | grep -Eqx '/usr/share/man/man1/caption\.1(\.gz)?' || fail "no man page installed"
dpkg -L caption | grep -qx /usr/share/caption/lake.pcx || fail "no sample picture installed"
# On a fresh machine apt-get brings only what Depends names: every library
# the programs load directly must come from a package it names.
depends=$(dpkg-deb -f "$deb" Depends)
for program in $(dpkg -L caption | grep '^/usr/bin/'); do
    for needed in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
        path=$(ldd "$program" | awk -v lib="$needed" '$1 == lib { print $3 }')
        [[ -n "$path" ]] || fail "$program: $needed is not found"
        owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null) ||
            fail "$program: no package owns $path"
        owner=${owner%%:*}
        tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF "$owner" ||
            fail "$program needs $needed from $owner, which Depends ($depends) does not name"
    done
done
echo "depends: $depends"
echo "package installs and runs"
