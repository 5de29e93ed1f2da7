#!/bin/sh
# make install and make uninstall into a temporary DESTDIR beside a file that
# was there before; the modes they give whatever the umask, and an uninstall
# that removes only what is still as it was installed; then (as root, with
# dpkg-deb) the Debian package: its control data, its contents, its modes and
# its staged programs.
#
#   check-package.sh SOURCE_DIR BUILD_DIR      exit 77: the package part skipped
set -eu
source=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The Makefile's own recipes on the build that is there, without building.
run_make() { env -u MAKEFLAGS -u MAKELEVEL make -s -C "$source" -o build BUILD="$build" "$@"; }
# The entries under DIR whose mode is not the one they are given: 0755 for
# directories and programs, 0644 for every other file. Links have none.
wrong_modes() {
    (cd "$1" && find . -mindepth 1 \( -type d ! -perm 0755 -o -type f -path "*/bin/*" ! -perm 0755 \
        -o -type f ! -path "*/bin/*" ! -perm 0644 -o ! -type d ! -type f ! -type l \) -printf '%m %p\n')
}
listing() { (cd "$1" && find . -mindepth 1 | sort | tr '\n' ' '); }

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
size=$(stat -c %s "$root/opt/pv/bin/palvern")
sum=$(sha256sum < "$root/opt/pv/bin/palvern" | cut -d' ' -f1)
grep -qx "f $size $sum /opt/pv/bin/palvern" "$root/opt/pv/share/palvern/install-manifest.txt" \
    || fail "the manifest does not list bin/palvern without DESTDIR, with its size and checksum"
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

# A manifest line outside the prefix, or in the form without a checksum, is
# refused, and nothing removed.
bad="$tmp/bad"
mkdir -p "$bad/opt/pv/share/palvern"
echo kept > "$bad/kept"
kept="$(stat -c %s "$bad/kept") $(sha256sum < "$bad/kept" | cut -d' ' -f1)"
for line in "f $kept /kept" "f $kept /opt/pv/../kept" "f $kept /opt/pv/./../../kept" "d /kept" "f /opt/pv/kept"; do
    printf '%s\n' "$line" > "$bad/opt/pv/share/palvern/install-manifest.txt"
    if run_make uninstall DESTDIR="$bad" PREFIX=/opt/pv >/dev/null 2>&1; then
        fail "make uninstall took the manifest line: $line"
    fi
    [ -f "$bad/kept" ] || fail "a refused manifest removed a file: $line"
done

# With umask 000, make install still gives each directory and file its mode,
# the manifest's included.
staged="$tmp/staged"
(umask 000 && run_make install DESTDIR="$staged" PREFIX=/opt/pv >/dev/null)
wrong=$(wrong_modes "$staged")
[ -z "$wrong" ] || fail "make install under umask 000 gave these modes: $wrong"

# A manifest others may write, or (seen by root) another user's, is refused
# whole.
manifest="$staged/opt/pv/share/palvern/install-manifest.txt"
before=$(listing "$staged")
for change in "chmod 0666" "chmod 0646" "chown 65534"; do
    [ "$change" != "chown 65534" ] || [ "$(id -u)" = 0 ] || continue
    $change "$manifest"
    if run_make uninstall DESTDIR="$staged" PREFIX=/opt/pv >/dev/null 2>&1; then
        fail "make uninstall took a manifest after $change"
    fi
    [ "$(listing "$staged")" = "$before" ] || fail "a manifest after $change removed: $(listing "$staged")"
    chmod 0644 "$manifest"
    chown "$(id -u)" "$manifest"
done

# A file changed after the installation, and one the manifest was made to
# name that the installation did not put there, are kept; the rest goes.
echo "; my own" >> "$staged/opt/pv/share/palvern/PALVERN.INI"
echo mine > "$staged/opt/pv/share/palvern/NOTES.TXT"
echo "f $(stat -c %s "$staged/opt/pv/share/palvern/NOTES.TXT") $(printf '%064d' 0) /opt/pv/share/palvern/NOTES.TXT" \
    >> "$manifest"
run_make uninstall DESTDIR="$staged" PREFIX=/opt/pv >/dev/null || fail "make uninstall failed"
[ "$(listing "$staged")" = "./opt ./opt/pv ./opt/pv/share ./opt/pv/share/palvern \
./opt/pv/share/palvern/NOTES.TXT ./opt/pv/share/palvern/PALVERN.INI " ] \
    || fail "make uninstall removed other things than it installed unchanged: $(listing "$staged")"

# ---- the Debian package
if [ "$(id -u)" != 0 ]; then echo "SKIP: the Debian package is checked as root only"; exit 77; fi
command -v dpkg-deb >/dev/null || { echo "SKIP: no dpkg-deb"; exit 77; }
deb=$(umask 000 && "$source/scripts/make-deb.sh" "$build" "$tmp")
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
# Built under umask 000, the package still gives its entries their modes.
echo "$contents" | awk '$1 !~ /^(drwxr-xr-x|lrwxrwxrwx)$/ && !($1 == "-rwxr-xr-x" && $6 ~ /^\.\/usr\/bin\//) \
    && !($1 == "-rw-r--r--" && $6 !~ /^\.\/usr\/bin\//) { bad = bad " " $1 " " $6 } END { if (bad) { print bad; exit 1 } }' \
    || fail "the package built under umask 000 has these modes"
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
