#!/bin/sh
# Remakes the story scene's models, content/Models/*.glb (the six characters and the
# twelve story objects), with Blender's Python API: tools/make-models.py builds each one
# from code and exports it with Blender's own glTF exporter, then prints a table of every
# file's bytes, triangles, joints, morph targets and animations. The files are committed;
# only changing a model needs this script and Blender, which it installs from Debian's
# packages when it is missing.
#
#   tools/make-models.sh                       all models
#   tools/make-models.sh LIS ROM01             some of them
#   tools/make-models.sh --preview /tmp/models-preview --sheet doc/models.png
#                                              also renders pictures to look at
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v blender >/dev/null 2>&1; then
  echo "make-models: installing Debian's blender package" >&2
  if [ "$(id -u)" -eq 0 ]; then
    apt-get install -y --no-install-recommends blender
  else
    sudo apt-get install -y --no-install-recommends blender
  fi
fi
exec blender --background --factory-startup --python "$root/tools/make-models.py" -- \
  --out "$root/content/Models" "$@"
