#!/usr/bin/env bash
# Builds and runs every test headless:
#   1. the whole tree with g++, warnings as errors, all unit, integration and GUI tests;
#   2. every test again with AddressSanitizer and UndefinedBehaviorSanitizer
#      (clang; leaks reported for our own code, the font libraries' own caches
#      suppressed by tests/sanitizers/lsan.supp);
#   3. the link tests under ThreadSanitizer (clang);
#   4. each fuzz target for a short run on its seed corpus (clang, ASan + UBSan);
#   5. the window-manager check: 20 starts of the real program on a display of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VMQ_BUILD_ROOT:-$root/build}
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S "$root" -B "$out/ci" -G Ninja -DVMQ_WERROR=ON
cmake --build "$out/ci" -j "$jobs"
ctest --test-dir "$out/ci" --output-on-failure -j "$jobs"

asan_flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S "$root" -B "$out/asan" -G Ninja -DVMQ_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$asan_flags" -DCMAKE_CXX_FLAGS="$asan_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$out/asan" -j "$jobs"
ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1" \
LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  ctest --test-dir "$out/asan" --output-on-failure -j "$jobs"

cmake -S "$root" -B "$out/tsan" -G Ninja -DVMQ_WERROR=ON -DVMQ_WITH_GUI=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -g" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$out/tsan" -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir "$out/tsan" --output-on-failure -j "$jobs" -L link

cmake -S "$root" -B "$out/fuzz" -G Ninja -DVMQ_FUZZ=ON -DVMQ_TESTS=OFF -DVMQ_WITH_GUI=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVMQ_FUZZ_SECONDS="${VMQ_FUZZ_SECONDS:-30}"
cmake --build "$out/fuzz" -j "$jobs"
ctest --test-dir "$out/fuzz" --output-on-failure -j "$jobs" -L fuzz --no-tests=ignore

env -u DISPLAY -u WAYLAND_DISPLAY VMQ_BUILD_DIR="$out/ci" bash "$root/scripts/wm-check.sh" 20
