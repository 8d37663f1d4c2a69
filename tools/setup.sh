#!/usr/bin/env bash
# Installs what building, running and testing morfind needs on Debian.
# Idempotent: packages already present are not fetched again.
set -euo pipefail
# qttranslations5-l10n: Qt's own Japanese texts for the standard buttons;
# clang-format, clang-tidy, python3 (tools/checklayers): the checks of .ci/run; imagemagick: screenshots;
# dpkg-dev (dpkg-shlibdeps), desktop-file-utils: the Debian package and its
# test; cmigemo-common: the dictionary the package depends on; libicu-dev:
# the word breaker of whole words in Japanese text; libmigemo-dev: romaji
# search (optional: without it the build turns the feature off);
# libhyperscan-dev: the byte prefilter of an alternation of literals
# (optional: without it such a search decodes every block).
pkgs=(cmake g++ make qtbase5-dev qtbase5-dev-tools libqt5svg5-dev
      fonts-ipafont-gothic xvfb xauth qttranslations5-l10n
      clang-format clang-tidy imagemagick python3
      dpkg-dev desktop-file-utils cmigemo-common libicu-dev libmigemo-dev
      libhyperscan-dev)
if [ "${1:-}" = "--bench" ]; then
  pkgs+=(ripgrep ugrep hyperfine grep coreutils time util-linux python3 manpages-ja manpages-ja-dev skkdic)
fi
# The fuzz harnesses (tests/fuzz, -DMORFIND_FUZZ=ON): clang and its libFuzzer.
if [ "${1:-}" = "--fuzz" ]; then
  pkgs+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
