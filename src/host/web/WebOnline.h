// The page's command server: where the commands go (the page's own origin unless the page names another),
// and what the page's test reads of the transport and of what the server's replies changed.
#pragma once

#include <string>

// Points the commands at the server before the host layer builds their URLs. `server` is the page option
// (an http:// or https:// address, "" for the page's own origin, whose server proxies the paths);
// `ports`, when given, the server's own two ports on that host. A bad option is logged and left out.
void configurePageServer(const std::string& server, const std::string& ports);
