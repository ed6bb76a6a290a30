// The execute strings of the word-processor and mail hand-off.
#include <gtest/gtest.h>

#include <string>

#include "contact/records/logic/handoff.h"

namespace contact {
namespace {

// Compares the strings that WpMergeText and MailMergeText build with literal texts, without a
// window or a conversation: the running flag changes the last command alone, true giving
// [FileClose()] and false [FileExit()].
TEST(Handoff, WordProcessorTextsCloseARunningProgramsFileAndExitAStartedOne) {
    struct Case {
        const char* document;
        const char* action;
        bool wasRunning;
        const char* text;
    } cases[] = {
        {"Report", "Print", true, "[SelectReport()][FileMergePrint()][FileClose()]"},
        {"Report", "Print", false, "[SelectReport()][FileMergePrint()][FileExit()]"},
        {"Letter", "Print", true, "[SelectLetter()][FileMergePrint()][FileClose()]"},
        {"Label", "Print", false, "[SelectLabel()][FileMergePrint()][FileExit()]"},
        {"Fax", "Fax", false, "[SelectFax()][FileMergeFax()][FileExit()]"},
        {"Fax", "Fax", true, "[SelectFax()][FileMergeFax()][FileClose()]"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the streamed document and flag tell which
    // row failed.
    for (const Case& c : cases)
        EXPECT_EQ(handoff::WpMergeText(c.document, c.action, c.wasRunning), c.text) << c.document << c.wasRunning;
}

// "Merge" yields the single command [MailMerge()], so a mail text has two bracketed commands where
// a word-processor text has three.
TEST(Handoff, MailTextsCloseARunningProgramsFileAndExitAStartedOne) {
    EXPECT_EQ(handoff::MailMergeText("Merge", true), "[MailMerge()][FileClose()]");
    EXPECT_EQ(handoff::MailMergeText("Merge", false), "[MailMerge()][FileExit()]");
}

}  // namespace
}  // namespace contact
