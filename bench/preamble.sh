# What every whole-process benchmark script starts with; sourced, not run:
#   . "$(dirname "$0")/../preamble.sh" "${1:-}" build/dev
# The first argument is the build folder given on the command line (may be empty), the
# second the default below the source tree. Sets root (the source tree), build, work (a
# scratch folder removed at exit) and cli, and points the program at the build's staged
# installation through a registry file in work. Stops at the first failing command.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/$2}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'InstallPath=%s\n' "$build/stage" >"$work/key.reg"
export VELMORA_REGISTRY="$work/key.reg"
cli="$build/stage/velmora-cli"

# Times our command (the arguments after the first two) against a peer's command line,
# run in turn after one warm-up each, with hyperfine; prints the medians and the ratio.
#   pair RUNS "PEER COMMAND LINE" OUR-PROGRAM ARG...
pair() {
  local runs=$1 peer=$2
  shift 2
  hyperfine --style basic -N --warmup 1 --runs "$runs" \
    -n ours "$(printf '%q ' "$@")" -n peer "$peer"
}
