#!/bin/sh
# A handler that the Linux system tests register: writes the arguments it was started with,
# each ended by a NUL, into the FIFO named by CORVANTA_RECORD_FIFO.
printf '%s\0' "$@" > "$CORVANTA_RECORD_FIFO"
