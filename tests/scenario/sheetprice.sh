#!/usr/bin/env bash
# A supplier's own spreadsheet list at a real keyboard and mouse: the window opened from the menu, the file
# typed into the file dialog, the kept profile picked by the header row, the dry run, then the load. (That the
# window offers "Отмена" while a run goes on is the window test's business: a fast machine ends the dry run
# before a probe can see it.)
source "$(dirname "$0")/xharness.sh"
x_start
mkdir -p "$shop/import"
list="$shop/import/scn.csv"
{
    printf '\xEF\xBB\xBFАртикул;Наименование;Группа;Цена;Склад\r\n'
    seq 1 30000 | awk '{ printf "SC%d-X;Фильтр %d;FLT;%d,50;%d\r\n", $1, $1, 10 + $1 % 90, $1 % 7 }'
} >"$list"
cli price-profile save SCN --supplier SCN --sheet 1 --header-row 1 --column part=Артикул \
    --column name=Наименование --column group=Группа --column price=Цена --column WH0=Склад --file "$list" >/dev/null
x_login director

# "Операции" -> "Загрузка" -> the spreadsheet lists.
x_menu 'Операции' 'Загрузка'
rect=
for n in $(seq 25); do
    rect=$(x_probe | awk -F'\t' '$1 == "menuitem" && $2 == "Прайс-листы Excel, ODS, CSV" && $4 == "enabled" { print $3; exit }')
    [ -n "$rect" ] && break
    sleep 0.2
done
[ -n "$rect" ] || { echo "FAIL: no item for the spreadsheet lists" >&2; exit 1; }
IFS=, read -r x y w h <<<"$rect"
xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
x_wait_window '^Загрузка прайс-листов$'

x_click '...' button
x_wait_window '^Прайс-лист$'
x_type "$list"
x_keys Return
x_wait_window '^Загрузка прайс-листов$'
x_expect '^label	lblState	Профиль «SCN» подходит к файлу' "the kept profile is picked by the header row"

x_click 'Проверить' button
x_expect '^label	lblState	Проверьте строки' "the dry run ends" 120
x_expect '^label	lblCounts	Будет загружено: 30.{0,3}000' "the dry run counts the lines"
x_expect '^row	gridPreview	0	2	FLT	SC1-X	Фильтр 1	' "the first lines as they would load"
x_shot dryrun
x_click 'Загрузить' button
x_expect '^label	lblState	Загрузка завершена' "the load ends" 120
x_shot loaded
# The counter runs over the sheet's rows, header row included.
x_expect '^label	lblCounts	Обработано: 30.{0,3}001   Ошибок: 0' "every line loads"
x_expect '^active	Detalix::' "the notice of the new supplier"
x_keys Return
x_keys Escape
x_expect '^active	Detalix - ' "Esc closes the window"
x_quit
echo "spreadsheet price list scenario passed"
