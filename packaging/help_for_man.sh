#!/usr/bin/env bash
# What help2man reads as the program's --help and --version: the program's
# own text, with a usage line that the program wraps onto indented "[..."
# lines joined back into one, since help2man takes every line of the
# synopsis to start with the program's name.
# usage: help_for_man.sh BINARY --help|--version
set -euo pipefail
"$1" "$2" | awk '
  /^(Usage|  or):/ { if (usage != "") print usage; usage = $0; next }
  usage != "" && /^ +\[/ { sub(/^ +/, " "); usage = usage $0; next }
  { if (usage != "") print usage; usage = ""; print }
  END { if (usage != "") print usage }'
