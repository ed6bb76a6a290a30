// Upload of 10,000 records, each with two contacts, two keywords, a note
// of two blocks and two history events, into a new clip file and into the
// clipboard blocks at once; prints records per second and the sizes.
// Not a test.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "contact/card/logic/fieldmap.h"
#include "contact/card/tests/testdb.h"
#include "contact/notes/logic/notelayout.h"
#include "contact/records/logic/clipupload.h"
#include "contact/records/logic/selcriteria.h"

using namespace contact;

namespace {

// Measures how fast records are uploaded to a clip file and the clipboard blocks in one scan. main
// writes a test database, opens it and has this helper add a notepad and history to each record;
// the clock starts after that, so the preparation is not measured. The helper returns false at the
// first failed database write or read, which ends the program with 1. The uploader then scans the
// records that fit the criteria, and main prints its counts, sizes and rate.
bool AddNotesAndHistory(HDB db, uint32_t record, cvndb::RecordImage* image) {
    // Both blocks are reserved before either is written, because each one holds the other's
    // number.
    const uint32_t blocks[2] = {ADD_NOTEBLOCK(db), ADD_NOTEBLOCK(db)};
    for (int k = 0; k < 2; ++k) {
        uint8_t b[notes::NoteBlock::kSize] = {};
        codec::put<notes::NoteBlock::Owner>(b, record);
        // 0xFFFFFFFF marks an end of the chain: the first block has it as Prev, the second as
        // Next.
        codec::put<notes::NoteBlock::Next>(b, k == 0 ? blocks[1] : 0xFFFFFFFFu);
        codec::put<notes::NoteBlock::Prev>(b, k == 1 ? blocks[0] : 0xFFFFFFFFu);
        codec::put<notes::NoteBlock::Used>(b, 200);
        std::memset(b + notes::NoteBlock::Text::offset, 'n', 200);
        if (WRITE_NOTEBLOCK(db, b, blocks[k]) != cvndb::kDbOk) return false;
    }
    // The record is read back first so that writing the whole image changes nothing but the
    // notepad's first block.
    if (GET_RECORD(db, image, record) != cvndb::kDbOk) return false;
    image->notepad[0] = static_cast<int32_t>(blocks[0]);
    if (WRITE_RECORD(db, record, image) != cvndb::kDbOk) return false;
    for (int k = 0; k < 2; ++k) {
        const std::string text = "Called about the order " + std::to_string(k);
        std::vector<uint8_t> e(cvndb::kHistoryHead + text.size() + 1, 0);
        codec::put_u32(e.data(), cvndb::HistoryHead::kRecord, record);
        // The length includes the closing zero: "Called about the order 0" has 24 letters, so 25
        // is stored.
        codec::put_u16(e.data(), cvndb::HistoryHead::kLength, static_cast<uint16_t>(text.size() + 1));
        std::memcpy(e.data() + cvndb::kHistoryHead, text.c_str(), text.size() + 1);
        if (ADD_HISTORY(db, e.data()) != cvndb::kDbOk) return false;
    }
    return true;
}

}  // namespace

int main() {
    constexpr int kRecords = 10000;
    cardtest::ScratchFolder dir;
    std::vector<cardtest::TestCard> cards;
    for (int i = 0; i < kRecords; ++i) {
        const std::string n = std::to_string(i);
        cards.push_back({"Company " + n, {{"Anne " + n, "555-0100"}, {"Bob " + n, "555-0101"}}, {"CUSTOMER", "K" + n},
                         "555-0199"});
    }
    cardtest::Written w;
    if (!cardtest::WriteTestDatabase(dir.file("BENCH"), cards, &w)) {
        std::fprintf(stderr, "database not written\n");
        return 1;
    }
    HDB db = OPEN_DB(dir.file("BENCH").c_str());
    if (!db) return 1;
    auto image = std::make_unique<cvndb::RecordImage>();
    // One image serves the whole loop: cleared before its first read and freed after its last
    // write.
    CLEAR_RECORDBUFFER(image.get());
    for (uint32_t r : w.records)
        if (!AddNotesAndHistory(db, r, image.get())) return 1;
    FREE_RECORDBUFFER(image.get());

    std::vector<uint8_t> criteria(SelCriteriaLayout::kMemorySize, 0);
    SelResetCriteria(criteria.data());
    // Set after the reset, which prepares the block, so that the choice stays.
    codec::put<SelCriteriaLayout::ContactsMode>(criteria.data(), 1);
    clip::UploadSetup setup;
    setup.db = db;
    setup.companyField = 0;
    setup.nameField = kContactNameField;
    setup.dateText = [](int32_t d) { return std::to_string(d); };
    uint32_t events = 0;
    clip::UploadHooks hooks;
    // The hook counts through a reference, so events must live as long as the uploader.
    hooks.uploaded = [&](uint32_t) { ++events; };
    clip::ClipFileWriter file;
    if (file.Open(dir.file("BENCH.CLP"), clip::FileMode::kNew, "Bench", nullptr) != clip::FileStatus::kOk) return 1;
    // The clip file is already open here; opening and closing it are outside the measured time.
    const auto start = std::chrono::steady_clock::now();
    clip::ClipUploader up(setup, hooks, &file, true, false);
    const clip::UploadOutcome o = up.Scan(criteria.data(), SelContext{db, ""}, 0, nullptr);
    // Finish is skipped when the scan failed, and the printed line then says "failed".
    const bool ok = o.ok && up.Finish();
    // The three blocks are fetched before the clock stops, so the cost of these calls is in the
    // figure.
    const size_t stream = up.RecordsBlock().size(), text = up.TextBlock().size(), csv = up.CsvBlock().size();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    file.Close();
    std::printf("upload of %d records (%d contacts, notes, history) to a clip file and the clipboard: %.2f s, "
                "%.0f records/s (%s); stream %zu bytes, CF_TEXT %zu, CSV %zu, %u uploaded\n",
                o.records, o.contacts, seconds, seconds > 0 ? o.records / seconds : 0.0, ok ? "done" : "failed",
                stream, text, csv, events);
    CLOSE_DB(db);
    return ok ? 0 : 1;
}
