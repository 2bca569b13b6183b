#!/bin/sh
# Writes the manual page of a command-line tool from its own --help text, so that the two never
# disagree: the lines starting with "usage:" (and those indented under them) are the synopsis,
# the rest is the description, both kept as laid out.
#   man_page.sh PROGRAM NAME SUMMARY VERSION OUT.1
set -eu
program=$1 name=$2 summary=$3 version=$4 out=$5

help=$("$program" --help)
upper=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')

# Backslashes are written \e; a line that starts with "." or "'" is protected with \&.
roff() {
  sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
}

{
  printf '.TH %s 1 "" "yesaria %s" "User Commands"\n' "$upper" "$version"
  printf '.SH NAME\n%s \\- %s\n' "$name" "$summary"
  printf '.SH SYNOPSIS\n.nf\n'
  printf '%s\n' "$help" | awk '
    /^usage: / { synopsis = 1; sub(/^usage: /, ""); print; next }
    synopsis && /^ +[^ ]/ && !/^ +-/ { sub(/^ +/, ""); print; next }
    { exit }' | roff
  printf '.fi\n.SH DESCRIPTION\n.nf\n'
  printf '%s\n' "$help" | awk '
    !started && (/^usage: / || (synopsis && /^ +[^ -]/)) { synopsis = 1; next }
    !started && /^$/ { next }
    { started = 1; print }' | roff
  printf '.fi\n.SH SEE ALSO\nThe README files in /usr/share/doc/yesaria.\n'
} >"$out.tmp"
mv "$out.tmp" "$out"
