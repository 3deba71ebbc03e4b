#!/usr/bin/env bash
# The cluster example on a real Slurm: starts munged, slurmctld and slurmd on
# this machine with a minimal configuration of their own (private key,
# sockets, ports, spool and state folders in a temporary folder), submits
# the chains with examples/cluster/submit.sh as a user would, waits until
# the job array and the job that combines it have left the queue, checks
# the chains and their summary, and stops the daemons. Skipped (exit 77),
# with the reason, only where Slurm or munge is not installed or the daemons
# cannot start here.
# Usage: cluster_slurm.sh REPGIBBS SUMMARY GOLDEN_DIR EXAMPLE_DIR
set -uo pipefail
repgibbs=$(realpath "$1") summary=$(realpath "$2") golden=$(realpath "$3") example=$(realpath "$4")
skip() { echo "Slurm test skipped: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

for program in munged mungekey slurmctld slurmd sbatch squeue scontrol; do
  command -v "$program" >/dev/null || skip "$program is not installed (scripts/setup.sh --for-tests installs slurmctld, slurmd, slurm-client and munge)"
done

work=$(mktemp -d)
pids=()
stop_daemons() {
  [ -n "${SLURM_CONF:-}" ] && scontrol shutdown >/dev/null 2>&1
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap stop_daemons EXIT

# Waits up to TIMEOUT seconds for COMMAND to succeed; the daemon's log is
# shown when it does not.
wait_for() {  # TIMEOUT WHAT LOG COMMAND...
  local timeout=$1 what=$2 log=$3
  shift 3
  local deadline=$((SECONDS + timeout))
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS > deadline)); then
      echo "--- $log"; tail -n 20 "$log" 2>/dev/null
      return 1
    fi
    sleep 0.2
  done
}
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# munge, with a key and a socket of this test's own.
mkdir -p "$work/munge" && chmod 700 "$work/munge"
mungekey --create --keyfile="$work/munge/munge.key" >/dev/null 2>&1 || skip "mungekey could not create a key"
munged --foreground --force --socket="$work/munge/socket" --key-file="$work/munge/munge.key" \
  --pid-file="$work/munge/munged.pid" --seed-file="$work/munge/seed" --log-file="$work/munge/munged.log" \
  >"$work/munge/stdout.log" 2>&1 &
pids+=($!)
wait_for 60 munged "$work/munge/munged.log" test -S "$work/munge/socket" || skip "munged did not start"

# A one-node cluster: this machine, as slurmd -C describes it.
node=$(slurmd -C | head -n 1)
name=$(sed -n 's/^NodeName=\([^ ]*\).*/\1/p' <<<"$node")
[ -n "$name" ] || skip "slurmd -C does not describe this machine: $node"
user=$(id -un)
mkdir -p "$work/state" "$work/spool" "$work/log"
cat >"$work/slurm.conf" <<CONF
ClusterName=repgibbs-test
SlurmctldHost=$name(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool/%n
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/builtin
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=test Nodes=$name Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf
slurmctld -D -c >"$work/log/slurmctld.stdout" 2>&1 &
pids+=($!)
wait_for 60 slurmctld "$work/log/slurmctld.log" scontrol ping || skip "slurmctld did not start (log above)"
slurmd -D >"$work/log/slurmd.stdout" 2>&1 &
pids+=($!)
idle() { sinfo -h -n "$name" -o %T | grep -qx idle; }
wait_for 60 slurmd "$work/log/slurmd.log" idle || skip "slurmd did not start or its node is not idle (log above)"

# The example, as a user runs it: three chains and their combination.
input="$work/run o'neil"
mkdir "$input"
cp "$golden/data.txt" "$golden/pedi.txt" "$golden/answers.txt" "$input/"
export REPGIBBS=$repgibbs REPGIBBS_SUMMARY=$summary
submitted=$(cd "$work" && bash "$example/submit.sh" "$input" 3) || fail "submit.sh: $submitted"
jobs=$(grep -o 'job[^0-9]*[0-9]\+' <<<"$submitted" | grep -o '[0-9]\+$' | paste -sd,)
[ -n "$jobs" ] || fail "submit.sh named no job: $submitted"
left_the_queue() { [ -z "$(squeue -h -j "$jobs")" ]; }
wait_for 600 "the jobs" "$work/log/slurmd.log" left_the_queue ||
  fail "jobs $jobs still queued after 600 s: $(squeue -j "$jobs")"
for i in 1 2 3; do
  [ -s "$input/chains/chain$i/Results.txt" ] || fail "chain $i wrote no Results.txt: $(cat "$input"/repgibbs-chain-$i.log 2>/dev/null)"
done
grep -q "Posterior summary of 3 chains" "$input/chains/summary.txt" ||
  fail "no summary of 3 chains: $(cat "$input/chains/summary.txt" "$input"/slurm-*.out 2>/dev/null | head -20)"
mkdir "$work/direct" && cp "$golden/data.txt" "$golden/pedi.txt" "$work/direct/"
(cd "$work/direct" && "$repgibbs" --recommended --chains 1 --stream 2 <"$golden/answers.txt" >/dev/null 2>&1) ||
  fail "direct run"
cmp -s "$work/direct/Results.txt" "$input/chains/chain2/Results.txt" || fail "array task 2 is not stream 2"
echo "cluster example on Slurm: 3 array tasks and their combination ran on a one-node cluster ($name) and were summarised"
