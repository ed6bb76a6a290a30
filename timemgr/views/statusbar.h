// The frame's foot: the launch bar of the suite's other programs on the
// left and the status bar (CVNCTL's CvnStatusBar) over the rest: the
// message area for menu help and tool-bar hints, the clock pane and the
// date pane where the views show the date under the pointer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "timemgr/views/logic/viewdates.h"

namespace timemgr {

void FrameCreateStatusBar(HWND frame);
void FrameDestroyStatusBar();
// Shows a text in the message area; an empty text clears it.
void FrameSetHelpText(const char* text);
// Fills the date pane for a day (0: empty): the date in its weekday's
// colour with the week number when asked, the moon's phase picture and the
// holiday of the holidays file.
void FrameShowDatePane(HWND statusBar, int32_t day, int week_start, int show_week_numbers);

}  // namespace timemgr
