// CTL3D: the calls succeed and leave windows as they were.
#include "platform/ctl3d.h"

#include <gtest/gtest.h>

#include "testsupport/testsupport.h"

namespace {

// Checks that registrations are counted for the whole process and that the subclassing calls leave
// a real edit control as it was. The count is shared by the tests of one process, so a test that
// registers must also unregister, or the first expectation of 0 here could fail.
TEST(Ctl3d, RegistrationIsCountedAndBalanced)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    EXPECT_EQ(Ctl3dIsRegistered(), 0);
    EXPECT_TRUE(Ctl3dRegister(instance));
    EXPECT_TRUE(Ctl3dAutoSubclass(instance));
    EXPECT_TRUE(Ctl3dRegister(instance));
    EXPECT_EQ(Ctl3dIsRegistered(), 2);
    EXPECT_TRUE(Ctl3dUnregister(instance));
    EXPECT_TRUE(Ctl3dUnregister(instance));
    EXPECT_EQ(Ctl3dIsRegistered(), 0);
    EXPECT_TRUE(Ctl3dUnregister(instance));   // one too many changes nothing
    EXPECT_EQ(Ctl3dIsRegistered(), 0);
    EXPECT_TRUE(Ctl3dEnabled());
}

TEST(Ctl3d, SubclassingLeavesTheControlUnchanged)
{
    testsupport::RecordingParent parent;
    HWND edit = parent.CreateChild("EDIT", "text", WS_BORDER, 10, 10, 100, 20, 100);
    ASSERT_NE(edit, nullptr);
    // A subclass would replace the window procedure and a new look could change the style bits, so
    // all three are noted before the calls.
    LONG_PTR procBefore = GetWindowLongPtrA(edit, GWLP_WNDPROC);
    LONG_PTR styleBefore = GetWindowLongPtrA(edit, GWL_STYLE);
    LONG_PTR exBefore = GetWindowLongPtrA(edit, GWL_EXSTYLE);

    EXPECT_TRUE(Ctl3dSubclassCtl(edit));
    EXPECT_TRUE(Ctl3dSubclassDlg(parent.hwnd(), 0xFFFF));

    EXPECT_EQ(GetWindowLongPtrA(edit, GWLP_WNDPROC), procBefore);
    EXPECT_EQ(GetWindowLongPtrA(edit, GWL_STYLE), styleBefore);
    EXPECT_EQ(GetWindowLongPtrA(edit, GWL_EXSTYLE), exBefore);
    EXPECT_EQ(parent.Count(WM_COMMAND), 0u);
}

TEST(Ctl3d, SubclassingAWindowThatIsGoneFails)
{
    testsupport::RecordingParent parent;
    HWND edit = parent.CreateChild("EDIT", "", 0, 0, 0, 10, 10, 101);
    // The handle is now nonzero but names no window; a null handle would be accepted.
    DestroyWindow(edit);
    EXPECT_FALSE(Ctl3dSubclassCtl(edit));
}

}  // namespace
