// Printing services the programs share (printing.h).
#include "common/printing.h"

#include "platform/cvntools.h"

// The window goes no further, because the oriented form does not look at it.
HDC PrintCreateDC(HWND window, PrinterBlock* block) { return PrintCreateDCOriented(window, block, DMORIENT_PORTRAIT); }

HDC PrintCreateDCOriented(HWND, PrinterBlock* block, short orientation) {
    if (!block || !block->printer.device[0]) return nullptr;
    // Without device settings the pointer stays null and CreateDCA uses the printer's defaults.
    // With them, the orientation is written into the block's own memory and is still there after
    // the call.
    DEVMODEA* settings = block->devMode ? static_cast<DEVMODEA*>(GlobalLock(block->devMode)) : nullptr;
    if (settings) {
        settings->dmOrientation = orientation;
        settings->dmFields |= DM_ORIENTATION;
    }
    const char* driver = block->printer.driver[0] ? block->printer.driver : "WINSPOOL";
    HDC dc = CreateDCA(driver, block->printer.device, block->printer.port[0] ? block->printer.port : nullptr, settings);
    // The lock has to last until CreateDCA has read the settings.
    if (settings) GlobalUnlock(block->devMode);
    return dc;
}

void PrintPageArea(HDC dc, RECT* area) {
    const int perInchX = GetDeviceCaps(dc, LOGPIXELSX), perInchY = GetDeviceCaps(dc, LOGPIXELSY);
    // At 600 dots per inch with a physical offset of 100, the left edge is 300 + 100 = 400.
    area->left = perInchX / 2 + GetDeviceCaps(dc, PHYSICALOFFSETX);
    area->right = GetDeviceCaps(dc, HORZRES) - perInchX * 3 / 4;
    area->top = perInchY + GetDeviceCaps(dc, PHYSICALOFFSETY);
    area->bottom = GetDeviceCaps(dc, VERTRES) - perInchY / 2;
}

int PrintPollCancel(HWND progress) {
    if (DIDSTATUSWINDOWCANCEL(progress)) return 0;
    MSG msg;
    // The null window takes messages of the whole thread, so a Cancel click dispatched here is
    // seen at the next poll.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));   // for the program's own loop
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 1;
}
