#!/bin/sh
# Builds the Debian package of a built tree: installs it under /usr into a
# staging root, adds DEBIAN/control, and packs that with dpkg-deb.
#
#   make-deb.sh BUILD_DIR OUT_DIR     prints the package's path
set -eu
# The package takes the modes of the staging root; each entry is given its
# own, and the umask keeps the rest from following the caller's.
umask 022
build=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
stage="$out/palvern-deb-root"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null
# dpkg keeps the list of the package's files; make uninstall's manifest has
# no place in it.
rm "$stage/usr/share/palvern/install-manifest.txt"
gzip -9n "$stage"/usr/share/man/man1/*.1
# Every Debian package says who holds the copyright of what it installs.
install -d -m 0755 "$stage/usr/share/doc/palvern"
install -m 0644 "$(dirname "$0")/../packaging/copyright" "$stage/usr/share/doc/palvern/copyright"
# The packages of the libraries the programs link with (terminfo, not the
# rest of ncurses: the screen is written by the front-end itself) and of
# those the printer driver opens when it is first used; the package check
# compares this with what the programs need. tmux, which opens
# the programs Palvern starts in windows of their own, is recommended.
depends="libc6, libgcc-s1, libstdc++6, libtinfo6, libcairo2, libcups2, libfontconfig1"
size=$(du -sk "$stage/usr" | cut -f1)
install -d -m 0755 "$stage/DEBIAN"
cat > "$stage/DEBIAN/control" <<CONTROL
Package: palvern
Version: $version
Architecture: $arch
Maintainer: Palvern maintainers <palvern@localhost>
Installed-Size: $size
Depends: $depends
Recommends: tmux
Section: utils
Priority: optional
Description: menu shell and file manager for the terminal
 Palvern shows user-defined pull-down menus and twelve function-key
 commands, a file list with tagging, copy, move, delete and shred, a
 command line with history, search, printing and a clock with alarms.
 It comes with PVINSTAL, its installer, and a help viewer.
CONTROL
chmod 0644 "$stage/DEBIAN/control"
package="$out/palvern_${version}_${arch}.deb"
dpkg-deb --root-owner-group --build "$stage" "$package" >/dev/null
echo "$package"
