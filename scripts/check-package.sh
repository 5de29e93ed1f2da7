#!/bin/sh
# make install and make uninstall into a temporary DESTDIR beside a file that
# was there before, then (as root, with dpkg-deb) the Debian package: its
# control data, its contents and its staged programs.
#
#   check-package.sh SOURCE_DIR BUILD_DIR      exit 77: the package part skipped
set -eu
source=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# ---- install and uninstall
root="$tmp/root"
mkdir -p "$root/opt/pv/bin"
echo mine > "$root/opt/pv/bin/other"
DESTDIR="$root" cmake --install "$build" --prefix /opt/pv >/dev/null
for file in bin/palvern bin/pvinstal bin/winhelp share/palvern/PALVERN.INI share/palvern/WIN.INI \
            share/palvern/PALVERN.HLP share/palvern/PVNOTES.WRI share/man/man1/palvern.1 share/man/man1/pvinstal.1 \
            share/man/man1/winhelp.1; do
    [ -s "$root/opt/pv/$file" ] || fail "make install did not install $file"
done
# The share directory is a distribution directory: its PALVERN.EXE is the installed program.
[ "$("$root/opt/pv/share/palvern/PALVERN.EXE" --version)" = "$("$root/opt/pv/bin/palvern" --version)" ] \
    || fail "share/palvern/PALVERN.EXE does not run the installed palvern"
grep -qx "f /opt/pv/bin/palvern" "$root/opt/pv/share/palvern/install-manifest.txt" \
    || fail "the manifest does not list bin/palvern without DESTDIR"
cmake -DMANIFEST="$root/opt/pv/share/palvern/install-manifest.txt" -DDESTDIR="$root" \
    -P "$source/scripts/uninstall.cmake" >/dev/null
left=$(cd "$root" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./opt ./opt/pv ./opt/pv/bin ./opt/pv/bin/other " ] \
    || fail "make uninstall left or removed other things than it installed: $left"

# Into an empty DESTDIR, uninstall leaves it empty.
empty="$tmp/empty"
mkdir "$empty"
DESTDIR="$empty" cmake --install "$build" --prefix /usr/local >/dev/null
cmake -DMANIFEST="$empty/usr/local/share/palvern/install-manifest.txt" -DDESTDIR="$empty" \
    -P "$source/scripts/uninstall.cmake" >/dev/null
[ -z "$(ls -A "$empty")" ] || fail "make uninstall left $(cd "$empty" && find . -mindepth 1 | tr '\n' ' ')"

# A manifest line outside what was installed is refused, and nothing removed.
mkdir -p "$tmp/bad/share/palvern"
echo kept > "$tmp/kept"
printf 'f /../kept\n' > "$tmp/bad/share/palvern/install-manifest.txt"
if cmake -DMANIFEST="$tmp/bad/share/palvern/install-manifest.txt" -DDESTDIR="$tmp/bad" \
    -P "$source/scripts/uninstall.cmake" >/dev/null 2>&1; then
    fail "make uninstall took a manifest line with .."
fi
[ -f "$tmp/kept" ] || fail "a refused manifest removed a file"

# ---- the Debian package
if [ "$(id -u)" != 0 ]; then echo "SKIP: the Debian package is checked as root only"; exit 77; fi
command -v dpkg-deb >/dev/null || { echo "SKIP: no dpkg-deb"; exit 77; }
deb=$("$source/scripts/make-deb.sh" "$build" "$tmp")
info=$(dpkg-deb --info "$deb")
echo "$info" | grep -q "^ Package: palvern$" || fail "no package name in: $info"
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
echo "$depends" | grep -q -- "-dev" && fail "a build package in Depends: $depends"
echo "$info" | grep -q "^ Recommends: tmux$" || fail "tmux not recommended: $info"
contents=$(dpkg-deb --contents "$deb")
for file in ./usr/bin/palvern ./usr/bin/pvinstal ./usr/bin/winhelp ./usr/share/palvern/PALVERN.HLP \
            ./usr/share/man/man1/palvern.1.gz ./usr/share/man/man1/pvinstal.1.gz ./usr/share/man/man1/winhelp.1.gz \
            ./usr/share/doc/palvern/copyright; do
    echo "$contents" | grep -q " $file\( \|$\)" || fail "$file is not in the package"
done
echo "$contents" | grep -q "install-manifest" && fail "the package holds make install's manifest"
# Depends names the packages of the libraries the programs need, and no others.
dpkg-deb -x "$deb" "$tmp/x"
needed=""
# need LIBRARY WHO: the package that holds LIBRARY is in Depends; noted as needed.
need() {
    owner=$(dpkg -S "$1" 2>/dev/null || dpkg -S "$(realpath "$1")" 2>/dev/null || dpkg -S "/usr$1" 2>/dev/null || true)
    owner=${owner%%:*}
    [ -n "$owner" ] || fail "no package holds $1"
    echo ", $depends," | grep -q ", $owner," || fail "$2 $(basename "$1") of $owner, not in Depends: $depends"
    needed="$needed $owner"
}
for program in palvern pvinstal winhelp; do
    for library in $(ldd "$tmp/x/usr/bin/$program" | awk '$3 ~ /^\// { print $3 }'); do
        soname=$(basename "$library")
        readelf -d "$tmp/x/usr/bin/$program" | grep -q "NEEDED.*\[$soname\]" || continue
        need "$library" "$program needs"
    done
done
# The printer driver opens its libraries when a printer is first used
# (platform/printer/print_libraries.cpp): they are needed as much as the
# linked ones, and the program must still name each of them.
for soname in libcairo.so.2 libfontconfig.so.1 libcups.so.2; do
    grep -qa "$soname" "$tmp/x/usr/bin/palvern" || fail "palvern no longer opens $soname: update this list"
    library=$(ldconfig -p | awk -v s="$soname" '$1 == s && $NF ~ /^\// { print $NF; exit }')
    [ -n "$library" ] || fail "$soname is not installed"
    need "$library" "the printer opens"
done
for package in $(echo "$depends" | tr -d ','); do
    echo " $needed " | grep -q " $package " || fail "Depends names $package, which no program needs"
done
version=$("$tmp/x/usr/bin/palvern" --version)
[ "$version" = "palvern $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] \
    || fail "the packaged palvern says: $version"
echo "package: $(basename "$deb") ($depends)"
