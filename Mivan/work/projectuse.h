#pragma once

// The Agents part's "AI use by project": the week's use of the coding agents from their token
// logs, in US dollars at the makers' list prices where every model of it is priced (else in
// tokens), and a column per project, the six with the most tokens first, each with its cost and
// a coin stack against the largest. Pure; any thread.

#include "codingagents/tokenusage.h"
#include "work/workcommand.h"

#include <QList>
#include <QLocale>
#include <QVariantMap>

#include <optional>

namespace mivel::work {

// At most this many columns.
inline constexpr int kUseColumns = 6;

// The coins of a stack: amount ÷ max(most, 0.01) × 9 rounded (halves away from zero), at least one.
[[nodiscard]] int coinCount(double amount, double most);

// {} without a summary or without a project in it; else {figure (the week's cost, "$18.40", or
// its tokens "2.4M" when some of the week's use has no price), across ("AI across 3 projects this
// week", the columns counted), tokens ("2.4M tokens", the whole week), columns: [{id (the usage's
// path), name, tokens ("1.2M tokens"), figure ("$4.00", "—" without a known cost), amount (the
// known cost, 0 without), most, coins, tint}]}. A column's tint is that of the work project of the
// same path (its colour, else its name's), else the palette's colour of its place.
[[nodiscard]] QVariantMap projectUse(const std::optional<TokenUsage::Summary> &tokens, const QList<Project> &projects,
                                     const QLocale &locale);

} // namespace mivel::work
