# SPDX-License-Identifier: MIT
# Sourced by the Wine tests: Wine takes the user's locale from the Unix one, and a fresh machine has
# no locales built. make_locales FOLDER LOCALE... builds each (hu_HU.UTF-8, en_US.UTF-8 ...) into
# FOLDER with localedef and exports LOCPATH, so that LANG=hu_HU.UTF-8 means Hungarian to the C library
# and so to Wine.
make_locales() {
  local folder=$1 locale
  shift
  mkdir -p "$folder"
  for locale in "$@"; do
    [ -d "$folder/$locale" ] && continue
    localedef -i "${locale%%.*}" -f "${locale#*.}" "$folder/$locale" >/dev/null 2>&1 || true
    [ -f "$folder/$locale/LC_CTYPE" ] || { echo "localedef could not build $locale"; return 1; }
  done
  export LOCPATH=$folder
}
