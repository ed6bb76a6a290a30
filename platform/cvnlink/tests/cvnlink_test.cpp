// CVNLINK's exports, and two programs adding links to one store at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/bytecodec.h"
#include "platform/cvnlink.h"

namespace {

// Names the folder after this process's id, so test programs running side by side do not share
// stores. CreateDirectoryA failing because the folder exists is ignored, which lets both tests
// call this; the result has no trailing backslash.
std::string TempFolder() {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    std::string d = std::string(dir) + "cvnlinktest" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(d.c_str(), nullptr);
    return d;
}

// Offsets 9 and 13 are the record and contact identities of a LinkRecord. The rest stays zero,
// which a mode 0 search takes as not given, so the helper serves for search keys as well as for
// the start of a full link.
void Key(uint8_t* rec, uint32_t record, uint32_t contact) {
    std::memset(rec, 0, CVNLINK_RECORD_SIZE);
    codec::put_u32(rec, 9, record);
    codec::put_u32(rec, 13, contact);
}

TEST(CvnLink, OpenCreateAddFindDeleteClose) {
    std::string base = TempFolder() + "\\CORVANE";
    DeleteFileA((base + ".LNK").c_str());
    EXPECT_EQ(CVNOPENLINK(base.c_str()), 0u);  // missing
    CVNLINKSTORE store = CVNCREATELINK(base.c_str());
    ASSERT_NE(store, 0u);
    EXPECT_NE(GetFileAttributesA((base + ".LNK").c_str()), INVALID_FILE_ATTRIBUTES);

    uint8_t link[CVNLINK_RECORD_SIZE];
    Key(link, 500, 7);
    std::memcpy(link, "ACME", 5);
    codec::put_u16(link, 17, 1);
    codec::put_u32(link, 19, 33);
    ASSERT_TRUE(CVNADDLINK(store, link));

    uint8_t key[CVNLINK_RECORD_SIZE];
    Key(key, 500, 0);
    ASSERT_TRUE(CVNFIRSTLINK(store, key, 0));
    EXPECT_EQ(std::memcmp(key, link, sizeof link), 0);  // the found link copied over the key
    uint8_t miss[CVNLINK_RECORD_SIZE];
    Key(miss, 501, 0);
    uint8_t before[CVNLINK_RECORD_SIZE];
    std::memcpy(before, miss, sizeof miss);
    EXPECT_FALSE(CVNFIRSTLINK(store, miss, 0));
    EXPECT_EQ(std::memcmp(before, miss, sizeof miss), 0);  // unchanged when not found

    // The item side: kind 1 and item record 33 must match, and the empty owner leaves the owner
    // open.
    uint8_t item[CVNLINK_RECORD_SIZE] = {};
    codec::put_u16(item, 17, 1);
    codec::put_u32(item, 19, 33);
    ASSERT_TRUE(CVNFIRSTLINK(store, item, 1));

    // A second program's handle sees the link; the delete is seen by the first.
    CVNLINKSTORE other = CVNOPENLINK(base.c_str());
    ASSERT_NE(other, 0u);
    EXPECT_TRUE(CVNDELETELINK(other, link));
    EXPECT_FALSE(CVNDELETELINK(store, link));
    // The earlier hit copied the link over key, contact 7 included, so the key is built anew.
    Key(key, 500, 0);
    EXPECT_FALSE(CVNFIRSTLINK(store, key, 0));

    CVNCLOSELINK(other);
    CVNCLOSELINK(store);
    EXPECT_FALSE(CVNADDLINK(store, link));  // a closed handle
    EXPECT_FALSE(CVNFIRSTLINK(0, key, 0));
    std::string too_long(MAX_PATH, 'A');
    EXPECT_EQ(CVNCREATELINK(too_long.c_str()), 0u);
}

TEST(CvnLink, TwoProgramsAddingAtOnceLoseNothing) {
    std::string base = TempFolder() + "\\TWOPROGS";
    DeleteFileA((base + ".LNK").c_str());
    std::string event_name = "CvnLinkGo" + std::to_string(GetCurrentProcessId());
    // Made before the writer starts, so its OpenEventA finds the name. Manual reset keeps it set,
    // so a writer that reaches its wait after SetEvent still goes on.
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, event_name.c_str());
    constexpr int kEach = 80;
    std::string cmd = "LINKWRITER.EXE " + base + " 100000 " + std::to_string(kEach) + " " + event_name;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CVNLINKSTORE store = CVNCREATELINK(base.c_str());
    ASSERT_NE(store, 0u);
    SetEvent(go);
    for (int i = 0; i < kEach; ++i) {
        uint8_t rec[CVNLINK_RECORD_SIZE];
        Key(rec, 200000 + i, 1);
        codec::put_u16(rec, 17, 0);
        codec::put_u32(rec, 19, static_cast<uint32_t>(200000 + i));
        EXPECT_TRUE(CVNADDLINK(store, rec));
    }
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    // LINKWRITER returns 0, 2, 3 or 4, so 99 left in place shows that GetExitCodeProcess failed.
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(go);
    // The writer added 100000 to 100079 and this process 200000 to 200079. The ranges do not meet,
    // so a slot overwritten by the other program shows as a missing identity.
    for (uint32_t first : {100000u, 200000u}) {
        for (uint32_t i = 0; i < kEach; ++i) {
            uint8_t key[CVNLINK_RECORD_SIZE];
            Key(key, first + i, 0);
            EXPECT_TRUE(CVNFIRSTLINK(store, key, 0)) << first + i;
        }
    }
    CVNCLOSELINK(store);
}

}  // namespace
