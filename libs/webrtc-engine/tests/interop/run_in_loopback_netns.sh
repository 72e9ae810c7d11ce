#!/bin/sh
# Runs a test binary in a fresh network namespace with only lo up, so that a
# browser peer has no other interface to prefer. Without the rights to make
# one (not root) it runs the binary as is and its tests skip themselves.
if unshare -n true 2>/dev/null; then
  if command -v ip >/dev/null 2>&1; then
    exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
  fi
  # Without iproute2 the harness brings lo up itself.
  exec unshare -n "$@"
fi
exec "$@"
