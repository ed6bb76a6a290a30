// Password entry and change: matching, tries, masking, and the check
// callback for callers that keep only a hash.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/cvndlg.h"
#include "platform/cvndlg/resource.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::DialogControl;
using testsupport::DialogDriver;

// Checks password entry and password change by typing into the dialogs and comparing the result,
// the status line and the caller's buffer. This helper gives the entry tests a common block: one
// try, 16 characters, masked input. A test then alters the tries, or swaps the expected text for a
// check callback, before opening the dialog. The same block can be used for several openings, and
// the queued actions must be in place before each of them.
PasswordBlock MacroPassword(const char* expected)
{
    PasswordBlock b{};
    b.title = "Macro password";
    b.prompt = "Enter macro password";
    b.expected = expected;
    b.maxLength = 16;
    b.tries = 1;
    b.hidden = 1;
    return b;
}

TEST(PasswordDialog, RightPasswordMatchesAndTheEditIsMasked)
{
    PasswordBlock block = MacroPassword("s3cret");
    DialogDriver driver;
    LRESULT maskChar = 0, limit = 0;
    driver.Expect("Macro password", [&](DialogControl& d) {
        maskChar = SendMessageA(d.Item(IDC_PASSWORD), EM_GETPASSWORDCHAR, 0, 0);
        limit = SendMessageA(d.Item(IDC_PASSWORD), EM_GETLIMITTEXT, 0, 0);
        d.SetText(IDC_PASSWORD, "s3cret");
        d.Click(IDOK);
    });
    EXPECT_TRUE(PASSWORDDIALOG(nullptr, &block));
    EXPECT_EQ(maskChar, '*');
    // The edit field takes its limit from maxLength.
    EXPECT_EQ(limit, 16);
    ASSERT_EQ(driver.shown().size(), 1u);
    EXPECT_TRUE(driver.shown()[0].HasStatic("Enter macro password"));
    // The expected password must not turn up in the texts of the dialog.
    EXPECT_FALSE(driver.shown()[0].StaticContains("s3cret"));
}

TEST(PasswordDialog, WrongPasswordsUseUpTheTries)
{
    PasswordBlock block = MacroPassword("right");
    block.tries = 3;
    DialogDriver driver;
    std::string status;
    driver.Expect("Macro password", [&](DialogControl& d) {
        d.SetText(IDC_PASSWORD, "wrong");
        d.Click(IDOK);
        status = d.Text(IDC_STATUS);
        EXPECT_EQ(d.Text(IDC_PASSWORD), "");   // cleared for the next try
        d.SetText(IDC_PASSWORD, "right");
        d.Click(IDOK);
    });
    // The second of three tries is right, so the earlier wrong one does not count against the
    // result.
    EXPECT_TRUE(PASSWORDDIALOG(nullptr, &block));
    EXPECT_EQ(status, "Incorrect password. Try again.");

    // Three wrong tries end the dialog; what is typed after that is not read.
    static int checks;
    checks = 0;
    block.expected = nullptr;
    block.check = [](const char* typed, void*) -> BOOL {
        ++checks;
        return std::strcmp(typed, "right") == 0;
    };
    driver.Expect("Macro password", [&](DialogControl& d) {
        // The first three differ from "right" by case or a trailing blank and use up the tries.
        // The fourth would match but must not be checked any more, so the count stays at 3.
        for (const char* typed : {"Right", "RIGHT", "right ", "right", "right"}) {
            d.SetText(IDC_PASSWORD, typed);
            d.Click(IDOK);
        }
    });
    EXPECT_FALSE(PASSWORDDIALOG(nullptr, &block));
    EXPECT_EQ(checks, 3);

    // Cancel gives FALSE, the same result as running out of tries.
    driver.ExpectClick("Macro password", IDCANCEL);
    EXPECT_FALSE(PASSWORDDIALOG(nullptr, &block));
}

TEST(PasswordDialog, ACheckCallbackDecidesInsteadOfAStoredText)
{
    struct Seen {
        std::string typed;
    } seen;
    PasswordBlock block = MacroPassword(nullptr);
    block.title = "Enter password";
    block.check = [](const char* typed, void* data) -> BOOL {
        static_cast<Seen*>(data)->typed = typed;
        return std::strcmp(typed, "hash-me") == 0;
    };
    // The callback gets this pointer as its second argument and stores the typed text through it.
    block.checkData = &seen;
    DialogDriver driver;
    driver.Expect("Enter password", [](DialogControl& d) {
        d.SetText(IDC_PASSWORD, "hash-me");
        d.Click(IDOK);
    });
    EXPECT_TRUE(PASSWORDDIALOG(nullptr, &block));
    EXPECT_EQ(seen.typed, "hash-me");

    // Neither an expected text nor a callback is set here.
    PasswordBlock none = MacroPassword(nullptr);
    EXPECT_FALSE(PASSWORDDIALOG(nullptr, &none));   // nothing to compare with: refused
}

TEST(ChangePasswordDialog, NeedsTheOldPasswordAndTwoEqualNewOnes)
{
    // Room for the 8 characters of maxLength and a NUL. The starting text would show if the call
    // wrote nothing.
    char fresh[9] = "unset";
    ChangePasswordBlock block{};
    block.title = "Change password";
    block.oldPassword = "old";
    block.newPassword = fresh;
    block.maxLength = 8;
    block.tries = 3;
    block.hidden = 1;

    DialogDriver driver;
    std::string afterWrongOld, afterMismatch;
    driver.Expect("Change password", [&](DialogControl& d) {
        d.SetText(IDC_OLDPASSWORD, "bad");
        d.SetText(IDC_NEWPASSWORD, "n1");
        d.SetText(IDC_CONFIRMPASSWORD, "n1");
        d.Click(IDOK);
        afterWrongOld = d.Text(IDC_STATUS);
        d.SetText(IDC_OLDPASSWORD, "old");
        // The old password is right this time, but the confirmation differs from the new password,
        // so the status names the mismatch.
        d.SetText(IDC_CONFIRMPASSWORD, "n2");
        d.Click(IDOK);
        afterMismatch = d.Text(IDC_STATUS);
        // The old password is not typed again: it stays in its field after a mismatch, and this
        // third OK succeeds.
        d.SetText(IDC_NEWPASSWORD, "newpass");
        d.SetText(IDC_CONFIRMPASSWORD, "newpass");
        d.Click(IDOK);
    });
    EXPECT_TRUE(CHANGEPASSWORDDIALOG(nullptr, &block));
    EXPECT_EQ(afterWrongOld, "Incorrect password. Try again.");
    EXPECT_EQ(afterMismatch, "The new passwords do not match.");
    EXPECT_STREQ(fresh, "newpass");

    // Cancel leaves the caller's field as it was.
    lstrcpyA(fresh, "same");
    driver.ExpectClick("Change password", IDCANCEL);
    EXPECT_FALSE(CHANGEPASSWORDDIALOG(nullptr, &block));
    EXPECT_STREQ(fresh, "same");
}

}  // namespace
