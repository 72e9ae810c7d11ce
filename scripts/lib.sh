# Shared by the scripts: make sure packages are present, then configure a build
# folder with Ninja. Sourced, not run.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

ensure_packages() {
  "$root/scripts/setup"
}

# configure <build dir> <cmake args...>
configure() {
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
}

# One compile job per core, but no more than one per 2 GB of free memory: the
# sanitizer build of the call core has translation units of several GB.
jobs() {
  local cores mem
  cores=$(nproc 2>/dev/null || echo 4)
  mem=$(awk '/MemAvailable/ {print int($2 / 2097152)}' /proc/meminfo 2>/dev/null || echo "$cores")
  [ "$mem" -lt 2 ] && mem=2
  [ "$mem" -lt "$cores" ] && echo "$mem" || echo "$cores"
}
