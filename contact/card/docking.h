// Docking and undocking of the contact program: the transfers between the
// shared and the local database that the docking window (platform/cvndock.h)
// asks for, their answer, the frame's title with the docking state and the
// File menu's Docking item.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/suitemsg.h"

namespace contact {

// Frame messages of a run asked for by suite code 8 or 9: wParam the
// docking status window (or 0), lParam the asking window (or 0).
constexpr UINT kFrameDock = WM_USER + 9;
constexpr UINT kFrameUndock = WM_USER + 10;

// A dock or undock run; the answer (code 10) goes to the asking window
// when there is one. True on success.
bool ContactDock(HWND frame, HWND status, HWND asking);
bool ContactUndock(HWND frame, HWND status, HWND asking);

// Copies the records the criteria (SelCriteria with its mode words) select
// from source into target over two working cards, merging them under the
// definition file, or replacing target. A replaced target is built aside
// and put in place only once the copy succeeded. True on success.
bool DockTransfer(HWND frame, const char* target, const char* source, uint8_t* criteria,
                  const char* definitionFile, bool merge);

// The title with the docking state and the login name, and the Docking item.
void FrameSetTitle(HWND frame);
// Command 1161: the docking window.
void FrameDockingWindow(HWND frame);
// Whether the Docking item works (docking is in use).
bool FrameDockingItemEnabled();

// Suite codes 8 and 9 (posted to the frame as kFrameDock / kFrameUndock),
// 11 (taking part when an action is set), 12 and 13.
LRESULT FrameOnDockRequest(HWND frame, const suitemsg::Received& in);
LRESULT FrameAnswerDockQuery(HWND frame, const suitemsg::Received& in);
void FrameOnDockChanged(HWND frame, const suitemsg::Received& in);

}  // namespace contact
