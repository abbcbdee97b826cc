// The command server's log while it serves: one line on standard error per event, led by the time in
// ISO 8601 (UTC, to the millisecond) and written whole, so that the lines of many threads never mix. Used
// by the HTTP front, the exchange, the stores and `serve`.
#pragma once

namespace server {

// Writes "TIME quarvel-server: " and the formatted text (without a final newline) as one line.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace server
