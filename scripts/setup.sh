# Shared by scripts/test and scripts/run: installs what a fresh Debian machine lacks.
# Sourced, not run.

orv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# orv_need PACKAGE...: installs the Debian packages that are not installed yet.
orv_need() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "orvelta: please install these Debian packages (as root): ${missing[*]}" >&2
      exit 1
    fi
  fi
  echo "orvelta: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get install -y -q "${missing[@]}" >/dev/null 2>&1; then
    "${sudo[@]}" apt-get update -q >/dev/null 2>&1
    if ! "${sudo[@]}" apt-get install -y -q "${missing[@]}" >/dev/null; then
      echo "orvelta: could not install these Debian packages: ${missing[*]}" >&2
      exit 1
    fi
  fi
}

orv_build_packages=(g++ make cmake pkg-config libncurses-dev libpng-dev)
orv_test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev tmux graphviz)
orv_fuzz_packages=(clang libclang-rt-14-dev)

orv_jobs() { nproc 2>/dev/null || echo 2; }
