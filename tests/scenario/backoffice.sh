#!/usr/bin/env bash
# The back office at a real keyboard: an incoming invoice posted with its date typed and Tab to the next
# field, a goods line added, a report shown in the viewer, Esc on each accounting window.
source "$(dirname "$0")/xharness.sh"
x_start
x_login buh

# "Приход товара": a new invoice of type ПР, its date typed, Tab on to the delay, then the supplier's number.
x_menu 'Бухгалтерия' 'Поступления'
x_wait_window 'Приход товара'
x_click 'Все' combo
x_keys Down Return
x_click 'Добавить' button actionBuhPrihodNaklAdd
x_expect '^focus	[^	]*	QDateEdit' "the date field has the focus on a new invoice"
x_type '13.12.2026'
x_keys Tab
x_expect '^focus	[^	]*	QLineEdit' "Tab leaves the date field"
x_type 10
x_keys Tab Tab
x_type 'XT-77'
x_click 'Сохранить' button actionBuhPrihodNaklPost
x_expect '^row	DBGridPrihNakl	[0-9]+	ПР26-[0-9]+	13\.12\.2026	' "the invoice keeps the typed date"

# A goods line by keyboard: the part number, Enter, then count and price.
x_click 'Добавить' button actionBuhPrihodNaklTovarAdd
x_type 'BKR6E'
x_keys Return
x_expect '^row	DBGridPrihPrice	0	Свеча зажигания NGK' "the part's names from the price list"
x_shot invoice
x_click 'Отменить' button actionBuhPrihodNaklTovarCancel
x_keys Escape
x_wait_window '^Detalix - '
x_expect '^active	Detalix - ' "Esc closes the incoming invoices"

# The other accounting windows close on Esc and come back in front of the main window.
for item in 'Возвраты' 'Оплата поставщикам'; do
    x_menu 'Бухгалтерия' "$item"
    x_expect '^active	(Бухгалтерия - )?(Возврат товара|Оплата поставщикам)' "the window of $item is in front"
    x_shot "$item"
    x_keys Escape
    x_expect '^active	Detalix - ' "Esc closes $item"
done

# A text report is shown on screen after it is written.
x_menu 'Отчеты' 'Остаток на складе'
x_expect '^active	Просмотр: report\.txt' "the report viewer"
x_shot report
x_keys Escape
x_expect '^active	Detalix - ' "Esc closes the report viewer"
x_quit
echo "back office scenario passed"
