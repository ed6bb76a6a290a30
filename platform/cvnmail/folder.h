// A mail folder: the file <file name>.fml, a record log (logfile.h,
// signature "CVNMAIL FML 1") whose owner area holds the 183-byte folder
// record byte for byte (bytes 0-182) and the next key (184, 4 bytes).
// Records: 1 item: 0 4 key; 4 1 part (0 header, 1 body); 5 3 zero; 8 the
//   record's bytes as added (a packed header or body, checked on adding);
//   3 delete: 0 4 key.
// Invariants: keys are unique, nonzero and rise; an item's bytes decode as
//   the packed record of its part.
// Attachment copies of the folder's items lie beside it as
//   <folder>~<8 hex digits>.<extension>. A writer that copies files makes a
//   marker <folder>~<8 hex digits>.PND first and removes it after its
//   change; copying and adding happen under the folder's write lock, so a
//   marker found by the next writer (holding the lock) belongs to a writer
//   that is gone, and the copies that no item names are then removed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvnmail.h"
#include "platform/cvnmail/logfile.h"

namespace mail {

using FolderRec = MailFolderLayout;

using FolderBytes = std::array<uint8_t, FolderRec::kSize>;

// Path of a folder file from the record's file name ("" when it has none).
std::string FolderPath(const uint8_t* record);
// The two stored passwords match (length and bytes).
bool SamePassword(const uint8_t* a, const uint8_t* b);

class Folder {
public:
    // Makes the folder file; MAIL_ERR_EXISTS when it is there.
    int create(const std::string& path, const FolderBytes& record);
    int open(const std::string& path);
    void set_sync_writes(bool on) { log_.set_sync_writes(on); }
    const std::string& path() const { return log_.path(); }

    int info(FolderBytes* out);
    int set_info(const FolderBytes& record);
    // Next key of the part after `previous` (0: the first); 0 at the end.
    int next(unsigned part, uint32_t previous, uint32_t* key);
    int read(unsigned part, uint32_t key, std::vector<uint8_t>* out);
    int add(unsigned part, const uint8_t* data, size_t n, uint32_t* key);
    int remove(unsigned part, uint32_t key);
    // A packed header and body added in one change: the body's key goes
    // into the header's body-key field, and both checks are written. `copies` are
    // {source, target} files copied first, announced by `marker` (a path
    // beside the folder, made before the first copy, removed after the
    // change); a copy that fails undoes the change (MAIL_ERR_COPY).
    int write_item(std::vector<uint8_t> header, std::vector<uint8_t> body,
                   const std::vector<std::pair<std::string, std::string>>& copies, const std::string& marker,
                   uint32_t* headerKey);
    // An item's header and body removed in one change.
    int remove_pair(uint32_t headerKey, uint32_t bodyKey);
    // The copies' name stem: the folder's path without ".fml", then "~".
    std::string copy_stem() const;
    void close() { log_.close(); }

private:
    struct Entry {
        uint8_t part = 0;
        uint32_t at = 0, size = 0, recordBytes = 0;
    };
    void reset() { items_.clear(); }
    bool apply(uint16_t kind, const uint8_t* p, size_t n, uint32_t at);
    std::vector<LogRecord> snapshot();
    // Under the lock: when a marker of a gone writer lies beside the
    // folder, removes the copies no item names, and the markers.
    void sweep_copies();

    LogFile log_;
    std::map<uint32_t, Entry> items_;
};

}  // namespace mail
