#!/usr/bin/env bash
# The install and the Debian package: a staged install (DESTDIR) holds exactly the files the
# hosts and desktops look for, each passes its format's validator, and `cpack -G DEB` builds
# a package whose dependencies name the libraries the programs link and that lintian passes
# without an error or a warning.
# Arguments: the build folder and the source folder. Exit 77 when a validator is missing.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in desktop-file-validate appstreamcli xmllint man readelf cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done

work=$(mktemp -d /tmp/qz-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" ||
    fail "cmake --install: $(cat "$work/install.log")"
usr=$stage/usr

# Every file and link of the install, and nothing else.
expected=$(
    {
        printf '%s\n' bin/qzsaver bin/qzl libexec/xscreensaver/qzsaver libexec/qzsaver/qzl-view \
            share/xscreensaver/config/qzsaver.xml \
            share/applications/screensavers/qzsaver.desktop \
            share/applications/qzsaver-settings.desktop share/qzsaver/qzsaver-idle.desktop \
            share/icons/hicolor/scalable/apps/qzsaver.svg \
            share/metainfo/io.github.qzsaver.qzsaver.metainfo.xml \
            share/man/man1/qzsaver.1.gz share/man/man1/qzl.1.gz \
            share/doc/qzsaver/copyright share/doc/qzsaver/changelog.gz
        for scene in "$source"/samples/*; do echo "share/qzsaver/samples/$(basename "$scene")"; done
    } | sort
)
listed=$(cd "$usr" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
[ "$listed" = "$expected" ] ||
    fail "installed files differ from the list:$(diff <(echo "$expected") <(echo "$listed") | sed 's/^/ /')"
[ -x "$usr/bin/qzsaver" ] && [ -x "$usr/bin/qzl" ] || fail "the programs are not executable"
# The installed programs run from where they are, and say the version the AppStream file names.
version=$(env -u DISPLAY "$usr/bin/qzsaver" --version) || fail "installed qzsaver --version failed"
[ "$(env -u DISPLAY "$usr/bin/qzl" --version)" = "qzl ${version#qzsaver }" ] || fail "qzl --version"
release=$(xmllint --xpath 'string(//release[1]/@version)' "$usr/share/metainfo/io.github.qzsaver.qzsaver.metainfo.xml")
[ "$version" = "qzsaver $release" ] || fail "version $version, AppStream release $release"
# The scene tool runs where no toolkit is installed.
readelf -d "$usr/bin/qzl" | grep -q 'NEEDED.*libfltk' && fail "qzl needs FLTK"
[ -L "$usr/libexec/xscreensaver/qzsaver" ] || fail "libexec/xscreensaver/qzsaver is not a link"
[ "$(cd "$usr/libexec/xscreensaver" && realpath -e qzsaver)" = "$usr/bin/qzsaver" ] ||
    fail "libexec/xscreensaver/qzsaver does not lead to bin/qzsaver"
grep -q '^MIT License' "$source/LICENSE" || fail "LICENSE is not the MIT licence"
# The copyright file carries the licence word for word (indented, blank lines as " .").
copyright=$usr/share/doc/qzsaver/copyright
[ "$(awk 'text { sub(/^ /, ""); sub(/^\.$/, ""); print } /^License: Expat$/ { text = ++n == 2 }' \
    "$copyright")" = \
    "$(sed -n '5,$p' "$source/LICENSE")" ] || fail "copyright does not hold the licence of LICENSE"
for gz in man/man1/qzsaver.1.gz man/man1/qzl.1.gz doc/qzsaver/changelog.gz; do
    gzip -t "$usr/share/$gz" || fail "$gz is not gzipped"
done
# Release programs are hardened: bound at start (BIND_NOW) and with checked library calls.
release_build=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$release_build" = Release ] && for program in qzsaver qzl; do
    grep -q 'FLAGS.*BIND_NOW' <<<"$(readelf -d "$usr/bin/$program")" || fail "$program: no -z now"
    grep -q '__[a-z_]*_chk' <<<"$(readelf --dyn-syms -W "$usr/bin/$program")" ||
        fail "$program: no fortified calls"
done

# The formats' own validators.
for entry in applications/screensavers/qzsaver.desktop applications/qzsaver-settings.desktop \
    qzsaver/qzsaver-idle.desktop; do
    out=$(desktop-file-validate "$usr/share/$entry" 2>&1) || fail "desktop-file-validate $entry: $out"
    echo "$out" | grep -v ': hint: ' | grep . && fail "desktop-file-validate $entry warns: $out"
done
metainfo=$usr/share/metainfo/io.github.qzsaver.qzsaver.metainfo.xml
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
for xml in "$usr/share/xscreensaver/config/qzsaver.xml" "$metainfo" \
    "$usr/share/icons/hicolor/scalable/apps/qzsaver.svg"; do
    out=$(xmllint --noout "$xml" 2>&1) || fail "xmllint $xml: $out"
done
for page in qzsaver qzl; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$out" ] || fail "man $page.1 warns: $out"
done

# What the hosts read out of them.
key() { sed -n "s/^$2=//p" "$usr/share/$1"; }
[ "$(key applications/screensavers/qzsaver.desktop Exec)" = "qzsaver --root" ] || fail "saver Exec"
[ "$(key applications/screensavers/qzsaver.desktop Categories)" = "Screensaver;" ] || fail "Categories"
[ "$(key applications/qzsaver-settings.desktop Exec)" = "qzsaver --configure" ] || fail "settings Exec"
pane=$usr/share/xscreensaver/config/qzsaver.xml
attr() { xmllint --xpath "string($1)" "$pane"; }
[ "$(attr '/screensaver/@name')" = qzsaver ] || fail "pane name"
# XScreenSaver's list shows the quoted name of the `programs:` line the README gives; the
# pane must carry the same label.
label=$(attr '/screensaver/@_label')
[ "$label" = "QZ!Saver" ] || fail "pane label: $label"
readme_line=$(grep -m1 '^ *programs: ' "$source/README.md" | sed 's/^ *//')
[ "$readme_line" = "programs: \"$label\" qzsaver --root" ] || fail "README's line: $readme_line"
[ "$(attr '/screensaver/command/@arg')" = "--root" ] || fail "pane command"
[ "$(attr '/screensaver/file[@id="folder"]/@arg')" = "--folder %" ] || fail "pane: no folder chooser"
[ "$(attr '/screensaver/number[@id="fps"]/@arg')" = "--fps %" ] || fail "pane: no frame rate"
[ "$(attr '/screensaver/number[@id="fps"]/@default')" = 30 ] || fail "pane: frame rate default"
sections=$(zcat "$usr/share/man/man1/qzsaver.1.gz" | sed -n 's/^\.SH //p' | tr '\n' ' ')
for section in OPTIONS ENVIRONMENT FILES SIGNALS HOSTS; do
    [[ " $sections" == *" $section "* ]] || fail "qzsaver.1 has no $section section"
done

# The Debian package, its library dependencies found by dpkg-shlibdeps.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/package/*.deb)
info=$(dpkg-deb -I "$deb")
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
for library in libc6 libstdc++6 libx11-6 libfreetype6 libfontconfig1 libpng16-16; do
    [[ ", $depends," == *", $library"[\ ,]* ]] || fail "Depends lacks $library: $depends"
done
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/qzsaver ./usr/bin/qzl ./usr/share/xscreensaver/config/qzsaver.xml \
    "./usr/libexec/xscreensaver/qzsaver -> ../../bin/qzsaver"; do
    grep -qF " $path" <<<"$contents" || fail "package lacks $path"
done
# Clean at error and warning level (root is told it should not run lintian; not a finding).
lint=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges') || true
grep -E '^[EW]: ' <<<"$lint" && fail "lintian: $lint"
echo "install_package: passed ($(basename "$deb"): $depends)"
