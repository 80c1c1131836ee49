#pragma once

class Store;

// The tables kept beside `cross` for where its links came from, the links ruled out and the one-way
// replacements: created where missing (a fresh store has them from its first migration already).
namespace CrossLinkTables {
void install(Store &store);
}
