// Message files, included text and their dialogs.
#include "mail/msgfile.h"

#include <cstring>
#include <string>
#include <vector>

#include "controls/cvnctl_editbox.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/logic/formlayout.h"
#include "mail/logic/msgfile.h"
#include "mail/macro.h"
#include "mail/mailtable.h"
#include "mail/picture.h"
#include "mail/resource.h"
#include "platform/cvndlg.h"
#include "platform/cvnmail.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace zmail {

namespace {

constexpr UINT kMessageTextLimit = 32768;  // bytes the message text control holds

// Owns one file handle and closes it when it goes out of scope, so the early returns below need no
// clean-up. Copying is forbidden because two owners would close the same handle.
class File {
public:
    // Writing empties an existing file at once and shares it with nobody; reading needs an
    // existing file and lets others read along.
    File(const char* path, bool write)
        : h_(CreateFileA(path, write ? GENERIC_WRITE : GENERIC_READ, write ? 0 : FILE_SHARE_READ, nullptr,
                         write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    bool Size(uint64_t* size) const {
        LARGE_INTEGER n;
        if (!GetFileSizeEx(h_, &n)) return false;
        *size = static_cast<uint64_t>(n.QuadPart);
        return true;
    }
    // True only when all `size` bytes were read (written).
    bool Read(void* data, DWORD size) const {
        DWORD got = 0;
        return ReadFile(h_, data, size, &got, nullptr) && got == size;
    }
    bool Write(const void* data, DWORD size) const {
        DWORD put = 0;
        return WriteFile(h_, data, size, &put, nullptr) && put == size;
    }
    // May be called more than once: the handle is reset, so the destructor does nothing after an
    // early close.
    void Close() {
        if (ok()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

// The first 108 bytes of a valid message file.
bool ReadHeader(const char* path, uint8_t* header) {
    if (!path) return false;
    File f(path, false);
    return f.ok() && f.Read(header, kMessageHeaderSize) && CheckMessageHeader(header);
}

// Guards the dialogs that put something into the form. A folder window and a stored item are
// refused.
bool Editable(const MailWindowState& s) { return s.mode == kModeItem && s.formKind != kFormStored; }

// Keeps the last separator: "C:\mail\a.msg" gives "C:\mail\", "C:a.msg" gives "C:", and a bare
// name gives an empty string.
std::string DirectoryPart(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Where a dialog keeps its folder: a setting of the program or a slot of
// the mail store.
struct FolderSlot {
    int number;
    bool store;
};
constexpr FolderSlot kIncludeTextSlot = {43, false};
constexpr FolderSlot kGraphicSlot = {44, false};
constexpr FolderSlot kReadFileSlot = {45, true};
constexpr FolderSlot kSaveFileSlot = {46, true};

// A file dialog of the item window; true with the chosen path, its folder
// kept in `slot`.
bool ChooseMessageFile(MailWindowState& s, UINT title, FolderSlot slot, const UINT* pairs, UINT pairCount, WORD flags,
                       CVNFILEDESCPROC describe, CVNFILEVALIDPROC validate, DWORD help, std::string* chosen,
                       BOOL(WINAPI* show)(HWND, FileDialogBlock*) = FILEDIALOG, CVNPREVIEWPROC preview = nullptr) {
    // Goes into the dialog holding the remembered folder, or empty if there is none, and comes
    // back with the chosen path.
    char path[MAX_PATH] = "";
    if (slot.store) GET_MAILSETTING(slot.number, path, sizeof path - 1);
    else if (const char* last = FrameGetMailPrefText(s.frame, slot.number)) lstrcpynA(path, last, sizeof path);
    std::string caption = MailLoadText(title, 3);
    std::string label = MailLoadText(569, 4);
    FileDialogBlock b = {};
    b.title = caption.c_str();
    b.path = path;
    b.typeLabel = label.c_str();
    // pairCount counts pairs of text ids, not ids, so the array must hold twice as many.
    b.filters = MAKE_FILEFILTER(pairCount, pairs);
    b.flags = flags;
    b.describe = describe;
    b.validate = validate;
    b.help = MAIL_DLGHOOK;
    b.helpData = static_cast<DWORD>(static_cast<uintptr_t>(SendMessageA(s.frame, kFrameGetHelpStack, 0, 0)));
    b.pathSize = sizeof path;
    b.preview = preview;
    MailFrameState* f = GetFrameState(s.frame);
    bool pushed = f && f->helpStack && PUSHHELPCONTEXT(f->helpStack, help);
    BOOL ok = show(s.frame, &b);
    // Released before the outcome is looked at, so a cancelled dialog frees the filter too.
    FREE_FILEFILTER();
    // Popped only if the push succeeded; otherwise another dialog's help context would be taken
    // off the stack.
    if (pushed) POPHELPCONTEXT(f->helpStack);
    if (!ok) return false;
    path[sizeof path - 1] = 0;
    *chosen = path;
    // Reached only after a choice, so cancelling keeps the old folder. The new one is remembered
    // even if the file then turns out to be unusable.
    std::string folder = DirectoryPart(*chosen);
    if (slot.store) SET_MAILSETTING(slot.number, reinterpret_cast<LPARAM>(folder.c_str()));
    else FrameSetMailPrefText(s.frame, slot.number, folder.c_str());
    return true;
}

}  // namespace

// Judges the header alone. The announced length and the packed item are tested when
// ItemReadMessageFile opens the file.
extern "C" BOOL CALLBACK FILEREADVALID(const char* path) {
    uint8_t header[kMessageHeaderSize];
    return ReadHeader(path, header);
}

extern "C" BOOL CALLBACK FILEREADDESCRIPTION(const char* path, char* text) {
    uint8_t header[kMessageHeaderSize];
    // On failure the text is left untouched, and FALSE tells the dialog that there is no
    // description.
    if (!text || !ReadHeader(path, header)) return FALSE;
    std::string d = MessageDescription(header);
    std::memcpy(text, d.c_str(), d.size() + 1);
    return TRUE;
}

// Included files are plain text without a message header, so no description is ever offered.
extern "C" BOOL CALLBACK INCLUDEDESCRIPTION(const char*, char*) { return FALSE; }

UINT ItemWriteMessageFile(MailWindowState& s, const char* path, bool overwrite) {
    // Without the overwrite flag an existing file is answered with the same text id as a missing
    // path, and nothing is built.
    if (!path || (!overwrite && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)) return IDS_NO_FILE;
    ItemBuffers buffers(true);
    if (!buffers.ok()) return IDS_NO_MEMORY;
    Hourglass wait;
    MailFormRecord form = ItemMakeForm(s);
    UINT bn = BUILD_ITEMBODY(&form, buffers.body(), MAIL_BODY_BUFFER, MAIL_BUILD_SAVE);
    UINT hn = bn ? BUILD_ITEMHEADER(&form, buffers.header(), MAIL_HEADER_BUFFER, MAIL_BUILD_SAVE) : 0;
    if (!bn || !hn) return IDS_NO_MEMORY;
    const DWORD length = GET_PACKEDSIZE(buffers.header(), buffers.body());
    // A whole file must stay below 64 KB: refused before any file is made.
    if (length == 0 || !MessageFits(length)) return IDS_NOT_WRITTEN;
    // The whole file is put together in memory first: the header, then the packed item directly
    // behind it. With 2000 packed bytes that makes 108 + 2000 = 2108.
    std::vector<uint8_t> data;
    try {
        data.resize(kMessageHeaderSize + length);
    } catch (const std::bad_alloc&) {
        return IDS_NO_MEMORY;
    }
    const char* description = MailItemDescription(buffers.header(), buffers.body(), s.itemType != 0, nullptr, nullptr);
    BuildMessageHeader(data.data(), description ? description : "", length);
    // The packed size must be exactly the one announced in the header just built, or the file
    // would not match its own length field.
    if (PACK_MAILITEM(buffers.header(), buffers.body(), data.data() + kMessageHeaderSize, length) != length)
        return IDS_NO_MEMORY;
    // Opened only now because opening empties an existing file. Any failure up to here leaves the
    // old contents as they were.
    File f(path, true);
    if (!f.ok()) return IDS_NO_FILE;
    bool written = f.Write(data.data(), static_cast<DWORD>(data.size()));
    // Closed before the result is looked at, since DeleteFileA could not remove a file still held
    // open without sharing.
    f.Close();
    if (!written) {
        DeleteFileA(path);
        return IDS_NOT_WRITTEN;
    }
    // Cleared only after a complete write, so a failed save still counts the form as changed.
    s.modified = false;
    return IDS_DONE;
}

UINT ItemReadMessageFile(MailWindowState& s, const char* path) {
    if (!path) return IDS_NO_FILE;
    File f(path, false);
    if (!f.ok()) return IDS_NO_FILE;
    uint8_t header[kMessageHeaderSize];
    // The header is read and checked alone, as the length needed for the rest comes from it.
    if (!f.Read(header, sizeof header) || !CheckMessageHeader(header)) return IDS_NOT_MESSAGE_FILE;
    uint64_t fileSize = 0;
    const uint32_t length = MessageItemLength(header);
    // The announced length is checked against the file before allocating.
    if (!f.Size(&fileSize) || CheckMessageLength(length, fileSize)) return IDS_NOT_WRITTEN;
    std::vector<uint8_t> data;
    try {
        data.resize(kMessageHeaderSize + length);
    } catch (const std::bad_alloc&) {
        return IDS_NO_MEMORY;
    }
    std::memcpy(data.data(), header, sizeof header);
    // Reading goes on where the header ended, so the item lands behind the header copy. A file
    // that ends early fails here.
    if (!f.Read(data.data() + kMessageHeaderSize, length)) return IDS_NOT_WRITTEN;
    f.Close();
    MailItemHeader* h = nullptr;
    MailItemBody* b = nullptr;
    const uint8_t* packed = data.data() + kMessageHeaderSize;
    // The two records stay in use until FREE_UNPACKEDMAIL, which is given the same packed address.
    // The vector must therefore be neither resized nor released before that.
    if (!UNPACK_MAILITEM(packed, length, &h, &b) || !h || !b) return IDS_CORRUPTED;
    // Any type other than 0 is treated as a phone message, so the comparison with the window's
    // type sees only 0 or 1.
    const int type = h->type ? 1 : 0;
    UINT result = IDS_DONE;
    // The controls are rebuilt only when the type differs. A failure is kept in the result instead
    // of returned at once, so that the unpacked records are still freed.
    if (type != s.itemType && !MailWndSwitchForm(s, type, s.formKind)) result = IDS_NO_MEMORY;
    if (result == IDS_DONE) {
        const int open = s.openCommand;
        // ItemShowRecords fills the form by the open command's rules. With 0 in its place the
        // file's item is not treated as a reply or forward, even in a window opened for one; the
        // command is put back afterwards.
        s.openCommand = 0;
        ItemShowRecords(s, h, b);
        s.openCommand = open;
        MailWndSetTitle(s);
    }
    FREE_UNPACKEDMAIL(packed);
    return result;
}

UINT ItemIncludeTextFile(MailWindowState& s, const char* path, bool dosText) {
    HWND text = MailWndControl(s, kCtlText);
    if (!path || !text) return IDS_NOT_WRITTEN;
    File f(path, false);
    uint64_t size = 0;
    if (!f.ok() || !f.Size(&size)) return IDS_NOT_WRITTEN;
    // More than the box can hold is refused before it is read.
    if (size >= kMessageTextLimit) return IDS_TEXT_REFUSED;
    // One byte more than the file for the terminator. With the limit of 32768 the longest file
    // accepted is 32767 bytes, and an empty one still gives a valid empty text.
    std::vector<char> data(static_cast<size_t>(size) + 1, 0);
    if (!f.Read(data.data(), static_cast<DWORD>(size))) return IDS_NOT_WRITTEN;
    f.Close();
    data[static_cast<size_t>(size)] = 0;
    // Converted in place and before the carriage returns are removed, because that shortens the
    // text and the file's size would no longer be its length.
    if (dosText) OemToCharBuffA(data.data(), data.data(), static_cast<DWORD>(size));
    MailStripCarriageReturns(data.data());
    if (!SendMessageA(text, EB_INSERTTEXT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(data.data())))
        return IDS_TEXT_REFUSED;
    return IDS_DONE;
}

UINT ItemReadFromFileDialog(MailWindowState& s, bool record) {
    // A cancelled dialog answers IDS_DONE like a successful read, so the caller shows no error;
    // the command is recorded only after a read that worked.
    if (!Editable(s)) return IDS_NOT_EDITABLE;
    const UINT pairs[] = {707, 708, 662, 663};
    std::string path;
    if (!ChooseMessageFile(s, IDS_READ_FILE_TITLE, kReadFileSlot, pairs, 2, 6, FILEREADDESCRIPTION, FILEREADVALID,
                           CMD_READ_FILE, &path))
        return IDS_DONE;
    UINT result = ItemReadMessageFile(s, path.c_str());
    if (result == IDS_DONE && record) MailRecordCommand(s.frame, 1270, "*s", {talk::EventValue::Text(path)});
    return result;
}

// Has no Editable test, unlike the dialogs that insert or read, because saving does not alter the
// form's contents.
UINT ItemSaveToFileDialog(MailWindowState& s, bool record) {
    const UINT pairs[] = {707, 708, 662, 663};
    std::string path;
    if (!ChooseMessageFile(s, IDS_SAVE_FILE_TITLE, kSaveFileSlot, pairs, 2, 18, FILEREADDESCRIPTION, FILEREADVALID,
                           CMD_SAVE_FILE, &path))
        return IDS_DONE;
    // Passes true for overwriting, so an existing file at the chosen path is replaced.
    UINT result = ItemWriteMessageFile(s, path.c_str(), true);
    if (result == IDS_DONE && record) MailRecordCommand(s.frame, 1271, "*s*", {talk::EventValue::Text(path)});
    return result;
}

UINT ItemIncludeTextDialog(MailWindowState& s, bool record) {
    if (!Editable(s)) return IDS_NOT_EDITABLE;
    const UINT pairs[] = {666, 667, 662, 663};
    std::string path;
    if (!ChooseMessageFile(s, IDS_INCLUDE_TITLE, kIncludeTextSlot, pairs, 2, 7, INCLUDEDESCRIPTION, nullptr, CMD_INSERT_TEXT,
                           &path))
        return IDS_DONE;
    MailFrameState* f = GetFrameState(s.frame);
    int answer = _MESSAGEBOXHELP(s.frame, f ? f->helpStack : nullptr, IDS_INCLUDE_DOS, CVNMB_STYLE(520, 10),
                                 MailLoadText(IDS_INCLUDE_CAPTION, 2), "%s", MailLoadText(IDS_INCLUDE_DOS, 1));
    // Only Yes converts from the DOS character set; any other answer inserts the bytes as they
    // are.
    UINT result = ItemIncludeTextFile(s, path.c_str(), answer == IDYES);
    if (result == IDS_DONE && record) MailRecordCommand(s.frame, 1105, "*s", {talk::EventValue::Text(path)});
    return result;
}

UINT ItemInsertGraphicDialog(MailWindowState& s, bool record) {
    if (!Editable(s)) return IDS_NOT_EDITABLE;
    // Sixteen text ids form the eight pairs announced in the call below; a new picture type needs
    // two more ids and a higher count.
    const UINT pairs[] = {668, 669, 670, 671, 672, 673, 674, 675, 676, 677, 678, 679, 680, 681, 662, 663};
    std::string path;
    if (!ChooseMessageFile(s, IDS_GRAPHIC_TITLE, kGraphicSlot, pairs, 8, 7, DRAWIMAGE, nullptr, CMD_INSERT_GRAPHIC, &path,
                           PICTUREFILEDIALOG, ItemPreviewPicture))
        return IDS_DONE;
    UINT result = ItemInsertGraphicFile(s, path.c_str());
    if (result == IDS_DONE && record) MailRecordCommand(s.frame, 1106, "*s", {talk::EventValue::Text(path)});
    return result;
}

}  // namespace zmail
