#!/usr/bin/env bash
# Checks the layers on the sources: the plain-data code of a program (the stage folders its
# px_plain_library call names, e.g. Pixolan23/reading) includes only its own stage folders, the
# toolkit-free platform headers (platform/base/), the shared track-file codec (Pxi/) and standard
# headers: no window header, no other platform header, no Qt header; its stage folders include each
# other one way only (no cycle). platform/base/ includes only itself and standard headers.
# Prints each offending include as FILE:LINE and exits 1; exits 0 when the tree keeps the layers.
#   scripts/check-layers.sh [SOURCE_DIR]      (./test.sh and ctest run it)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

failed=0
checked=0
refuse() {   # file:line, include as written, why
    echo "$1: includes $2: $3" >&2
    failed=1
}

# What an include reaches that plain-data code must not, into `why` ("" when nothing of the project).
forbidden_place() {   # program folder, path as included
    local prog=$1 name=$2 f
    why=""
    case "$name" in
        Q* | Qt* | qt*/*) why="a Qt header"; return ;;
    esac
    if [ -n "$prog" ] && [ -e "$prog/$name" ]; then why="$prog/$name, a window header"; return; fi
    if [ -e "platform/$name" ]; then why="platform/$name, a platform header over the toolkit"; return; fi
    for f in */"$name"; do
        if [ -e "$f" ]; then why="$f, outside the plain-data layers"; return; fi
    done
}

# Checks the includes of the given files. prog: their program folder ("" for platform/base); stages:
# its stage folders. Prints "FROM TO FILE:LINE" for each include of another stage folder (the folder
# graph).
check_files() {
    local prog=$1 stages=$2 line file dir from num kind name inc first target ok s
    shift 2
    (($# > 0)) || return 0
    checked=$((checked + $#))
    local re='^(.*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]*)[>"]'
    while IFS= read -r line; do
        [[ $line =~ $re ]] || continue
        file=${BASH_REMATCH[1]}
        num=${BASH_REMATCH[2]}
        kind=${BASH_REMATCH[3]}
        name=${BASH_REMATCH[4]}
        dir=${file%/*}
        from=${dir##*/}
        if [ "$kind" = '<' ]; then inc="<$name>"; else inc="\"$name\""; fi
        first=${name%%/*}
        if [ "$kind" = '"' ] && [ -e "$dir/$name" ]; then
            target="$dir/$name"
            [[ $name == *..* ]] && target=$(realpath -m --relative-to=. "$target")
        elif [ -n "$prog" ] && [ "$first" != "$name" ] && [[ " $stages " == *" $first "* ]] && [ -e "$prog/$name" ]; then
            target="$prog/$name"
        elif [ -e "platform/base/$name" ]; then
            target="platform/base/$name"
        elif [ -n "$prog" ] && [ -e "Pxi/$name" ]; then
            target="Pxi/$name"
        elif [ "$kind" = '<' ]; then
            forbidden_place "$prog" "$name"
            [ -n "$why" ] && refuse "$file:$num" "$inc" "$why"
            continue
        else
            forbidden_place "$prog" "$name"
            refuse "$file:$num" "$inc" "${why:-found in no plain-data include root}"
            continue
        fi
        # Where the include landed must itself be plain data.
        ok=0
        case "$target" in
            platform/base/*) ok=1 ;;
            Pxi/*) [ -n "$prog" ] && ok=1 ;;
        esac
        for s in $stages; do
            case "$target" in "$prog/$s/"*) ok=1; [ "$s" != "$from" ] && echo "$from $s $file:$num" ;; esac
        done
        [ $ok = 1 ] && continue
        if [ -n "$prog" ] && [ "${target%/*}" = "$prog" ]; then
            refuse "$file:$num" "$inc" "$target, a window header"
        else
            refuse "$file:$num" "$inc" "$target, outside the plain-data layers"
        fi
    done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include' "$@" || true)
}

# Names each include between two stage folders that lie on a cycle (b reaches a back), with its first
# place. edges: lines "FROM TO FILE:LINE".
report_cycles() {
    local prog=$1 edges=$2 a b at pair n next
    declare -A out first count
    while read -r a b at; do
        out[$a]+=" $b"
        pair="$a $b"
        [ -n "${first[$pair]:-}" ] || first[$pair]=$at
        count[$pair]=$((${count[$pair]:-0} + 1))
    done <"$edges"
    for pair in "${!first[@]}"; do
        read -r a b <<<"$pair"
        # Folders reachable from b.
        local -A seen=([$b]=1)
        local todo=("$b")
        while ((${#todo[@]})); do
            n=${todo[-1]}
            unset 'todo[-1]'
            for next in ${out[$n]:-}; do
                [ -n "${seen[$next]:-}" ] || { seen[$next]=1; todo+=("$next"); }
            done
        done
        if [ -n "${seen[$a]:-}" ]; then
            echo "$prog: stage folders in a cycle: $a -> $b (${first[$pair]}$( ((count[$pair] > 1)) && echo " and $((count[$pair] - 1)) more"))" >&2
            failed=1
        fi
        unset seen
    done
}

shopt -s nullglob
# The platform's toolkit-free part.
check_files "" "" platform/base/*.h platform/base/*.cpp >/dev/null

# Each program's plain-data library: px_plain_library(NAME ${D} STAGE...) in PROGRAM/CMakeLists.txt.
for cm in */CMakeLists.txt; do
    prog=$(dirname "$cm")
    while read -r stages; do
        edges=$(mktemp)
        files=()
        for s in $stages; do files+=("$prog/$s"/*.h "$prog/$s"/*.cpp); done
        check_files "$prog" "$stages" "${files[@]}" >"$edges"
        report_cycles "$prog" "$edges"
        rm -f "$edges"
    done < <(sed -n 's/^px_plain_library([^ ]* [^ ]* \(.*\))[[:space:]]*$/\1/p' "$cm")
done

if [ $failed = 1 ]; then
    echo "layers: plain-data code reaches beyond its layers (see above)" >&2
    exit 1
fi
echo "layers: $checked files of the plain-data folders and platform/base keep their layers"
