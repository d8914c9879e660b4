#!/usr/bin/env bash
# The add-on archive as a user gets it: builds the Windows DLL in a temporary folder, packs it
# with scripts/package, unpacks the archive and finds in it every file that the module, its
# class files and its scenarios name; then runs each packed scenario in the stand-in from a
# data root made of the unpacked folders. Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vexa-package-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

cmake -S "$src" -B "$work/windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release >"$work/windows.log" 2>&1 || fail "configure: $(tail -5 "$work/windows.log")"
cmake --build "$work/windows" -j 2 >>"$work/windows.log" 2>&1 || fail "build: $(tail -20 "$work/windows.log")"
"$src/scripts/package" --dll "$work/windows/VEXA.dll" --out "$work/dist" >"$work/package.log" ||
  fail "scripts/package: $(cat "$work/package.log")"

version=$(sed -n 's/^project(VEXA VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"
zip="$work/dist/VEXA-$version.zip"
[ -f "$zip" ] || fail "no $zip: $(ls "$work/dist")"
head -c 4 "$zip" | od -An -c | grep -q "P   K 003 004" || fail "$zip is not a zip archive"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
cd "$work/unpacked"

# The simulator's layout, and nothing outside it.
for f in Modules/VEXA.dll Config/Vessels/VEXA.cfg Doc/VEXA.md Meshes/VEXA/VEXA.msh \
         Meshes/VEXA/platform_1.msh Meshes/VEXA/platform_2.msh Meshes/VEXA/platform_custom_1.msh \
         Meshes/VEXA/platform_custom_2.msh Meshes/VEXA/platform_custom_3.msh \
         Scenarios/VEXA/demo.scn Scenarios/VEXA/tug_push.scn Config/Vessels/VEXA_Station.cfg \
         Meshes/VEXA/Station.msh; do
  [ -f "$f" ] || fail "no $f in the archive"
done
outside=$(find . -type f | grep -vE '^\./(Modules|Config/Vessels|Meshes/VEXA|Scenarios/VEXA|Doc)/' || true)
[ -z "$outside" ] || fail "files outside the simulator's folders: $outside"
cmp -s Modules/VEXA.dll "$work/windows/VEXA.dll" || fail "Modules/VEXA.dll is not the DLL built"
for scn in "$src"/scenarios/*.scn; do
  [ -f "Scenarios/VEXA/$(basename "$scn")" ] || fail "the scenario $(basename "$scn") is not packed"
done

# Every mesh the module loads, read from the DLL itself ("VEXA\VEXA", "VEXA\platform_1", ...).
meshes=$(strings -a Modules/VEXA.dll | grep -E '^VEXA\\[A-Za-z0-9_]+$' | sort -u)
[ "$(wc -l <<<"$meshes")" -ge 6 ] || fail "the DLL names too few meshes: $meshes"
for m in $meshes; do
  [ -f "Meshes/${m//\\//}.msh" ] || fail "the module loads $m, but Meshes/${m//\\//}.msh is missing"
done
# Every class the scenarios name, every mesh and module those classes name.
classes=$(awk '/^[[:space:]]*BEGIN_SHIPS/{on=1; next} /^[[:space:]]*END_SHIPS/{on=0}
               on && /^[^[:space:]].*:/ {sub(/^[^:]*:[[:space:]]*/, ""); print}' Scenarios/VEXA/*.scn | sort -u)
[ -n "$classes" ] || fail "the scenarios name no class"
for class in $classes; do
  cfg=Config/Vessels/$class.cfg
  [ -f "$cfg" ] || fail "a scenario names the class $class, but $cfg is missing"
  grep -qiE "^ClassName *= *$class *(;.*)?$" "$cfg" || fail "$cfg does not call its class $class"
  mesh=$(sed -n 's/^ *MeshName *= *\([^; ]*\).*/\1/Ip' "$cfg")
  [ -z "$mesh" ] || [ -f "Meshes/${mesh//\\//}.msh" ] || fail "$cfg names the mesh $mesh, which is missing"
  module=$(sed -n 's/^ *Module *= *\([^; ]*\).*/\1/Ip' "$cfg")
  [ -z "$module" ] || [ -f "Modules/$module.dll" ] || fail "$cfg names the module $module, which is missing"
done
grep -qx "VEXA" <<<"$classes" || fail "no scenario has an arm"
grep -q "^Module = VEXA" Config/Vessels/VEXA.cfg || fail "VEXA.cfg does not name the module"

# The document says first how the DLL is built and what that means.
head -12 Doc/VEXA.md | grep -q "MinGW-w64" || fail "Doc/VEXA.md does not say the DLL is built with MinGW-w64"
head -12 Doc/VEXA.md | grep -q "i686-w64-mingw32-g++" || fail "Doc/VEXA.md does not name the compiler"
head -12 Doc/VEXA.md | grep -q "not expected to load" || fail "Doc/VEXA.md does not say the DLL is not expected to load"
grep -q "^# VEXA $version" Doc/VEXA.md || fail "Doc/VEXA.md does not carry the version"
grep -q "| Ctrl+Space |" Doc/VEXA.md || fail "Doc/VEXA.md lists no keys"
grep -q "CORE_PARAMS" Doc/VEXA.md || fail "Doc/VEXA.md has no scenario block"

# The packed scenarios run in the stand-in from the unpacked folders alone (the dialogs'
# templates and the bodies come from the source tree: the simulator has its own).
root=$work/root
mkdir -p "$root/config"
ln -s "$work/unpacked/Config/Vessels" "$root/config/vessels"
ln -s "$src/config/bodies.cfg" "$root/config/bodies.cfg"
ln -s "$work/unpacked/Meshes" "$root/meshes"
ln -s "$src/resources" "$root/resources"
ln -s "$src/dialogs" "$root/dialogs"
mkdir "$work/run" && cd "$work/run"
for scn in "$work"/unpacked/Scenarios/VEXA/*.scn; do
  out=$(VEXA_DATA_ROOT=$root "$build/vexa-sim" run "$scn" --duration 0.5 --quiet 2>&1) ||
    fail "$(basename "$scn") does not run from the archive: $out"
  grep -q ", 0 warnings" <<<"$out" || fail "$(basename "$scn") warns when run from the archive: $out"
done
echo "package test: $(basename "$zip") holds $(find "$work/unpacked" -type f | wc -l) files, all named ones among them"
