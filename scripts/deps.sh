#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Does nothing when all are present; works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-pdf-dev qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools libqt6opengl6-dev libgl-dev
  libqt6sql6-mysql libqt6sql6-ibase libqt6sql6-odbc
  libsqlcipher-dev
  libqpdf-dev qpdf libpoppler-qt6-dev libpodofo-dev poppler-utils
  libtesseract-dev tesseract-ocr tesseract-ocr-deu tesseract-ocr-eng libleptonica-dev
  libtiff-dev libzxing-dev
  sane-utils libsane-dev
  libzip-dev libarchive-dev libssl-dev libxml2-dev
  libglib2.0-dev shared-mime-info desktop-file-utils libacl1-dev libcups2-dev
  adwaita-icon-theme fonts-dejavu-core icc-profiles-free
  libgmime-3.0-dev libgsf-1-dev libytnef0-dev libexiv2-dev
  libdxflib-dev antiword libwpd-tools libfreexl-dev libreoffice-writer-nogui libreoffice-calc-nogui
  libhunspell-dev hunspell-de-de-frami hunspell-en-us
  libqscintilla2-qt6-dev
  libburn-dev libisofs-dev libudev-dev xdg-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  mariadb-server mariadb-client
  firebird3.0-server firebird3.0-utils firebird-dev
  unixodbc-dev tdsodbc freetds-bin
  # The database import reads MS Access files through mdbtools' ODBC driver.
  odbc-mdbtools
  xvfb xauth
  libxdo-dev libxfixes-dev libsndfile1-dev libasound2-dev dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "deps.sh: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# The server packages must not start their system instances (CI has no init system);
# scripts/services.sh runs its own servers.
policy_added=0
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  policy_added=1
fi
trap '[ $policy_added -eq 1 ] && $SUDO rm -f /usr/sbin/policy-rc.d' EXIT

$SUDO apt-get update -qq
# Firebird asks for its SYSDBA password in debconf; answer it beforehand.
echo "firebird3.0-server shared/firebird/enabled boolean false" | $SUDO debconf-set-selections || true
$SUDO apt-get install -y -qq --no-install-recommends \
  -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "${missing[@]}"
