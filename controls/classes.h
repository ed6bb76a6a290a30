// The rows of the class table of CVNCTL: each control file defines its row
// (kXxxClass). The table that orders them for registration is in library.cpp.
#pragma once

#include "controls/library.h"

namespace cvnctl {

extern const ControlClass kIntDateClass;        // HALVORIXINTDATE
extern const ControlClass kDateClass;           // HALVORIXDATE
extern const ControlClass kTextClass;           // HALVORIXTEXT
extern const ControlClass kTimeClass;           // HALVORIXTIME
extern const ControlClass kKeyClass;            // HALVORIXKEY
extern const ControlClass kButtonClass;         // HALVORIXBUTTON
extern const ControlClass kBmpButtonClass;      // HALVORIXBMPBUTTON
extern const ControlClass kBigListClass;        // HALVORIXBIGLIST
extern const ControlClass kOwnerClass;          // HALVORIXOWNER
extern const ControlClass kShadeClass;          // CVNSHADE
extern const ControlClass kStopWatchClass;      // HALVORIXTIMER
extern const ControlClass kClockFaceClass;      // Corvane ClockFace
extern const ControlClass kTableClass;          // CorvaneTableClass
extern const ControlClass kEditBoxClass;        // CvnEditBox
extern const ControlClass kStatusBarClass;      // CvnStatusBar
extern const ControlClass kTabStripClass;       // TabbedWClass
extern const ControlClass kCalendarClass;       // CvnCalendarWClass
extern const ControlClass kCheckButtonClass;    // CheckButton
extern const ControlClass kActionTimerClass;    // HALVORIXACTIONTIMER
extern const ControlClass kTabDialogClass;      // TabbedDialog

}  // namespace cvnctl
