#!/bin/sh
# What GIMP reads of a layered file, one layer a line, top first: nesting depth, name,
# offsets, opacity, mode and visibility, tab-separated; with a second path GIMP writes
# the file back there (for the import to read again). Needs GIMP 2.10 (not in CI).
#   tools/psd-fixtures/gimp-read.sh <in.psd> [out.psd]
set -eu
if ! command -v gimp >/dev/null; then
    echo "gimp is not installed" >&2
    exit 2
fi
IN=$(realpath "$1")
OUT=""
[ $# -ge 2 ] && OUT=$(realpath -m "$2")
gimp -i -n -d -f -b - <<SCHEME
(define (show item depth)
  (let ((offsets (gimp-drawable-offsets item)))
    (display (string-append (number->string depth) "\t" (car (gimp-item-get-name item)) "\t"
                            (number->string (car offsets)) "," (number->string (cadr offsets)) "\t"
                            (number->string (car (gimp-layer-get-opacity item))) "\t"
                            (number->string (car (gimp-layer-get-mode item))) "\t"
                            (number->string (car (gimp-item-get-visible item))) "\n"))
    (if (= (car (gimp-item-is-group item)) 1)
        (walk (vector->list (cadr (gimp-item-get-children item))) (+ depth 1)))))
(define (walk items depth) (for-each (lambda (item) (show item depth)) items))
(let ((image (car (gimp-file-load RUN-NONINTERACTIVE "$IN" "$IN"))))
  (walk (vector->list (cadr (gimp-image-get-layers image))) 0)
  (if (> (string-length "$OUT") 0)
      (gimp-file-save RUN-NONINTERACTIVE image (car (gimp-image-get-active-drawable image)) "$OUT" "$OUT")))
(gimp-quit 0)
SCHEME
