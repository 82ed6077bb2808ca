#pragma once
// The toolbar pictures, drawn once at start: simple flat symbols that stay
// sharp at the toolbar's size.
#include <QIcon>

namespace zarnel {

enum class ToolbarPicture {
    Athletes,    // catalogue of athletes
    Groups,      // catalogue of groups
    Protocols,   // catalogue of protocols
    LiveGraph,   // graph during the capture
    Spreadsheet, // data spreadsheet
    PerAthlete,  // spreadsheet per athlete (plixaval)
    Reports,     // report printing
    Capture,     // start / stop capture
    Exit,        // close the program
    Program      // the window's icon
};

QIcon toolbarIcon(ToolbarPicture picture);

} // namespace zarnel
