#!/usr/bin/env bash
# The counter road at a real keyboard: search, basket, order, issue, cash payment, cash desk, preview.
source "$(dirname "$0")/xharness.sh"
x_start
x_register_sim
x_login director
x_shot main

# A typed number and Enter in the search box: variants, supplier prices and own stock.
x_expect '^focus	searchBox' "the search box has the focus after the login"
x_type 'w712/75'
x_keys Return
x_expect '^row	variantList	0	0000000001' "Enter in the search box shows the variants"
x_expect '^row	priceGrid	2	W 712/75' "the supplier prices of the variants"
x_expect '^row	ownStockGrid	0	W 712/75' "the shop's own units"
x_expect '^focus	priceGrid' "the focus moves to the price grid"
x_shot search

# Enter on a price row asks for the count; the line lands in the basket.
x_keys Down Down Return
x_expect '^modal	Введите  значение' "the quantity dialog"
x_keys ctrl+a
x_type 2
x_keys Return
x_expect '^row	DBGridPreorder	0	W 712/75	.*	2	' "the basket line with count 2"
x_shot basket

# A number nobody sells is recorded as lost demand from the counter.
x_keys F7
x_type 'QQ404'
x_keys Return
x_expect '^label	foundLabel	.+' "the search says what it found"
n=0
until DETALIX_PASSWORD=demo cli lost-demand --user director --from "$(date +%d.%m.%Y)" 2>/dev/null | grep -q QQ404; do
    n=$((n + 1)); [ $n -lt 25 ] || { echo "FAIL: the unknown number is not in the lost demand" >&2; exit 1; }
    sleep 0.2
done

# The client window (F2): pick the client by typing his name, place the order from the basket, issue it.
x_keys F7
x_type 'BKR6E'
x_keys Return
x_expect '^row	ownStockGrid	0	BKR6E' "own stock of BKR6E"
x_keys Down Return
x_expect '^modal	Введите  значение' "the quantity dialog"
x_keys ctrl+a
x_type 2
x_keys Return
x_expect '^row	DBGridPreorder	.*BKR6E' "BKR6E in the basket"
x_keys F2
x_wait_window '^Клиенты'
x_keys F7
x_type 'Петров'
x_expect '^active	Клиенты - Петров Сергей Николаевич' "the typed name chooses the client"
x_click 'Заказы' tab
x_click 'Из корзины'
x_expect '^status	Заказ № [0-9]{4} оформлен' "the status bar names the new order"
x_expect '^row	DBGridOrders	.*BKR6E.*	2	R	' "two reserved units on the order page"
x_shot order
x_click 'Выдать всё'
x_expect '^status	Расходная накладная ' "the status bar names the delivery note"

# The issued note into the payment basket, paid in cash.
x_click 'Получено' tab
x_expect '^row	DBGridPolucheno	0	.*BKR6E' "the issued line"
# A preview of the delivery note opens at the top of its first page.
x_click 'Расходная'
x_expect '^scroll	GraphicsView' "the print preview"
scroll=$(x_probe | awk -F'\t' '$1 == "scroll" && $2 == "GraphicsView" { print $3, $4, $5; exit }')
read -r value min max <<<"$scroll"
x_shot preview
[ $((value - min)) -lt 60 ] || { echo "FAIL: the preview opened at $value of $min..$max, not at the top" >&2; exit 1; }
x_keys Escape
x_expect '^active	Клиенты' "Esc closes the preview"
x_click 'РН к оплате'
x_expect '^modal	Добавление в корзину для оплаты' "the marking window"
x_click 'Добавить всё'
x_click 'К оплате' tab
x_expect '^row	DBGridToPay	1	BKR6E' "two units to pay"
x_click 'Оплатить Н'
x_expect '^label	qt_msgbox_label	Номер чека: [0-9]{4}' "the cheque number"
cheque=$(x_probe | sed -n 's/^label	qt_msgbox_label	Номер чека: //p')
x_keys Return
x_expect "^status	Чек № $cheque" "the status bar names the cheque"
x_keys Escape
x_wait_window '^Detalix - '


# The cash desk fiscalises the cheque once; a second time is refused and the register saw one sale.
x_click 'Касса'
x_wait_window '^ЭККА'
x_expect '^edit	leTablo	[^	]*	[^	]*	Подключение: Ok' "the register is connected"
x_click_edit maskeditChequeNr
x_type "$cheque"
x_click 'К оплате'
x_expect '^edit	leToPay	[^	]*	[^	]*	151,32' "the cheque's amount"
x_click_edit lePayed
x_type 200
x_click 'Печать чека'
x_expect '^edit	leSdacha	[^	]*	[^	]*	48,68' "the change"
x_click 'Оплата'
x_expect '^edit	leTablo	[^	]*	[^	]*	Оплата чека: произведена' "the cheque is paid on the register"
x_shot cashdesk
x_click_edit maskeditChequeNr
x_type "$cheque"
x_click 'К оплате'
x_expect "^label	qt_msgbox_label	Чек № $cheque уже пробит" "a second fiscalisation is refused"
x_keys Return
[ "$(grep -c '^EcrTotal.*	0$' "$work/register.txt")" -eq 1 ] || { echo "FAIL: the register closed the sale more than once" >&2; cat "$work/register.txt"; exit 1; }
x_keys Escape
x_wait_window '^Detalix - '
x_quit
echo "counter scenario passed"
