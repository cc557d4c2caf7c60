#!/usr/bin/env bash
# Include rules between the project's folders: every file of a folder is read
# for its #include lines, and each included header is looked up as the
# compiler would find it. Usage: tools/check_includes.sh [PROJECT_ROOT]
# (CTest runs it as include_rules). Exit 0: clean; 1: forbidden includes,
# each printed; 2: a rule names a folder that does not exist.
set -euo pipefail

# One rule a line: a folder, then the folders whose headers it may not include.
RULES='
kit         platform document view app thumbnails commands output dialogs
platform    document view app thumbnails commands output dialogs
document    view app thumbnails commands output dialogs
commands    view app thumbnails output dialogs
output      view app thumbnails commands dialogs
thumbnails  view app commands output dialogs
dialogs     view app thumbnails commands output
view        app thumbnails
'

root=$(cd "${1:-$(dirname "$0")/..}" && pwd -P)
status=0

while read -r folder forbidden; do
    [[ -n $folder ]] || continue
    for dir in $folder $forbidden; do
        [[ -d $root/$dir ]] || { echo "check_includes: no folder $dir/ in $root" >&2; exit 2; }
    done

    # Every file of the forbidden folders, by file name: path and folder.
    declare -A owner=() byname=()
    for dir in $forbidden; do
        while IFS= read -r -d '' file; do
            rel=${file#"$root"/}
            owner[$rel]=$dir
            byname[${rel##*/}]+="$rel"$'\n'
        done < <(find "$root/$dir" -type f -print0)
    done

    while IFS= read -r -d '' src; do
        here=$(dirname "$src")
        lineno=0
        while IFS= read -r text || [[ -n $text ]]; do
            lineno=$((lineno + 1))
            [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([^\"\>]+)[\"\>] ]] || continue
            inc=${BASH_REMATCH[1]}
            hit=
            if [[ -f $here/$inc ]]; then
                # Beside the including file (or relative to it): that file and no other.
                resolved=$(realpath "$here/$inc")
                rel=${resolved#"$root"/}
                [[ -n ${owner[$rel]+set} ]] && hit=$rel
            else
                # Through the include path: any forbidden file ending in that path.
                while IFS= read -r rel; do
                    [[ -n $rel && /$rel == */"$inc" ]] && { hit=$rel; break; }
                done <<< "${byname[${inc##*/}]:-}"
            fi
            if [[ -n $hit ]]; then
                echo "${src#"$root"/}:$lineno: includes $hit ($folder/ may not include ${owner[$hit]}/)"
                status=1
            fi
        done < "$src"
    done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' \
                 -o -name '*.cpp' -o -name '*.cxx' -o -name '*.inl' \) -print0 | sort -z)
    unset owner byname
done <<< "$RULES"

exit $status
