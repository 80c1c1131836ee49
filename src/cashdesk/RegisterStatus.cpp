/*
 * Maps a status code of the Datecs register to the text the cash desk shows, using a fixed table
 * with one text per kind of call in each row. A code missing from the table and a column left
 * empty in its row both give the unknown-error text.
 */
#include "cashdesk/RegisterStatus.h"

namespace RegisterStatus {

namespace {

struct Entry
{
    int status;
    // The slots follow the order of Column, and text() indexes them with int(column), so the enum
    // and this order must change together.
    const char *texts[5]; // Open, Link, Article, Cancel, Payment; nullptr: not expected there
};

const char *const portGone = "неверный # порта или порт не подключен";
const char *const badLogical = "неверный логический номер ЭККА";
const char *const badMode = "неверно установлен режим ЭККА";
const char *const noLink = "нет связи с ЭККА";

// Example: -8 under Column::Open is nullptr, so text() returns unknown(); under Column::Link it
// gives noLink.
const Entry table[] = {
    {1, {"Ok", "Ok", "Ok", "произведена", "произведена"}},
    {-1, {"неверный номер порта", portGone, "неверный номер порта", portGone, portGone}},
    {-2, {"неверно указана скорость", badLogical, badLogical, badLogical, badLogical}},
    {-3, {"порт занят", nullptr, nullptr, nullptr, nullptr}},
    {-4, {"невозможно создать блок управления устройством", nullptr, badMode, badMode, badMode}},
    {-5, {"ошибка установки параметров порта", nullptr, "ошибка в формате строки Article", nullptr,
          "ошибка в величине надбавки/скидки"}},
    {-8, {nullptr, noLink, noLink, noLink, noLink}},
};

} // namespace

QString unknown() { return QStringLiteral("неизвестная ошибка"); }

QString text(Column column, int status)
{
    // A linear scan where the first matching row wins, so a second row with the same status would
    // never be read.
    for (const Entry &e : table)
        if (e.status == status) {
            const char *t = e.texts[int(column)];
            return t ? QString::fromUtf8(t) : unknown();
        }
    return unknown();
}

} // namespace RegisterStatus
