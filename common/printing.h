// Printing services the programs share: the printer device context of a
// printer choice, the printable area of a page and the poll of a print
// run's Cancel button. Window code; callers draw through the device
// context, so a test can hand a print run an enhanced metafile instead.
#pragma once

#include <windows.h>

#include "platform/cvndlg.h"

// A device context for the block's printer, always in portrait: the
// block's device settings (a DEVMODE in block->devMode) get the portrait
// orientation first. 0 when the printer gives none.
HDC PrintCreateDC(HWND window, PrinterBlock* block);
// The same in the given orientation (DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE).
HDC PrintCreateDCOriented(HWND window, PrinterBlock* block, short orientation);

// The printable area in device units: left half an inch plus the printer's
// physical offset, right three quarters of an inch short of the printable
// width, top an inch plus the physical offset, bottom half an inch short of
// the printable height.
void PrintPageArea(HDC dc, RECT* area);

// 0 once Cancel was pressed in the progress window (a status window of
// CVNTOOLS); otherwise every message waiting in the thread's queue is
// removed, translated and dispatched, and the answer is 1.
int PrintPollCancel(HWND progress);
