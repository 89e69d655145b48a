#pragma once
// Program-wide values of the start-up (Main_Modul): the command-line words
// beyond those of CommandLineState, the debug file, and what the
// interactive set-up stores for the main window's layout.

#include <QString>

#include <cstdint>
#include <memory>

class QFile;

struct StartupState {
    // Command-line words (int16 booleans, True = -1).
    int16_t GlobalCommandBoth = 0;
    int16_t GlobalCommandVCal = 0;
    int16_t GlobalCommandVCard = 0;
    int16_t GlobalCommandOptions = 0;
    int16_t GlobalCommandNoOrg = 0;
    // TIMER=: 0 to 65000, kept but not used further.
    int32_t GlobalCommandTimer = 0;
    // PLMDebug.txt of a DEBUG run, open from the parse to the main window's
    // unload; null otherwise.
    std::shared_ptr<QFile> DebugFile;
    int16_t ContactFolderListCollected = 0;
    int16_t RereadMobileInfo = 0;
    int16_t LogColumnsReady = 0;
    // The main window's size handler does nothing while it is False.
    int16_t ResizeEnabled = 0;
    QString MainFontName;
    int16_t MainFontSize = 0;
};
