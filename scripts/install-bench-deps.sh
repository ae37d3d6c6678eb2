#!/usr/bin/env bash
# Installs the Debian 12 packages `make bench` needs on top of scripts/install-deps.sh:
# CopyQ, the clipboard manager Tallyclip is measured against, and strace for the idle-poll check.
# Only what is missing is installed; without root the exact command is printed.
set -euo pipefail

PACKAGES=(
  copyq
  strace
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "The benchmarks need these packages. Run as root:"
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
