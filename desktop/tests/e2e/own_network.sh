#!/bin/sh
# Runs a command in a network namespace of its own whose only interface is a loopback. Every
# end-to-end suite's ERP test server listens on the one address compiled into the e2e build;
# with a loopback each, suites run side by side.
exec unshare --net -- sh -c 'ip link set lo up && exec "$@"' own_network "$@"
