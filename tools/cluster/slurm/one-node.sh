#!/usr/bin/env bash
# A one-node Slurm cluster on this machine, for trying the array job: munge and
# Slurm's daemons with every file of theirs in one folder (run as root).
#
#   tools/cluster/slurm/one-node.sh start DIR [CPUS]   writes DIR/slurm.conf, starts munged,
#                                                      slurmctld and slurmd, waits for the node
#   tools/cluster/slurm/one-node.sh stop DIR           stops the three daemons by their pid files
#
# Then `export SLURM_CONF=DIR/slurm.conf` points sbatch, squeue and scontrol at it.
# Needs Debian's slurm-wlm and munge. CPUS (default 4) is what the node offers Slurm.
set -euo pipefail

cmd=${1:-} dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

stop() {
  local d=$1 pid
  for name in slurmd slurmctld munged; do
    [ -f "$d/$name.pid" ] || continue
    pid=$(cat "$d/$name.pid")
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid"
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
    fi
    rm -f "$d/$name.pid"
  done
}

free_port() {
  local p
  for _ in $(seq 50); do
    p=$((20000 + RANDOM % 20000))
    ss -Hltn "sport = :$p" | grep -q . || ss -Hltn "sport = :$((p + 1))" | grep -q . || { echo "$p"; return; }
  done
  echo "one-node.sh: no free port found" >&2; return 1
}

start() {
  local d cpus host port
  d=$(realpath -m "$1"); cpus=${2:-4}
  [ "$(id -u)" -eq 0 ] || { echo "one-node.sh: the daemons run as root" >&2; exit 1; }
  for p in munged slurmctld slurmd; do
    command -v "$p" >/dev/null || [ -x "/usr/sbin/$p" ] || { echo "one-node.sh: $p is missing (apt-get install slurm-wlm munge)" >&2; exit 1; }
  done
  mkdir -p "$d/state" "$d/spool"
  chmod 700 "$d"
  host=$(hostname -s)
  port=$(free_port)

  # munge: a key of its own, its socket, pid, seed and log in the folder.
  [ -f "$d/munge.key" ] || { dd if=/dev/urandom of="$d/munge.key" bs=1024 count=1 status=none; chmod 400 "$d/munge.key"; }
  /usr/sbin/munged --force --key-file "$d/munge.key" --socket "$d/munge.socket" \
    --pid-file "$d/munged.pid" --log-file "$d/munged.log" --seed-file "$d/munged.seed"

  cat > "$d/slurm.conf" <<CONF
ClusterName=tavorin
SlurmctldHost=$host
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$d/munge.socket
SlurmctldPort=$port
SlurmdPort=$((port + 1))
StateSaveLocation=$d/state
SlurmdSpoolDir=$d/spool
SlurmctldPidFile=$d/slurmctld.pid
SlurmdPidFile=$d/slurmd.pid
SlurmctldLogFile=$d/slurmctld.log
SlurmdLogFile=$d/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
SchedulerType=sched/backfill
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SwitchType=switch/none
PluginDir=/usr/lib/x86_64-linux-gnu/slurm-wlm
NodeName=$host CPUs=$cpus State=UNKNOWN
PartitionName=tavorin Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
  local plugins
  plugins=$(dirname "$(find /usr/lib -name 'select_cons_tres.so' -print -quit 2>/dev/null)")
  [ -n "$plugins" ] && [ "$plugins" != . ] && sed -i "s|^PluginDir=.*|PluginDir=$plugins|" "$d/slurm.conf"

  export SLURM_CONF=$d/slurm.conf
  /usr/sbin/slurmctld -i
  /usr/sbin/slurmd
  for _ in $(seq 100); do
    if sinfo -h -o %T 2>/dev/null | grep -qE '^(idle|mixed|allocated)'; then
      echo "one-node.sh: Slurm is up on $host (SLURM_CONF=$d/slurm.conf)"
      return 0
    fi
    sleep 0.2
  done
  echo "one-node.sh: the node did not come up; the logs:" >&2
  tail -n 20 "$d"/slurmctld.log "$d"/slurmd.log "$d"/munged.log >&2 || true
  stop "$d"
  return 1
}

case $cmd in
  start) start "$dir" "${3:-}" ;;
  stop) stop "$(realpath -m "$dir")" ;;
  *) echo "one-node.sh: start or stop, not $cmd" >&2; exit 2 ;;
esac
