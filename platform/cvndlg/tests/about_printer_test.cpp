// The About box and the printer choice.
#include <cstring>
#include <string>

#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include "platform/cvndlg.h"
#include "platform/cvndlg/resource.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::DialogControl;
using testsupport::DialogDriver;

// Opens the About box and the printer setup dialog, and checks the printer texts and the default
// printer against known values or against Windows itself. The dialog calls return only after their
// dialog has closed, so each test first hands a DialogDriver the title and the actions, then makes
// the call and checks what it left behind. The printer tests pass one structure from call to call,
// so a later step starts from the values an earlier step stored.
TEST(AboutDialog, ShowsTitleExtraAndIcon)
{
    testsupport::RecordingParent owner;
    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    DialogDriver driver;
    HICON shownIcon = nullptr;
    driver.Expect("About Corvane Contact Manager", [&](DialogControl& d) {
        // The icon handle is read while the box is still open, because the control is gone once
        // the call returns.
        shownIcon = reinterpret_cast<HICON>(
            SendMessageA(d.Item(IDC_ABOUTICON), STM_GETICON, 0, 0));
        d.Click(IDOK);
    });
    ABOUTDIALOG(owner.hwnd(), "Corvane Contact Manager", "Licensed to the test", icon);
    ASSERT_EQ(driver.shown().size(), 1u);
    EXPECT_TRUE(driver.shown()[0].HasStatic("Corvane Contact Manager"));
    EXPECT_TRUE(driver.shown()[0].HasStatic("Licensed to the test"));
    EXPECT_EQ(shownIcon, icon);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

TEST(PrinterDescription, NamesDeviceAndPortOrSaysNone)
{
    PrinterName printer{};
    char text[128];
    // Zeroed fields mean that no printer is chosen: the result is FALSE, yet the text is still
    // filled in.
    EXPECT_FALSE(PRINTERDESCRIPTION(&printer, text));
    EXPECT_STREQ(text, "No printer");
    lstrcpyA(printer.device, "LaserJet");
    lstrcpyA(printer.port, "LPT1:");
    EXPECT_TRUE(PRINTERDESCRIPTION(&printer, text));
    EXPECT_STREQ(text, "LaserJet on LPT1:");
    // Full-length fields without their NUL still give a bounded text.
    std::memset(printer.device, 'D', sizeof printer.device);
    std::memset(printer.port, 'P', sizeof printer.port);
    EXPECT_TRUE(PRINTERDESCRIPTION(&printer, text));
    // The 4 is the length of " on ". In the same way "LaserJet on LPT1:" is 8 + 4 + 5 = 17
    // characters.
    EXPECT_EQ(std::strlen(text), sizeof printer.device + 4 + sizeof printer.port);
}

TEST(DefaultPrinter, AgreesWithTheSystemDefault)
{
    PrinterName printer;
    // The filling makes the empty strings checked below meaningful: they can only be there if the
    // call wrote them.
    std::memset(&printer, 'x', sizeof printer);
    char name[256];
    DWORD size = sizeof name;
    BOOL hasDefault = GetDefaultPrinterA(name, &size);
    BOOL got = DEFAULTPRINTER(&printer);
    if (!hasDefault) {
        EXPECT_FALSE(got);
        EXPECT_STREQ(printer.device, "");
        EXPECT_STREQ(printer.port, "");
        HGLOBAL devMode = nullptr;
        EXPECT_FALSE(GETPRINTERSETTINGS(&printer, &devMode));
        EXPECT_EQ(devMode, nullptr);
    } else {
        EXPECT_TRUE(got);
        EXPECT_STREQ(printer.device, name);
    }
}

TEST(PrinterSetupDialog, ReportsAChangeOfOrientationOnly)
{
    PrinterBlock block{};
    block.chosen = 1;
    DEFAULTPRINTER(&block.printer);
    DialogDriver driver;
    driver.Expect("Printer Setup", [](DialogControl& d) {
        EXPECT_TRUE(d.IsChecked(IDC_PORTRAIT));
        d.SetCheck(IDC_PORTRAIT, false);
        d.SetCheck(IDC_LANDSCAPE, true);
        d.Click(IDOK);
    });
    EXPECT_TRUE(PRINTERSETUPDIALOG(nullptr, &block));
    EXPECT_EQ(block.landscape, 1);

    // The second run starts from landscape 1, so OK without a change returns FALSE: the result
    // tells whether something changed, not which button was pressed.
    driver.ExpectClick("Printer Setup", IDOK);   // nothing changed
    EXPECT_FALSE(PRINTERSETUPDIALOG(nullptr, &block));
    EXPECT_EQ(block.landscape, 1);

    driver.Expect("Printer Setup", [](DialogControl& d) {
        d.SetCheck(IDC_LANDSCAPE, false);
        d.SetCheck(IDC_PORTRAIT, true);
        d.Click(IDCANCEL);
    });
    EXPECT_FALSE(PRINTERSETUPDIALOG(nullptr, &block));
    EXPECT_EQ(block.landscape, 1);
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
    // The block may hold a global memory handle after the calls, and the caller has to free it.
    if (block.devMode != nullptr)
        GlobalFree(block.devMode);
}

}  // namespace
