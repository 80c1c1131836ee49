#pragma once

class Store;

// The table of the shop's markup rules, created where missing (a fresh store has it from its first
// migration already).
namespace PriceRuleTable {
void install(Store &store);
}
