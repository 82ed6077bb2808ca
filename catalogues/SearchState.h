#pragma once
// The word search's memory, shared by every window that searches and kept
// while the program runs: one object, owned by the main window.
#include <QString>

namespace zarnel {

struct SearchState {
    QString lastWord; // upper case; initially empty
    QString lastHit;  // record text of the last row found; emptied by FindWord
};

} // namespace zarnel
