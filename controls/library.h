// Inside the controls library: the class table and the library-wide values
// every control shares. Programs never include this; they use cvnctl.h.
#pragma once

#include <windows.h>

namespace cvnctl {

// How a class gets its background brush.
enum class Background { kNone, kNullBrush, kLightGray, kWhite, kWindowColour, kEdit };
// Which icon and cursor a class has.
enum class ClassIcon { kNone, kApplication, kEdit };

// One row of the class table. Rows are registered in the library's fixed
// class order (see library.cpp); the exit unregisters them in ascending
// exit_rank (0 HALVORIXTEXT ... 19 TabbedDialog).
struct ControlClass {
    const char* name;
    WNDPROC proc;
    UINT styles;          // further class styles (CS_GLOBALCLASS is added)
    bool edit_based;      // copies EDIT's class record and adds its own slots
    int slots;            // pointer-sized window slots of the control's own
    ClassIcon icon;
    LPCSTR cursor;        // system cursor id (IDC_*) or a library cursor name; null for EDIT's
    bool library_cursor;  // cursor names a resource of the library
    Background background;
    int exit_rank;
    bool (*before_register)();  // loads class-wide resources; false fails the start
    void (*after_register)();
    void (*after_unregister)(); // frees class-wide resources
};

// The library's instance handle, kept at start.
HINSTANCE Instance();

// EDIT's window procedure and its count of extra bytes, kept when an
// EDIT-based class registers; an EDIT-based control finds its own slots
// after EDIT's bytes (EditSlotOffset).
WNDPROC EditProc();
int EditExtraBytes();
inline int EditSlotOffset(int slot) { return EditExtraBytes() + slot * static_cast<int>(sizeof(LONG_PTR)); }
inline int SlotOffset(int slot) { return slot * static_cast<int>(sizeof(LONG_PTR)); }

// Pens shared by the tab strip and the check button: light grey 0xC0C0C0 and
// dark grey 0x7F7F7F, width 1, created once at start and deleted once at exit.
HPEN LightGrayPen();
HPEN DarkGrayPen();

// The library start and exit, run by DllMain (Exit also by WEP). Start
// registers the built classes in the table's order and fails (leaving
// nothing registered) when one registration fails.
bool Start(HINSTANCE instance);
BOOL Exit();

}  // namespace cvnctl
