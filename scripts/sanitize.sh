#!/usr/bin/env bash
# Builds the whole tree with a sanitizer and runs every test under it.
#
#   scripts/sanitize.sh thread|address [ctest args]
#
# thread   ThreadSanitizer, in build-tsan/
# address  AddressSanitizer with LeakSanitizer and UndefinedBehaviorSanitizer, in build-asan/
#
# Four jobs build and run tests at a time; PURGO_SANITIZE_JOBS=N sets another number.
# PURGO_SANITIZE_TARGETS="purgo_x_tests purgo_y_tests" builds only those targets (with what they
# link); pass a matching -R to run only their tests.
#
# The build is clang 14, Debug at -O1, without precompiled headers, unity batches or benchmarks
# (so it also shows a file that does not include what it uses).
# Tests run like ./test.sh: offscreen, under a private D-Bus session bus. Every process the tests
# start writes its reports to <build>/sanitizer-logs/, in files named after the test. At the end
# scripts/sanitize/classify-reports.sh sorts each report: "ours" when code of this tree is at
# fault, "library" when only Qt, glib, libdbus or another library listed in
# scripts/sanitize/library-frames.txt is. The script fails when a test fails or a report is ours
# (or cannot be placed). No report is suppressed inside the sanitizer runtimes, whose suppression
# files match any single frame and so would hide reports with frames of ours.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

kind=${1:-}
case "$kind" in
  thread) build=build-tsan ;;
  address) build=build-asan ;;
  *) echo "usage: scripts/sanitize.sh thread|address [ctest args]" >&2; exit 2 ;;
esac
shift

./scripts/install-deps.sh
missing=()
for p in clang-14 libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "sanitize: installing ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

supp=$src/scripts/sanitize
if [ "$kind" = thread ]; then
  flags="-fsanitize=thread"
else
  # Undefined behaviour is reported and the process goes on, so that it still reaches its leak
  # check at exit; the sorting of the reports below fails the run on any report of ours.
  flags="-fsanitize=address,undefined"
fi
flags="$flags -fno-omit-frame-pointer"
# How many times slower the programs run under the sanitizer than in a plain build, and how many
# times more processor time they take for the same work: the desktop test stretches its time
# limits by the first and its idle processor lines by the second (tests/desktop/CMakeLists.txt).
# Measured on the desktop test's idle screens: about 4 times the processor time under
# ThreadSanitizer, about 25 times under AddressSanitizer (which unwinds every allocation's whole
# stack, through Qt too, for the leak reports).
if [ "$kind" = thread ]; then slowdown=4 idle_scale=10; else slowdown=5 idle_scale=40; fi

jobs=${PURGO_SANITIZE_JOBS:-4} # PURGO_SANITIZE_JOBS=N builds and tests N at a time
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
  -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DPURGO_PCH=OFF -DPURGO_UNITY=OFF -DPURGO_BUILD_BENCH=OFF \
  -DPURGO_DESKTOP_SLOWDOWN="$slowdown" -DPURGO_DESKTOP_IDLE_SCALE="$idle_scale" >/dev/null
targets=()
for t in ${PURGO_SANITIZE_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$jobs" "${targets[@]}"

logs=$src/$build/sanitizer-logs
rm -rf "$logs"
mkdir -p "$logs"
# Tests run programs as the unprivileged user "nobody" too; their reports land here as well.
chmod 1777 "$logs"
export PURGO_SANITIZER_LOGS=$logs # each test names its report files (tests/common/TestMain.cpp)
common="log_path=$logs/report"
if [ "$kind" = thread ]; then
  # A report does not fail its test by itself: the sorting below decides. A process that the
  # runtime stops (a deadly signal, or one of its own checks failing) aborts instead, so that its
  # test fails: with exitcode=0 alone it would end with status 0 and pass.
  # Qt, glib and libdbus are not built with the sanitizer, and what runs inside them it cannot
  # see: memory those libraries allocate or copy on their own threads (through the sanitizer's
  # malloc and memcpy) and hand over to us would look written without any order. The sanitizer
  # ignores the accesses that uninstrumented libraries make through its interceptors; every access
  # our code makes is still checked. Locks are seen where their taking runs in this tree's code:
  # the standard library's mutexes (the sanitizer intercepts pthreads) and the inline fast path of
  # Qt's QMutex. A lock taken inside Qt's library (QReadWriteLock, a contended QMutex) is not, so
  # this tree takes no QReadWriteLock.
  export TSAN_OPTIONS="$common:exitcode=0:abort_on_error=1:second_deadlock_stack=1:history_size=4:ignore_noninstrumented_modules=1"
else
  # Whole allocation stacks, also through Qt (built without frame pointers), and deep enough to
  # reach our own frames under a widget tree's destruction: the sorting needs them.
  # Leaks found at exit do not fail their test by themselves (exitcode=0): the sorting below
  # decides, as under ThreadSanitizer, so that a library's own leak fails no test. A memory error
  # still stops its process with an abort, which fails its test.
  export ASAN_OPTIONS="$common:detect_leaks=1:exitcode=0:abort_on_error=1:fast_unwind_on_malloc=0:malloc_context_size=255:detect_stack_use_after_return=1:strict_init_order=1"
  export UBSAN_OPTIONS="$common:print_stacktrace=1:halt_on_error=0"
fi
export QT_QPA_PLATFORM=offscreen

# Tests left out under this sanitizer: "<ctest name regex>  # reason" per line.
args=("$@")
skipfile=$supp/$kind-skip.txt
if [ -f "$skipfile" ]; then
  skip=$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$skipfile" | paste -sd'|')
  if [ -n "$skip" ]; then
    echo "sanitize: left out under $kind (see $skipfile):"
    sed -e '/^#/d' -e '/^[[:space:]]*$/d' -e 's/\\//g' -e 's/[[:space:]]*#.*//' -e 's/^/  /' "$skipfile"
    # Merge with a caller's own -E so that both hold.
    merged=()
    user_exclude=""
    for ((i = 0; i < ${#args[@]}; i++)); do
      case "${args[$i]}" in
        -E|--exclude-regex) user_exclude=${args[$((i + 1))]:-}; i=$((i + 1)) ;;
        *) merged+=("${args[$i]}") ;;
      esac
    done
    exclude="^($skip)\$"
    # A line that names no test (a test renamed since) would leave its test in, to die there.
    # Checked on whole builds only: a test program left unbuilt lists no tests.
    if [ -z "${PURGO_SANITIZE_TARGETS:-}" ]; then
      while IFS= read -r pattern; do
        if (cd "$build" && ctest -N -R "^($pattern)\$" | grep -q "^Total Tests: 0"); then
          echo "sanitize: $skipfile: \"$pattern\" names no test" >&2
          exit 1
        fi
      done < <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$skipfile")
    fi
    [ -z "$user_exclude" ] || exclude="$exclude|$user_exclude"
    args=("${merged[@]}" -E "$exclude")
  fi
fi

# Under ThreadSanitizer the tests run through scripts/sanitize/fork-launcher.c, under which waitid
# seems to know no process descriptors, so that Qt starts child processes with fork(), the road the
# sanitizer's runtime follows.
launch=()
if [ "$kind" = thread ]; then
  clang-14 -O2 -Wall -Wextra -Werror -o "$build/fork-launcher" "$supp/fork-launcher.c"
  launch=("$src/$build/fork-launcher")
fi

status=0
(cd "$build" && "${launch[@]}" dbus-run-session -- ctest --output-on-failure --parallel "$jobs" "${args[@]}") || status=$?

"$supp/classify-reports.sh" "$src" "$logs" || status=1
exit "$status"
