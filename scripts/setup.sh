# Shared by the scripts in scripts/: installs what a fresh Debian machine lacks, picks the job
# count and says what is going on. Sourced, not run.

orv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# orv_say TEXT...: one line on standard error about what the script is doing, so that a long first
# build is not a silent wait.
orv_say() { echo "orvelta: $*" >&2; }

# orv_as_root WHAT: makes sure apt-get can run as root, directly or through sudo, or stops and
# asks the user to install WHAT as root.
orv_sudo=()
orv_as_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  if ! command -v sudo >/dev/null 2>&1; then
    orv_say "please install $1 (as root)"
    exit 1
  fi
  orv_sudo=(sudo)
}

# orv_apt_get ARGS...: apt-get after orv_as_root. Other users of the machine may hold the package
# database for a while, so it waits for their lock instead of failing at once.
orv_apt_get() {
  DEBIAN_FRONTEND=noninteractive "${orv_sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 -q "$@"
}

# orv_need PACKAGE...: installs the Debian packages that are not installed yet.
orv_need() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  orv_as_root "these Debian packages: ${missing[*]}"
  orv_say "installing ${missing[*]}"
  if ! orv_apt_get install -y "${missing[@]}" >/dev/null 2>&1; then
    orv_apt_get update >/dev/null 2>&1
    if ! orv_apt_get install -y "${missing[@]}" >/dev/null; then
      orv_say "could not install these Debian packages: ${missing[*]}"
      exit 1
    fi
  fi
}

orv_build_packages=(g++ make cmake pkg-config libncurses-dev libpng-dev)
# What the tests use from outside the build; tests/e2e/outside_tools_check.sh checks that each of
# their programs and data files is there and that its package is named here. luit (x11-utils)
# draws the line-drawing set with the X fonts' encoding files (xfonts-encodings); localedef makes
# an ISO-8859-1 locale from the sources in locales; xmllint checks JUnit reports.
orv_test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev tmux graphviz x11-utils
  xfonts-encodings locales libxml2-utils)
orv_fuzz_packages=(clang libclang-rt-14-dev)
# The package's own build dependencies are read from debian/control when it is built.
orv_package_packages=(dpkg-dev debhelper lintian)

# orv_jobs: how many compile and test jobs to run at once: ORV_JOBS when set (on a shared machine),
# otherwise one per processor. A wrong ORV_JOBS stops the script here rather than inside a build.
if [ -n "${ORV_JOBS:-}" ] && ! [[ $ORV_JOBS =~ ^[1-9][0-9]*$ ]]; then
  orv_say "ORV_JOBS must be a number of jobs (1 or more), not '$ORV_JOBS'"
  exit 1
fi
orv_jobs() { echo "${ORV_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }
