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
  libcli11-dev
  clang-14
  libclang-rt-14-dev
  locales
)

# A locale with a decimal comma, so the tests can check that reading numbers
# does not follow the process locale. Without it those cases are skipped.
ensure_comma_locale() {
  if locale -a 2>/dev/null | grep -i '^de_DE\.utf-\?8$' >/dev/null; then
    return 0
  fi
  if [[ $(id -u) -eq 0 ]]; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
  else
    echo "Note: no de_DE.UTF-8 locale; the decimal-comma test cases will be skipped." >&2
  fi
}

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$package")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  ensure_comma_locale
  exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
  ensure_comma_locale
  exit 0
fi

echo "Missing packages: ${missing[*]}" >&2
echo "Install them with:" >&2
echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
exit 1
