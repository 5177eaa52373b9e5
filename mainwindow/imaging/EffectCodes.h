#pragma once

#include <QString>

#include <map>

// The effect-code table that QML effect ids map through ("constrast" and "brighness"
// are the spellings the pages use).
namespace EffectCodes {

// Adds every id with its code; an id already present keeps its code.
void registerAll(std::map<QString, int>& table);
constexpr int Count = 41;
constexpr int Custom = 20;
constexpr int HueRanges = 104;
constexpr int ColorBalanceByTone = 105;

} // namespace EffectCodes
