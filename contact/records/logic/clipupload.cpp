// Upload into clip files and the clipboard blocks (clipupload.h).
#include "contact/records/logic/clipupload.h"

#include <array>
#include <cassert>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "contact/card/logic/fieldmap.h"
#include "contact/notes/logic/notelayout.h"
#include "contact/records/logic/filetypes.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/logic/selscan.h"

namespace contact::clip {

namespace {

// Both meanings of -1 rest on this value: a notepad head without notes, which PutNotes skips, and
// the next of a chain's last block, at which ClipNoteChain stops and which it writes into its last
// copy.
constexpr uint32_t kNoBlock = 0xFFFFFFFFu;

// The error_code overload turns a failed query into false instead of an exception. A directory of
// that name also counts as not there, so Open then goes on to the create branch, where fopen
// fails.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

uint64_t FileLength(const std::string& path) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<uint64_t>(n);
}

// The flush is part of the result: without it a full disk could go unnoticed until the stream is
// closed, where Close ignores the outcome.
bool WriteAt(std::FILE* f, long at, const uint8_t* bytes, size_t n) {
    return std::fseek(f, at, SEEK_SET) == 0 && std::fwrite(bytes, 1, n, f) == n && std::fflush(f) == 0;
}

}  // namespace

std::string ClipFileName(std::string_view name) {
    std::string s(name);
    const size_t slash = s.find_last_of("\\/:");
    const size_t dot = s.find_last_of('.');
    // A dot counts as the start of an extension only behind the last separator. "list.txt" becomes
    // "list.CLP", while in "a.b\list" the dot at 1 lies before the slash at 3, so nothing is cut
    // and the result is "a.b\list.CLP". A name already ending in ".CLP" comes back unchanged.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) s.resize(dot);
    return s + ".CLP";
}

// The caller's buffer must hold 82 bytes and may be partly or wholly overwritten even when the
// result is false. A file shorter than the header fails on the byte count before its content is
// used.
bool ClipFileReadHeader(const std::string& path, uint8_t* header) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const size_t got = std::fread(header, 1, ClipFileHeader::kSize, f);
    std::fclose(f);
    return got == ClipFileHeader::kSize && ClipHeaderValid(header, got);
}

bool ClipFileDelete(const std::string& path) {
    uint8_t header[ClipFileHeader::kSize];
    if (!ClipFileReadHeader(path, header)) return false;
    std::error_code ec;
    return std::filesystem::remove(path, ec);
}

// --- the file of a run ------------------------------------------------------------------------

ClipFileWriter::~ClipFileWriter() { Close(); }

// Every failing return leaves f_ null, so Append and Commit then refuse and Abandon does nothing.
// The flags and the start length are set only on the way to kOk.
FileStatus ClipFileWriter::Open(std::string_view path, FileMode mode, std::string_view description,
                                const uint8_t* toOem) {
    Close();
    path_ = ClipFileName(path);
    const bool exists = FileExists(path_);
    if (mode != FileMode::kNew && exists) {
        if (!ClipFileReadHeader(path_, header_)) return FileStatus::kNotClipFile;
        f_ = std::fopen(path_.c_str(), "r+b");
        if (!f_) return FileStatus::kCannotOpen;
        if (mode == FileMode::kReplace) {
            // Only the count changes; signature, version and description stay as the file had
            // them. An earlier-format file therefore remains one after a replace, and its new
            // records are written in the reduced form.
            codec::put<ClipFileHeader::Count>(header_, 0u);
            const bool written = WriteAt(f_, 0, header_, sizeof header_);
            // The cut goes by path and not through the stream, so the stream is closed first and a
            // new one opened on the shortened file.
            std::fclose(f_);
            f_ = nullptr;
            std::error_code ec;
            std::filesystem::resize_file(path_, ClipFileHeader::kSize, ec);
            if (!written || ec) return FileStatus::kCannotOpen;
            f_ = std::fopen(path_.c_str(), "r+b");
            if (!f_) return FileStatus::kCannotOpen;
        }
    } else {
        // The cut comes before the mapping, which replaces byte for byte and so keeps the length.
        std::string text(description.substr(0, kDescriptionMax));
        if (toOem)
            for (char& c : text) c = static_cast<char>(toOem[static_cast<uint8_t>(c)]);
        ClipHeaderWrite(header_, text, 0);
        f_ = std::fopen(path_.c_str(), "w+b");
        if (!f_) return FileStatus::kCannotCreate;
        if (!WriteAt(f_, 0, header_, sizeof header_)) {
            Close();
            return FileStatus::kCannotCreate;
        }
    }
    flags_ = ClipHeaderFlagsOf(header_);
    // Taken after a replace has emptied the file, so Abandon returns a new or replaced file to its
    // bare 82-byte header and an appended one to its full earlier length.
    startLength_ = FileLength(path_);
    assert(startLength_ >= ClipFileHeader::kSize);
    return FileStatus::kOk;
}

std::string ClipFileWriter::description() const { return codec::get_text<ClipFileHeader::Description>(header_); }

// Seeks to the end each time because Open and Commit leave the position behind the header. The
// header's count is not touched, so the items are not counted until Commit.
bool ClipFileWriter::Append(const uint8_t* bytes, size_t size) {
    if (!f_) return false;
    return std::fseek(f_, 0, SEEK_END) == 0 && std::fwrite(bytes, 1, size, f_) == size;
}

// Adds to the count held in header_: a file opened with 12 records and committed with 3 says 15. A
// second call would add again, so a run commits once.
bool ClipFileWriter::Commit(uint32_t records) {
    if (!f_) return false;
    codec::put<ClipFileHeader::Count>(header_, codec::get<ClipFileHeader::Count>(header_) + records);
    return WriteAt(f_, 0, header_, sizeof header_);
}

// Works only while the file is open, so it has to come before Close. It does not rewrite the
// header; the count on disk still fits the shortened file as long as Commit has not run.
void ClipFileWriter::Abandon() {
    if (!f_) return;
    std::fclose(f_);
    f_ = nullptr;
    std::error_code ec;
    std::filesystem::resize_file(path_, startLength_, ec);
}

void ClipFileWriter::Close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

// --- note chains ----------------------------------------------------------------------------------

std::vector<std::vector<uint8_t>> ClipNoteChain(HDB db, uint32_t record, uint32_t head) {
    std::vector<std::vector<uint8_t>> chain;
    std::unordered_set<uint32_t> seen;
    std::vector<uint8_t> block(kNoteBlockSize);
    // The set stops a ring of blocks. With 5 -> 9 -> 5, blocks 5 and 9 are copied, the second
    // insert of 5 fails, and the copy of 9 gets next -1. A head of -1 gives an empty chain.
    for (uint32_t at = head; at != kNoBlock && chain.size() < kMaxChainBlocks && seen.insert(at).second;) {
        // A block that cannot be read ends the chain like a normal end: the blocks before it are
        // kept and the caller gets no error.
        if (READ_NOTEBLOCK(db, block.data(), at) != cvndb::kDbOk) break;
        if (codec::get<notes::NoteBlock::Owner>(block.data()) != record) break;
        chain.push_back(block);
        at = codec::get<notes::NoteBlock::Next>(block.data());
    }
    // A chain that stopped early would otherwise still name a block of the source database that is
    // not in the stream.
    if (!chain.empty()) codec::put<notes::NoteBlock::Next>(chain.back().data(), kNoBlock);
    return chain;
}

// --- the writer -----------------------------------------------------------------------------------

struct ClipUploader::Images {
    // The images are held by pointer so that their addresses stay put while the contacts vector
    // grows; callers keep the raw pointers from NewContact and Pointers. Those are borrowed and
    // end with this object.
    std::unique_ptr<cvndb::RecordImage> record = std::make_unique<cvndb::RecordImage>();
    std::vector<std::unique_ptr<cvndb::ContactImage>> contacts;
    Images() { CLEAR_RECORDBUFFER(record.get()); }
    ~Images() {
        FREE_RECORDBUFFER(record.get());
        for (auto& c : contacts) FREE_CONTACTBUFFER(c.get());
    }
    cvndb::ContactImage* NewContact() {
        contacts.push_back(std::make_unique<cvndb::ContactImage>());
        CLEAR_CONTACTBUFFER(contacts.back().get());
        return contacts.back().get();
    }
    void DropLast() {
        FREE_CONTACTBUFFER(contacts.back().get());
        contacts.pop_back();
    }
    std::vector<cvndb::ContactImage*> Pointers() const {
        std::vector<cvndb::ContactImage*> out;
        for (const auto& c : contacts) out.push_back(c.get());
        return out;
    }
    // Every contact of the record, primary first; each next contact is
    // read on from a copy of the one before.
    void ReadContacts(HDB db, uint32_t address) {
        // The bound ends the walk even if the index keeps returning contacts.
        const uint32_t bound = COUNT_CONTACTS(db) + 1;
        uint32_t c = FIRST_RECORDCONTACT(db, NewContact(), address);
        for (uint32_t n = 0; c && ++n <= bound;) {
            cvndb::ContactImage* next = NewContact();
            // NewContact has already added the target, so the contact before it is at size - 2.
            COPY_CONTACTBUFFER(next, contacts[contacts.size() - 2].get());
            c = NEXT_RECORDCONTACT(db, next, address, 1);
        }
        // The last image is the one whose read found nothing. With two contacts, three images are
        // made and the third is dropped; with none, the single image goes and the list is empty.
        DropLast();
    }
};

ClipUploader::ClipUploader(const UploadSetup& setup, const UploadHooks& hooks, ClipFileWriter* file, bool clipboard,
                           bool single)
    : setup_(setup), hooks_(hooks), file_(file), clipboard_(clipboard), single_(single), texts_(setup.dateText) {
    // From here on clipboard_ also means that the buffer works: if it cannot be set up, the run
    // goes on without the clipboard and RecordsBlock returns nothing. The head with count 0 holds
    // the place that Finish fills in.
    if (clipboard_) clipboard_ = records_.Init() && ClipPutRecordsHead(records_, single_, 0);
}

ClipUploader::~ClipUploader() { records_.Free(); }

void ClipUploader::Progress(const std::string& line) {
    if (hooks_.progress) hooks_.progress(written_, company_, line.substr(0, 127));
}

// The table is applied to every byte, separators and closing NUL included, so it needs 256
// entries.
std::vector<uint8_t> ClipUploader::Ansi(std::vector<uint8_t> block) const {
    if (setup_.oemToAnsi)
        for (uint8_t& c : block) c = setup_.oemToAnsi[c];
    return block;
}

namespace {

// Packs into a buffer of the largest size and then cuts it to the length returned; a negative
// length means failure, and nothing is written. The seek puts the item at the end wherever the
// buffer's position stands.
bool PutPacked(ClipBuffer& b, const cvndb::RecordImage& record, int extended, int packed) {
    std::vector<uint8_t> bytes(kPackedRecordMax);
    const int32_t n = PACK_RECORD(&record, bytes.data(), bytes.size(), extended, packed);
    if (n < 0) return false;
    bytes.resize(static_cast<size_t>(n));
    return b.Seek(0, ClipBuffer::kEnd) && ClipPutRecord(b, bytes);
}

bool PutPacked(ClipBuffer& b, const cvndb::ContactImage& contact, int extended, int packed) {
    std::vector<uint8_t> bytes(kPackedContactMax);
    const int32_t n = PACK_CONTACT(&contact, bytes.data(), bytes.size(), extended, packed);
    if (n < 0) return false;
    bytes.resize(static_cast<size_t>(n));
    return b.Seek(0, ClipBuffer::kEnd) && ClipPutContact(b, bytes);
}

}  // namespace

bool ClipUploader::PutKeywords(ClipBuffer* file, uint32_t address) {
    HDB db = setup_.db;
    cvndb::KeywordImage k = {};
    const uint32_t bound = COUNT_KEYWORDS(db) + 1;
    uint32_t n = 0;
    for (uint32_t id = FIRST_RECORDKEYWORD(db, &k, address); id && ++n <= bound;
         id = NEXT_RECORDKEYWORD(db, &k, address, 1)) {
        if (n == 1) Progress("Keywords");
        // Ends the text inside its array before it is read as a string.
        k.text[sizeof k.text - 1] = 0;
        if (file && !ClipPutKeyword(*file, address, k.text)) return false;
        if (clipboard_ && !ClipPutKeyword(records_, address, k.text)) return false;
    }
    return true;
}

bool ClipUploader::PutNotes(ClipBuffer* file, uint32_t address, const cvndb::RecordImage& record) {
    for (uint8_t pad = 0; pad < kNotepads; ++pad) {
        // An item carries the notepad number from 0, while the progress line counts from 1: pad 0
        // is shown as "Notepad 1".
        const uint32_t head = static_cast<uint32_t>(record.notepad[pad]);
        if (head == kNoBlock) continue;
        Progress("Notepad " + std::to_string(pad + 1));
        for (const std::vector<uint8_t>& b : ClipNoteChain(setup_.db, address, head)) {
            if (file && !ClipPutNoteBlock(*file, pad, b.data())) return false;
            if (clipboard_ && !ClipPutNoteBlock(records_, pad, b.data())) return false;
        }
    }
    return true;
}

bool ClipUploader::PutHistory(ClipBuffer* file, uint32_t address) {
    HDB db = setup_.db;
    std::vector<uint8_t> event(kHistoryHeadSize + cvndb::kHistoryMaxData);
    const uint32_t bound = COUNT_HISTORY(db, address) + 1;
    uint32_t n = 0;
    for (uint32_t e = FIRST_HISTORY(db, event.data(), address, event.size()); e && ++n <= bound;
         e = NEXT_HISTORY(db, event.data(), address, event.size(), 1)) {
        if (n == 1) Progress("History");
        // The buffer is reused for every event, so only the event's own bytes are copied out: a
        // data length of 20 gives 63 + 20 = 83. The check that follows keeps the copy inside the
        // buffer.
        const size_t length = kHistoryHeadSize + codec::get_u16(event.data(), kHistoryLengthAt);
        if (length > event.size()) break;
        const std::vector<uint8_t> one(event.begin(), event.begin() + static_cast<std::ptrdiff_t>(length));
        if (file && !ClipPutHistory(*file, one)) return false;
        if (clipboard_ && !ClipPutHistory(records_, one)) return false;
    }
    return true;
}

bool ClipUploader::WriteRecordItems(uint32_t address, const cvndb::RecordImage& source,
                                    const std::vector<cvndb::ContactImage*>& contacts) {
    // Reduction is needed only when an extended database goes into an earlier file.
    const bool downgrade = file_ && setup_.extendedDb && !file_->extended();
    // All blanking and reducing happens on copies, so the images passed in, which may be the
    // card's own, stay as they are.
    Images copy;
    COPY_RECORDBUFFER(copy.record.get(), &source);
    {
        FieldValues v;
        FieldMapPointers(copy.record.get(), nullptr, &v);
        company_ = setup_.companyField >= 0 ? std::string(v.Text(setup_.companyField)).substr(0, 127) : "";
        FieldUnmapPointers(copy.record.get(), nullptr, &v);
    }
    if (setup_.hidden) FieldClearHiddenInRecord(*setup_.hidden, copy.record.get());
    for (cvndb::ContactImage* c : contacts) {
        cvndb::ContactImage* mine = copy.NewContact();
        COPY_CONTACTBUFFER(mine, c);
        if (setup_.hidden) FieldClearHiddenInContact(*setup_.hidden, mine);
    }
    // Counted before the items are written, so the progress lines already number the record in
    // hand. A record that fails further on is therefore included in written_.
    ++written_;
    Progress("");

    // The file gets the record's items in one piece, the reduced form for
    // an earlier file; the clipboard the full form.
    ClipBuffer fileItems;
    ClipBuffer* file = nullptr;
    if (file_) {
        if (!fileItems.Init()) return false;
        file = &fileItems;
    }
    Images reduced;
    if (downgrade) {
        // Made from the copy and not from the source, so fields blanked above stay blank in the
        // reduced form too. Contacts keep their order, which lets the loop below use one index for
        // both sets.
        COPY_RECORDBUFFER(reduced.record.get(), copy.record.get());
        DOWNGRADE_RECORD(reduced.record.get());
        for (cvndb::ContactImage* c : copy.Pointers()) {
            COPY_CONTACTBUFFER(reduced.NewContact(), c);
            DOWNGRADE_CONTACT(reduced.contacts.back().get());
        }
    }
    const Images& forFile = downgrade ? reduced : copy;
    // ZWCLP with 0x0110 gives 1 and 1, ZWCLP with 0x0100 gives 1 and 0, Z6CLP gives 0 and 0. The
    // clipboard stream is packed with 1 and 1 whatever the file is.
    const int ext = file_ && file_->extended() ? 1 : 0, packed = file_ && file_->packedExtended() ? 1 : 0;
    if (file && !PutPacked(*file, *forFile.record, ext, packed)) return false;
    if (clipboard_ && !PutPacked(records_, *copy.record, 1, 1)) return false;
    for (size_t i = 0; i < copy.contacts.size(); ++i) {
        if (setup_.nameField >= 0) {
            FieldValues v;
            FieldMapPointers(nullptr, copy.contacts[i].get(), &v);
            const std::string name = v.Text(setup_.nameField);
            FieldUnmapPointers(nullptr, copy.contacts[i].get(), &v);
            Progress(name);
        }
        // A contact that cannot be packed is left out.
        if (file) PutPacked(*file, *forFile.contacts[i], ext, packed);
        if (clipboard_) PutPacked(records_, *copy.contacts[i], 1, 1);
    }
    if (clipboard_) texts_.AddRecord(copy.record.get(), copy.Pointers());
    // The calls run in the stream's order and stop at the first failure. The notepad heads come
    // from source, not from the copy.
    bool ok = PutKeywords(file, address) && PutNotes(file, address, source) && PutHistory(file, address);
    if (file && !file_->Append(fileItems.data(), fileItems.size())) ok = false;
    fileItems.Free();
    return ok;
}

bool ClipUploader::WriteOne(uint32_t address, const cvndb::RecordImage& record) {
    Images im;
    im.ReadContacts(setup_.db, address);
    if (!WriteRecordItems(address, record, im.Pointers())) return false;
    if (hooks_.uploaded) hooks_.uploaded(address);
    return true;
}

UploadOutcome ClipUploader::Scan(SelConstBytes criteria, const SelContext& ctx, uint32_t current,
                                 const cvndb::RecordImage* currentImage) {
    UploadOutcome out;
    HDB db = setup_.db;
    if (SelCurrentOnly(criteria)) {
        // Fails when there is no current record or no image of it. The outcome's counts stay 0 on
        // this path; written() has the number.
        out.ok = current && currentImage && WriteOne(current, *currentImage);
        return out;
    }
    // With three contacts of which the second and third match, mode 0 looks at the primary alone
    // and rejects the record, mode 1 writes it with those two, and any other mode writes it
    // without contacts, subject to the record tests.
    const int mode = SelContactsMode(criteria);
    std::array<uint8_t, SelScanLayout::kSize> scan{};
    Images im;
    const uint32_t bound = COUNT_RECORDS(db) + 1;
    uint32_t n = 0;
    // r advances only at the foot of the body, so a continue added above it would test the same
    // record again until the bound is reached.
    for (uint32_t r = SelFirstMatch(criteria, scan.data(), ctx, im.record.get(), nullptr, 0); r && ++n <= bound;) {
        // Asked between records, so a cancel never leaves one half written. ok stays true, and the
        // caller tells the case by cancelled.
        if (hooks_.poll && !hooks_.poll()) {
            out.cancelled = true;
            break;
        }
        if (SelMatchFields(criteria, db, im.record.get())) {
            Images contacts;
            contacts.ReadContacts(db, r);
            std::vector<cvndb::ContactImage*> chosen;
            bool pass = false;
            if (contacts.contacts.empty()) {
                // A record without contacts is tested against an empty contact, so contact
                // criteria still decide about it.
                auto empty = std::make_unique<cvndb::ContactImage>();
                CLEAR_CONTACTBUFFER(empty.get());
                pass = SelMatchContactFields(criteria, db, empty.get());
                FREE_CONTACTBUFFER(empty.get());
            } else if (mode == 0) {
                pass = SelMatchContactFields(criteria, db, contacts.contacts[0].get());
                if (pass) chosen.push_back(contacts.contacts[0].get());
            } else if (mode == 1) {
                for (const auto& c : contacts.contacts)
                    if (SelMatchContactFields(criteria, db, c.get())) chosen.push_back(c.get());
                pass = !chosen.empty();
            } else {
                pass = true;
            }
            pass = pass && SelMatchRecord(criteria, ctx, im.record.get(), nullptr, r, 0, 8);
            if (pass) {
                // A failure ends the whole scan. The outcome counts only whole records, so it can
                // be one below written() afterwards.
                if (!WriteRecordItems(r, *im.record, chosen)) {
                    out.ok = false;
                    break;
                }
                ++out.records;
                out.contacts += static_cast<int32_t>(chosen.size());
                if (hooks_.uploaded) hooks_.uploaded(r);
            }
        }
        // What ran since may have moved the handle's place in the index.
        if (!SelScanSeek(scan.data(), db, r, 0)) break;
        r = SelNextMatch(scan.data(), db, im.record.get(), nullptr, 1);
    }
    return out;
}

bool ClipUploader::Finish() {
    bool ok = true;
    if (file_) ok = file_->Commit(written_);
    // The call stands before "&& ok" so that the clipboard head gets its count even when the
    // file's commit failed.
    if (clipboard_) ok = ClipPutRecordsHead(records_, single_, written_) && ok;
    return ok;
}

std::vector<uint8_t> ClipUploader::RecordsBlock() {
    if (!clipboard_) return {};
    std::vector<uint8_t> b = records_.Bytes();
    // The end byte goes on the copy, not into records_, so a repeated call does not add a second
    // one.
    b.push_back(kItemEnd);
    return b;
}

std::vector<uint8_t> ClipUploader::TextBlock() const { return Ansi(texts_.TextBlock()); }

std::vector<uint8_t> ClipUploader::CsvBlock() const { return Ansi(texts_.CsvBlock()); }

}  // namespace contact::clip
