// The converter's run from start to end; see dbconvert/startup.h.
#include "dbconvert/startup.h"

#include "common/storekey.h"
#include "dbconvert/btrieve.h"
#include "dbconvert/config.h"
#include "dbconvert/paths.h"
#include "dbconvert/select.h"
#include "dbconvert/tui/boxes.h"
#include "dbconvert/tui/dialog.h"
#include "platform/cvntools.h"

namespace conv {

namespace {

using namespace tui;

// ConvMain takes a block of this size and frees it at once, so just the growth of the pool
// remains. A failed allocation is passed over and the run goes on.
constexpr uint32_t kPoolWarmUp = 60000;

// The screen's backend once the host has opened it; until then the screen
// shows nothing and no input comes.
class ScreenLink final : public TuiBackend {
public:
    // Drawing before the target is set is dropped, so the options can act on the screen object
    // while no console is open yet.
    void Present(const TuiScreen& s) override {
        if (target) target->Present(s);
    }
    // Without a target this answers false at once and does not sleep for ms.
    bool WaitInput(uint32_t ms) override { return target && target->WaitInput(ms); }
    bool ReadInput(TuiInputRecord& r) override { return target && target->ReadInput(r); }
    bool HasMouse() const override { return target && target->HasMouse(); }

    // Set once in ConvMain from the host's openScreen, and not deleted here.
    TuiBackend* target = nullptr;
};

// The title screen's lines, centred, and its button.
constexpr const char* kTitleLines[] = {
    "Corvane Professional VI", "Version 6.06a.2", "", "CORVANE 3-5 CONVERSION UTILITY", "",
    "Converts the databases of Corvane versions 3 to 5", "into version-6 databases.",
};
constexpr char kContinue[] = "_Continue";
// The rows fit together by hand: the seven title lines start at kTitleTop + 2 and take rows 7 to
// 13, row 14 stays blank, and the button takes rows 15 to 17 above the frame's bottom line at 19.
// A further title line would use up the blank row, so move kButtonRow with it.
constexpr int kTitleTop = 5, kTitleBottom = 19, kTitleLeft = 12, kTitleRight = 67;
constexpr int kButtonRow = 15;

bool closes_title(TuiEventCode code) {
    return code == EvEnter || code == EvEsc || code == 'C' || code == 'c';
}

bool is_click(TuiEventCode code) {
    return code == EvLeftClick || code == EvRightClick || code == EvLeftDouble || code == EvRightDouble;
}

// The key must pass two checks: the host must deliver it and ConvSetStoreKey must accept it.
// Either refusal shows the same error box and makes ConvMain skip the record manager and the
// selection loop.
bool take_store_key(Conv& c, ConvHost& host) {
    std::string key;
    if (host.readStoreKey(key) && ConvSetStoreKey(c, key)) return true;
    ConvError(c, "The store key %s is longer than %u characters", storekey::kSettingName, storekey::kMaxLength);
    return false;
}

}  // namespace

// The flags in state tell ConvMain which defaults to leave alone, and they are never reset here,
// so one state can gather several texts.
void ConvReadOptions(Conv& c, const std::string& text, ConvOptionState& state) {
    // The bound leaves room for the letter, so a "/" at the very end is ignored and an empty text
    // does nothing. The index moves on by one character even after an option, so in "//C" the
    // first slash finds no option and the second one still loads the colours.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '/') continue;
        const char letter = text[i + 1];
        switch (letter) {
            case 'C': case 'c': TuiLoadColours(c.tui, kSchemeColour); state.colourChosen = true; break;
            case 'B': case 'b': TuiLoadColours(c.tui, kSchemeBlackWhite); state.colourChosen = true; break;
            case 'L': case 'l': TuiLoadColours(c.tui, kSchemeLaptop); state.colourChosen = true; break;
            case 'M': case 'm': ScrForceAdaptor(c.tui.screen, kAdaptorMono, 7, 80); state.displayForced = true; break;
            case 'G': case 'g': ScrForceAdaptor(c.tui.screen, kAdaptorCga, 3, 80); state.displayForced = true; break;
            case 'V': case 'v': ScrForceAdaptor(c.tui.screen, kAdaptorEgaVga, 3, 80); state.displayForced = true; break;
            // What stood before "/?" has already been applied; the rest of the text is not read.
            case '?': state.help = true; return;
            default: break;
        }
    }
}

void ConvTitleScreen(Conv& c) {
    Tui& t = c.tui;
    const TuiDialogColours& d = t.DlgColours1;
    ScrClear(t.screen, ' ', 0x07);
    ScrFill(t.screen, kTitleLeft, kTitleTop, kTitleRight, kTitleBottom, ' ', d.normal);
    ScrBox(t.screen, kTitleLeft, kTitleTop, kTitleRight, kTitleBottom, 2, d.normal);
    int row = kTitleTop + 2;
    for (const char* line : kTitleLines) {
        const int width = static_cast<int>(std::char_traits<char>::length(line));
        // Centred by halving the space left over: the 15 characters of "Version 6.06a.2" start at
        // column (80 - 15) / 2 = 32. Empty lines still advance the row.
        ScrPutText(t.screen, (kScreenColumns - width) / 2, row++, line, d.normal);
    }
    const int buttonWidth = DlgTextWidth(kContinue) + 4;
    const int buttonCol = (kScreenColumns - buttonWidth) / 2;
    DlgDrawButtonFace(t, buttonCol, kButtonRow, kContinue, d.focusedHotKey, d.focused);
    ScrCursorShape(t.screen, kCursorHidden);
    if (t.events.mouseInUse) MouseShowCursor(t);
    for (;;) {
        const TuiEventCode code = KbdReadEvent(t);
        if (closes_title(code)) break;
        // A click counts when it falls on the button's three rows; the right-hand column is
        // inclusive, hence the - 1. Other events are read and dropped.
        if (is_click(code) && MouseInRect(t, buttonCol, kButtonRow, buttonCol + buttonWidth - 1, kButtonRow + 2)) break;
    }
}

void ConvDrawBanner(Conv& c) {
    Tui& t = c.tui;
    // Remembered before hiding, so that a pointer that was not showing is not switched on at the
    // end.
    const bool pointerShown = t.events.pointerShown;
    if (pointerShown) MouseHideCursor(t);
    const uint16_t* a = t.TuiColours.attributes;
    ScrPutText(t.screen, 0, 0, kBanner, a[kRoleTitleLine]);
    ScrPutRun(t.screen, 0, 1, ' ', kScreenColumns, a[kRoleStatusLine]);
    ScrPutRun(t.screen, 0, 2, ' ', kScreenColumns, a[kRoleThirdLine]);
    ScrPutRun(t.screen, 0, 3, ' ', kScreenColumns, 0x07);
    ScrFill(t.screen, 0, 3, kScreenColumns - 1, kScreenRows - 1, ' ', 0x00);
    // Drawn after the fill above, which runs down to the last screen row and would wipe the status
    // line.
    ScrPutRun(t.screen, 0, 24, ' ', kScreenColumns, a[kRoleStatusLine]);
    KbdShowClock(t);
    if (pointerShown) MouseShowCursor(t);
    // Off the screen: no cursor shows.
    ScrSetCursor(t.screen, 0, kScreenRows);
}

int ConvMain(ConvHost& host, ConvFs& fs, recmgr::RecordManager& rm, const std::vector<std::string>& args) {
    store::StoreEnv env;
    // The pool is set up and grown before anything else takes from it.
    if (void* warm = store::StoreMemAlloc(env.pool, kPoolWarmUp)) store::StoreMemFree(env.pool, warm);
    // Each of these objects is built from earlier ones, so the order of declaration matters: they
    // are destroyed in reverse, Conv first and the environment last.
    ScreenLink screen;
    Tui tui(env.pool, env.lang, screen);
    Conv c(tui, env, rm, fs);

    const std::string own = args.empty() ? std::string() : args[0];
    if (!PathSearchProgram(c, own, kInstallationProgram, c.programDir)) {
        host.writeError("Can't find corvane directory\n");
        return kExitNotStarted;
    }
    tui.programDir = c.programDir;
    tui.events.today = TODAY();

    ConvOptionState options;
    std::string flags;
    // The environment is read before the command line so that the command line overrides it. A
    // "/?" found here keeps the arguments from being read at all.
    if (fs.getEnv("CVN6FLAGS", flags)) ConvReadOptions(c, flags, options);
    for (size_t i = 1; i < args.size() && !options.help; ++i) ConvReadOptions(c, args[i], options);
    if (options.help) {
        host.writeError(kOptionHelp);
        return kExitDone;
    }
    screen.target = host.openScreen();
    if (!screen.target) {
        host.writeError("ZCONVERT runs in a console, and it has none\n");
        return kExitNotStarted;
    }
    const bool mouse = MouseReset(tui) != 0;
    store::StoreLangLoad(env.lang, c.programDir);
    // Detection is skipped for a forced display, and the default colours are chosen after it
    // because they depend on the adaptor.
    if (!options.displayForced) ScrDetectAdaptor(tui.screen);
    if (!options.colourChosen)
        TuiLoadColours(tui, tui.screen.ScrAdaptor == kAdaptorMono ? kSchemeBlackWhite : kSchemeColour);

    ConvTitleScreen(c);
    host.installHandlers();
    DriveTableRefresh(c);
    ConvDrawBanner(c);
    bool finished = false;
    // Each step runs only if the one before it succeeded. Any failure leaves finished false and
    // falls through to the common clean-up below, so do not return from inside this block.
    if (ConvCheckConfig(c) && take_store_key(c, host)) {
        // The status line ends at the screen's 80th column.
        static constexpr char kPlaced[] = "Converted databases placed in: ";
        // The text starts at column 1 and the label has 31 characters, which leaves 80 - 1 - 31 =
        // 48 for the path.
        const std::string shown = PathForDisplay(c.destDir, 80 - 1 - (sizeof kPlaced - 1));
        ScrPrintf(tui.screen, 1, 24, tui.TuiColours.attributes[kRoleStatusLine], "%s%s", kPlaced, shown.c_str());
        if (ConvFindRecordManager(c)) finished = ConvSelectionLoop(c);
    }

    if (mouse) MouseHideCursor(tui);
    // Called on every way through here, even if the record manager was never started; in that case
    // no stop is sent.
    ConvStopRecordManager(c);
    ScrClear(tui.screen, ' ', 0x07);
    ScrSetCursor(tui.screen, 0, 23);
    ScrCursorShape(tui.screen, kCursorUnderline);
    TuiFlush(tui);
    return finished ? kExitDone : kExitNotStarted;
}

}  // namespace conv
