#!/usr/bin/env bash
# Sorts the sanitizer reports of a run (see scripts/sanitize.sh).
#
#   scripts/sanitize/classify-reports.sh <source-dir> <log-dir>
#
# Each file in <log-dir> is named after the test that wrote it (or "report" for a process that
# is no test) and its process id. Every report in it becomes one of (scripts/sanitize/
# library-frames.txt says how):
#   ours      code of <source-dir> is at fault: shown in full, and the run fails
#   library   only Qt, glib, libdbus or another listed library is at fault: counted, kept in
#             <log-dir>/library.txt
#   other     neither (no frames, or code of another library): shown, and the run fails
set -euo pipefail
src=${1:?source folder}
logs=${2:?log folder}
frames="$(cd "$(dirname "$0")" && pwd)/library-frames.txt"

shopt -s nullglob
files=()
for f in "$logs"/*; do
  case "$(basename "$f")" in
    ours.txt|library.txt|other.txt) ;;
    *) files+=("$f") ;;
  esac
done
for cls in ours library other; do : >"$logs/$cls.txt"; done
if [ ${#files[@]} -eq 0 ]; then
  echo "sanitize: no reports"
  exit 0
fi

awk -v src="$src/" -v out="$logs" -v frames="$frames" '
  BEGIN {
    while ((getline line < frames) > 0) {
      if (line ~ /^[ \t]*(#|$)/) continue
      kind = line; sub(/[ \t].*/, "", kind)
      re = line; sub(/^[a-z]+[ \t]+/, "", re)
      if (kind == "threadstate") { nts++; tsre[nts] = re; continue }
      if (kind == "kept") { nkp++; kpre[nkp] = re; continue }
      np++; pkind[np] = kind; pre[np] = re
    }
    counts["ours"] = counts["library"] = counts["other"] = 0
  }
  # "ours", "library", "header", "plumbing" or "other".
  function frame_kind(f,   j) {
    if (index(f, " " src) > 0) return "ours"
    for (j = 1; j <= np; j++) if (f ~ pre[j]) return pkind[j]
    return "other"
  }
  # Who makes the access of stack i: the first frame that is neither plumbing nor header.
  function accessor(i,   j, k, seen) {
    seen = 0
    for (j = 1; j <= nfr[i]; j++) {
      k = frame_kind(fr[i, j])
      if (k == "header") { seen = 1; continue }
      if (k == "plumbing") continue
      return k
    }
    return seen ? "library" : "other"
  }
  # A leak whose block a library keeps for the thread that made it, until that thread ends.
  function thread_state(   i, j, t) {
    for (i = 1; i <= nst; i++)
      for (j = 1; j <= nfr[i]; j++)
        for (t = 1; t <= nts; t++) if (fr[i, j] ~ tsre[t]) return 1
    return 0
  }
  # A leak whose block a library lost inside a call of its own listed as "kept": every frame from
  # the allocation up to that call is not ours.
  function kept_loss(   i, j, t) {
    for (i = 1; i <= nst; i++)
      for (j = 1; j <= nfr[i]; j++) {
        for (t = 1; t <= nkp; t++) if (fr[i, j] ~ kpre[t]) return 1
        if (frame_kind(fr[i, j]) == "ours") break
      }
    return 0
  }
  function verdict(   i, j, k, any_ours, all_lib, a) {
    if (nst == 0) return "other"
    if (leak && (thread_state() || kept_loss())) return "library"
    if (!tsan) {
      any_ours = 0; all_lib = 1; k = 0
      for (i = 1; i <= nst; i++)
        for (j = 1; j <= nfr[i]; j++) {
          a = frame_kind(fr[i, j])
          if (a == "ours") any_ours = 1
          else if (a == "other") all_lib = 0
          else if (a != "plumbing") k = 1
        }
      if (any_ours) return "ours"
      return (all_lib && k) ? "library" : "other"
    }
    all_lib = 1; any_ours = 0
    for (i = 1; i <= nst; i++) {
      if (nfr[i] == 0) continue
      a = accessor(i)
      if (a != "library") all_lib = 0
      if (a == "ours") any_ours = 1
    }
    if (all_lib) return "library"
    return any_ours ? "ours" : "other"
  }
  function record(cls, text) {
    counts[cls]++
    printf "---- %s (%s)\n%s\n", test, cls, text >> (out "/" cls ".txt")
  }
  # Every report is judged by its own stacks, an indirect leak too: blocks that only leaked
  # blocks reach are what a reference cycle leaves, with no direct leak at all, so whose the
  # direct leaks of a process are says nothing of them.
  function flush() {
    if (body == "") return
    record(verdict(), body)
    body = ""; nst = 0; cur = 0
  }
  FNR == 1 {
    flush()
    test = FILENAME; sub(/.*\//, "", test); sub(/\.[0-9]+$/, "", test)
  }
  /WARNING: ThreadSanitizer:|ERROR: (Address|Thread|Memory|UndefinedBehavior)Sanitizer:|FATAL: |CHECK failed|^(Direct|Indirect) leak of|runtime error:/ {
    flush()
    body = $0
    tsan = ($0 ~ /ThreadSanitizer/)
    leak = ($0 ~ /^(Direct|Indirect) leak of/)
    nst = 0; cur = 0
    if (!tsan && $0 !~ /ERROR: AddressSanitizer:/) {
      nst = 1; nfr[1] = 0; cur = 1
      # UndefinedBehaviorSanitizer names the faulty line first, and may print no stack after it.
      if ($0 ~ /runtime error:/) fr[1, ++nfr[1]] = " " $0
    }
    next
  }
  /^SUMMARY: |^==================$/ { flush(); next }
  body != "" {
    body = body "\n" $0
    if ($0 ~ /^  (Location is |Mutex M[0-9]+ .*created at|Thread T[0-9]+ .*created by|As if synchronized via sleep)/ ||
        $0 ~ /^(0x[0-9a-f]+ is located|Thread T[0-9]+ created by)/) {
      cur = 0
    } else if ($0 ~ /^(  ?)?[A-Za-z].*:$/ || $0 ~ /^(READ|WRITE) of size /) {
      # A new stack: an access, a free, an allocation of the faulty block, a lock taken.
      nst++; cur = nst; nfr[cur] = 0
    }
    if ($0 ~ /^[ \t]*#[0-9]+ / && cur > 0) fr[cur, ++nfr[cur]] = $0
  }
  END {
    flush()
    printf "sanitize: %d reports: %d with our code at fault, %d wholly in Qt, glib, libdbus or another listed library, %d elsewhere\n",
      counts["ours"] + counts["library"] + counts["other"],
      counts["ours"], counts["library"], counts["other"]
  }
' "${files[@]}"

status=0
for cls in ours other; do
  if [ -s "$logs/$cls.txt" ]; then
    echo "sanitize: reports ($cls), from $logs/$cls.txt:"
    cat "$logs/$cls.txt"
    status=1
  fi
done
exit "$status"
