#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it: its control fields, exactly the files it
# should hold, a stripped program, the validators of the menu entry and the metadata, lintian,
# and the unpacked program started from its menu entry under Xvfb. With CI=true, as root on a
# machine made for the run, it also installs the package with apt-get, starts the installed
# program from the menu entry, purges the package and checks that nothing of it is left.
# Elsewhere nothing is installed.
#   test_package.sh BUILD_DIR SOURCE_DIR VERSION WITH_CLI(0|1)
set -euo pipefail

build=$1 source=$2 version=$3 with_cli=$4
export PYTHONDONTWRITEBYTECODE=1  # the helpers import each other; keep the source tree clean
here=$(cd "$(dirname "$0")" && pwd)
out=$build/package
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out.log" 2>&1 || { cat "$out.log"; exit 1; }
debs=("$out"/tarvex_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: expected one tarvex_*.deb in $out"; exit 1; }
deb=${debs[0]}
echo "built $deb"

# Control fields: dependencies come from dpkg-shlibdeps plus what no binary links.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tarvex ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version is $(field Version), want $version-1"
[ "$(basename "$deb")" = "tarvex_${version}-1_$(dpkg --print-architecture).deb" ] || fail "file name $(basename "$deb")"
depends=$(field Depends)
for dep in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libssl3 qt6-qpa-plugins fonts-noto-cjk qt6-translations-l10n \
           hicolor-icon-theme; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

# Exactly these files, nothing a test or another build left behind.
expected=(
  ./usr/bin/tarvex
  ./usr/lib/tarvex/tarvex
  ./usr/lib/tarvex/Lang/CHS.lang ./usr/lib/tarvex/Lang/CHT.lang
  ./usr/lib/tarvex/Lang/ENG.lang ./usr/lib/tarvex/Lang/JAP.lang
  ./usr/share/applications/org.tarvex.Tarvex.desktop
  ./usr/share/metainfo/org.tarvex.Tarvex.metainfo.xml
  ./usr/share/mime/packages/org.tarvex.Tarvex.xml
  ./usr/share/icons/hicolor/scalable/apps/org.tarvex.Tarvex.svg
  ./usr/share/man/man1/tarvex.1.gz
  ./usr/share/doc/tarvex/copyright ./usr/share/doc/tarvex/changelog.Debian.gz
  ./usr/share/lintian/overrides/tarvex
)
for size in 16 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/org.tarvex.Tarvex.png")
done
if [ "$with_cli" = 1 ]; then
  expected+=(./usr/bin/tarvex-cli ./usr/share/man/man1/tarvex-cli.1.gz ./usr/share/bash-completion/completions/tarvex-cli)
fi
listing=$(dpkg-deb -c "$deb")
got=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$got" != "$want" ]; then
  fail "the package's files differ from the expected list:"
  diff <(echo "$want") <(echo "$got") || true
fi
grep -q ' ./usr/bin/tarvex -> ../lib/tarvex/tarvex$' <<<"$listing" || fail "bin/tarvex is no link to ../lib/tarvex/tarvex"
awk '$2 != "root/root" {bad=1} END {exit bad}' <<<"$listing" || fail "files not owned by root"

root=$(mktemp -d "${TMPDIR:-/tmp}/tarvex-deb-XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
exes=("$root/usr/lib/tarvex/tarvex")
[ "$with_cli" = 1 ] && exes+=("$root/usr/bin/tarvex-cli")
for exe in "${exes[@]}"; do
  grep -Eq '\.(symtab|debug_info)' <<<"$(readelf -S "$exe")" && fail "$exe is not stripped"
done

desktop-file-validate "$root/usr/share/applications/org.tarvex.Tarvex.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.tarvex.Tarvex.metainfo.xml" || fail "appstreamcli validate"
/usr/bin/python3 "$here/check_contents.py" "$root" "$source" "$version" || fail "the package's contents"

# Everything counts, down to the informational and pedantic notes (the hardening ones among
# them); the one accepted warning is overridden inside the package.
lintian_out=$(lintian --allow-root -I --pedantic "$deb" 2>&1) || { echo "$lintian_out"; fail "lintian did not run"; }
if grep -E '^[EWIPX]: ' <<<"$lintian_out"; then
  fail "lintian"
fi
# The two manual pages name each other.
for pair in "tarvex:tarvex-cli" "tarvex-cli:tarvex"; do
  page=${pair%%:*} other=${pair##*:}
  zcat "$root/usr/share/man/man1/$page.1.gz" | sed -n '/^\.SH SEE ALSO/,/^\.SH/p' | grep -Eq "^\.BR $other \(1\)" ||
    fail "$page(1) does not name $other(1) in SEE ALSO"
done
# The menu entry's search words and the description come in every interface language.
for lang in zh_CN zh_TW ja; do
  grep -q "^Keywords\[$lang\]=" "$root/usr/share/applications/org.tarvex.Tarvex.desktop" ||
    fail "no Keywords[$lang] in the menu entry"
  [ "$(grep -c "<p xml:lang=\"$lang\">" "$root/usr/share/metainfo/org.tarvex.Tarvex.metainfo.xml")" -ge 2 ] ||
    fail "the description has no $lang paragraphs"
done

# The unpacked program, started as its menu entry says, with the bin folder on PATH.
PATH="$root/usr/bin:$PATH" /usr/bin/python3 "$here/start_from_desktop_entry.py" \
  "$root/usr/share/applications/org.tarvex.Tarvex.desktop" || fail "the unpacked program from its menu entry"

if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
  # A leftover from an earlier run would hide what this installation adds.
  if dpkg-query -W -f='${Status}' tarvex 2>/dev/null | grep -Eq 'installed|config-files'; then
    apt-get purge -y -q tarvex
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
  listed=$(dpkg -L tarvex)
  PATH=/usr/bin:/bin /usr/bin/python3 "$here/start_from_desktop_entry.py" \
    /usr/share/applications/org.tarvex.Tarvex.desktop || fail "the installed program from its menu entry"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tarvex
  status=$(dpkg-query -W -f='${Status}' tarvex 2>/dev/null || true)
  [ -z "$status" ] || [ "$status" = "unknown ok not-installed" ] || fail "after the purge tarvex is: $status"
  while read -r path; do
    [ -d "$path" ] && [ ! -L "$path" ] && continue
    [ -e "$path" ] || [ -L "$path" ] && fail "left after the purge: $path"
  done <<<"$listed"
  for dir in /usr/lib/tarvex /usr/share/doc/tarvex; do
    [ -e "$dir" ] && fail "left after the purge: $dir"
  done
  echo "installed, started from the menu entry and purged"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo PASS
