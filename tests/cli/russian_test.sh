#!/usr/bin/env bash
# ravelin-convert where the locale is Russian: each kind of thing it says (summaries with the
# numbers that take each of Russian's three forms, the help, a usage error, a failure with its
# reason, an output not replaced, the reports of --merge and --check), the original's failure
# texts kept as they are, and how the language is chosen (LC_ALL, LC_MESSAGES, LANG, --lang).
set -u
# shellcheck source=expect.sh
source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"
# shellcheck source=histories.sh
source "$(dirname "${BASH_SOURCE[0]}")/histories.sh"
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=ru_RU.UTF-8

# Folders of 1, 2, 5 and 21 histories.
for count in 1 2 5 21; do
  mkdir -p "$work/src$count" "$work/dst$count"
  for i in $(seq 1 "$count"); do
    printf "$fox_history" >"$work/src$count/D[i]Chat_hist_$i.txt"
  done
done
# A read-only output, and one that holds a message the history lacks.
mkdir -p "$work/ro" "$work/held"
echo precious >"$work/ro/1.txt"
chmod a-w "$work/ro/1.txt"
printf -- '-------------------------------------->-\r\nFox (18:00:00 24/12/2007)\r\nmine\r\n' \
  >"$work/held/1.txt"
# Two copies of a history to merge: the second holds the first's message and one more.
mkdir -p "$work/old" "$work/laptop" "$work/merged"
printf "${lead}"'--->>>---\r\n#Fox%%%%24.12.2007 18:05:33%%%%\r\nHello!\r\n' \
  >"$work/old/D[i]Chat_hist_fox.txt"
printf "$fox_history" >"$work/laptop/D[i]Chat_hist_fox.txt"
# A header out of shape for --check.
mkdir -p "$work/chk"
printf "${lead}"'--->>>---\r\n#Fox 24.12.2007 18:05:33 x\r\ntext\r\n' >"$work/chk/D[i]Chat_hist_odd.txt"

s=$work/src1
cases=(
  # name @ status @ stdout @ stderr @ arguments, one a line
  "1 history@0@@Преобразовано 1 из 1 файла истории.@$work/src1
$work/dst1"
  "2 histories@0@@Преобразовано 2 из 2 файлов истории.@$work/src2
$work/dst2"
  "5 histories@0@@Преобразовано 5 из 5 файлов истории.@$work/src5
$work/dst5"
  "21 histories@0@@Преобразовано 21 из 21 файла истории.@$work/src21
$work/dst21"
  "21 unchanged@0@@Преобразовано 21 из 21 файла истории (без изменений: 21).@$work/src21
$work/dst21"
  "a usage error@2@@ravelin-convert: неизвестный параметр -x
Использование: ravelin-convert [-k] [-m | -r] [-n] SOURCE... DESTINATION
               ravelin-convert --list [-0] SOURCE
               ravelin-convert --check SOURCE
               ravelin-convert --help | --version@-x"
  "a usage error of a value@2@@ravelin-convert: --lang принимает одно из значений en, ru, а не de
Использование: ravelin-convert [-k] [-m | -r] [-n] SOURCE... DESTINATION
               ravelin-convert --list [-0] SOURCE
               ravelin-convert --check SOURCE
               ravelin-convert --help | --version@--lang=de
$s"
  "a failure and its reason@1@@ravelin-convert: $work/ro/1.txt: File access denied. (файл только для чтения)
Преобразовано 0 из 1 файла истории.@$s
$work/ro"
  "an output not replaced@1@@ravelin-convert: $work/held/1.txt: не заменено: в нём 1 сообщение, которого нет в истории (--merge объединяет, --replace заменяет)
Преобразовано 0 из 1 файла истории.@$s
$work/held"
  "a missing folder@1@@ravelin-convert: $work/none: нет такой папки@$work/none
$work/dst1"
  "a merge into nothing@0@@Объединено 1 из 1 файла истории: добавлено 1 сообщение, уже было: 0.@-m
$work/old
$work/merged"
  "a merge's plan@0@merge +1	$work/merged/fox.txt@Прочитано 1 из 1 файла истории, ничего не записано: будет добавлено 1 сообщение, уже есть 1.@-m
-n
$work/laptop
$work/merged"
  "a merge@0@@Объединено 1 из 1 файла истории: добавлено 1 сообщение, уже было: 1.@--merge
$work/laptop
$work/merged"
  "the check@1@$work/chk/D[i]Chat_hist_odd.txt:7: заголовок \"#Fox 24.12.2007 18:05:33 x\" станет \"Fo (18:05:33 24/12/2007)\"@Проверено 1 из 1 файла истории, 1 строка заголовка не по форме.@--check
$work/chk"
  "English asked for@0@@Converted 1 of 1 history file (1 unchanged).@--lang
en
$work/src1
$work/dst1"
)
for case in "${cases[@]}"; do
  IFS='@' read -r -d '' name status out err args <<<"$case" || true
  mapfile -t argv <<<"${args%$'\n'}"
  expect "$name" "$status" "$out" "$err" "${argv[@]}"
done

# The progress line on a terminal.
check "the progress line" "$(printf '\r1 из 1: D[i]Chat_hist_1.txt\e[K\r\e[KПреобразовано 1 из 1 файла истории (без изменений: 1).\r\n')" \
  "$(on_terminal env LANG=ru_RU.UTF-8 "$bin" "$work/src1" "$work/dst1")"

# The help: Russian, within 80 columns.
"$bin" --help >"$work/help"
check "help status" 0 "$?"
check "help in Russian" "Использование: ravelin-convert [-k] [-m | -r] [-n] SOURCE... DESTINATION" \
  "$(head -n 1 "$work/help")"
check "help fits 80 columns" yes "$([ "$(LC_ALL=C.UTF-8 wc -L <"$work/help")" -lt 80 ] && echo yes)"
check "help names every option" yes "$(grep -q -- '--lang=LANG' "$work/help" && echo yes)"

# Which variable decides: the first set of LC_ALL, LC_MESSAGES and LANG; "ru" then Russian.
languages=(
  "LANG=ru_RU.UTF-8|Использование:"
  "LANG=ru_UA.UTF-8|Использование:"
  "LANG=C|Usage:"
  "LANG=de_DE.UTF-8|Usage:"
  "LANG=C LC_MESSAGES=ru_RU.UTF-8|Использование:"
  "LANG=ru_RU.UTF-8 LC_MESSAGES=C|Usage:"
  "LANG=ru_RU.UTF-8 LC_ALL=C|Usage:"
  "LANG=C LC_ALL=ru_RU.UTF-8|Использование:"
  "LANG=C LC_MESSAGES=|Usage:"
  "LANG=ru_RU.UTF-8 LC_ALL=|Использование:"
)
for case in "${languages[@]}"; do
  # shellcheck disable=SC2086
  first=$(env -u LC_ALL -u LC_MESSAGES ${case%%|*} "$bin" --help | head -n 1)
  check "the language under ${case%%|*}" "${case#*|}" "${first%% *}"
done
first=$(env LC_ALL=C "$bin" --lang=ru --help | head -n 1)
check "--lang=ru where the locale is English" "Использование:" "${first%% *}"
first=$(env LANG=ru_RU.UTF-8 "$bin" --help --lang en | head -n 1)
check "--lang en after --help" "Usage:" "${first%% *}"

finish
