#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are installed.
# Does nothing when they all are; as root installs the missing ones;
# otherwise prints the command that installs them and fails.
set -euo pipefail

packages=(
  cmake
  ninja-build
  g++
  binutils
  make
  protobuf-compiler
  libprotobuf-dev
  libxml2-dev
  libboost-dev
  libboost-filesystem-dev
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$package")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
  exit 0
fi

echo "Missing packages: ${missing[*]}" >&2
echo "Install them with:" >&2
echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
exit 1
