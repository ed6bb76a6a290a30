// Library start and exit of CVNCTL, and the class table.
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

// The class table, in the order of registration. A class whose control is
// not built is not listed.
const ControlClass* const kClassTable[] = {
    CVNCTL_CLASS_TABLE
    nullptr
};
constexpr size_t kClassCount = sizeof(kClassTable) / sizeof(kClassTable[0]) - 1;

HBRUSH BackgroundBrush(Background b, HBRUSH edit_brush) {
    switch (b) {
    case Background::kNone: return nullptr;
    case Background::kNullBrush: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case Background::kLightGray: return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    case Background::kWhite: return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    case Background::kWindowColour: return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    case Background::kEdit: return edit_brush;
    }
    return nullptr;
}

bool RegisterOne(const ControlClass& c) {
    if (c.before_register && !c.before_register()) return false;
    WNDCLASSA wc = {};
    if (c.edit_based) {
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
        wc.hbrBackground = BackgroundBrush(c.background, nullptr);
    }
    wc.style |= CS_GLOBALCLASS;
    wc.lpfnWndProc = c.proc;
    wc.cbClsExtra = 0;
    wc.lpszMenuName = nullptr;
    wc.hInstance = g_instance;
    wc.lpszClassName = c.name;
    if (!RegisterClassA(&wc)) return false;
    if (c.after_register) c.after_register();
    return true;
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
    g_light_pen = CreatePen(PS_SOLID, 1, RGB(0xC0, 0xC0, 0xC0));
    g_dark_pen = CreatePen(PS_SOLID, 1, RGB(0x7F, 0x7F, 0x7F));
    for (size_t i = 0; i < kClassCount; ++i) {
        if (!RegisterOne(*kClassTable[i])) {
            // Leave nothing behind of a failed start.
            for (size_t j = 0; j < i; ++j) {
                UnregisterClassA(kClassTable[j]->name, g_instance);
                if (kClassTable[j]->after_unregister) kClassTable[j]->after_unregister();
            }
            DeleteObject(g_light_pen);
            DeleteObject(g_dark_pen);
            g_light_pen = g_dark_pen = nullptr;
            return false;
        }
    }
    g_started = true;
    return true;
}

BOOL Exit() {
    if (!g_started) return TRUE;
    BOOL result = TRUE;
    int done = 0;
    // Unregister in ascending exit rank.
    for (int rank = 0; done < static_cast<int>(kClassCount); ++rank) {
        for (size_t i = 0; i < kClassCount; ++i) {
            const ControlClass& c = *kClassTable[i];
            if (c.exit_rank != rank) continue;
            result = UnregisterClassA(c.name, g_instance);
            if (c.after_unregister) c.after_unregister();
            ++done;
        }
        if (rank > 1000) break;
    }
    DeleteObject(g_light_pen);
    DeleteObject(g_dark_pen);
    g_light_pen = g_dark_pen = nullptr;
    g_started = false;
    return result;
}

}  // namespace cvnctl

extern "C" BOOL WINAPI WEP(int) { return cvnctl::Exit(); }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        DisableThreadLibraryCalls(instance);
        return cvnctl::Start(instance) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        cvnctl::Exit();
        return TRUE;
    }
    return TRUE;
}
