#!/usr/bin/env bash
# Builds the Debian package: a release build of the window and the `briefing` tool into
# build-release/ (or $BUILD_DIR) and briefing-generator_<VERSION>_<arch>.deb beside it, with its
# dependencies read off the binaries by dpkg-shlibdeps.
#   scripts/package.sh            build the package
#   scripts/package.sh --check    build it, then prove it on a fresh Debian root (needs root):
#                                 install it there with apt, compare `briefing make` of an XLSX,
#                                 an ODS and a CSV with the build tree's results, start the
#                                 window (offscreen, then on a virtual X server) and run ldd.
# Environment: BUILD_DIR, SUITE (default: this system's codename, else bookworm), MIRROR (a
# mirror URI or sources file for the fresh root; default: this system's Debian sources).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"
version="$(head -n1 "$root/VERSION")"
check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: scripts/package.sh [--check]" >&2; exit 2 ;;
esac
started=$(date +%s)

install_missing() {  # PACKAGE...: installs those not installed yet
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  local sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
}

"$root/scripts/deps.sh"
# dpkg-shlibdeps (dpkg-dev) and file are what CPack computes the dependencies with.
install_missing dpkg-dev file

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBRIEFING_BUILD_APP=ON -DBRIEFING_BUILD_TESTS=OFF -DBRIEFING_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/briefing-generator_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/briefing-generator_"$version"_*.deb)
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb --field "$deb" Depends | sed 's/^/depends: /'
# Entries are inflated with ISA-L where the build found it: dpkg-shlibdeps reads libisal2 off the
# binaries then, and a package without it would not start on a machine that lacks it.
if objdump -p "$build/app/briefing" | grep -q 'NEEDED *libisal' && ! dpkg-deb --field "$deb" Depends | grep -q libisal; then
  echo "error: the tool links ISA-L but the package does not depend on it" >&2
  exit 1
fi
# The desktop entry offers the window for spreadsheets ("Open with", a drop on the launcher).
entry=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/nl.plimo.briefing-generator.desktop)
grep -q '^Exec=briefing-generator %F$' <<<"$entry" || { echo "error: the desktop entry's Exec takes no files" >&2; exit 1; }
for type in application/vnd.openxmlformats-officedocument.spreadsheetml.sheet \
            application/vnd.oasis.opendocument.spreadsheet text/csv; do
  grep -q "^MimeType=.*$type;" <<<"$entry" || { echo "error: the desktop entry does not declare $type" >&2; exit 1; }
done
echo "desktop entry: $(grep '^MimeType=' <<<"$entry")"
((check)) || exit 0

# --- the check on a fresh Debian root ---------------------------------------------------------
if [ "$(id -u)" -ne 0 ]; then
  echo "error: --check makes a Debian root and enters it with chroot: run it as root" >&2
  exit 2
fi
install_missing mmdebstrap python3
suite="${SUITE:-$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")}"
suite="${suite:-bookworm}"
mirrors=()
if [ -n "${MIRROR:-}" ]; then
  mirrors=("$MIRROR")
else
  # The same Debian archive this machine installs from (a fresh root must not need more).
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -Eq '^[[:space:]]*(deb|URIs:)[[:space:]].*debian' "$f" && mirrors+=("$f")
  done
fi
((${#mirrors[@]})) || { echo "error: no Debian sources found in /etc/apt; set MIRROR" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/var/tmp}/briefing-check.XXXXXX")
cleanup() {
  set +e
  # Whatever is still mounted below the root (a hook that was interrupted) goes first.
  findmnt -rn -o TARGET | grep -F "$work/" | sort -r | while read -r mount; do umount -l "$mount"; done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

# The build tree's results, to compare the installed programs with: one folder per input,
# since two of the fixtures would write the same briefing name.
fixtures="$root/pkg_spreadsheet/tests/fixtures"
mkdir -p "$work/check/expected" "$work/check/inputs" "$work/check/result"
cp "$fixtures/xlsx/libreoffice_briefing.xlsx" "$fixtures/ods/briefing_libreoffice.ods" \
  "$fixtures/xlsx/libreoffice_briefing.csv" "$work/check/inputs/"
for input in "$work"/check/inputs/*; do
  out="$work/check/expected/$(basename "$input")"
  mkdir -p "$out/home/Documents" "$out/home/Downloads" "$out/in"
  cp "$input" "$out/in/"
  set +e
  HOME="$out/home" "$build/app/briefing" make "$out/in/$(basename "$input")" >"$out/stdout" 2>/dev/null
  echo $? >"$out/status"
  set -e
  rm "$out/in/$(basename "$input")"
  rm -rf "$out/home"
done
cp "$deb" "$work/check/"
cat >"$work/check/inside.sh" <<'INSIDE'
#!/bin/bash
# Runs inside the fresh root: installs the package as a user would and uses what it installed.
set -euo pipefail
fail() { echo "check failed: $*" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
apt-get install -y -q /check/briefing-generator_*.deb >/check/result/apt.log 2>&1 \
  || { cat /check/result/apt.log >&2; fail "apt could not install the package"; }
echo "installed: $(dpkg-query -W -f='${Package} ${Version}, ${Installed-Size} KiB' briefing-generator)"

# The installed desktop entry takes spreadsheets, and the desktop's registry knows it.
desktop=/usr/share/applications/nl.plimo.briefing-generator.desktop
grep -q '^Exec=briefing-generator %F$' "$desktop" || fail "the desktop entry's Exec takes no files"
for type in application/vnd.openxmlformats-officedocument.spreadsheetml.sheet \
            application/vnd.oasis.opendocument.spreadsheet text/csv; do
  grep -q "^MimeType=.*$type;" "$desktop" || fail "the desktop entry does not declare $type"
done
echo "desktop entry: $(grep '^MimeType=' "$desktop")"

# No library missing, for the programs and for the platform plugin a desktop uses.
for binary in /usr/bin/briefing /usr/bin/briefing-generator \
              /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so; do
  ldd "$binary" >/check/result/ldd.txt 2>&1 || { cat /check/result/ldd.txt >&2; fail "ldd $binary"; }
  if grep -q "not found" /check/result/ldd.txt; then
    grep "not found" /check/result/ldd.txt >&2
    fail "$binary misses a library"
  fi
  echo "ldd $binary: $(wc -l </check/result/ldd.txt) libraries, none missing"
done

# The same briefings as the build tree's.
for input in /check/inputs/*; do
  name=$(basename "$input")
  out=/tmp/convert/$name
  mkdir -p "$out/home/Documents" "$out/home/Downloads" "$out/in"
  cp "$input" "$out/in/"
  set +e
  HOME="$out/home" briefing make "$out/in/$name" >"$out/stdout" 2>"$out/stderr"
  echo $? >"$out/status"
  set -e
  rm "$out/in/$name"
  rm -rf "$out/home"
  diff -r /check/expected/"$name" "$out" -x stderr >&2 || fail "briefing make $name differs from the build tree's"
  echo "briefing make $name: $(cat "$out/stdout"), same briefing as the build tree's"
done

# The window, offscreen: still running after five seconds and nothing printed.
mkdir -p -m 0700 /tmp/runtime
export XDG_RUNTIME_DIR=/tmp/runtime
set +e
QT_QPA_PLATFORM=offscreen timeout 5 briefing-generator >/check/result/offscreen.out 2>&1
status=$?
set -e
[ "$status" -eq 124 ] || { cat /check/result/offscreen.out >&2; fail "the window ended with status $status offscreen"; }
# Qt's offscreen platform itself says once that it cannot pass size hints on; nothing else may show.
grep -v '^This plugin does not support propagateSizeHints()$' /check/result/offscreen.out >/check/result/offscreen.rest || true
[ ! -s /check/result/offscreen.rest ] || { cat /check/result/offscreen.rest >&2; fail "the window printed messages offscreen"; }
echo "window offscreen: still running after 5 s, printed nothing of its own"

# The window on a virtual X server, as a desktop shows it: its title and a picture of it.
# The tools come in only now, after the package's own dependencies were proven above.
apt-get install -y -q --no-install-recommends xvfb x11-utils x11-apps >>/check/result/apt.log 2>&1 \
  || { tail -20 /check/result/apt.log >&2; fail "could not install the virtual X server"; }
Xvfb :71 -screen 0 1024x768x24 -nolisten tcp >/check/result/xvfb.log 2>&1 &
xvfb=$!
export DISPLAY=:71
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.2; done
briefing-generator >/check/result/x11.out 2>&1 &
window=$!
shown=0
for _ in $(seq 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Plimo - briefing generator"'; then shown=1; break; fi
  kill -0 "$window" 2>/dev/null || break
  sleep 0.2
done
sleep 1  # let it paint
xwd -root -silent >/check/result/window.xwd
kill "$window" 2>/dev/null || true
wait "$window" 2>/dev/null || true
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
((shown)) || { cat /check/result/x11.out >&2; fail "no window titled 'Plimo - briefing generator' on the X server"; }
[ ! -s /check/result/x11.out ] || { cat /check/result/x11.out >&2; fail "the window printed messages on the X server"; }
echo "window on X: 'Plimo - briefing generator' shown, printed nothing"
INSIDE
chmod +x "$work/check/inside.sh"

echo "fresh $suite root from: ${mirrors[*]}"
status=0
# mmdebstrap mounts /dev, /proc and /sys for the hooks and takes them down again.
mmdebstrap --variant=apt --quiet "$suite" "$work/root" "${mirrors[@]}" \
  --customize-hook="copy-in $work/check /" \
  --customize-hook='chroot "$1" /check/inside.sh' \
  --customize-hook="copy-out /check/result $work" || status=$?
if ((status == 0)); then
  # The picture must show the window's pink (the app bar is C2185B, buttons E91E63 or C2185B).
  python3 - "$work/result/window.xwd" "$build/check-window.png" <<'PY' || status=$?
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", data[:100])
size, width, height, bpp, line = header[0], header[4], header[5], header[11], header[12]
colours = header[19]
pixels = data[size + colours * 12:]
if bpp not in (24, 32):
    sys.exit(f"window picture: {bpp} bits per pixel, expected 24 or 32")
step = bpp // 8
rows, pink = [], 0
for y in range(height):
    row = bytearray(b"\0")
    for x in range(width):
        b, g, r = pixels[y * line + step * x: y * line + step * x + 3]
        pink += (r, g, b) in ((0xE9, 0x1E, 0x63), (0xC2, 0x18, 0x5B), (0xAD, 0x14, 0x57))
        row += bytes((r, g, b))
    rows.append(bytes(row))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
with open(sys.argv[2], "wb") as png:
    png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
              + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))
if pink < 5000:
    sys.exit(f"window picture: only {pink} pixels of the theme's pink; the window did not paint")
print(f"window picture: {pink} pink pixels, saved as {sys.argv[2]}")
PY
fi
echo "check: $(( $(date +%s) - started )) s in all"
if ((status != 0)); then
  echo "check FAILED" >&2
  exit 1
fi
echo "check passed"
