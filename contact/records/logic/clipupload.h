// Upload of records into a clip file and the clipboard blocks: the clip
// file as one upload run writes it (new, replace or append, cut back to
// its earlier length when the run fails), and the writer that puts a
// record with its contacts, keywords, note blocks and history events into
// the file and the CVNRECORDS stream and its lines into the two texts.
// Window-free: the progress window, the history event of each uploaded
// record and Cancel come in through the hooks.
//
// Note chains are read from the record's head block by block and end at
// a next of -1, at a block owned by another record (not written), at a
// block that names itself or one already written, and after
// kMaxChainBlocks; the copy of the last block written says next -1.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contact/records/logic/clipfmt.h"
#include "contact/records/logic/selmatch.h"
#include "platform/cvndb.h"

namespace contact::clip {

constexpr size_t kPackedRecordMax = 10600;
constexpr size_t kPackedContactMax = 5972;
constexpr uint32_t kMaxChainBlocks = 4096;

// The name with the extension CLP put in place of the one it has.
std::string ClipFileName(std::string_view name);

enum class FileMode { kNew = 1, kReplace = 2, kAppend = 3 };
enum class FileStatus {
    kOk,
    kCannotCreate,  // the file cannot be created or written
    kNotClipFile,   // replace or append found a file that is not a clip file
    kCannotOpen,    // the file is there but cannot be opened for writing
};

// The header of a clip file (82 bytes) when the file holds a valid one.
bool ClipFileReadHeader(const std::string& path, uint8_t* header);

// Deletes the file only when it holds a valid clip-file header.
bool ClipFileDelete(const std::string& path);

// One clip file open for one upload run.
class ClipFileWriter {
public:
    ClipFileWriter() = default;
    ~ClipFileWriter();
    ClipFileWriter(const ClipFileWriter&) = delete;
    ClipFileWriter& operator=(const ClipFileWriter&) = delete;

    // New creates (or truncates) the file with the description (ANSI,
    // cut at 40; toOem, when given, maps it to the OEM code page). Replace
    // empties a clip file to its header with count 0, append keeps it;
    // both create a file that is not there and refuse one that is there
    // but not a clip file. path gets the extension CLP.
    FileStatus Open(std::string_view path, FileMode mode, std::string_view description, const uint8_t* toOem);
    bool extended() const { return flags_.extended; }
    bool packedExtended() const { return flags_.packedExtended; }
    const std::string& path() const { return path_; }
    // The description as stored (OEM).
    std::string description() const;
    // Bytes at the end of the file.
    bool Append(const uint8_t* bytes, size_t size);
    // Adds the records to the header's count and rewrites it.
    bool Commit(uint32_t records);
    // Cuts the file back to its length when it was opened.
    void Abandon();
    void Close();

private:
    std::FILE* f_ = nullptr;
    std::string path_;
    uint8_t header_[ClipFileHeader::kSize] = {};
    HeaderFlags flags_;
    uint64_t startLength_ = 0;
};

// What the writer needs of the database and the card.
struct UploadSetup {
    HDB db = nullptr;
    bool extendedDb = true;                    // the database's field level is not 0
    const cvndb::DbHeader* hidden = nullptr;   // restricted card: blank these hidden fields on the copies
    const uint8_t* oemToAnsi = nullptr;        // an OEM database: its texts go to CF_TEXT and CSV as ANSI
    int companyField = -1;                     // progress text, -1 none
    int nameField = -1;
    std::function<std::string(int32_t day)> dateText;  // a day's short form
};

struct UploadHooks {
    std::function<bool()> poll;  // false: Cancel
    // records written, company text, second line.
    std::function<void(uint32_t written, const std::string& company, const std::string& line)> progress;
    std::function<void(uint32_t record)> uploaded;  // the record went out whole
};

struct UploadOutcome {
    bool ok = true;
    bool cancelled = false;
    int32_t records = 0;   // counted by the scan
    int32_t contacts = 0;
};

// Writes records into a file (when given) and the clipboard blocks (when
// clipboard is set).
class ClipUploader {
public:
    ClipUploader(const UploadSetup& setup, const UploadHooks& hooks, ClipFileWriter* file, bool clipboard,
                 bool single);
    ~ClipUploader();
    ClipUploader(const ClipUploader&) = delete;
    ClipUploader& operator=(const ClipUploader&) = delete;

    // The record with all its contacts (the current record; image as the
    // card holds it, never changed).
    bool WriteOne(uint32_t address, const cvndb::RecordImage& record);
    // The records that the criteria select, with their contacts by the
    // contacts mode. "Current" writes current alone.
    UploadOutcome Scan(SelConstBytes criteria, const SelContext& ctx, uint32_t current,
                       const cvndb::RecordImage* currentImage);
    // The file's count or the clipboard head gets the records written.
    bool Finish();
    uint32_t written() const { return written_; }

    // The clipboard blocks, each ended (end byte, NUL); after Finish.
    std::vector<uint8_t> RecordsBlock();
    std::vector<uint8_t> TextBlock() const;
    std::vector<uint8_t> CsvBlock() const;

private:
    struct Images;
    bool WriteRecordItems(uint32_t address, const cvndb::RecordImage& record,
                          const std::vector<cvndb::ContactImage*>& contacts);
    bool PutKeywords(ClipBuffer* file, uint32_t address);
    bool PutNotes(ClipBuffer* file, uint32_t address, const cvndb::RecordImage& record);
    bool PutHistory(ClipBuffer* file, uint32_t address);
    void Progress(const std::string& line);
    std::vector<uint8_t> Ansi(std::vector<uint8_t> block) const;

    UploadSetup setup_;
    UploadHooks hooks_;
    ClipFileWriter* file_;
    bool clipboard_;
    bool single_;
    ClipBuffer records_;
    ClipTexts texts_;
    uint32_t written_ = 0;
    std::string company_;
};

// A note chain from its head as the upload writes it: the blocks in
// order, the last one's next set to -1.
std::vector<std::vector<uint8_t>> ClipNoteChain(HDB db, uint32_t record, uint32_t head);

}  // namespace contact::clip
