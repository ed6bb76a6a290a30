// Library start and exit of CVNCTL, and the class table.
//
// Start registers the classes in the order of the table, each row loading
// its class-wide resources before its registration or making them after it.
// Exit unregisters them in ascending exit_rank, each row freeing its
// class-wide resources after its unregistration.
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

// The class table, in the order of registration.
const ControlClass* const kClassTable[] = {
    &kIntDateClass, &kDateClass, &kTextClass, &kTimeClass, &kKeyClass,
    &kButtonClass, &kBmpButtonClass, &kBigListClass, &kOwnerClass, &kShadeClass,
    &kStopWatchClass, &kClockFaceClass, &kTableClass, &kEditBoxClass, &kStatusBarClass,
    &kTabStripClass, &kCalendarClass, &kCheckButtonClass, &kActionTimerClass, &kTabDialogClass,
};
constexpr size_t kClassCount = sizeof(kClassTable) / sizeof(kClassTable[0]);

HBRUSH BackgroundBrush(Background b) {
    switch (b) {
    case Background::kNone: return nullptr;
    case Background::kNullBrush: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case Background::kLightGray: return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    case Background::kWhite: return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    case Background::kWindowColour: return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    }
    return nullptr;
}

bool RegisterOne(const ControlClass& c) {
    if (c.before_register && !c.before_register()) {
        if (c.after_unregister) c.after_unregister();  // whatever was loaded
        return false;
    }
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

// Unregisters the given rows in ascending exit rank; returns the result of
// the last unregistration.
BOOL UnregisterRows(const ControlClass* const* rows, size_t count) {
    BOOL result = TRUE;
    int highest = -1;
    for (size_t i = 0; i < count; ++i) highest = rows[i]->exit_rank > highest ? rows[i]->exit_rank : highest;
    for (int rank = 0; rank <= highest; ++rank) {
        for (size_t i = 0; i < count; ++i) {
            const ControlClass& c = *rows[i];
            if (c.exit_rank != rank) continue;
            result = UnregisterClassA(c.name, g_instance);
            if (c.after_unregister) c.after_unregister();
        }
    }
    return result;
}

}  // namespace

HINSTANCE Instance() { return g_instance; }
WNDPROC EditProc() { return g_edit_proc; }
int EditExtraBytes() { return g_edit_extra; }
HPEN LightGrayPen() { return g_light_pen; }
HPEN DarkGrayPen() { return g_dark_pen; }

void CreateSharedPens() {
    if (g_light_pen) return;
    g_light_pen = CreatePen(PS_SOLID, 1, RGB(0xC0, 0xC0, 0xC0));
    g_dark_pen = CreatePen(PS_SOLID, 1, RGB(0x7F, 0x7F, 0x7F));
}

void DeleteSharedPens() {
    if (g_light_pen) DeleteObject(g_light_pen);
    if (g_dark_pen) DeleteObject(g_dark_pen);
    g_light_pen = g_dark_pen = nullptr;
}

bool Start(HINSTANCE instance) {
    if (g_started) return true;
    g_instance = instance;
    for (size_t n = 0; n < kClassCount; ++n) {
        if (!RegisterOne(*kClassTable[n])) {
            // Leave nothing behind of a failed start.
            UnregisterRows(kClassTable, n);
            g_instance = nullptr;
            return false;
        }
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
