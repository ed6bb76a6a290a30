// The text-mode user interface of the converter: one Tui object holds the
// screen, the colour record, the event state, the date settings and the
// dialog library's own state, and reaches the memory pool, the language
// tables and the backend it was made with. Every operation of the library
// takes it first; nothing lives in statics.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dbconvert/tui/backend.h"
#include "dbconvert/tui/colours.h"
#include "dbconvert/tui/datetext.h"
#include "dbconvert/tui/events.h"
#include "dbconvert/tui/screen.h"
#include "store/lang.h"
#include "store/pool.h"

namespace tui {

struct DlgFileLibrary;

// The progress window's state (one at a time).
struct TuiProgressState {
    bool open = false;
    uint8_t* savedScreen = nullptr;
    int width = 0;         // inner width w
    int left = 0;          // left edge l of the inner area
    int buttonOffset = 0;  // Cancel button's column within the box
    bool pointerWasShown = false;
};

struct Tui {
    Tui(store::StorePool& pool_, store::StoreLang& lang_, TuiBackend& backend_);
    ~Tui();
    Tui(const Tui&) = delete;
    Tui& operator=(const Tui&) = delete;

    store::StorePool& pool;
    store::StoreLang& lang;
    TuiBackend& backend;
    std::string programDir;  // ends in a separator, or empty

    TuiScreen screen;
    TuiColourSet TuiColours;
    TuiDialogColours DlgColours1, DlgColours2, DlgColours3;
    TuiDateSettings dates;
    TuiEventState events;
    int32_t DlgPendingNumber = -1;
    TuiProgressState progress;
    std::unique_ptr<DlgFileLibrary> dialogFile;  // made at its first use
};

// Loads colour scheme n (0 colour, 1 black and white, 2 laptop) from
// CORVANE.CLR in the program directory into TuiColours and the three dialog
// sets. Without the file nothing changes; a short file changes only the
// bytes it holds. False when the file cannot be opened.
bool TuiLoadColours(Tui& tui, int scheme);

// Shows what changed on the screen (before waits and at the end).
void TuiFlush(Tui& tui);

}  // namespace tui
