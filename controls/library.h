// Inside the controls library: the class table and the library-wide values
// every control shares. Programs never include this; they use cvnctl.h.
#pragma once

#include <windows.h>

namespace cvnctl {

// How a class gets its background brush.
enum class Background { kNone, kNullBrush, kLightGray, kWhite, kWindowColour };
// Which icon a class has.
enum class ClassIcon { kNone, kApplication };

// One row of the class table (classes.h). Every class gets CS_GLOBALCLASS,
// no class-extra bytes and no menu. An EDIT-based class takes EDIT's record
// (styles, icon, cursor and background) and adds its styles and slots.
struct ControlClass {
    const char* name;
    WNDPROC proc;
    UINT styles = 0;                 // further class styles
    bool edit_based = false;
    int slots = 1;                   // pointer-sized window slots of the control's own
    ClassIcon icon = ClassIcon::kNone;
    LPCSTR cursor = IDC_ARROW;       // system cursor id (IDC_*), or a library cursor name
    bool library_cursor = false;     // cursor names a resource of the library
    Background background = Background::kNone;
    int exit_rank;                   // the exit unregisters the classes in ascending rank
    bool (*before_register)() = nullptr;  // loads class-wide resources; false fails the start
    void (*after_register)() = nullptr;
    void (*after_unregister)() = nullptr; // frees class-wide resources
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
// dark grey 0x7F7F7F, width 1. They are made once when the tab strip's class
// registers and deleted once when it unregisters.
HPEN LightGrayPen();
HPEN DarkGrayPen();
void CreateSharedPens();
void DeleteSharedPens();

// The library start and exit, run by DllMain (Exit also by WEP). Start
// registers the classes of the table in its order and fails (leaving
// nothing registered) when one registration fails.
bool Start(HINSTANCE instance);
BOOL Exit();

}  // namespace cvnctl
