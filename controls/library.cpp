// Library start and exit of CVNCTL, and the class table.
//
// Start registers the built classes in the fixed order of kRegistrationOrder
// (a class that is not built is simply absent) and creates the two shared
// pens once, after the tab strip's place in that order. Exit unregisters the
// classes in ascending exit_rank, each row freeing its class-wide resources
// after its unregistration, and deletes the pens once, right after the tab
// strip's place in the exit order.
#include "controls/library.h"

#include "controls/classes.h"

namespace cvnctl {
namespace {

HINSTANCE g_instance = nullptr;
WNDPROC g_edit_proc = nullptr;
int g_edit_extra = 0;
HPEN g_light_pen = nullptr;
HPEN g_dark_pen = nullptr;
bool g_started = false;

// The built classes (see classes.h).
const ControlClass* const kClassTable[] = {
    CVNCTL_CLASS_TABLE
    nullptr
};
constexpr size_t kClassCount = sizeof(kClassTable) / sizeof(kClassTable[0]) - 1;

// Every class of the library, in the order of registration.
const char* const kRegistrationOrder[] = {
    "HALVORIXINTDATE", "HALVORIXDATE", "HALVORIXTEXT", "HALVORIXTIME", "HALVORIXKEY",
    "HALVORIXBUTTON", "HALVORIXBMPBUTTON", "HALVORIXBIGLIST", "HALVORIXOWNER", "CVNSHADE",
    "HALVORIXTIMER", "Corvane ClockFace", "CorvaneTableClass", "CvnEditBox", "CvnStatusBar",
    "TabbedWClass", "CvnCalendarWClass", "CheckButton", "HALVORIXACTIONTIMER", "TabbedDialog",
};
constexpr size_t kOrderCount = sizeof(kRegistrationOrder) / sizeof(kRegistrationOrder[0]);
// The pens follow the tab strip: its place in the registration order and
// its rank in the exit order.
constexpr size_t kPensAfterRegistering = 15;
constexpr int kPensAfterExitRank = 15;

const ControlClass* Row(const char* name) {
    for (size_t i = 0; i < kClassCount; ++i) {
        if (lstrcmpiA(kClassTable[i]->name, name) == 0) return kClassTable[i];
    }
    return nullptr;
}

HBRUSH BackgroundBrush(Background b) {
    switch (b) {
    case Background::kNone: return nullptr;
    case Background::kNullBrush: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case Background::kLightGray: return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    case Background::kWhite: return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    case Background::kWindowColour: return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    case Background::kEdit: return nullptr;  // only with edit_based, taken from EDIT
    }
    return nullptr;
}

bool RegisterOne(const ControlClass& c) {
    if (c.before_register && !c.before_register()) return false;
    WNDCLASSA wc = {};
    if (c.edit_based) {
        // EDIT's record: its styles, icon, cursor and background stay; the
        // control's own slots follow EDIT's extra bytes.
        if (!GetClassInfoA(nullptr, "EDIT", &wc)) return false;
        g_edit_proc = wc.lpfnWndProc;
        g_edit_extra = wc.cbWndExtra;
        wc.cbWndExtra += c.slots * static_cast<int>(sizeof(LONG_PTR));
        wc.style |= c.styles;
    } else {
        wc.style = c.styles;
        wc.cbWndExtra = c.slots * static_cast<int>(sizeof(LONG_PTR));
        wc.hIcon = c.icon == ClassIcon::kApplication ? LoadIconA(nullptr, IDI_APPLICATION) : nullptr;
        if (c.cursor) {
            wc.hCursor = c.library_cursor ? LoadCursorA(g_instance, c.cursor) : LoadCursorA(nullptr, c.cursor);
        }
        wc.hbrBackground = BackgroundBrush(c.background);
    }
    wc.style |= CS_GLOBALCLASS;
    wc.lpfnWndProc = c.proc;
    wc.cbClsExtra = 0;
    wc.lpszMenuName = nullptr;
    wc.hInstance = g_instance;
    wc.lpszClassName = c.name;
    if (!RegisterClassA(&wc)) {
        if (c.after_unregister) c.after_unregister();
        return false;
    }
    if (c.after_register) c.after_register();
    return true;
}

void CreatePens() {
    if (g_light_pen) return;
    g_light_pen = CreatePen(PS_SOLID, 1, RGB(0xC0, 0xC0, 0xC0));
    g_dark_pen = CreatePen(PS_SOLID, 1, RGB(0x7F, 0x7F, 0x7F));
}

void DeletePens() {
    if (g_light_pen) DeleteObject(g_light_pen);
    if (g_dark_pen) DeleteObject(g_dark_pen);
    g_light_pen = g_dark_pen = nullptr;
}

// Unregisters the given rows in ascending exit rank; returns the result of
// the last unregistration.
BOOL UnregisterRows(const ControlClass* const* rows, size_t count) {
    BOOL result = TRUE;
    int highest = -1;
    for (size_t i = 0; i < count; ++i) highest = rows[i]->exit_rank > highest ? rows[i]->exit_rank : highest;
    bool pens_done = false;
    for (int rank = 0; rank <= highest; ++rank) {
        for (size_t i = 0; i < count; ++i) {
            const ControlClass& c = *rows[i];
            if (c.exit_rank != rank) continue;
            result = UnregisterClassA(c.name, g_instance);
            if (c.after_unregister) c.after_unregister();
        }
        if (rank == kPensAfterExitRank) {
            DeletePens();
            pens_done = true;
        }
    }
    if (!pens_done) DeletePens();
    return result;
}

}  // namespace

HINSTANCE Instance() { return g_instance; }
WNDPROC EditProc() { return g_edit_proc; }
int EditExtraBytes() { return g_edit_extra; }
HPEN LightGrayPen() { return g_light_pen; }
HPEN DarkGrayPen() { return g_dark_pen; }

bool Start(HINSTANCE instance) {
    if (g_started) return true;
    g_instance = instance;
    const ControlClass* done[kOrderCount] = {};
    size_t registered = 0;
    for (size_t n = 0; n < kOrderCount; ++n) {
        if (const ControlClass* c = Row(kRegistrationOrder[n])) {
            if (!RegisterOne(*c)) {
                // Leave nothing behind of a failed start.
                UnregisterRows(done, registered);
                g_instance = nullptr;
                return false;
            }
            done[registered++] = c;
        }
        if (n == kPensAfterRegistering) CreatePens();
    }
    g_started = true;
    return true;
}

BOOL Exit() {
    if (!g_started) return TRUE;
    BOOL result = UnregisterRows(kClassTable, kClassCount);
    g_started = false;
    return result;
}

}  // namespace cvnctl

extern "C" BOOL WINAPI WEP(int) { return cvnctl::Exit(); }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        DisableThreadLibraryCalls(instance);
        return cvnctl::Start(instance) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        // FreeLibrary runs the exit; at the end of the process Windows takes
        // the classes and GDI objects back itself.
        if (!reserved) cvnctl::Exit();
        return TRUE;
    }
    return TRUE;
}
