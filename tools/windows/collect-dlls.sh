#!/usr/bin/env bash
# Copies into FOLDER every DLL that its executables and DLLs import, directly or through another
# copied DLL, found in the given folders or in the mingw-w64 runtime (windeployqt is not built
# when Qt is cross-compiled). DLLs found nowhere belong to Windows itself.
#   collect-dlls.sh FOLDER [SEARCH_DIR...]
set -euo pipefail
triple=x86_64-w64-mingw32
folder="$1"; shift
gcc_dir="$(dirname "$("$triple-g++-posix" -print-libgcc-file-name)")"
search=("$@" "$gcc_dir" "/usr/$triple/lib")

mapfile -t queue < <(find "$folder" -name '*.exe' -o -name '*.dll')
declare -A seen=()
while [ ${#queue[@]} -gt 0 ]; do
  file="${queue[0]}"; queue=("${queue[@]:1}")
  for dll in $("$triple-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
    key="${dll,,}"
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    for dir in "${search[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$folder/"
        queue+=("$folder/$dll")
        break
      fi
    done
  done
done
