#!/usr/bin/env bash
# Installs what Tarvex needs on Debian 12, builds it, then runs the program or the tests.
#   scripts/dev.sh run     build and start the program
#   scripts/dev.sh test    build and run the whole test suite
#   scripts/dev.sh bench   build and run the benchmarks (writes BENCHMARKS.md)
#   scripts/dev.sh package      build the Debian package (build/package/tarvex_*.deb)
#   scripts/dev.sh screenshots  build and retake docs/screenshots/
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
shift || true

packages=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libgtest-dev
  fonts-noto-cjk fonts-dejavu-core
  xvfb xauth dbus-x11 at-spi2-core python3-pyatspi python3-gi gir1.2-atspi-2.0
  openbox wmctrl xdotool qt6-translations-l10n adwaita-qt6
  strace util-linux coreutils procps
  xfsprogs btrfs-progs
  libssl-dev libisal-dev par2 valgrind zlib1g-dev
  clang libclang-rt-14-dev
  desktop-file-utils appstream lintian dpkg-dev fakeroot imagemagick x11-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# TARVEX_JOBS lowers the parallelism on a shared machine.
jobs=${TARVEX_JOBS:-$(nproc)}
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"

case "$mode" in
  run)
    exec ./build/bin/tarvex "$@"
    ;;
  test)
    ctest --preset default -j "$jobs" -LE package "$@"
    # The package stage: build the .deb and check it (with CI=true also install and purge it).
    ctest --preset default -L package "$@"
    if [ "${CI:-}" = "true" ] || [ "${TARVEX_SANITIZERS:-}" = "1" ]; then
      for preset in asan tsan; do
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset" -j "$jobs"
      done
      ctest --preset asan -j "$jobs" "$@"
      # The engine's tests (label "engine") with no suppression file at all, so that no race on
      # our own memory can hide behind a third-party frame; the rest with tests/tsan.supp.
      ctest --preset tsan-engine -j "$jobs" "$@"
      ctest --preset tsan -j "$jobs" "$@"
      # Each fuzz target for a short while from its committed seeds (fuzz/corpus/ini_reader for
      # fuzz_ini_reader); what it finds new goes to a scratch corpus in build-fuzz/, a crashing
      # input to build-fuzz/artifacts/.
      cmake --preset fuzz >/dev/null
      cmake --build --preset fuzz -j "$jobs"
      mkdir -p build-fuzz/artifacts
      for target in fuzz_ini_reader fuzz_chip_set fuzz_recovery_header; do
        mkdir -p "build-fuzz/corpus/$target"
        "./build-fuzz/bin/$target" -max_total_time="${TARVEX_FUZZ_SECONDS:-20}" -max_len=4096 -timeout=10 \
          -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
          "build-fuzz/corpus/$target" "fuzz/corpus/${target#fuzz_}"
      done
    fi
    ;;
  bench)
    exec ./build/bin/tarvex_bench "$@"
    ;;
  package)
    exec cpack --config build/CPackConfig.cmake -B build/package
    ;;
  screenshots)
    exec /usr/bin/python3 scripts/screenshots.py ./build/bin/tarvex
    ;;
  *)
    echo "usage: $0 run|test|bench|package|screenshots" >&2
    exit 2
    ;;
esac
