#!/usr/bin/env bash
# Drives ravelin-convert as a script would: exit codes, stdout, stderr and the bytes written.
set -u
bin=${RAVELIN_CONVERT:?set RAVELIN_CONVERT to the ravelin-convert binary}
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
passed=0
failed=0

check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
  fi
}

src=$work/src
dst=$work/dst
mkdir -p "$src" "$dst"
lead='line1\r\nline2\r\nline3\r\nline4\r\nline5\r\n'
printf "${lead}"'--->>>---\r\n#Fox%%%%24.12.2007 18:05:33%%%%\r\nHello!\r\n---<<<---\r\n#\xcb\xe8\xf1\xe0%%%%24.12.2007 18:06:10%%%%\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n' \
  > "$src/D[i]Chat_hist_fox.txt"
printf "${lead}"'a lone\rCR\nLF only\r\n\x1ahidden after the end mark\r\n' > "$src/d[I]CHAT_hist_odd.TXT"
printf 'only\r\nthree\r\nlines\r\n' > "$src/D[i]Chat_hist_short.txt"
printf 'not a history\r\n' > "$src/Dichat_hist_no.txt"

# --list: names only on stdout, in listing order.
out=$("$bin" --list "$src" 2>"$work/err"); status=$?
check "list status" 0 "$status"
check "list names" $'D[i]Chat_hist_fox.txt\nd[I]CHAT_hist_odd.TXT\nD[i]Chat_hist_short.txt' "$out"
check "list stderr" "" "$(cat "$work/err")"

out=$("$bin" --list "$work/missing" 2>"$work/err"); status=$?
check "list missing status" 0 "$status"
check "list missing stdout" "" "$out"
check "list missing note" "ravelin-convert: no history files found in $work/missing\\" "$(cat "$work/err")"

# The conversion, byte for byte.
"$bin" "$src" "$dst/" >"$work/out" 2>"$work/err"; status=$?
check "convert status" 0 "$status"
check "convert stdout" "" "$(cat "$work/out")"
check "convert summary" "Converted 3 of 3 history files." "$(cat "$work/err")"
check "fox bytes" \
  "$(printf -- '-------------------------------------->-\r\nFox (18:05:33 24/12/2007)\r\nHello!\r\n--------------------------------------<-\r\n\xcb\xe8\xf1\xe0 (18:06:10 24/12/2007)\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n' | od -An -tx1)" \
  "$(od -An -tx1 "$dst/fox.txt")"
check "odd bytes" "$(printf 'a loneCR\r\nLF only\r\n' | od -An -tx1)" "$(od -An -tx1 "$dst/odd.TXT")"
check "short is empty" 0 "$(stat -c %s "$dst/short.txt")"
check "outputs" $'fox.txt\nodd.TXT\nshort.txt' "$(ls -A "$dst")"

# A failure: the text with its full stop, the summary, exit 1, earlier files kept.
rm -f "$dst"/*
mkdir "$src/D[i]Chat_hist_g_folder.txt"
"$bin" "$src" "$dst" >"$work/out" 2>"$work/err"; status=$?
check "failure status" 1 "$status"
check "failure stderr" $'ravelin-convert: File access denied.\nConverted 1 of 4 history files.' \
  "$(cat "$work/err")"
check "failure kept" "fox.txt" "$(ls -A "$dst")"
rmdir "$src/D[i]Chat_hist_g_folder.txt"

"$bin" "$src" "$work/nowhere" >"$work/out" 2>"$work/err"; status=$?
check "missing destination status" 1 "$status"
check "missing destination stderr" $'ravelin-convert: Invalid filename.\nConverted 0 of 3 history files.' \
  "$(cat "$work/err")"
check "missing destination not created" "no" "$([ -e "$work/nowhere" ] && echo yes || echo no)"

# Usage.
"$bin" --version >"$work/out" 2>&1; status=$?
check "version" $'0 ravelin-convert 1.0.0.0\nCopyright (c) 2026 the Ravelin developers\nMIT License' \
  "$status $(cat "$work/out")"
"$bin" --help >"$work/out" 2>&1; status=$?
check "help status" 0 "$status"
check "help mentions list" yes "$(grep -q -- '--list SOURCE' "$work/out" && echo yes)"
for args in "" "$src" "--list" "--frobnicate $src $dst" "$src $dst extra"; do
  # shellcheck disable=SC2086
  "$bin" $args >"$work/out" 2>"$work/err"; status=$?
  check "usage error [$args]" "2 " "$status $(cat "$work/out")"
done
mkdir "$work/-dash"
(cd "$work" && "$bin" -- src -dash >/dev/null 2>&1); status=$?
check "double dash" "0 3" "$status $(ls "$work/-dash" | wc -l)"

printf '%d passed, %d failed\n' "$passed" "$failed"
[ "$failed" -eq 0 ]
