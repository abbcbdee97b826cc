// Where the server keeps its database when --db does not say.
#pragma once

#include <string>

namespace server {

// $XDG_DATA_HOME/quarvel-server/server.db, else ~/.local/share/quarvel-server/server.db; creates the folder
// (readable by its owner only). Throws std::runtime_error when there is no home to put it in.
std::string defaultDatabase();

}  // namespace server
