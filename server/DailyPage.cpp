/*
 * Renders the daily page as one string that grows from head to foot: the head, the par, then a
 * table for today and one for yesterday. The functions keep no state between calls, so the result
 * depends only on the standings and the par passed in. Player names go through htmlEscape before
 * they reach the markup, and scores through groupedNumber.
 */
#include "DailyPage.h"

#include "rules/DailyBoard.h"

namespace server {

namespace {

// Seconds before a page without its par asks again: the search takes a few.
constexpr int kReloadSeconds = 5;

// Light text on the game's dark slate, every pair above 4.5:1.
constexpr const char* kStyle = R"(
body { margin: 0; background: #1b2230; color: #f1f3f7; font: 16px/1.45 "DejaVu Sans", sans-serif; }
main { max-width: 34rem; margin: 0 auto; padding: 1.5rem 1rem 3rem; }
h1 { font-size: 1.7rem; margin: 0 0 0.2rem; }
h2 { font-size: 1.2rem; margin: 2rem 0 0.4rem; }
p { margin: 0.3rem 0; }
.lead, .entries { color: #c9d1de; }
.par { background: #2b3548; border-left: 0.35rem solid #f5c542; padding: 0.5rem 0.8rem; margin: 0.6rem 0; }
.par strong { color: #f5c542; font-size: 1.3rem; }
table { width: 100%; border-collapse: collapse; margin-top: 0.5rem; table-layout: fixed; }
th.rank { width: 4rem; }
th.score { width: 6rem; }
td.name { overflow-wrap: anywhere; }
th, td { padding: 0.35rem 0.6rem; text-align: left; }
th { color: #c9d1de; font-weight: normal; border-bottom: 1px solid #56627a; }
tbody tr:nth-child(odd) { background: #232c3d; }
td.rank, td.score, th.rank, th.score { text-align: right; font-variant-numeric: tabular-nums; }
td.empty { color: #c9d1de; font-style: italic; }
)";

// Appends one section to `out`. The title is escaped but `id` is written as it stands, so it must
// be plain text that fits a quoted attribute; the callers pass literals.
void table(std::string& out, const char* id, const std::string& title, const Standings& standings) {
    out += "<section id=\"";
    out += id;
    out += "\">\n<h2>" + htmlEscape(title) + "</h2>\n";
    out += "<p class=\"entries\">";
    // The count comes from `entries`, not from the number of rows in `top`, so the two may differ.
    // Only 1 takes the singular; 0 reads "0 players entered."
    out += standings.entries == 1 ? std::string("1 player entered.")
                                  : groupedNumber(standings.entries) + " players entered.";
    out +=
        "</p>\n<table>\n<thead><tr><th class=\"rank\">Rank</th><th>Name</th>"
        "<th class=\"score\">Score</th></tr></thead>\n<tbody>\n";
    // The one cell spans all three columns; a column added to the head needs a larger colspan
    // here.
    if (standings.top.empty()) {
        out += "<tr><td class=\"empty\" colspan=\"3\">No entries yet.</td></tr>\n";
    }
    // The rank is the row's own, not its position in the list, so tied ranks are printed as the
    // standings give them.
    for (const DailyRow& row : standings.top) {
        out += "<tr><td class=\"rank\">" + std::to_string(row.rank) + "</td><td class=\"name\">" +
               htmlEscape(row.name) + "</td><td class=\"score\">" + groupedNumber(row.score) + "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n</section>\n";
}

}  // namespace

// Works in one pass over the input, so the & of a reference just written is not escaped again:
// "<&" becomes "&lt;&amp;". Other bytes are copied unchanged, which keeps multi-byte UTF-8
// characters whole.
std::string htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The sign is set aside first so that it does not count as a digit, and is put back at the end:
// -123456 gives "-123,456".
std::string groupedNumber(const long long n) {
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three. For 1234567 that is at i
        // = 1 (6 left) and i = 4 (3 left); i > 0 keeps 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string dailyPage(const Standings& today, const Standings& yesterday, const std::optional<Par>& par) {
    const std::string date = daily::dayName(today.day);
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // The reload is a meta refresh because the page's policy allows no script. It is written only
    // while the par is absent, so the first page that has the par stops reloading.
    if (!par) {
        out += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(kReloadSeconds) + "\">\n";
    }
    // The style has to stay inline: kDailyPagePolicy permits inline styles but no stylesheet
    // loaded from elsewhere.
    out +=
        "<title>Quarvel daily board, " + date + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
    out +=
        "<main>\n<h1>The daily board</h1>\n<p class=\"lead\">One board a day, the same for every player. "
        "Every score here was replayed by the server from the player's taps.</p>\n";
    out += "<p class=\"par\" id=\"par\">";
    if (par) {
        out += "Par <strong>" + groupedNumber(par->score) +
               "</strong>: the best line the level lab's strongest "
               "player found on today's board, in " +
               std::to_string(par->taps) + " taps.";
    } else {
        out +=
            "Par: the level lab's strongest player is still searching today's board; this page reloads "
            "itself in a few seconds.";
    }
    out += "</p>\n";
    // Each table is dated by its own `day`, and nothing here checks that the two days follow each
    // other; passing them in the right order is up to the caller.
    table(out, "today", "Today, " + date, today);
    table(out, "yesterday", "Yesterday, " + daily::dayName(yesterday.day), yesterday);
    out += "</main>\n</body>\n</html>\n";
    return out;
}

}  // namespace server
