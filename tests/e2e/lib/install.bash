# Lays out a game folder of its own under $1 and prints the path of its executable:
# a copy of the built game (its data folder is the executable's folder), the generated
# images and sounds of the build, and the built level sets or, where none are built,
# the small level set beside these scripts.
# Usage: game=$(pellix_install DIR GAME SOURCE_DIR BUILD_DIR)
pellix_install() {
  local dir=$1 game=$2 source=$3 build=$4
  mkdir -p "$dir/levels"
  cp "$game" "$dir/pellix"
  ln -s "$build/gfx" "$dir/gfx"
  ln -s "$build/sounds" "$dir/sounds"
  if compgen -G "$build/levels/*" >/dev/null; then
    cp "$build/levels/"* "$dir/levels/"
  else
    cp "$source/tests/e2e/levels/"* "$dir/levels/"
  fi
  echo "$dir/pellix"
}
