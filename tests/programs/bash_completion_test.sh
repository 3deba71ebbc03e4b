#!/usr/bin/env bash
# The generated bash completions offer each program's options, the choices of
# an option (also after "--opt="), and repgibbs-prep's subcommand; after the
# subcommand only its own options, and without it none of them.
# usage: bash_completion_test.sh COMPLETIONS_DIR
set -euo pipefail
dir=$1
failed=0

# complete PROGRAM WORD... : what pressing Tab after the words offers.
complete_words() {
  local program=$1
  shift
  # shellcheck disable=SC1090
  source "$dir/$program"
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  "_${program//-/_}"
  echo "${COMPREPLY[*]}"
}

expect() {  # expect "OFFERED" PROGRAM WORD...
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  if [ "$got" != "$want" ]; then
    echo "FAIL: $* <Tab> offered '$got', expected '$want'"
    failed=1
  fi
}

expect "--help" repgibbs --h
expect "--version" repgibbs-summary --v
expect "--csv" repgibbs-summary --c
expect "--lag" repgibbs-summary --la
expect "sparse dense" repgibbs --engine ""
expect "dense" repgibbs --engine = d
expect "classic xoshiro256" repgibbs --generator =
expect "single-site joint joint-expanded" repgibbs --sampler ""
expect "auto comma semicolon tab whitespace" repgibbs-prep --data_separator ""
expect "auto yes no" repgibbs-prep --pedigree_header ""
expect "shuffled generation" repgibbs-simulate --pedigree-order ""
expect "--va --ve --version --vpe" repgibbs-simulate --v
expect "backmap" repgibbs-prep back
expect "--recorded-only" repgibbs-prep backmap --rec
expect "--pedigree --pedigree_columns --pedigree_header --pedigree_separator" repgibbs-prep --pedi
expect "--dir --help --map --out --recorded-only --skip-fingerprint-check --solutions --version" repgibbs-prep backmap --
expect "--dir" repgibbs-prep backmap --d
expect "" repgibbs-prep backmap --dir . --pedi
expect "--data --data_separator --date_classes --dates --decimal_separator" repgibbs-prep --d
expect "" repgibbs-prep model.txt --reco
expect "auto yes no" repgibbs-prep --out x --pedigree_header ""
exit $failed
