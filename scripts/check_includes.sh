#!/usr/bin/env bash
# Fails when an #include points the wrong way between the project's layers.
#
# Shared layers, lowest first; a file may include its own layer or a lower
# one:   io <- formats <- model <- sampler <- report <- driver
# Tools (summary/, prep/, examples/) may include any shared layer except
# driver/, and no shared layer includes a tool, a test or a benchmark.
# tests/ and bench/ may include everything.
#
# usage: scripts/check_includes.sh [source root]   (default: this checkout)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

layers="io formats model sampler report driver"
tools="summary prep examples"

rank() {  # prints the layer's rank, or nothing for a folder that is no layer
  local i=0 l
  for l in $layers; do
    [ "$l" = "$1" ] && { echo "$i"; return; }
    i=$((i + 1))
  done
}

is_tool() { case " $tools " in *" $1 "*) return 0 ;; esac; return 1; }

bad=0
while IFS=: read -r file line text; do
  from=${file%%/*}
  target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
  # A name without a folder, or one found beside the including file, is local.
  if [[ $target != */* ]] || [ -e "$(dirname "$file")/$target" ]; then
    continue
  fi
  to=${target%%/*}
  from_rank=$(rank "$from")
  to_rank=$(rank "$to")
  why=""
  if [ -n "$from_rank" ]; then
    if [ -z "$to_rank" ]; then
      why="the shared layer $from/ includes $to/"
    elif [ "$to_rank" -gt "$from_rank" ]; then
      why="$from/ is below $to/"
    fi
  elif is_tool "$from" && [ "$to" = driver ]; then
    why="a tool includes driver/"
  fi
  if [ -n "$why" ]; then
    echo "$file:$line: #include \"$target\" points upward: $why"
    bad=1
  fi
done < <(grep -rnE --include='*.h' --include='*.cc' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
           $layers $tools 2>/dev/null || true)

if [ "$bad" -ne 0 ]; then
  echo "includes must point one way: io <- formats <- model <- sampler <- report <- driver; tools use shared layers, never the reverse"
  exit 1
fi
echo "includes point one way"
