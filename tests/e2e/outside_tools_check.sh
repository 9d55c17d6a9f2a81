#!/usr/bin/env bash
# What the tests need from outside the build (programs, data files), each with the Debian package
# that brings it: each must be on this machine, and each package in the test packages that
# scripts/test installs (scripts/setup.sh), so that a fresh machine passes. A test that finds one
# missing skips, and this check fails naming the package. Run by ctest with the source tree's root.
set -u
root=$1
source "$root/scripts/setup.sh"

failures=0
# need KIND WHAT PACKAGE WHO: KIND is "program" (on the search path), "file" or "library" (known
# to pkg-config); WHO says which tests use it.
need() {
  local kind=$1 what=$2 package=$3 who=$4 found=yes p listed=no
  case $kind in
    program) command -v "$what" >/dev/null 2>&1 || found=no ;;
    file) [ -e "$what" ] || found=no ;;
    library) pkg-config --exists "$what" 2>/dev/null || found=no ;;
  esac
  if [ $found = no ]; then
    echo "FAIL: $what is missing ($who): install the Debian package $package"
    failures=$((failures + 1))
  fi
  for p in "${orv_build_packages[@]}" "${orv_test_packages[@]}"; do
    [ "$p" = "$package" ] && listed=yes
  done
  if [ $listed = no ]; then
    echo "FAIL: $package ($what, for $who) is not among the packages scripts/test installs"
    failures=$((failures + 1))
  fi
}

# Not listed: what Debian's essential packages hold (sh, bash, stty, localedef).
need program tmux tmux "the end-to-end tests"
need library vterm libvterm-dev "the terminal device's tests on a pseudo-terminal"
need program luit x11-utils "the test of a locale that is not UTF-8"
need file /usr/share/fonts/X11/encodings/encodings.dir xfonts-encodings \
  "luit's line-drawing glyphs, in the test of a locale that is not UTF-8"
need file /usr/share/i18n/charmaps/ISO-8859-1.gz locales \
  "the keys typed under an ISO-8859-1 locale, which localedef makes"
need file /usr/share/i18n/locales/es_ES locales \
  "the keys typed under an ISO-8859-1 locale, which localedef makes"
need program dot graphviz "the graphs of tur dot drawn by Graphviz"
need program xmllint libxml2-utils "the check of the grading guide's JUnit reports"

[ $failures -eq 0 ] && echo "every outside tool of the tests is there"
exit $((failures > 0))
