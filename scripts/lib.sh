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

jobs() { nproc 2>/dev/null || echo 4; }
