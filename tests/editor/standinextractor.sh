#!/bin/sh
# A stand-in for the snapshot extractor in the dialog's tests. It acts by the
# name of the video: "hang" never ends, "wait" waits for the file "release",
# "mixed" leaves pictures of several suffixes, "nojson" and "noimage" answer
# without a usable "image", "chatty" pads its answer beyond 64 KiB,
# "outside" names a file of the user; the others
# leave COUNT stills. Every call is appended to calls.log. The fixtures
# (1.jpg ... 5.jpg) lie beside the script.
fixtures=$(dirname "$0")
printf '%s\n' "$@" -- >> "$fixtures/calls.log"
pictures=$(printf '%s' "$3" | tr '\\' '/')
temp=$(printf '%s' "$4" | tr '\\' '/')
name=$(basename "$(printf '%s' "$5" | tr '\\' '/')")
stem=${name%.*}
case "$stem" in
hang*) echo $$ > "$fixtures/hang.pid"; exec sleep 600 ;;
wait*) : > "$fixtures/waiting"; while [ ! -e "$fixtures/release" ]; do sleep 0.02; done ;;
esac
case "$stem" in
mixed*)
  cp "$fixtures/1.jpg" "$temp/${stem}_a.JPG"
  cp "$fixtures/2.jpg" "$temp/${stem}_b.png"
  cp "$fixtures/3.jpg" "$temp/${stem}_c.jpeg" ;;
*)
  i=1
  while [ "$i" -le "$2" ]; do cp "$fixtures/$i.jpg" "$temp/${stem}_$i.jpg"; i=$((i + 1)); done ;;
esac
cp "$fixtures/1.jpg" "$pictures/${stem}_sheet.jpg"
image="$pictures/${stem}_sheet.jpg"
case "$stem" in
nojson*) echo 'stills are ready'; exit 0 ;;
noimage*) echo '{"sheet": 1}'; exit 0 ;;
outside*) image="$fixtures/precious.txt" ;;
chatty*) head -c 70000 /dev/zero | tr '\0' ' ' ;;
esac
printf '{"image": "%s"}\n' "$image" | sed 's|/|\\\\|g'
