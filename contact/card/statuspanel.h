// The frame's status panel (class StatusPanelClass): the active card's
// database path and counts, today's appointments as a bar of half-hour
// slots, the next alarm, the tasks due and the unread mail.
#pragma once

#include <windows.h>

#include <string>

#include "contact/card/logic/statuspanel_logic.h"

namespace contact {

inline constexpr char kStatusPanelClass[] = "StatusPanelClass";

// Refresh flags, one per section; kPanelAll is the whole panel.
enum : int {
    kPanelPath = 1,
    kPanelDetails = 2,
    kPanelAppointments = 4,
    kPanelAlarm = 8,
    kPanelTasks = 16,
    kPanelMail = 32,
    kPanelAll = 64,
};

constexpr int kPanelEarlierId = 201;
constexpr int kPanelLaterId = 202;
constexpr UINT_PTR kPanelMailTimer = 2;
constexpr UINT_PTR kPanelDiaryTimer = 3;

extern "C" LRESULT CALLBACK STATUSPANELWNDPROC(HWND panel, UINT msg, WPARAM wParam, LPARAM lParam);

bool RegisterStatusPanelClass(HINSTANCE instance);
HWND StatusPanelCreate(HWND frame);
void StatusPanelDestroy(HWND frame);

// What the panel shows, as texts: for tests and the automation.
struct StatusPanelView {
    std::string path, details, alarm, tasks, mail;
    PanelSlots slots = {};
    bool hasAppointments = false;
    int firstSlot = 0, visibleSlots = 0;
};
bool StatusPanelRead(HWND panel, StatusPanelView* out);
// A shown section's picture (empty for the path and the slot bar) and
// value area, in client coordinates; false when the section has no room.
bool StatusPanelSectionParts(HWND panel, int flag, RECT* picture, RECT* value);
// The mouse-over text of the section under a client point; empty on none.
std::string StatusPanelHint(HWND panel, int x, int y);

}  // namespace contact
