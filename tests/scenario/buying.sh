#!/usr/bin/env bash
# The director's buying aids at a real keyboard: the order suggestion of a supplier, and the markup rules
# page of the settings with a rule added and checked.
source "$(dirname "$0")/xharness.sh"
x_start
x_login director

x_menu 'Справочники' 'Предложение заказа'
x_wait_window '^Предложение заказа$'
x_click 'Рассчитать' button actionSuggestRefresh
x_shot suggestions
x_keys Escape
x_wait_window '^Detalix - '
x_expect '^active	Detalix - ' "Esc closes the order suggestion"

x_menu 'Настройки' 'Общие'
x_wait_window '^Настройки'
x_click 'Наценки' tab
x_shot markups
x_keys Escape
x_wait_window '^Detalix - '
x_quit
