// Links to contact records with a stand-in contact program serving
// ZCONTACT in another process: Link stores an entry with the item's kind,
// record number, owner and date and sets flag 0x80; the Link dialog
// follows the advised contact; relinking asks first; Show sends
// RecordFind; without the contact program requests fail with their texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvnappdb.h"
#include "platform/cvndde.h"
#include "platform/cvnlink.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/contacttalk_win.h"
#include "timemgr/items/editors_win.h"
#include "timemgr/items/links_win.h"
#include "timemgr/items/records.h"
#include "timemgr/items/tests/boxes.h"

using namespace timemgr;
using testsupport::DialogControl;
using itemtest::g_boxes;
using L = ContactLinkBlock;

namespace {

// Runs the link dialogs against a helper process over DDE and then reads the link store and the
// records back. SetUp signs ANNA in, creates a calendar and puts a link store into the shared
// Items(), where the code under test finds it. A test starts the helper, tells driver_ which
// dialogs to answer, and only then makes the call that opens them, since that call returns after
// the dialog has closed. TearDown ends the conversation before it closes the store and the
// calendar.
class ContactLinks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.ready());
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        calendar_ = CREATE_APPOINT((inst_.sharedDir() + "\\WORK").c_str(), "Work", "", "");
        ASSERT_NE(calendar_, 0u);
        Items().linkStore = CVNCREATELINK((inst_.root() + "\\CORVANE").c_str());
        ASSERT_NE(Items().linkStore, 0u);
    }
    void TearDown() override {
        DdeStopContactTalk();
        if (Items().linkStore) CVNCLOSELINK(Items().linkStore);
        // Items() outlives the fixture, so the closed handle is cleared and cannot be taken up by
        // the next test.
        Items().linkStore = 0;
        if (calendar_) CLOSE_APPOINT(calendar_);
    }
    // Returns the flags as they were when the item was added. They are a snapshot: linking changes
    // the stored record, so a test that needs flag 0x80 in the item reads it again with FlagsOf.
    LinkedItem AddAppointment(uint32_t date, int16_t start) {
        AppImage r = AppNewRecord(date, start, static_cast<int16_t>(start + 30), cvnappdb::kFlagConfirmed, "ANNA", "ANNA");
        EXPECT_TRUE(WRITE_APPNOTES(calendar_, r.data(), "Visit"));
        const uint32_t n = ADD_APP(calendar_, r.data(), 1);
        EXPECT_NE(n, 0u);
        return {calendar_, n, static_cast<uint16_t>(codec::get<cvnappdb::AppRecord::Flags>(r.data()))};
    }
    uint16_t FlagsOf(uint32_t n) {
        AppImage r{};
        EXPECT_TRUE(READ_APP(calendar_, r.data(), n));
        return static_cast<uint16_t>(codec::get<cvnappdb::AppRecord::Flags>(r.data()));
    }
    // The stored link of an appointment, or an all-zero block.
    LinkBlock StoredLink(uint32_t n) {
        // Only the item side is filled in, kind 1 for an appointment and its number. CVNFIRSTLINK
        // searches by that and completes the same block with the stored entry.
        LinkBlock key{};
        codec::put<L::ItemKind>(key.data(), 1);
        codec::put<L::ItemNumber>(key.data(), n);
        if (!CVNFIRSTLINK(Items().linkStore, key.data(), 1)) return {};
        return key;
    }
    // What the stand-in was last asked to run, and how often it was poked.
    std::string StandInAsked(const char* item) {
        // Starts as "?", so a request that writes nothing cannot pass for an answer. It uses the
        // command conversation, which has to be open by then.
        char text[256] = "?";
        DDETRANSACTION(Items().talkCommand, CVNDDE_REQUEST, item, CF_TEXT, text, sizeof text);
        return text;
    }

    // Members are destroyed in reverse order: the driver goes first and the dialog host last.
    itemtest::DialogHost host_;
    testsupport::Installation inst_;
    HAPPDB calendar_ = 0;
    testsupport::DialogDriver driver_;
};

}  // namespace

TEST_F(ContactLinks, LinkStoresTheItemSideAndShowAsksForTheRecord) {
    testsupport::HelperProgram standIn("CONTACTSTANDIN.EXE", "");
    ASSERT_TRUE(standIn.started());
    LinkedItem item = AddAppointment(740000, 9 * 60);
    std::string company, name, companyAfter, nameAfter;
    // Runs while AppLinkContact is still inside its dialog. The texts are kept in locals and
    // compared after the call, when the controls are gone.
    driver_.Expect("Link Appointment", [&](DialogControl& d) {
        company = d.Text(101);
        name = d.Text(102);
        // The user moves on in the contact program: the advised texts follow.
        char empty[1] = "";
        DDETRANSACTION(Items().talkCommand, CVNDDE_POKE, "next", CF_TEXT, empty, 1);
        // The new contact arrives as a DDE message some time after the poke, so the test waits for
        // the name to change before it reads the company.
        testsupport::WaitFor([&] { return d.Text(102) == "Kim Lee"; });
        companyAfter = d.Text(101);
        nameAfter = d.Text(102);
        d.Click(IDOK);
    });
    AppLinkContact(nullptr, item, "ANNA");
    EXPECT_EQ(company, "Acme Ltd");
    EXPECT_EQ(name, "Jo Bloggs");
    EXPECT_EQ(companyAfter, "Birch plc");
    EXPECT_EQ(nameAfter, "Kim Lee");
    // The shared dialog pointer must be cleared once the dialog has closed.
    EXPECT_EQ(Items().linkDialog, nullptr);

    const LinkBlock link = StoredLink(item.recordNumber);
    EXPECT_EQ(codec::get<L::ItemKind>(link.data()), 1u);
    EXPECT_EQ(codec::get<L::ItemNumber>(link.data()), item.recordNumber);
    EXPECT_EQ(codec::get_text<L::ItemOwner>(link.data()), "ANNA");
    EXPECT_EQ(codec::get<L::ItemDate>(link.data()), 740000u);
    EXPECT_EQ(codec::get_i16(link.data(), L::ItemStart::offset), 9 * 60);
    EXPECT_EQ(codec::get_text<L::Database>(link.data()), "CONTACTS");
    // 124 and 46 belong to the second contact; the editor test, which does not move on, stores
    // 123. The link therefore follows what the dialog showed at OK, not what it opened with.
    EXPECT_EQ(codec::get_i32(link.data(), L::RecordId::offset), 124);
    EXPECT_EQ(codec::get_i32(link.data(), L::ContactId::offset), 46);
    // The item still holds the flags from before the link, so they are read again before
    // AppIsItemLinked looks at them.
    item.flags = FlagsOf(item.recordNumber);
    EXPECT_TRUE(item.flags & cvnappdb::kFlagLinked);
    EXPECT_TRUE(AppIsItemLinked(item));

    // The link is found again by its contact side, date and owner.
    LinkBlock find = link;
    // With the number set to 0, AppFindLink has to supply it. The owner is given in lower case to
    // show that case does not matter.
    codec::put<L::ItemNumber>(find.data(), 0);
    EXPECT_EQ(AppFindLink(&find, 740000, "anna"), 1);
    EXPECT_EQ(codec::get<L::ItemNumber>(find.data()), item.recordNumber);
    LinkBlock other = link;
    // One day off finds nothing, and the block must come back unchanged.
    EXPECT_EQ(AppFindLink(&other, 740001, "ANNA"), 0);
    EXPECT_EQ(other, link);

    AppShowLinkedContact(item);
    // The command carries the database, the record id and the contact id stored in the link.
    EXPECT_EQ(StandInAsked("last"), "[RecordFind(CONTACTS,124,46)]");

    // Without flag 0x80 nothing is shown, though the store holds a link.
    char none[] = "[none]";
    // Replaces the last command the helper remembers, so "[none]" still being there afterwards
    // shows that AppShowLinkedContact sent nothing.
    DDETRANSACTION(Items().talkCommand, CVNDDE_EXECUTE, none, CF_TEXT, none, sizeof none);
    AppShowLinkedContact({calendar_, item.recordNumber, 0});
    EXPECT_EQ(StandInAsked("last"), "[none]");
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(driver_.UnexpectedCount(), 0u);
}

TEST_F(ContactLinks, RelinkingAsksFirstAndUnlinkRemovesTheLink) {
    testsupport::HelperProgram standIn("CONTACTSTANDIN.EXE", "");
    ASSERT_TRUE(standIn.started());
    LinkedItem item = AddAppointment(740010, 600);
    driver_.ExpectClick("Link Appointment", IDOK);
    AppLinkContact(nullptr, item, "ANNA");
    ASSERT_TRUE(FlagsOf(item.recordNumber) & cvnappdb::kFlagLinked);
    // Kept to show that the cancelled second attempt leaves the stored link the same in every
    // byte.
    const LinkBlock first = StoredLink(item.recordNumber);

    // Cancel in the question leaves link and record as they were.
    std::vector<std::string> asked;
    // The script is a plain function pointer, so the lambda captures nothing and reaches the list
    // of captions through data. IDCANCEL answers the question with no.
    CvnMsgSetScript([](const CvnMsgShown* shown, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(shown->caption ? shown->caption : "");
        return IDCANCEL;
    }, &asked);
    // No dialog is expected here. If the Link dialog opened despite the Cancel, it would show in
    // the driver's unexpected count at the end.
    AppLinkContact(nullptr, item, "ANNA");
    EXPECT_EQ(asked, std::vector<std::string>{"Link appointment or task"});
    EXPECT_EQ(StoredLink(item.recordNumber), first);

    // OK, then Unlink: the entry goes and the flag is cleared.
    CvnMsgSetScript(itemtest::AnswerBoxes, nullptr);
    // 103 is the Unlink button of the dialog.
    driver_.ExpectClick("Link Appointment", 103);
    AppLinkContact(nullptr, item, "ANNA");
    // An all-zero block is what StoredLink returns when it finds no entry, so this compares for
    // "no link".
    EXPECT_EQ(StoredLink(item.recordNumber), LinkBlock{});
    EXPECT_FALSE(FlagsOf(item.recordNumber) & cvnappdb::kFlagLinked);
    EXPECT_EQ(driver_.UnexpectedCount(), 0u);
}

TEST_F(ContactLinks, TasksLinkWithKindZeroTheCompletionDateAndNoStart) {
    testsupport::HelperProgram standIn("CONTACTSTANDIN.EXE", "");
    ASSERT_TRUE(standIn.started());
    AppImage t = AppNewRecord(740020, 0, 0, 0x0002, "ANNA", "ANNA");
    codec::put_i16(t.data(), cvnappdb::AppRecord::Start::offset, 0);
    ASSERT_TRUE(WRITE_TODONOTES(calendar_, t.data(), "Call back"));
    const uint32_t n = ADD_TODO(calendar_, t.data(), 1);
    ASSERT_NE(n, 0u);
    driver_.ExpectClick("Link Appointment", IDOK);
    // The task is passed with its number from ADD_TODO. The link must be stored under kind 0, as
    // task and appointment numbers are told apart by the kind.
    TaskLinkContact(nullptr, {calendar_, n, 0x0002}, "ANNA");
    LinkBlock key{};
    codec::put<L::ItemKind>(key.data(), 0);
    codec::put<L::ItemNumber>(key.data(), n);
    // StoredLink searches for kind 1, so the key is built here by hand. The search fills in the
    // date and start checked below.
    ASSERT_TRUE(CVNFIRSTLINK(Items().linkStore, key.data(), 1));
    EXPECT_EQ(codec::get<L::ItemKind>(key.data()), 0u);
    EXPECT_EQ(codec::get<L::ItemDate>(key.data()), 740020u);
    EXPECT_EQ(codec::get_i16(key.data(), L::ItemStart::offset), 0);
    AppImage back{};
    // The flag must be set in the task record, which is read with READ_TODO and has its own layout
    // for the flags.
    ASSERT_TRUE(READ_TODO(calendar_, back.data(), n));
    EXPECT_TRUE(codec::get<cvnappdb::TaskRecord::Flags>(back.data()) & cvnappdb::kFlagLinked);
}

TEST_F(ContactLinks, TheEditorsLinkedButtonLinksAndAddsTheContactToTheText) {
    testsupport::HelperProgram standIn("CONTACTSTANDIN.EXE", "");
    ASSERT_TRUE(standIn.started());
    PrefRecord prefs{};
    // These three switches choose which contact lines the editor adds to the text.
    prefs.LinkCompany = prefs.LinkContact = prefs.LinkPhone = 1;
    Items().prefs = &prefs;
    AppEditBlock b;
    b.date = 740000;
    // The times agree with each other: 540 + 30 = 570.
    b.start = 540;
    b.length = 30;
    b.end = 570;
    b.text = "Visit";
    bool checked = false;
    std::string text;
    // Registered before the editor although it opens later: the click on 109 inside the editor
    // brings up the Link dialog, and the driver goes by the caption.
    driver_.ExpectClick("Link Appointment", IDOK);
    driver_.Expect("Appointment", [&](DialogControl& d) {
        d.Click(109);
        checked = d.IsChecked(109);
        text = d.Text(110);
        d.Click(IDOK);
    });
    ASSERT_EQ(AppEditorRun(nullptr, calendar_, &b), 1);
    // prefs is a local of this test, so the shared pointer to it is dropped. The second editor run
    // below works without settings.
    Items().prefs = nullptr;
    EXPECT_TRUE(checked);
    // rfind with position 0 tests only how the text begins, so more lines may follow the phone
    // number.
    EXPECT_EQ(text.rfind("Visit\r\nAcme Ltd\r\nJo Bloggs\r\n555 0100", 0), 0u) << text;
    EXPECT_EQ(b.text, text);
    EXPECT_EQ(b.linked, 1);
    // Nobody moved on in the contact program, so this is the first contact, 123.
    EXPECT_EQ(codec::get_i32(b.link.data(), L::RecordId::offset), 123);
    EXPECT_EQ(codec::get_i32(b.link.data(), L::RecordNumber::offset), 7);
    EXPECT_EQ(codec::get_i32(b.link.data(), L::ContactNumber::offset), 9);
    EXPECT_EQ(StandInAsked("timelinks"), "1");

    // Linked again: the question, then Unlink clears the identities.
    driver_.ExpectClick("Link Appointment", 103);
    // b still carries the link of the first run, so the same click now leads to the question first
    // and then to the Link dialog, where Unlink is pressed.
    driver_.Expect("Appointment", [&](DialogControl& d) {
        d.Click(109);
        checked = d.IsChecked(109);
        d.Click(IDOK);
    });
    ASSERT_EQ(AppEditorRun(nullptr, calendar_, &b), 1);
    EXPECT_FALSE(checked);
    EXPECT_EQ(b.linked, 0);
    // Unlinking must clear the contact's identity in the block as well as the linked mark.
    EXPECT_EQ(codec::get_i32(b.link.data(), L::RecordId::offset), 0);
    // One box over both runs: the first link is made without a question.
    EXPECT_EQ(g_boxes, std::vector<std::string>{"This appointment or task is already linked to the Contact Manager.  "
                                                "Selecting Ok will clear this link and allow you to link to another contact."});
    EXPECT_EQ(driver_.UnexpectedCount(), 0u);
}

TEST_F(ContactLinks, WithoutTheContactProgramRequestsFailAndNoLinkIsMade) {
    LinkBlock block{};
    block.fill(0x11);
    const LinkBlock before = block;
    // Without a helper each request gives an empty value, "" or 0, and shows one box that names
    // the topic and item it asked for.
    EXPECT_EQ(DdeRequestCompany(), "");
    EXPECT_EQ(DdeRequestProId(), 0);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Unable to request CVNINFO.fieldinfocompany",
                                                 "Unable to request CVNINFO.proid"}));
    DdeShowContactRecord("CONTACTS", 1, 2);  // no command conversation: nothing
    // Still the two boxes from the requests: showing a record without a conversation must fail
    // silently.
    EXPECT_EQ(g_boxes.size(), 2u);
}
