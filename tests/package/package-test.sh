#!/usr/bin/env bash
# bash tests/package/package-test.sh [BUILD_DIR]
# Builds the Debian package from BUILD_DIR (default build/), unpacks it into
# a scratch root and checks what it holds and depends on. As root it then
# runs the unpacked programs as the user nobody (HOME and the XDG folders in
# a scratch home of nobody's) under Xvfb: a search started from the command
# line, a quit by SIGTERM, a second start; the log, the keyword history and
# the settings must be in the user's folders and nothing beside the
# programs. Without root the run is skipped with a message.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
fail() { echo "package test: FAIL: $*" >&2; exit 1; }
note() { echo "package test: $*"; }

scratch=$(mktemp -d /tmp/morfind-package.XXXXXX)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
chmod 755 "$scratch"

(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
version=$(sed -n 's/^#define MORFIND_VERSION "\(.*\)"$/\1/p' "$build/generated/morfindversion.h")
deb="$build/morfind_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb"
note "built $(basename "$deb")"

# What the package asks for: the libraries found by dpkg-shlibdeps and the
# data packages named by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt5core5a libqt5gui5 libqt5widgets5 fonts-ipafont-gothic qttranslations5-l10n cmigemo-common; do
  grep -q "\b$p\b" <<<"$depends" || fail "Depends lacks $p: $depends"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/morfind usr/bin/morfind-grep usr/lib/morfind/morfind usr/lib/morfind/morfind-grep \
         usr/lib/morfind/morfind.ini usr/lib/morfind/list/c.lst usr/lib/morfind/doc/morfind/index.html \
         usr/share/applications/morfind.desktop usr/share/icons/hicolor/32x32/apps/morfind.png \
         usr/share/icons/hicolor/64x64/apps/morfind.png; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
[ ! -e "$root/usr/lib/morfind/portable" ] || fail "the package has the portable marker"
out=$(desktop-file-validate "$root/usr/share/applications/morfind.desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"

if [ "$(id -u)" -ne 0 ]; then
  note "SKIPPED the run as nobody: it needs root (setpriv); the package itself was checked"
  exit 0
fi

home="$scratch/home"
tree="$scratch/tree"
mkdir -p "$home" "$tree/sub"
printf 'first needle here\n' >"$tree/a.txt"
printf 'x\nsecond haystack\n' >"$tree/sub/b.txt"
chown -R nobody "$home"
config="$home/.config/morfind"
data="$home/.local/share/morfind"
listing_before=$(cd "$root" && find . | sort)

# One display for both starts; -displayfd picks a free number.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
display=":$(cat "$scratch/display")"

as_nobody() {
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- \
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    DISPLAY="$display" LANG=C.UTF-8 "$@"
}

# Starts the window program with the arguments, waits until the standing log
# holds the text, then quits it as a logout does and waits for its end.
run_window() {
  local text=$1; shift
  as_nobody "$root/usr/bin/morfind" "$@" >>"$scratch/morfind.out" 2>&1 &
  app_pid=$!
  for _ in $(seq 300); do
    grep -qs -- "$text" "$data/morfind.log" && break
    kill -0 "$app_pid" 2>/dev/null || fail "morfind ended early: $(cat "$scratch/morfind.out")"
    sleep 0.1
  done
  grep -qs -- "$text" "$data/morfind.log" || fail "no log with '$text' in $data: $(cat "$scratch/morfind.out")"
  kill -TERM "$app_pid"
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "morfind did not quit on SIGTERM"
  wait "$app_pid" || fail "morfind exited with $? after SIGTERM: $(cat "$scratch/morfind.out")"
  app_pid=""
}

run_window "first needle here" "$tree" needle
[ -f "$config/morfind.ini" ] || fail "no settings in $config"
grep -q '^c=' "$config/morfind.ini" || fail "the installed defaults were not copied: $(cat "$config/morfind.ini")"
grep -q 'tabcolm' "$config/morfind.ini" || fail "the settings were not written on the way out"
[ -f "$config/input_追加する検索パス.help" ] || fail "the help file was not copied"
grep -q 'needle' "$config/keywordhistory.ini" || fail "no keyword history in $config"
grep -q 'needle' "$config/morfindpara.ini" || fail "no hand-off file in $config"
[ "$(ls "$data/morfindlog" | wc -l)" -eq 1 ] || fail "expected one history log in $data/morfindlog"

# The second start reads what the first wrote: its history holds both words.
run_window "second haystack" "$tree" haystack
grep -q 'needle' "$config/keywordhistory.ini" || fail "the second start lost the first keyword"
grep -q 'haystack' "$config/keywordhistory.ini" || fail "the second start wrote no history"
[ "$(ls "$data/morfindlog" | wc -l)" -eq 2 ] || fail "expected two history logs in $data/morfindlog"
[ "$(stat -c %U "$config/morfind.ini")" = nobody ] || fail "the settings are not the user's"

# morfind-grep from the package: the same folders, the same search.
as_nobody "$root/usr/bin/morfind-grep" --help | grep -q "settings  $config/" \
  || fail "morfind-grep names other folders: $(as_nobody "$root/usr/bin/morfind-grep" --help | tail -3)"
hits=$(as_nobody "$root/usr/bin/morfind-grep" needle "$tree") || fail "morfind-grep found nothing"
[ "$hits" = "::$tree/a.txt
      1:    7:first needle here" ] || fail "morfind-grep printed: $hits"

[ "$(cd "$root" && find . | sort)" = "$listing_before" ] || fail "a program wrote beside itself"
note "installed copy run as nobody: log, history and settings in $home; nothing written under /usr"
