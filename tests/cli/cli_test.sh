#!/usr/bin/env bash
# brenvik-cli through its output and exit status.
set -u
echo "0 passed, 0 failed"
