#!/usr/bin/env bash
# Checks the layers on the sources. Plain-data code is the code of the plain-data libraries the
# CMakeLists.txt files declare: px_plain_library(NAME ${D} STAGE...) (a program's stage folders, e.g.
# Pixolan23/reading, included as "reading/Name.h"), px_plain_folder(NAME ${CMAKE_CURRENT_SOURCE_DIR})
# (one folder included by bare names, e.g. Pxi/), and platform/base/ (pxbase). A plain-data file
# includes only its own library's folders, the plain-data libraries its library links (px_link) and
# standard headers: no window header, no other platform header, no Qt header, nothing else of the
# project, neither from an include root nor by a relative path ("../..."); a program's stage folders
# include each other one way only (no cycle).
# Prints each offending include as FILE:LINE and exits 1; exits 0 when the tree keeps the layers.
#   scripts/check-layers.sh [SOURCE_DIR]      (./test.sh and ctest run it)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
shopt -s nullglob

failed=0
checked=0
refuse() {   # file:line, include as written, why
    echo "$1: includes $2: $3" >&2
    failed=1
}

# The plain-data libraries: kind (stages or folder), folder (the program folder of a stage library),
# stages, and the plain-data libraries each links.
declare -A kind folder stages links
libs=(pxbase)
kind[pxbase]=folder
folder[pxbase]=platform/base
for cm in */CMakeLists.txt; do
    dir=${cm%/*}
    while read -r name list; do
        libs+=("$name")
        kind[$name]=stages
        folder[$name]=$dir
        stages[$name]=$list
    done < <(sed -n 's/^px_plain_library(\([^ ]*\) [^ ]* \(.*\))[[:space:]]*$/\1 \2/p' "$cm")
    while read -r name; do
        libs+=("$name")
        kind[$name]=folder
        folder[$name]=$dir
    done < <(sed -n 's/^px_plain_folder(\([^ ]*\) [^ ]*)[[:space:]]*$/\1/p' "$cm")
    while read -r name list; do
        links[$name]+=" $list"
    done < <(sed -n 's/^px_link(\([^ ]*\) \(.*\))[[:space:]]*$/\1 \2/p' "$cm")
done

# The plain-data library whose folders hold a path (into `owner`, "" for none), and for a stage
# folder the stage (into `stage`).
owner_of() {
    local path=$1 l s
    owner="" stage=""
    for l in "${libs[@]}"; do
        if [ "${kind[$l]}" = folder ]; then
            if [ "${path%/*}" = "${folder[$l]}" ]; then owner=$l; return; fi
        else
            for s in ${stages[$l]}; do
                if [ "${path%/*}" = "${folder[$l]}/$s" ]; then owner=$l stage=$s; return; fi
            done
        fi
    done
}

# Where an include lands through the include roots of a library (into `target`, "" when nowhere).
in_roots() {   # library, path as included
    local l=$1 name=$2 first=${2%%/*}
    target=""
    if [ "${kind[$l]}" = folder ]; then
        if [ -e "${folder[$l]}/$name" ]; then target="${folder[$l]}/$name"; fi
    elif [ "$first" != "$name" ] && [[ " ${stages[$l]} " == *" $first "* ]] && [ -e "${folder[$l]}/$name" ]; then
        target="${folder[$l]}/$name"
    fi
}

# Why a place outside the layers is one (into `why`).
why_outside() {   # path in the tree, the including library
    local path=$1 l
    owner_of "$path"
    case "$path" in
        platform/*) why="$path, a platform header over the toolkit"; return ;;
    esac
    if [ -n "$owner" ]; then why="$path, plain data of $owner, which $2 does not link"; return; fi
    for l in "${libs[@]}"; do
        if [ "${kind[$l]}" = stages ] && [ "${path%/*}" = "${folder[$l]}" ]; then
            why="$path, a window header"
            return
        fi
    done
    why="$path, outside the plain-data layers"
}

# What an include that lands in no include root would reach (into `why`, "" when nothing of the project).
forbidden_place() {   # library, path as included
    local l=$1 name=$2 f
    why=""
    case "$name" in
        Q* | Qt* | qt*/*) why="a Qt header"; return ;;
    esac
    if [ "${kind[$l]}" = stages ] && [ -e "${folder[$l]}/$name" ]; then
        why_outside "${folder[$l]}/$name" "$l"
        return
    fi
    if [ -e "platform/$name" ]; then why_outside "platform/$name" "$l"; return; fi
    for f in */"$name"; do
        if [ -e "$f" ]; then why_outside "$f" "$l"; return; fi
    done
}

# Checks the includes of one library's files. Prints "FROM TO FILE:LINE INCLUDE" for each include of
# another stage folder of the same library (the folder graph).
check_library() {
    local lib=$1 line file dir num qk name inc reach l s allowed
    local -a files=()
    if [ "${kind[$lib]}" = folder ]; then
        files=("${folder[$lib]}"/*.h "${folder[$lib]}"/*.cpp)
    else
        for s in ${stages[$lib]}; do files+=("${folder[$lib]}/$s"/*.h "${folder[$lib]}/$s"/*.cpp); done
    fi
    ((${#files[@]} > 0)) || return 0
    checked=$((checked + ${#files[@]}))
    reach="$lib"
    [ "$lib" = pxbase ] || reach+=" pxbase"
    for l in ${links[$lib]:-}; do
        if [ -n "${kind[$l]:-}" ]; then reach+=" $l"; fi
    done
    local re='^(.*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]*)[>"]'
    local -a lines
    grep -Hn '^[[:space:]]*#[[:space:]]*include' "${files[@]}" >"$scratch" || true
    mapfile -t lines <"$scratch"
    for line in "${lines[@]}"; do
        [[ $line =~ $re ]] || continue
        file=${BASH_REMATCH[1]}
        num=${BASH_REMATCH[2]}
        qk=${BASH_REMATCH[3]}
        name=${BASH_REMATCH[4]}
        dir=${file%/*}
        if [ "$qk" = '<' ]; then inc="<$name>"; else inc="\"$name\""; fi
        # As the compiler looks: a quoted include beside the file first, then the include roots.
        target=""
        if [ "$qk" = '"' ] && [ -e "$dir/$name" ]; then
            target="$dir/$name"
            if [[ $name == *..* ]]; then target=$(realpath -m --relative-to=. "$target"); fi
        else
            for l in $reach; do
                in_roots "$l" "$name"
                if [ -n "$target" ]; then break; fi
            done
        fi
        if [ -z "$target" ]; then
            forbidden_place "$lib" "$name"
            if [ "$qk" = '"' ]; then
                refuse "$file:$num" "$inc" "in no include root of $lib${why:+ ($why)}"
            elif [ -n "$why" ]; then
                refuse "$file:$num" "$inc" "$why"
            fi
            continue
        fi
        # Where the include landed must be plain data this library may use.
        owner_of "$target"
        allowed=0
        if [ -n "$owner" ] && [[ " $reach " == *" $owner "* ]]; then allowed=1; fi
        if [ $allowed = 0 ]; then
            why_outside "$target" "$lib"
            refuse "$file:$num" "$inc" "$why"
            continue
        fi
        if [ "$owner" = "$lib" ] && [ -n "$stage" ] && [ "$stage" != "${dir##*/}" ]; then
            echo "${dir##*/} $stage $file:$num $inc"
        fi
    done
}

# Whether the last commit holds the include (its file has that line): an include it holds is older
# than one it does not. 1 or 0 into `held` (0 outside a git work tree).
committed() {   # FILE:LINE, include as written
    local file=${1%:*} line="^[[:space:]]*#[[:space:]]*include[[:space:]]*${2//./\\.}"
    held=0
    if git show "HEAD:$file" 2>/dev/null | grep -Eq "$line"; then held=1; fi
}

# Reports each cycle of stage folders once, naming the include that closes it. The folder graph is
# built edge by edge, the edges with most includes first; an edge that closes a cycle with what is
# built so far makes the cycle known, and of its edges the one with fewest includes (among equals one
# the last commit does not hold, then the newest edge) is the include that closes it: it is named and
# left out of the graph, so a cycle is reported once.
report_cycles() {   # library, edges ("FROM TO FILE:LINE INCLUDE" lines)
    local lib=$1 edges=$2 a b at inc pair n next w k e best bestKey key
    local -A out first count
    local -a ring
    while read -r a b at inc; do
        pair="$a $b"
        [ -n "${first[$pair]:-}" ] || first[$pair]="$at $inc"
        count[$pair]=$((${count[$pair]:-0} + 1))
    done <"$edges"
    while read -r w a b; do
        while :; do
            # A path from b back to a through the edges kept so far, found breadth first.
            local -A from=([$b]=-)
            local todo=("$b")
            while ((${#todo[@]})) && [ -z "${from[$a]:-}" ]; do
                n=${todo[0]}
                todo=("${todo[@]:1}")
                for next in ${out[$n]:-}; do
                    if [ -z "${from[$next]:-}" ]; then
                        from[$next]=$n
                        todo+=("$next")
                    fi
                done
            done
            if [ -z "${from[$a]:-}" ]; then
                out[$a]+=" $b"
                unset from
                break
            fi
            # The cycle a -> b -> ... -> a; its edge ring[k] -> ring[k+1].
            ring=("$a")
            n=$a
            while [ "$n" != "$b" ]; do
                n=${from[$n]}
                ring=("${ring[0]}" "$n" "${ring[@]:1}")
            done
            ring+=("$a")
            unset from
            best=0 bestKey=""
            for ((k = 0; k < ${#ring[@]} - 1; ++k)); do
                e="${ring[k]} ${ring[k + 1]}"
                read -r at inc <<<"${first[$e]}"
                committed "$at" "$inc"
                key=$(printf '%08d%d' "${count[$e]}" "$held")
                if [ -z "$bestKey" ] || [[ $key < $bestKey ]]; then
                    best=$k bestKey=$key
                fi
            done
            e="${ring[best]} ${ring[best + 1]}"
            read -r at inc <<<"${first[$e]}"
            local cycle="${ring[best]}"
            for ((k = 1; k < ${#ring[@]}; ++k)); do cycle+=" -> ${ring[(best + k) % (${#ring[@]} - 1)]}"; done
            w=${count[$e]}
            ((w > 1)) && inc+=" (and $((w - 1)) more includes from ${ring[best]} of ${ring[best + 1]})"
            echo "${folder[$lib]}: stage folders in a cycle: $cycle, closed by $at: includes $inc" >&2
            failed=1
            ((best == 0)) && break
            # A kept edge closed it: out of the graph, and the new edge tried again.
            out[${ring[best]}]=$(echo " ${out[${ring[best]}]} " | sed "s/ ${ring[best + 1]} / /")
        done
    done < <(for pair in "${!count[@]}"; do echo "${count[$pair]} $pair"; done | sort -k1,1nr -k2,3)
}

scratch=$(mktemp)
edges=$(mktemp)
trap 'rm -f "$scratch" "$edges"' EXIT
for lib in "${libs[@]}"; do
    check_library "$lib" >"$edges"
    if [ "${kind[$lib]}" = stages ]; then report_cycles "$lib" "$edges"; fi
done

if [ $failed = 1 ]; then
    echo "layers: plain-data code reaches beyond its layers (see above)" >&2
    exit 1
fi
echo "layers: $checked files of the plain-data folders keep their layers"
