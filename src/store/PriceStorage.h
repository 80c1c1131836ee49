#pragma once

class Store;

// How the server keeps the price table's rows.
namespace PriceStorage {

// PostgreSQL: pages of `price` are filled to 60 % only. A reload rewrites most of a supplier's rows and a
// full reload's retirement rewrites every row it retires; with room left on the row's own page the new
// version stays there and, when no indexed column changed, no index gains an entry. Measured on a
// 4-million-row table: retiring 3 million rows without the CROSSNUMBER index took half the time it took on
// full pages. Existing pages take it as they are rewritten. Nothing on SQLite, which rewrites rows in place.
void install(Store &store);

} // namespace PriceStorage
