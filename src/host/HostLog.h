// The log of a windowed run, set up by the host at launch: a player's terminal hears of warnings and
// errors only, and the whole log goes to a file in the player's state folder. Headless runs (tests and
// scripts, which read all of it on stderr) leave the log as it is.
#pragma once

// defaultStateDirectory()/quarvel.log, with the run before it beside it as quarvel.log.1; `verbose` puts
// the whole log on the terminal as well. Where no file can be made, the terminal keeps the whole log and
// one warning says why.
void openWindowLog(bool verbose);
