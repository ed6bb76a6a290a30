// Rights and names of execute-string commands: each command tests the
// rights of its menu command, and names from outside get the checks typed
// names get, refused rather than cut.
#include <gtest/gtest.h>

#include <string>

#include "contact/automation/logic/commandchecks.h"
#include "contact/card/resource.h"

using namespace contact::automation;
using contact::RightsWords;

namespace {

// Checks the two gates an execute-string command passes: the user's rights and the names among its
// arguments. The rights test removes one bit from an otherwise full set, so each row shows whether
// that single right matters to the command. The names test parses a whole command string first and
// then expects one exact error from the name check.
RightsWords AllBut(int word, int bit) {
    RightsWords r;
    r.fill(0xFFFF);
    // Taking away bit 10 turns 0xFFFF into 0xFBFF; the other words stay full.
    r[static_cast<size_t>(word)] &= static_cast<uint16_t>(~(1u << bit));
    return r;
}

}  // namespace

// PasteRecord stands twice because it needs two rights, bits 12 and 8 of word 0, and losing either
// one must refuse it.
TEST(CommandRights, EachCommandNeedsTheRightsOfItsMenuCommand) {
    struct Case {
        const char* name;
        int word, bit;  // the right taken away
        bool allowed;
    } cases[] = {
        {"OpenCard", 0, 10, false},      {"OpenDatabase", 0, 10, false}, {"LoadDB", 0, 10, false},
        {"SelectDB", 0, 10, false},      {"CopyDB", 0, 10, false},       {"BackupDB", 0, 11, false},
        {"RestoreDB", 0, 11, false},     {"NewRecord", 0, 12, false},    {"NewContact", 0, 12, false},
        {"PasteRecord", 0, 12, false},   {"PasteRecord", 0, 8, false},   {"SetField", 0, 13, false},
        {"RecordEditStart", 0, 13, false}, {"PrimaryContact", 0, 13, false}, {"TimerStart", 0, 13, false},
        {"DeleteRecord", 0, 14, false},  {"DeleteContact", 0, 14, false}, {"CutRecord", 0, 14, false},
        {"TagRecord", 0, 15, false},     {"RecordUserUntag", 0, 15, false}, {"GroupTag", 0, 15, false},
        {"GroupAddKeyword", 1, 13, false}, {"GroupDelete", 0, 14, false}, {"Import", 0, 6, false},
        {"Export", 0, 7, false},         {"ClipfileWipe", 0, 8, false},  {"PrintReport", 1, 2, false},
        {"PrintFax", 4, 0, false},
        // Other rights do not matter to them; commands without a menu
        // command need none.
        {"SetField", 0, 14, true},       {"DeleteRecord", 0, 13, true},  {"NextRecord", 0, 10, true},
        {"RecordFind", 0, 10, true},     {"MVSetRecord", 0, 13, true},   {"ViewSide", 0, 10, true},
        {"CascadeCards", 0, 10, true},
    };
    for (const auto& c : cases) {
        int index = FindCommand(c.name);
        // An unknown name gives a negative index, which must not reach CommandStep, so the test
        // stops here.
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(c.allowed, CommandRightsAllow(CommandStep(index), AllBut(c.word, c.bit))) << c.name;
        // None of the listed commands depends on bit 15 of word 7. Without this line, a check that
        // refused everything would still pass all the rows that expect a refusal.
        EXPECT_TRUE(CommandRightsAllow(CommandStep(index), AllBut(7, 15))) << c.name;
    }
    EXPECT_EQ(CMD_FILE_OPEN, CommandMenuItem(CommandStep(FindCommand("FileOpen"))));
    // A command without a menu command gives 0.
    EXPECT_EQ(0, CommandMenuItem(CommandStep(FindCommand("RecordFind"))));
}

TEST(CommandNames, NamesFromOutsideAreCheckedAsTypedOnes) {
    // The folder limit is tried at 127 and 128 characters; the 81 characters are one more than a
    // file name may have.
    const std::string long81(81, 'n'), folder127(127, 'd'), folder128(128, 'd');
    // Which arguments count as names depends on the command: KEY* passes as a keyword of
    // ClipfileDownload, while lpt1.mpd is refused as its third argument. The empty keyword in that
    // row raises no error of its own, so the device name behind it is still found.
    struct Case {
        std::string command;
        NameError want;
    } cases[] = {
        {"NoteRead(C:\\notes\\visit.txt)", NameError::kNone},
        {"NoteRead()", NameError::kNone},                         // left out: the operation asks
        {"NoteRead(CON)", NameError::kDevice},
        {"NoteWrite(\"C:\\a*.txt\",1,0,0)", NameError::kWildcard},
        {"ClipfileUpload(" + long81 + ",desc,1)", NameError::kTooLong},
        {"ClipfileDownload(in.clp,KEY*,def.mpd)", NameError::kNone},  // a keyword is no name
        {"ClipfileDownload(in.clp,,lpt1.mpd)", NameError::kDevice},
        {"ClipfileWipe(\\\\.\\pipe\\x)", NameError::kDevice},
        {"RecSelLoad(sel\tx.sel)", NameError::kControl},
        {"RecSelSave(offices.sel,Our offices*)", NameError::kNone},
        {"CopyDB(sample.cvn,nul.cvn)", NameError::kDevice},
        {"BackupDB(sample.cvn," + folder127 + ")", NameError::kNone},
        {"BackupDB(sample.cvn," + folder128 + ")", NameError::kTooLong},
        {"RestoreDB(" + long81 + ",A:\\)", NameError::kTooLong},
        {"Import(zie_csv,C:\\in.csv,x,y,z)", NameError::kNone},
        {"Import(..\\evil,a,b,c,d)", NameError::kNotPlain},
        {"Export(cvndb,out.txt,x)", NameError::kNotDriver},
        {"Export(zie_toolong,out.txt,x)", NameError::kTooLong},
        {"OpenDatabase(CON)", NameError::kNone},                  // opening is the job; not checked here
    };
    for (const auto& c : cases) {
        ParsedCommand p = ParseCommand(c.command);
        // Parsing must succeed first, so that the error compared below comes from the names and
        // not from a malformed string.
        ASSERT_EQ(ParsedCommand::Status::kOk, p.status) << c.command;
        EXPECT_EQ(c.want, CheckCommandNames(p)) << c.command;
    }
}
