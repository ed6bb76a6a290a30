/*
 * Ties the shared screen state to its backend: the constructor asks whether there is a mouse,
 * loading colours replaces the set and its three dialog copies together, and flushing presents the
 * screen.
 */
#include "dbconvert/tui/tui.h"

#include <cstdio>

#include "dbconvert/tui/dlgfile.h"

namespace tui {

Tui::Tui(store::StorePool& pool_, store::StoreLang& lang_, TuiBackend& backend_)
    : pool(pool_), lang(lang_), backend(backend_) {
    events.mouseInUse = backend.HasMouse();
}

Tui::~Tui() = default;

bool TuiLoadColours(Tui& tui, int scheme) {
    using L = ColourFileLayout;
    if (scheme < 0) return false;
    const std::string path = tui.programDir + kColourFileName;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // What the file does not hold keeps its value.
    uint8_t record[L::kRecordSize];
    EncodeColourSet(tui.TuiColours, record);
    if (std::fseek(f, static_cast<long>(L::RecordOffset(scheme)), SEEK_SET) == 0)
        (void)std::fread(record, 1, sizeof record, f);
    std::fclose(f);
    tui.TuiColours = DecodeColourSet(record);
    tui.DlgColours1 = tui.TuiColours.dialog1;
    tui.DlgColours2 = tui.TuiColours.dialog2;
    tui.DlgColours3 = tui.TuiColours.dialog3;
    // Also reached after a short or failed read; only a negative scheme or a file that does not
    // open gives false.
    return true;
}

void TuiFlush(Tui& tui) { tui.backend.Present(tui.screen); }

}  // namespace tui
