// CVNCTL.DLL: its start registers the built classes as the class table
// says, the classes answer to any case of their names, a second load
// changes nothing and the last FreeLibrary leaves no class behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// In these three enums kEdit means "the same as the system's EDIT class", which is read at run
// time and not written into the table.
enum class Icon { kNone, kApplication, kEdit };
// kLibrary is a cursor with no system handle to compare with, so it is only checked for being
// present.
enum class Cursor { kArrow, kIBeam, kLibrary, kEdit };
enum class Ground { kNone, kNullBrush, kLightGray, kWhite, kWindowColour, kEdit };

// One expected class registration. proc is the name under which the DLL must export the window
// procedure.
struct Row {
    const char* name;
    const char* proc;
    UINT styles;  // besides CS_GLOBALCLASS (for EDIT-based rows: besides EDIT's)
    bool edit_based;
    Icon icon;
    Cursor cursor;
    Ground ground;
};

// The table may list classes that the loaded DLL does not register; the tests skip those, and only
// the names in kMustExist are required.
const Row kTable[] = {
    {"HALVORIXINTDATE", "INTDATECTLWNDFN", 0, true, Icon::kEdit, Cursor::kEdit, Ground::kEdit},
    {"HALVORIXDATE", "DATECTLWNDFN", 0, false, Icon::kNone, Cursor::kArrow, Ground::kNullBrush},
    {"HALVORIXTEXT", "TEXTCTLWNDFN", 0, true, Icon::kEdit, Cursor::kEdit, Ground::kEdit},
    {"HALVORIXTIME", "TIMECTLWNDFN", CS_HREDRAW | CS_VREDRAW, false, Icon::kNone, Cursor::kIBeam, Ground::kWindowColour},
    {"HALVORIXKEY", "KEYCTLWNDFN", 0, false, Icon::kNone, Cursor::kArrow, Ground::kNone},
    {"HALVORIXBUTTON", "BUTTONCTLWNDFN", 0, false, Icon::kNone, Cursor::kArrow, Ground::kNone},
    {"HALVORIXBMPBUTTON", "BMPBUTTONCTLWNDFN", 0, false, Icon::kNone, Cursor::kArrow, Ground::kNone},
    {"HALVORIXBIGLIST", "BIGLISTCTLWNDFN", CS_DBLCLKS, false, Icon::kNone, Cursor::kArrow, Ground::kLightGray},
    {"HALVORIXOWNER", "OWNERCTLWNDFN", CS_DBLCLKS, false, Icon::kNone, Cursor::kArrow, Ground::kLightGray},
    {"CVNSHADE", "SHADECTLWNDFN", CS_DBLCLKS, false, Icon::kNone, Cursor::kArrow, Ground::kLightGray},
    {"HALVORIXTIMER", "TIMERWNDPROC", CS_DBLCLKS, false, Icon::kApplication, Cursor::kArrow, Ground::kWhite},
    {"Corvane ClockFace", "TCLOCKWNDPROC", CS_DBLCLKS, false, Icon::kApplication, Cursor::kLibrary, Ground::kNullBrush},
    {"CorvaneTableClass", "TABLEWNDPROC", CS_DBLCLKS, false, Icon::kApplication, Cursor::kArrow, Ground::kNone},
    {"CvnEditBox", "EBOXWNDPROC", CS_DBLCLKS, false, Icon::kNone, Cursor::kIBeam, Ground::kWindowColour},
    {"CvnStatusBar", "STATUSWNDPROC", CS_HREDRAW, false, Icon::kNone, Cursor::kArrow, Ground::kLightGray},
    {"TabbedWClass", "TABBEDWNDPROC", CS_HREDRAW | CS_VREDRAW, false, Icon::kNone, Cursor::kArrow, Ground::kNone},
    {"CvnCalendarWClass", "CALENDARWNDPROC", CS_DBLCLKS, false, Icon::kNone, Cursor::kArrow, Ground::kLightGray},
    {"CheckButton", "CHECKBUTTONWNDPROC", 0, false, Icon::kNone, Cursor::kArrow, Ground::kNone},
    {"HALVORIXACTIONTIMER", "ACTIONCTLWNDPROC", CS_DBLCLKS, false, Icon::kApplication, Cursor::kArrow, Ground::kLightGray},
    {"TabbedDialog", "TABDIALOGWNDPROC", CS_HREDRAW | CS_VREDRAW, false, Icon::kNone, Cursor::kArrow, Ground::kLightGray},
};

// Classes this test insists on: the ones built with the library itself.
const char* const kMustExist[] = {"CvnStatusBar"};

std::string Lower(std::string s) {
    // tolower is undefined for negative values other than EOF, hence the cast through unsigned
    // char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// When the class is not found, out still receives a structure that is zero apart from its size.
bool Registered(const char* name, WNDCLASSEXA* out = nullptr) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    // A global class is found with the program's own instance.
    bool found = GetClassInfoExA(GetModuleHandleA(nullptr), name, &wc) != 0;
    if (out) *out = wc;
    return found;
}

HBRUSH Brush(Ground g) {
    switch (g) {
    case Ground::kNullBrush: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case Ground::kLightGray: return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    case Ground::kWhite: return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // A class background may be a system colour index plus one in place of a brush handle.
    case Ground::kWindowColour: return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    // Covers kNone, where null is the expected value. Rows based on EDIT never get here, because
    // their background is compared with EDIT's own.
    default: return nullptr;
    }
}

class Library : public ::testing::Test {
protected:
    void TearDown() override {
        // Frees until the module is gone, because a test that stops at a failed assertion can
        // leave more than one reference. GetModuleHandleA adds none. A library left loaded would
        // break the next test, which may expect to find no classes registered.
        while (module_ && FreeLibrary(module_) && GetModuleHandleA("CVNCTL.DLL")) {
        }
    }
    HMODULE module_ = nullptr;
};

TEST_F(Library, StartRegistersTheBuiltClassesAsTheTableSays) {
    // Guards the starting point: a class already present would make the checks after the load
    // meaningless.
    for (const Row& r : kTable) ASSERT_FALSE(Registered(r.name)) << r.name << " before the load";
    module_ = LoadLibraryA("CVNCTL.DLL");
    ASSERT_NE(module_, nullptr) << "LoadLibrary failed: " << GetLastError();
    for (const char* name : kMustExist) EXPECT_TRUE(Registered(name)) << name;

    WNDCLASSEXA edit = {};
    edit.cbSize = sizeof edit;
    // The system's own EDIT is the reference for the rows built on it.
    ASSERT_TRUE(GetClassInfoExA(nullptr, "EDIT", &edit));
    int built = 0;
    for (const Row& r : kTable) {
        WNDCLASSEXA wc;
        // A class that is not registered is skipped, not failed; built counts the rest.
        if (!Registered(r.name, &wc)) continue;
        ++built;
        SCOPED_TRACE(r.name);
        EXPECT_EQ(wc.cbClsExtra, 0);
        EXPECT_EQ(wc.lpszMenuName, nullptr);
        // GetProcAddress and the class use different function pointer types, so the addresses are
        // compared as integers.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(wc.lpfnWndProc), reinterpret_cast<uintptr_t>(GetProcAddress(module_, r.proc)))
            << "window procedure exported by name";
        if (r.edit_based) {
            EXPECT_EQ(wc.style, edit.style | CS_GLOBALCLASS | r.styles);
            EXPECT_GT(wc.cbWndExtra, edit.cbWndExtra) << "own slots after EDIT's bytes";
            // The extra bytes must be whole pointer slots: in a 64-bit build 8 or 16 bytes beyond
            // EDIT's pass, 12 do not.
            EXPECT_EQ((wc.cbWndExtra - edit.cbWndExtra) % sizeof(LONG_PTR), 0u);
            EXPECT_EQ(wc.hCursor, edit.hCursor);
            EXPECT_EQ(wc.hbrBackground, edit.hbrBackground);
            EXPECT_EQ(wc.hIcon, edit.hIcon);
            // The checks below are for classes with fixed values of their own, which an EDIT-based
            // row does not have.
            continue;
        }
        EXPECT_EQ(wc.style, CS_GLOBALCLASS | r.styles);
        EXPECT_GE(wc.cbWndExtra, static_cast<int>(sizeof(LONG_PTR))) << "a slot for the state";
        EXPECT_EQ(wc.cbWndExtra % sizeof(LONG_PTR), 0u) << "pointer-sized slots";
        // System icons and cursors are shared, so loading one again gives the same handle and
        // comparing handles is enough.
        EXPECT_EQ(wc.hIcon, r.icon == Icon::kApplication ? LoadIconA(nullptr, IDI_APPLICATION) : nullptr);
        switch (r.cursor) {
        case Cursor::kArrow: EXPECT_EQ(wc.hCursor, LoadCursorA(nullptr, IDC_ARROW)); break;
        case Cursor::kIBeam: EXPECT_EQ(wc.hCursor, LoadCursorA(nullptr, IDC_IBEAM)); break;
        case Cursor::kLibrary: EXPECT_NE(wc.hCursor, nullptr); break;
        case Cursor::kEdit: break;
        }
        EXPECT_EQ(wc.hbrBackground, Brush(r.ground));
    }
    // Since missing classes are skipped, the loop alone would pass with nothing registered.
    EXPECT_GE(built, 1);
    EXPECT_NE(GetProcAddress(module_, "WEP"), nullptr);
}

TEST_F(Library, ClassNamesAnswerInAnyCase) {
    module_ = LoadLibraryA("CVNCTL.DLL");
    ASSERT_NE(module_, nullptr);
    for (const Row& r : kTable) {
        if (!Registered(r.name)) continue;
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(Registered(Lower(r.name).c_str()));
    }
    // The class belongs to the DLL, but the program's instance is passed here; CS_GLOBALCLASS is
    // what lets the lookup succeed.
    HWND bar = CreateWindowExA(0, "cvnstatusbar", "", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(bar, nullptr);
    char name[64] = {};
    GetClassNameA(bar, name, sizeof name);
    // The window reports the name as registered, not the lower-case spelling used to create it.
    EXPECT_STREQ(name, "CvnStatusBar");
    EXPECT_EQ(reinterpret_cast<HMODULE>(GetClassLongPtrA(bar, GCLP_HMODULE)), module_)
        << "registered with the library's instance";
    // Must come before TearDown unloads the DLL: a class with a living window cannot be
    // unregistered, and the window's procedure would vanish with the module.
    DestroyWindow(bar);
}

TEST_F(Library, SecondLoadRegistersNothingAndLastFreeLeavesNoClass) {
    module_ = LoadLibraryA("CVNCTL.DLL");
    ASSERT_NE(module_, nullptr);
    // Loading a DLL that is already loaded only raises its reference count and returns the same
    // handle.
    HMODULE again = LoadLibraryA("CVNCTL.DLL");
    EXPECT_EQ(again, module_);
    ASSERT_TRUE(FreeLibrary(again));
    for (const char* name : kMustExist) EXPECT_TRUE(Registered(name)) << name << " after one of two frees";
    ASSERT_TRUE(FreeLibrary(module_));
    // This reference is spent; TearDown must not free the handle again.
    module_ = nullptr;
    EXPECT_EQ(GetModuleHandleA("CVNCTL.DLL"), nullptr);
    // Windows does not remove a DLL's classes when the DLL is unloaded, so the library has to
    // unregister them itself.
    for (const Row& r : kTable) EXPECT_FALSE(Registered(r.name)) << r.name << " after the last free";
    // A new load starts again from nothing.
    module_ = LoadLibraryA("CVNCTL.DLL");
    ASSERT_NE(module_, nullptr);
    for (const char* name : kMustExist) EXPECT_TRUE(Registered(name)) << name << " after a reload";
}

TEST_F(Library, FailedRegistrationFailsTheLoadAndLeavesNothing) {
    // A global class of the status bar's name taken first makes its
    // registration in the library fail.
    WNDCLASSA taken = {};
    // The class has to be global to clash: a class local to the program could exist beside the
    // library's global one.
    taken.style = CS_GLOBALCLASS;
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = GetModuleHandleA(nullptr);
    taken.lpszClassName = "CvnStatusBar";
    ASSERT_TRUE(RegisterClassA(&taken));
    // A DLL whose start reports failure is unloaded again and LoadLibrary returns null.
    EXPECT_EQ(LoadLibraryA("CVNCTL.DLL"), nullptr);
    EXPECT_EQ(GetModuleHandleA("CVNCTL.DLL"), nullptr);
    for (const Row& r : kTable) {
        // This name is still held by the test's own class, so finding it says nothing about the
        // library.
        if (std::string(r.name) == "CvnStatusBar") continue;
        EXPECT_FALSE(Registered(r.name)) << r.name << " left behind by the failed start";
    }
    // Has to happen before the next load, which would otherwise fail for the same reason. That
    // load shows that the failed start did not block a later one.
    ASSERT_TRUE(UnregisterClassA("CvnStatusBar", GetModuleHandleA(nullptr)));
    module_ = LoadLibraryA("CVNCTL.DLL");
    EXPECT_NE(module_, nullptr);
}

TEST_F(Library, LibraryBitmapsLoadByName) {
    module_ = LoadLibraryA("CVNCTL.DLL");
    ASSERT_NE(module_, nullptr);
    struct Picture {
        const char* name;
        int width, height;  // 0: any size
    };
    const Picture pictures[] = {
        {"BNCONTACT", 20, 18}, {"BNWORD", 20, 18}, {"BNTIME", 20, 18}, {"BNMAIL", 20, 18},
        {"BNMACRO", 20, 18}, {"BNGLOBAL", 20, 18}, {"BNDIALER", 20, 18}, {"BNCALCULATOR", 20, 18},
        {"B48X24N", 48, 24}, {"B48X24P", 48, 24}, {"OK0", 0, 0}, {"OK2", 0, 0}, {"CANCEL0", 0, 0},
        {"CANCEL2", 0, 0}, {"BHOME0", 0, 0}, {"BHOME2", 0, 0}, {"BEND0", 0, 0}, {"BEND2", 0, 0},
        {"SUN", 0, 0},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        HBITMAP b = LoadBitmapA(module_, p.name);
        ASSERT_NE(b, nullptr);
        BITMAP bm = {};
        // GetObject returns the number of bytes it filled in; anything but the full size means bm
        // cannot be relied on.
        ASSERT_EQ(GetObjectA(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
        if (p.width) {
            EXPECT_EQ(bm.bmWidth, p.width);
            EXPECT_EQ(bm.bmHeight, p.height);
        } else {
            EXPECT_GT(bm.bmWidth, 0);
        }
        // LoadBitmap makes a new bitmap for each call, which the caller must delete.
        DeleteObject(b);
    }
    // Pressed forms differ from the normal ones.
    HBITMAP n = LoadBitmapA(module_, "OK0"), pr = LoadBitmapA(module_, "OK2");
    // GetPixel needs a device context, so each bitmap is selected into a memory one in turn.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, n);
    COLORREF top_left_normal = GetPixel(dc, 1, 1);
    SelectObject(dc, pr);
    COLORREF top_left_pressed = GetPixel(dc, 1, 1);
    // A bitmap cannot be deleted while it is selected into a context. Selecting pr released n, and
    // putting old back releases pr.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(n);
    DeleteObject(pr);
    EXPECT_NE(top_left_normal, top_left_pressed);
}

}  // namespace
