// Program-wide state of the contact program (one per process) and the
// entry points of its start-up, message loop and shut-down.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "contact/card/logic/colours.h"
#include "contact/card/logic/menurules.h"
#include "contact/card/settings.h"
#include "platform/cvndde.h"
#include "platform/cvnfile.h"
#include "platform/cvnlink.h"

namespace contact {

struct DdeServiceState;
struct NoteToolsShared;

// Window classes of the contact program.
constexpr char kFrameClass[] = "CvnCardFrame";
constexpr char kMdiClass[] = "CvnCardMDI";
constexpr char kSpecialCardClass[] = "CvnCardSpecial";

// Font records A to D.
enum FontIndex { kFontA = 0, kFontB, kFontC, kFontD, kFontCount };

// Indicator bitmaps: eight sets of four states, then two single ones.
constexpr int kIndicatorSets = 8;
constexpr int kIndicatorStates = 4;

// A file type of the file dialogs and its use count.
struct FileTypeTable {
    FileTypeHandlers record = {};
    int uses = 0;
};

struct ContactProgram {
    HINSTANCE instance = nullptr;
    HWND frame = nullptr;
    HMODULE controls = nullptr;      // CVNCTL.DLL
    bool world = false;              // CREATEWORLD succeeded
    bool ready = false;              // start-up finished
    HACCEL accel = nullptr;          // the table the message loop translates with
    HACCEL accels[4] = {};           // by MenuSet
    RightsWords rights = {};         // the signed-in user's rights
    std::string userKeyword;         // " #NAME#": the user's tag keyword
    bool ctl3d = false;

    HFONT fonts[kFontCount] = {};
    TEXTMETRICA metrics[kFontCount] = {};
    int sampleWidth = 0;             // width of the sample date text in font C
    COLORREF colours[kColourCount] = {};
    HBRUSH cardBrush = nullptr;
    HCURSOR dragCursors[2] = {};     // FCOPY, FMOVE
    HBITMAP indicators[kIndicatorSets][kIndicatorStates] = {};
    HBITMAP singleIndicators[2] = {};  // SLTAG, SLUTAG

    unsigned char oemToAnsi[256] = {};
    unsigned char ansiToOem[256] = {};
    int noteTabStop = 8;
    int confirmDragField = 0;
    char dateChars[8] = {};

    HANDLE helpStack = nullptr;
    HHOOK helpHook = nullptr;
    bool showingHelp = false;
    CVNLINKSTORE linkStore = 0;
    CVNDDESERVICE ddeClient = 0;     // client-only DDE instance for the time manager's views
    DdeServiceState* dde = nullptr;  // the DDE service ZCONTACT

    bool playing = false;            // a macro plays
    bool recording = false;          // a macro records
    HWND macroEditCard = nullptr;    // a macro set a field of this card, not yet stored
    NoteToolsShared* noteTools = nullptr;  // the notepads' find texts and tool runs (contact/notes)

    ContactSettings settings;
    TEXTMETRICA systemMetrics = {};  // the system font, for the card's units
    int cardsCreated = 0;            // cards made since start-up
    UINT_PTR holdTimer = 0;          // the field click-and-hold timer
    bool fieldButtonPressed = false; // the pressed field button is drawn pressed
    HWND fieldTip = nullptr;         // the tip window of a held field
    HWND dragCard = nullptr;         // the card and field a field drag took its value from
    int dragField = -1;
    int editMouse = 0;               // during an edit: 1 selecting with the mouse, 2 a field button held
    HWND editCalendar = nullptr;     // the calendar pop-up of a date field being edited

    // Clipboard formats registered at start-up.
    UINT linkFormat = 0;             // "Link"

    // The file types of the file dialogs with their use counts: database
    // set files, setup files, selection criteria, clip files and
    // merge/purge definitions.
    FileTypeTable dbType, supType, selType, clipType, mpdType;

    // Libraries this program loaded itself at run time (suite message code 4
    // frees only these, and never one its windows still use).
    struct Loaded {
        HMODULE module;
        bool inUse;
        uint16_t call = 0;  // a macro call the library still has to answer
    };
    std::vector<Loaded> loaded;
};

ContactProgram& Program();

// Start-up and shut-down.
int ContactWinMain(HINSTANCE instance, LPSTR commandLine, int show);
bool RegisterContactClasses(HINSTANCE instance);
HWND FrameInitInstance(HINSTANCE instance, int show, LPCSTR commandLine);
int FrameMessageLoop(HWND frame);
// Hands one message through the filter chain; dispatches it unless a filter
// took it.
void FrameTranslateMessage(HWND frame, MSG* msg);
void FrameExitInstance(HINSTANCE instance);

// Finds the running frame of another instance and brings it forward; true
// when one was found.
bool ActivatePreviousInstance();

// The indicator bitmap of a set and state; a missing state takes state 0.
HBITMAP IndicatorBitmap(int set, int state);

// Frees a library that this program loaded and no longer uses; false for
// any other module.
bool FreeOwnLibrary(HMODULE module);

}  // namespace contact
