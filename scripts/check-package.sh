#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks it as a user would
# meet it: its metadata, its file list (packaging/package-files.txt), and the
# bundled examples run with the programs it installs into a scratch root. Short chains keep it to a few seconds.
# usage: scripts/check-package.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
source_dir=$PWD

rm -f "$build"/repgibbs_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(echo "$build"/repgibbs_*.deb)
fail() { echo "check-package: $deb: $*" >&2; exit 1; }

for field in Package Version Maintainer Description Depends; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field in the control file"
done
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)" = "$version" ] ||
  fail "version $version is not the first entry of packaging/debian/changelog"
[ "$(dpkg-deb -f "$deb" Recommends)" = bash-completion ] || fail "does not recommend bash-completion"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6; do
  [[ $depends == *"$library "* ]] || fail "Depends '$depends' lacks $library (dpkg-shlibdeps)"
done

# lintian, where installed (scripts/setup.sh --for-tests): no error, no warning.
# Nor the notes on hardening and stripping that lintian gives as information.
if command -v lintian >/dev/null; then
  lintian -I --fail-on error,warning "$deb" >"$build/lintian.log" 2>&1 || { cat "$build/lintian.log"; fail "lintian"; }
  ! grep -E 'hardening-|unneeded-section|unstripped' "$build/lintian.log" || fail "lintian: not hardened or stripped"
else
  echo "check-package: lintian is not installed, so not run (scripts/setup.sh --for-tests installs it)"
fi

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort >"$build/package-files.txt"
if ! diff -u packaging/package-files.txt "$build/package-files.txt"; then
  fail "file list differs from packaging/package-files.txt (- expected, + packaged)"
fi

# dpkg -i into an empty scratch root: it unpacks and configures the package
# as on a clean system. The root holds no libraries, so its Depends are
# waived there; the programs run with the host's.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/var/lib/dpkg/{info,updates,triggers}
touch "$root"/var/lib/dpkg/{status,available}
dpkg --root="$root" --force-not-root --force-depends --force-bad-path --log=/dev/null -i "$deb" >"$build/dpkg.log" 2>&1 ||
  { cat "$build/dpkg.log"; fail "dpkg -i into a scratch root failed"; }
dpkg --root="$root" -s repgibbs | grep -qx 'Status: install ok installed' || fail "not installed in the scratch root"
bin=$root/usr/bin
examples=$root/usr/share/repgibbs/examples
for program in repgibbs repgibbs-summary repgibbs-prep repgibbs-simulate; do
  [ "$("$bin/$program" --version)" = "$program ${version%-*}" ] || fail "$program --version"
  # Stripped, without the compilers' notes, and hardened: relocations
  # read-only after start, checked buffer functions.
  elf=$(readelf -SWdl --dyn-syms "$bin/$program")
  grep -qE '\.symtab|\.comment' <<<"$elf" && fail "$program is not stripped of .symtab and .comment"
  grep -q 'BIND_NOW' <<<"$elf" || fail "$program is not linked with -z now"
  grep -q 'GNU_RELRO' <<<"$elf" || fail "$program is not linked with -z relro"
  grep -q '__stack_chk_fail' <<<"$elf" || fail "$program is not built with the stack protector"
  grep -qE '__[a-z]+printf_chk' <<<"$elf" || fail "$program has no checked (fortified) calls"
  gzip -t "$root/usr/share/man/man1/$program.1.gz" || fail "man page of $program"
  bash -c "source '$root/usr/share/bash-completion/completions/$program' && complete -p $program" >/dev/null ||
    fail "bash completion of $program"
done

for script in submit.sh combine.sh chains.sbatch; do
  [ -x "$examples/cluster/$script" ] || fail "examples/cluster/$script is not executable"
done

# The simulated example, with a chain of 2000 sweeps instead of the default.
cp -r "$examples/simulated" "$root/simulated"
cd "$root/simulated"
{ grep -v '^$' answers.txt | head -n -1; printf '1\n2000\n500\n10\n\n'; } >short_answers.txt
"$bin/repgibbs" --recommended <short_answers.txt >console.txt || fail "repgibbs on the simulated example"
[ "$(($(wc -l <Results.txt) - 1))" -eq 150 ] || fail "the simulated example saved no 150 samples"
"$bin/repgibbs-summary" --csv summary.csv . >/dev/null || fail "repgibbs-summary"

# The breeder's tables: prepare, run, summarise, map back.
cp -r "$examples/prep_example" "$root/prep_example"
"$bin/repgibbs-prep" "$root/prep_example/model.txt" >/dev/null || fail "repgibbs-prep"
cd "$root/prep_example/prepared"
"$bin/repgibbs" --recommended <answers.txt >console.txt || fail "repgibbs on the prepared example"
"$bin/repgibbs-prep" backmap >/dev/null || fail "repgibbs-prep backmap"
[ -s breeding_values.csv ] || fail "no breeding_values.csv"

"$bin/repgibbs-simulate" --out "$root/simulation" --animals 60 >/dev/null || fail "repgibbs-simulate"
[ -s "$root/simulation/data.txt" ] || fail "repgibbs-simulate wrote no data.txt"
echo "package $(basename "$deb"): metadata, $(wc -l <"$build/package-files.txt") files and the bundled examples checked"
