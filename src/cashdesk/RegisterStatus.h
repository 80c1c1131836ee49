#pragma once

#include <QString>

// What the cash desk shows for a status integer of the Datecs register. The same code means different
// things depending on the call that answered it, hence one column per kind of call.
namespace RegisterStatus {

enum class Column { Open, Link, Article, Cancel, Payment };

// Codes a column does not list give "неизвестная ошибка".
QString text(Column column, int status);

QString unknown(); // "неизвестная ошибка"

} // namespace RegisterStatus
