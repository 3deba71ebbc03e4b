#!/usr/bin/env bash
# Writes the bash completion of one program from its --help text, so that the
# completion knows every option the program documents and stays in step with
# it: the --options the text names, the choices written after an option as
# a|b|c, folders after DIR and files elsewhere, and the subcommands of its
# usage lines ("Usage: repgibbs-prep backmap ...").
#
# usage: make_bash_completion.sh BINARY PROGRAM OUTPUT
set -euo pipefail
binary=$1 program=$2 output=$3

help=$("$binary" --help)
option='--[a-z][a-z0-9_-]*'
# Options are documented at the start of a line (also after another: "  --a X, --b Y",
# "  --a X  --b Y") or in [brackets] of a usage line.
options_in() { grep -oE -- "(^ +|  |\[|, )$option" | tr -d ' [,' | sort -u | tr '\n' ' ' || true; }
choice_lines=$(grep -oE -- "$option[ =][a-z0-9][a-z0-9-]*(\|[a-z0-9][a-z0-9-]*)+" <<<"$help" | sort -u || true)
dir_options=$(grep -oE -- "$option DIR\b" <<<"$help" | cut -d' ' -f1 | sort -u | tr '\n' '|' || true)
subcommands=$(grep -oE "^(Usage: |  or: +)$program [a-z]+\b" <<<"$help" | awk '{print $NF}' | sort -u | tr '\n' ' ' || true)
# Each line of the help belongs to the program or to one subcommand: a
# subcommand's usage line (with its continuation lines) and its section
# ("Backmap options:", down to the next heading) are its own, so that Tab
# after "repgibbs-prep backmap --" offers backmap's options only, and Tab
# without a subcommand does not offer them.
owned=$(awk -v program="$program" -v subs="$subcommands" '
  BEGIN { n = split(subs, s, " "); for (i = 1; i <= n; i++) sub_of[s[i]] = 1 }
  $1 == "Usage:" || $1 == "or:" { owner = ($2 == program && ($3 in sub_of)) ? $3 : "" }
  /^[^ ]/ && $1 != "Usage:" { w = tolower($1); owner = ($2 == "options:" && NF == 2 && (w in sub_of)) ? w : "" }
  { print owner "\t" $0 }' <<<"$help")
lines_of() { awk -F'\t' -v owner="$1" '$1 == owner { sub(/^[^\t]*\t/, ""); print }' <<<"$owned"; }
options=$(lines_of "" | options_in)
# --help and --version work after a subcommand too.
common=$(tr ' ' '\n' <<<"$options" | grep -xE -- '--(help|version)' | tr '\n' ' ' || true)
function=_$(tr -c 'a-zA-Z0-9\n' '_' <<<"$program")

{
  echo "# bash completion for $program, generated from '$program --help'."
  echo "$function() {"
  echo '  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}'
  echo '  # "--opt=value": bash splits the word at the equals sign.'
  echo '  if [[ $cur == = ]]; then cur=; elif [[ $prev == = ]]; then prev=${COMP_WORDS[COMP_CWORD-2]}; fi'
  echo '  case $prev in'
  while read -r line; do
    [ -n "$line" ] || continue
    name=${line%%[ =]*}
    echo "    $name) COMPREPLY=(\$(compgen -W '$(tr '|' ' ' <<<"${line#*[ =]}")' -- \"\$cur\")); return ;;"
  done <<<"$choice_lines"
  if [ -n "$dir_options" ]; then
    echo "    ${dir_options%|}) COMPREPLY=(\$(compgen -d -- \"\$cur\")); return ;;"
  fi
  echo '  esac'
  echo "  local words='${options% }'"
  if [ -n "$subcommands" ]; then
    echo '  (( COMP_CWORD > 1 )) && case ${COMP_WORDS[1]} in'
    for subcommand in $subcommands; do
      sub_options=$({ lines_of "$subcommand" | options_in; echo "$common"; } | tr ' ' '\n' | grep . | sort -u | tr '\n' ' ')
      echo "    $subcommand) words='${sub_options% }' ;;"
    done
    echo '  esac'
  fi
  echo '  if [[ $cur == -* ]]; then'
  echo '    COMPREPLY=($(compgen -W "$words" -- "$cur"))'
  echo '    return'
  echo '  fi'
  if [ -n "$subcommands" ]; then
    echo "  (( COMP_CWORD == 1 )) && COMPREPLY=(\$(compgen -W '${subcommands% }' -- \"\$cur\"))"
  fi
  echo '  COMPREPLY+=($(compgen -f -- "$cur"))'
  echo '}'
  echo "complete -o filenames -F $function $program"
} >"$output"
