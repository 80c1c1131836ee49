#!/usr/bin/env bash
# Barcodes at a real keyboard: a scanner types a code and Enter a few milliseconds apart, a person a
# hundred or more. A scan wherever the focus is puts the part into the basket; the same digits typed by
# hand stay a typed search; an unknown scan says so. In the incoming invoice window each scan counts one
# unit onto the invoice.
source "$(dirname "$0")/xharness.sh"
x_start
DETALIX_PASSWORD=demo cli barcode-add --user director --supplier ELT --part 'OC 90' --group FILTR \
    --code 4820000000017 >/dev/null

# A scanner: every key and the Enter in one xdotool run, 5 ms apart (a second run for the Enter would
# start too late, and a newline typed by xdotool is Linefeed, which no scanner sends).
scan() { xdotool key --delay 5 $(echo "$1" | sed 's/./& /g') Return; sleep 0.5; }

x_login director
x_expect '^focus	searchBox' "the search box has the focus after the login"
# The focus away from the search box: a scan still lands.
x_type 'w712/75'
x_keys Return
x_expect '^focus	priceGrid' "the focus is in the price grid"
scan 4820000000017
x_expect '^row	DBGridPreorder	0	OC 90	.*	1	' "a scan puts the part into the basket with count 1"
x_expect '^row	variantList	0	' "the scanned part's variants are shown as a typed search shows them"
x_expect '^status	Код 4820000000017: OC 90 в корзине, 1 шт\.' "the status bar names the scanned part"
scan 4820000000017
x_expect '^row	DBGridPreorder	0	OC 90	.*	2	' "a second scan of the same box adds one more"
x_shot scanned

# The same digits typed by a person are a typed number in the search box, not a scan.
x_keys F7
xdotool type --delay 120 4820000000017
x_keys Return
x_expect '^label	foundLabel	не найден' "typed digits are searched as a number"
x_expect '^row	DBGridPreorder	0	OC 90	.*	2	' "typing did not touch the basket"

scan 4006381333931
x_expect '^status	Код 4006381333931 не найден' "an unknown scan is named in the status bar"
n=0
until DETALIX_PASSWORD=demo cli lost-demand --user director --from "$(date +%d.%m.%Y)" 2>/dev/null \
    | grep -q 4006381333931; do
    n=$((n + 1)); [ $n -lt 25 ] || { echo "FAIL: the unknown code is not in the lost demand" >&2; exit 1; }
    sleep 0.2
done
x_shot unknown

# Receiving by scanning: a new invoice of ELT, then three scanned boxes make one line of three.
inv=$(DETALIX_PASSWORD=demo cli invoice-add --user director --type ПР --supplier ELT --supplier-number SCAN-1 \
    --date "$(date +%d.%m.%Y)" | grep -o 'ПР[0-9]*-[0-9]*' | head -1)
x_menu 'Бухгалтерия' 'Поступления'
x_wait_window 'Приход товара'
x_click 'Все' combo
x_keys Down Return
x_expect "^row	DBGridPrihNakl	[0-9]+	$inv	" "the new invoice is listed"
for i in 1 2 3; do scan 4820000000017; done
x_expect '^row	DBGridPrihTovar	0	OC 90	.*	3	' "three scanned boxes are three units on one line"
x_shot received
x_keys Escape
x_wait_window '^Detalix - '
x_quit
echo "barcodes scenario passed"
