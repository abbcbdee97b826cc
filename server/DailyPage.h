// The /daily page of the user port: today's and yesterday's tables and today's par, rendered on the server
// as one small HTML page that needs no script. Used by the exchange.
#pragma once

#include <optional>
#include <string>

#include "DailyPar.h"
#include "Store.h"

namespace server {

// The page's Content-Security-Policy: its own inline style and nothing else, no script of any origin.
constexpr const char* kDailyPagePolicy = "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'";

// `text` with &, <, >, " and ' as character references: safe between tags and inside quoted attributes.
std::string htmlEscape(const std::string& text);
// 1234567 as "1,234,567".
std::string groupedNumber(long long n);

// `par` is nothing while its search runs: the page then says so and reloads itself after a few seconds.
std::string dailyPage(const Standings& today, const Standings& yesterday, const std::optional<Par>& par);

}  // namespace server
