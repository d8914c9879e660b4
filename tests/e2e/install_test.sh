#!/usr/bin/env bash
# Installs the build in $1 into a temporary prefix and runs vexa-sim from there, standing in
# another temporary folder, with none of the build's or the source tree's paths given: the
# installed program must find its module and its data in the prefix.
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vexa-install-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir "$work/elsewhere"
cd "$work/elsewhere"
unset VEXA_DATA_ROOT VEXA_MODULE_DIR

fail() { echo "install test: $*" >&2; exit 1; }
version=$("$prefix/bin/vexa-sim" --version)
grep -qx "data: $prefix/share/vexa" <<<"$version" || fail "data not taken from the prefix: $version"
grep -qx "module: $prefix/lib/vexa/Modules" <<<"$version" || fail "module not from the prefix: $version"
# The bundled demo, and a bundled scenario named as the README names it.
"$prefix/bin/vexa-sim" run --quiet >demo.txt || fail "the demo failed: $(cat demo.txt)"
grep -q " frames, " demo.txt || fail "no summary: $(cat demo.txt)"
"$prefix/bin/vexa-sim" run scenarios/two_arms.scn --script scenarios/two_arms.vxs --duration 2 \
  --save saved.scn --quiet >two.txt || fail "two_arms failed: $(cat two.txt)"
grep -q "ARM_AFT:VEXA" saved.scn || fail "two_arms saved no arm"
echo "installed vexa-sim runs from $prefix"
