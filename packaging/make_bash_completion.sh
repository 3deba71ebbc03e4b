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
options=$(grep -oE -- "(^ +|  |\[|, )$option" <<<"$help" | tr -d ' [,' | sort -u | tr '\n' ' ')
choice_lines=$(grep -oE -- "$option[ =][a-z0-9][a-z0-9-]*(\|[a-z0-9][a-z0-9-]*)+" <<<"$help" | sort -u || true)
dir_options=$(grep -oE -- "$option DIR\b" <<<"$help" | cut -d' ' -f1 | sort -u | tr '\n' '|' || true)
subcommands=$(grep -oE "^(Usage: |  or: +)$program [a-z]+\b" <<<"$help" | awk '{print $NF}' | sort -u | tr '\n' ' ' || true)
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
  echo '  if [[ $cur == -* ]]; then'
  echo "    COMPREPLY=(\$(compgen -W '${options% }' -- \"\$cur\"))"
  echo '    return'
  echo '  fi'
  if [ -n "$subcommands" ]; then
    echo "  (( COMP_CWORD == 1 )) && COMPREPLY=(\$(compgen -W '${subcommands% }' -- \"\$cur\"))"
  fi
  echo '  COMPREPLY+=($(compgen -f -- "$cur"))'
  echo '}'
  echo "complete -o filenames -F $function $program"
} >"$output"
