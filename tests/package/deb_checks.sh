#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as a distribution checks it: lintian and AppStream's validator find no
# error and no warning, and its changelog, metadata and fields tell one version and date.
# While the project's address is the reserved placeholder (horone@invalid), lintian's two tags
# that say so are all it may find, and the check ends as skipped, naming them.
#   deb_checks.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/package.sh"
skipped=77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_package "$1" deb
deb=$package
root=$work/root
dpkg-deb -x "$deb" "$root"

# One version and one date: the package's, the changelog's newest entry's, the metadata's
# newest release's.
version=$(dpkg-deb -f "$deb" Version)
changelog=$root/usr/share/doc/horone/changelog.gz
gunzip -c "$changelog" >"$work/changelog"
entry() { dpkg-parsechangelog -l "$work/changelog" -S "$1"; }
[ "$(entry Source)" = horone ] || fail "the changelog is of $(entry Source)"
[ "$(entry Version)" = "$version" ] ||
    fail "the changelog's newest entry is $(entry Version), the package $version"
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ] || fail "no single metainfo file"
release() { xmllint --xpath "string(/component/releases/release[1]/@$1)" "${metainfo[0]}"; }
[ "$(release version)" = "$version" ] || fail "the metadata's release is $(release version)"
[ "$(release date)" = "$(date -u -d "$(entry Date)" +%F)" ] ||
    fail "the metadata's release is dated $(release date), the changelog $(entry Date)"
id=$(xmllint --xpath 'string(/component/id)' "${metainfo[0]}")
[ "$(basename "${metainfo[0]}")" = "$id.metainfo.xml" ] || fail "the metadata file is not named $id"

# AppStream's validator over the unpacked tree, so that it also finds the desktop entry the
# metadata launches.
if ! appstreamcli validate-tree --no-net --pedantic "$root" >"$work/appstream.log" 2>&1 ||
    grep -E '^ *[EW]:' "$work/appstream.log"; then
    fail "appstreamcli: $(cat "$work/appstream.log")"
fi
echo "appstreamcli:"
cat "$work/appstream.log"

lintian --pedantic --display-info --fail-on none "$deb" >"$work/lintian.log" 2>"$work/lintian.err" ||
    fail "lintian could not check the package: $(cat "$work/lintian.err")"
echo "lintian:"
cat "$work/lintian.log"
placeholder='bogus-mail-host(-in-debian-changelog)? (Maintainer )?horone@invalid( |$)'
grep -E '^[EW]: ' "$work/lintian.log" >"$work/findings" || true
if grep -Ev "$placeholder" "$work/findings"; then
    fail "lintian finds the above"
fi
if [ -s "$work/findings" ]; then
    echo "SKIPPED: the package names the placeholder address horone@invalid, which lintian rejects;" \
        "nothing else is found"
    exit $skipped
fi
