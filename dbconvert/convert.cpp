// The conversion of one old database; see dbconvert/convert.h. The old
// records are read one at a time into fixed buffers; a notepad's text goes
// into its chain as it is converted, 256 bytes at a time.
#include "dbconvert/convert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "dbconvert/btrieve.h"
#include "dbconvert/estimate.h"
#include "dbconvert/notetext.h"
#include "dbconvert/oldrecords.h"
#include "dbconvert/paths.h"
#include "dbconvert/setfile.h"
#include "dbconvert/tui/boxes.h"
#include "store/keywords.h"
#include "store/notes.h"
#include "store/setlayout.h"
#include "store/storebase.h"
#include "store/varfile.h"

namespace conv {

namespace {
using P = OldProspectLayout;
using N = OldNoteLayout;
using K = OldKeywordLayout;

// The path's share of the title; ConvProgressTitle both shortens to it and pads up to it, so the
// window title keeps one width.
constexpr int kTitlePath = 58;
constexpr char kTempMark[] = "~";
// Without the final NUL, so 1; ConvDatabase adds it when it checks path lengths.
constexpr size_t kTempMarkLength = sizeof kTempMark - 1;
constexpr char kJournalExtension[] = ".JNL";
// Notepads are numbered 0 to 9 in the old key and in card.notepads alike. Measuring and copying
// both run to this bound, and must, or the estimate would miss blocks.
constexpr int kNotepads = 10;

// --- progress window ------------------------------------------------------

enum class Progress { kOpen, kRecord, kCompany, kNotes, kKeywords, kClose };

// Rebuilds the whole line from c.progress at each call, for example "Record# 12 Acme (Notes)
// (Keywords)", so a mark once set stays until the next record clears it.
void show_progress_line(Conv& c) {
    const ConvProgressState& p = c.progress;
    const std::string line = "Record# " + std::to_string(p.record) + " " + p.text + (p.notes ? " (Notes)" : "") +
                             (p.keywords ? " (Keywords)" : "");
    tui::DlgProgressSetText(c.tui, line.c_str());
}

// Steps the window through one database: kOpen once, then for each prospect kRecord, kCompany and,
// as they come, kNotes and kKeywords, and at the end kClose. Only kOpen and kCompany use text,
// only kRecord uses number.
void progress(Conv& c, Progress kind, const std::string& text = {}, int number = 0) {
    ConvProgressState& p = c.progress;
    switch (kind) {
    case Progress::kOpen:
        p.savedScreen = tui::DlgProgressOpen(c.tui, ConvProgressTitle(text).c_str());
        p.record = 0;
        break;
    // Nothing is drawn here: the old line stays up until kCompany brings the new name.
    case Progress::kRecord:
        p.record = number;
        p.text.clear();
        p.notes = p.keywords = false;
        break;
    case Progress::kCompany:
        p.text = text;
        show_progress_line(c);
        break;
    case Progress::kNotes:
        p.notes = true;
        show_progress_line(c);
        break;
    case Progress::kKeywords:
        p.keywords = true;
        show_progress_line(c);
        break;
    case Progress::kClose:
        // Gives back the screen that kOpen saved, so the two calls must be paired; Job's
        // destructor makes this one.
        tui::DlgProgressClose(c.tui, p.savedScreen);
        p.savedScreen = nullptr;
        break;
    }
}

// --- one conversion -------------------------------------------------------

// The old files of one database, read through the record manager; closed
// on every way out.
struct OldDatabase {
    explicit OldDatabase(Conv& conv) : c(conv) {}
    ~OldDatabase() { close_all(); }
    // A copy would hold the same position blocks and close the same files a second time.
    OldDatabase(const OldDatabase&) = delete;
    OldDatabase& operator=(const OldDatabase&) = delete;

    struct OldFile {
        // The record manager's own state for one open file, its current place included; each call
        // on the file must get this same block.
        uint8_t position[recmgr::kRmPositionBlockSize] = {};
        bool isOpen = false;
    };

    // Answers the record manager's status, 0 for success. The owner name travels in the data
    // buffer and the path, with its NUL, in the key buffer; both are local copies because the call
    // takes writable memory.
    int open(OldFile& f, const std::string& path, const std::string& password) {
        std::vector<char> name(path.begin(), path.end());
        name.push_back('\0');
        std::string owner = password;
        auto length = static_cast<uint16_t>(std::min<size_t>(owner.size(), UINT16_MAX));
        const int status = ConvCallBtrieve(c, recmgr::kRmOpen, f.position, owner.data(), length, name.data(),
                                           name.size(), recmgr::kRmReadOnlyMode);
        // Set only on success, so that close leaves a file alone that was never opened.
        f.isOpen = status == recmgr::kRmOk;
        return status;
    }
    void close(OldFile& f) {
        if (!f.isOpen) return;
        uint16_t length = 0;
        ConvCallBtrieve(c, recmgr::kRmClose, f.position, nullptr, length, nullptr, 0, 0);
        f.isOpen = false;
    }
    // May be called again at any time, as close skips what is already closed; ConvDatabase and
    // both destructors rely on that.
    void close_all() {
        for (OldFile* f : {&prospectFile, &noteFile, &keywordFile}) close(*f);
    }

    Conv& c;
    OldFile prospectFile, noteFile, keywordFile;
    // The prospect last read by next_prospect, and the place of it that get_position fetched. Both
    // describe the same record only until the next step.
    uint8_t prospect[P::kSize] = {};
    uint8_t position[4] = {};
};

// The old files and the new stores of one conversion. The stores are
// closed when the job ends.
struct Job : OldDatabase {
    explicit Job(Conv& conv) : OldDatabase(conv) {}
    // The old files are closed first, then the window; the stores go after this body, as members.
    // The base destructor runs last and finds nothing left to close.
    ~Job() {
        close_all();
        progress(c, Progress::kClose);
    }

    std::unique_ptr<store::CardStore> cards;
    std::unique_ptr<store::NoteStore> notes;
    std::unique_ptr<store::KeywordStore> keywords;
    std::unique_ptr<store::ContactStore> contacts;
};

// Steps through the file in physical order, without an index, so the key buffer is only a dummy.
// The first call after opening gives the first record; kRmEndOfFile marks the end.
int next_prospect(OldDatabase& j) {
    uint16_t length = sizeof j.prospect;
    uint8_t key[1] = {};
    return ConvCallBtrieve(j.c, recmgr::kRmStepNext, j.prospectFile.position, j.prospect, length, key, sizeof key, 0);
}

// Fetches the four-byte position of the record just stepped to. Notes and keywords name their
// prospect by it, so it must be asked before the next next_prospect.
int get_position(OldDatabase& j) {
    uint16_t length = sizeof j.position;
    uint8_t key[1] = {};
    return ConvCallBtrieve(j.c, recmgr::kRmGetPosition, j.prospectFile.position, j.position, length, key, sizeof key,
                           0);
}

// The end of the file is the ordinary end of a search or a scan, so it is not reported as an
// error.
bool is_reading_error(int status) { return status != recmgr::kRmOk && status != recmgr::kRmEndOfFile; }

// Hands the entries of notepad pad of the prospect at owner, in key
// order, to each(record, length) until it answers false; report: reading
// errors are shown.
template <class Each>
void each_note(OldDatabase& d, uint32_t owner, int pad, bool report, Each each) {
    // One buffer holds first the search key and then the record. The zeros behind owner and
    // notepad make the search land on the first entry of that notepad, or on the next greater key
    // if it has none.
    uint8_t buf[N::kMaxSize] = {};
    codec::put<N::Owner>(buf, owner);
    codec::put<N::Notepad>(buf, static_cast<uint32_t>(pad));
    uint16_t length = sizeof buf;
    int status =
        ConvCallBtrieve(d.c, recmgr::kRmGetGreaterOrEqual, d.noteFile.position, buf, length, buf, sizeof buf, 0);
    if (report && is_reading_error(status)) ConvError(d.c, "BTRIEVE error %d reading note", status);
    // Keys come in order, so the first entry of another notepad or prospect ends the scan. The
    // length test also keeps the callers' length - kTextOffset from going below zero.
    while (status == recmgr::kRmOk && length >= N::kTextOffset && codec::get<N::Owner>(buf) == owner &&
           codec::get<N::Notepad>(buf) == static_cast<uint32_t>(pad)) {
        if (!each(static_cast<const uint8_t*>(buf), length)) return;
        // The call left the size of the entry just read here; the full room must be stated again,
        // or a longer entry would not fit after a short one.
        length = sizeof buf;
        status = ConvCallBtrieve(d.c, recmgr::kRmGetNext, d.noteFile.position, buf, length, buf, sizeof buf, 0);
        if (report && is_reading_error(status)) ConvError(d.c, "BTRIEVE error %d getting next note\n", status);
    }
}

// Hands the keywords of the prospect at owner (trimmed, in capitals) to
// each(word) until it answers false; searched() comes once the search is
// made, before the first.
template <class Searched, class Each>
void each_keyword(OldDatabase& d, uint32_t owner, bool report, Searched searched, Each each) {
    // The whole key behind the position is cleared, so that no keyword of
    // this prospect sorts before it.
    uint8_t buf[K::kSize] = {};
    codec::put<K::Owner>(buf, owner);
    uint16_t length = sizeof buf;
    int status =
        ConvCallBtrieve(d.c, recmgr::kRmGetGreaterOrEqual, d.keywordFile.position, buf, length, buf, sizeof buf, 0);
    if (report && is_reading_error(status)) ConvError(d.c, "BTRIEVE error %d reading keyword", status);
    // Called even when the search found nothing, so the progress line shows "(Keywords)" for a
    // prospect without keywords too.
    searched();
    // A record shorter than the layout ends the scan, as the next prospect's first keyword does.
    while (status == recmgr::kRmOk && length >= K::kSize && codec::get<K::Owner>(buf) == owner) {
        std::string word = codec::get_text(buf, K::Keyword::offset, K::Keyword::width);
        ConvTrimRight(word);
        // Only a to z are changed; bytes above 127 stay as they are. A word that was all blanks is
        // handed on empty, and both callers skip it.
        for (char& ch : word)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (!each(word)) return;
        length = sizeof buf;
        status = ConvCallBtrieve(d.c, recmgr::kRmGetNext, d.keywordFile.position, buf, length, buf, sizeof buf, 0);
        if (report && is_reading_error(status)) ConvError(d.c, "BTRIEVE error %d getting next keyword", status);
    }
}

// kStopped makes convert_prospect leave out the keywords as well as the remaining notepads.
enum class NotesDone { kAll, kStopped };

// Converts the prospect's notepads into chains; card gets their heads.
// Answers how many notepads were written; stopped when a block could not
// be had (the prospect's remaining records are then skipped).
int copy_notes(Job& j, store::StoreCardRecord& card, const std::string& name, uint32_t owner, uint32_t cardAddress,
               NotesDone& done) {
    done = NotesDone::kAll;
    int written = 0;
    bool shown = false;
    for (int pad = 0; pad < kNotepads; ++pad) {
        // A fresh converter for each notepad, so nothing carries over from the one before.
        // ConvMeasureDatabase makes them the same way and with the same name, which keeps its byte
        // count equal to what is written here.
        NoteTextConverter text(name);
        NoteChainWriter chain(j.c, *j.notes, cardAddress);
        bool started = false;
        each_note(j, owner, pad, true, [&](const uint8_t* buf, uint16_t length) {
            if (!shown) progress(j.c, Progress::kNotes);
            shown = true;
            // The chain is begun at the first entry only: an empty notepad takes no block and
            // leaves its head in the card as it was.
            if (!started && !chain.begin(card.notepads[pad])) {
                done = NotesDone::kStopped;
                return false;
            }
            started = true;
            std::string converted;
            text.entry(buf + N::kTextOffset, length - N::kTextOffset, codec::get_i32(buf, N::Date::offset),
                       static_cast<uint16_t>(codec::get<N::Time>(buf)), converted);
            if (!chain.put(converted)) {
                done = NotesDone::kStopped;
                // The chain has been begun and its head is in the card, so this notepad counts and
                // the card is rewritten. If notepads 0 and 1 went well and this happens in 2, the
                // answer is 3; if begin fails in 2, it is 2.
                ++written;
                return false;
            }
            return true;
        });
        if (done == NotesDone::kStopped) return written;
        // No entry, so there is nothing to finish or count.
        if (!started) continue;
        ++written;
        if (!chain.finish()) {
            done = NotesDone::kStopped;
            return written;
        }
    }
    return written;
}

// Adds one record for each keyword that is not blank, under the new card address. A failed add is
// only noted; the scan ends when the next keyword finds writeFailure set.
void copy_keywords(Job& j, uint32_t owner, uint32_t cardAddress) {
    each_keyword(
        j, owner, true, [&] { progress(j.c, Progress::kKeywords); },
        [&](const std::string& word) {
            if (!j.c.writeFailure.empty()) return false;
            uint32_t slot = 0;
            if (!word.empty() && store::StoreKeywordAdd(*j.keywords, {cardAddress, word}, slot))
                ConvWriteFailed(j.c, "Error writing keyword to destination file");
            return true;
        });
}

// One prospect: its card, contact, notepads and keywords.
void convert_prospect(Job& j) {
    // The card goes in first because its address is needed by the contact, the notes and the
    // keywords. The notepad heads are known only later, so a card with notes is written twice.
    store::StoreCardRecord card;
    ConvBuildCard(j.prospect, card);
    progress(j.c, Progress::kCompany, card.text[0]);
    uint32_t cardAddress = 0;
    // Address 0 counts as a failure even when the add reports none.
    if (store::StoreCardAdd(*j.cards, card, cardAddress) || cardAddress == 0) {
        ConvWriteFailed(j.c, "Error writing prospect to destination file");
        return;
    }
    // Asked while this prospect is still the current record. A failure is shown at once but acted
    // on only after the contact is written, so the card does not stay without one.
    const int status = get_position(j);
    if (status != recmgr::kRmOk) ConvError(j.c, "BTRIEVE error: %d getting old position", status);

    store::StoreContactRecord contact;
    ConvBuildContact(cardAddress, j.prospect, contact);
    uint32_t contactAddress = 0;
    if (store::StoreContactAdd(*j.contacts, contact, contactAddress))
        ConvWriteFailed(j.c, "Error writing contact to destination file");
    // Without its own position the prospect's notes and keywords cannot be
    // told from another's.
    if (status != recmgr::kRmOk) return;

    if (!j.c.writeFailure.empty()) return;
    const uint32_t owner = codec::get_u32(j.position, 0);
    NotesDone done;
    // Notes come before the update, which stores the heads copy_notes put into card; with no
    // notepad written the update is skipped. The update is made after a stop too, if a chain had
    // been begun.
    if (copy_notes(j, card, contact.text[1], owner, cardAddress, done) > 0 &&
        store::StoreCardUpdate(*j.cards, cardAddress, card))
        ConvWriteFailed(j.c, "Error writing prospect to destination file");
    if (done == NotesDone::kAll && j.c.writeFailure.empty()) copy_keywords(j, owner, cardAddress);
}

// In the order of the results in create_stores, which picks the name by index.
const char* const kStoreNames[] = {"prospect", "notepad", "keywords", "contacts"};

// Creates the four stores; on a failure notes which, closes them and
// removes what was created.
bool create_stores(Job& j, const std::string& base) {
    store::StoreEnv& env = j.c.env;
    const std::string& key = env.builtin_key;
    // All four are tried before any result is looked at, so the message names the first that
    // failed, though later ones may have failed too.
    const store::Result made[] = {store::StoreCardCreate(env, base, key, j.cards),
                                  store::StoreNoteCreate(env, base, key, j.notes),
                                  store::StoreKeywordCreate(env, base, key, j.keywords),
                                  store::StoreContactCreate(env, base, key, j.contacts)};
    for (size_t i = 0; i < std::size(made); ++i) {
        if (!made[i]) continue;
        ConvWriteFailed(j.c, (std::string("Error creating ") + kStoreNames[i] + " file").c_str());
        // The stores are let go before their files are removed. ConvDatabase has checked that none
        // of these names existed, so only files made here are deleted.
        j.cards.reset();
        j.notes.reset();
        j.keywords.reset();
        j.contacts.reset();
        for (const char* ext : kDatabaseExtensions) j.c.fs.remove(base + ext);
        return false;
    }
    // c.setBody must have been filled by ConvPrepareSetBody before this. The measuring pass reads
    // its index flags from the same bytes, so the estimate and the store agree on the optional
    // indexes.
    j.cards->set_body(j.c.setBody.data());
    j.cards->set_claim_check(ConvIsClaimHolderActive);
    j.contacts->set_claim_check(ConvIsClaimHolderActive);
    return true;
}

}  // namespace

std::string ConvCopyField(const uint8_t* field, size_t count) {
    // strnlen stops at count, so a field filled to the end needs no NUL. With count 4, the bytes
    // A, tab, B, NUL give "A B".
    std::string out(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), count));
    // Compared as unsigned: where char is signed, accented letters above 127 would be negative and
    // turn into blanks.
    for (char& ch : out)
        if (static_cast<uint8_t>(ch) < 32) ch = ' ';
    return out;
}

// For an empty or all-blank text the search answers npos, and npos + 1 is 0, so everything is
// erased. For "AB  " it answers 1 and the erase starts at 2.
void ConvTrimRight(std::string& text) { text.erase(text.find_last_not_of(' ') + 1); }

bool ConvIsClaimHolderActive(uint32_t) { return false; }

void ConvBuildCard(const uint8_t* p, store::StoreCardRecord& card) {
    // Starts from an empty record, so no text or notepad head of an earlier prospect is left in
    // it.
    card = store::StoreCardRecord{};
    // At most width - 1 bytes are taken; the last byte of an old field never becomes text.
    const auto field = [p](size_t offset, size_t width) { return ConvCopyField(p + offset, width - 1); };
    card.text[0] = field(P::Company::offset, P::Company::width);
    card.text[1] = field(P::Street1::offset, P::Street1::width);
    card.text[2] = field(P::Street2::offset, P::Street2::width);
    card.text[3] = field(P::Suburb::offset, P::Suburb::width);
    card.text[4] = field(P::State::offset, P::State::width);
    card.text[5] = field(P::Postcode::offset, P::Postcode::width);
    card.text[6] = field(P::BusinessType::offset, P::BusinessType::width);
    card.text[7] = field(P::BusinessSize::offset, P::BusinessSize::width);
    card.text[8] = field(P::Representative::offset, P::Representative::width);
    card.tag = static_cast<uint16_t>(codec::get<P::Flag>(p));
}

void ConvBuildContact(uint32_t cardAddress, const uint8_t* p, store::StoreContactRecord& contact) {
    contact = store::StoreContactRecord{};
    const auto field = [p](size_t offset, size_t width) { return ConvCopyField(p + offset, width - 1); };
    contact.owner = cardAddress;
    contact.number = 0;
    // The order fixes the meaning: text[1], the old Contact field, is the name the note converter
    // is given. Entries 4 and 5 have no old field and stay empty.
    contact.text = {field(P::Title::offset, P::Title::width),
                    field(P::Contact::offset, P::Contact::width),
                    field(P::Office::offset, P::Office::width),
                    field(P::Facsimile::offset, P::Facsimile::width),
                    "",
                    "",
                    field(P::Position::offset, P::Position::width),
                    field(P::Department::offset, P::Department::width),
                    field(P::SearchKey::offset, P::SearchKey::width)};
    contact.numbers = {codec::get_i32(p, P::FirstContact::offset), codec::get_i32(p, P::LastContact::offset),
                       codec::get_i32(p, P::NextContact::offset), 0};
}

std::string ConvProgressTitle(const std::string& source) {
    const std::string path = PathForDisplay(source, kTitlePath);
    // Unsigned, so PathForDisplay must answer no more than kTitlePath characters. A path of 21
    // leaves 37: 18 blanks go before, 19 after, and the title has 18 + 12 + 21 + 19 = 70.
    const size_t room = kTitlePath - path.size();
    const size_t before = room / 2;
    return std::string(before, ' ') + "Converting: " + path + std::string(room - before, ' ');
}

bool ConvChooseDestName(Conv& c, const std::string& source, const std::string& destDir, std::string& result) {
    const std::string base = destDir + PathBaseName(source);
    // Room for a suffix character and the extension is demanded even if the plain name turns out
    // free. ConvDatabase has already tested a longer name, so there a false answer means that all
    // names are taken.
    if (base.size() + 1 + std::strlen(".CVN") > kPathMax) return false;
    // One file with any of the nine extensions is enough to rule a name out, so a new database
    // never mixes with parts of another.
    const auto taken = [&c](const std::string& candidate) {
        for (const char* ext : kDatabaseExtensions)
            if (FileExists(c, candidate + ext)) return true;
        return false;
    };
    std::string suffixes = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    if (!taken(base)) {
        result = base;
        return true;
    }
    for (char s : suffixes) {
        if (!taken(base + s)) {
            result = base + s;
            return true;
        }
    }
    return false;
}

// A dry run of the conversion: the same reading order and the same card, contact and note
// builders, but only sizes are added up. False means an old file could not be opened. Reading
// errors are not shown here; the conversion meets and reports them.
bool ConvMeasureDatabase(Conv& c, const std::string& source, const std::string& password, ConvOutputTally& out) {
    out = ConvOutputTally{};
    OldDatabase d(c);
    // An open answers 0 on success, so the first failure ends the chain; the files already open
    // are closed by d's destructor.
    if (d.open(d.prospectFile, source + "A.DAT", password) || d.open(d.noteFile, source + "B.DAT", password) ||
        d.open(d.keywordFile, source + "C.DAT", password))
        return false;
    const uint16_t flags = store::StoreSetIndexFlags(c.setBody.data());
    // Shared by the card and the contact, hence the larger of the two limits.
    std::vector<uint8_t> packed(std::max(store::kCardMaxStored, store::kContactMaxStored));
    // Rounded up, and at least one: a record that just fills a block's data takes one block, one
    // byte more takes two.
    const auto blocks = [](size_t length) {
        return std::max<uint64_t>(1, (length + store::kRecVarBlockData - 1) / store::kRecVarBlockData);
    };
    const auto text_key = [](const std::string& text) { return store::StoreTextKey(0, text).length; };
    while (next_prospect(d) == recmgr::kRmOk) {
        store::StoreCardRecord card;
        ConvBuildCard(d.prospect, card);
        size_t length = 0;
        (void)store::StoreCardPack(card, packed.data(), length);
        out.cardBlocks += blocks(length);
        // Indexes below kCardOptionalFirst always get a key; a later one only if its bit is set in
        // flags, the first optional index having bit 0.
        for (int i = 0; i < store::kCardTextIndexes; ++i)
            if (i < store::kCardOptionalFirst || ((flags >> (i - store::kCardOptionalFirst)) & 1))
                out.cardKeys[i].add(text_key(card.text[store::kCardIndexText[i]]));
        // A card whose tag is 0 is counted without a tag key.
        if (card.tag) out.cardKeys[store::kCardTagIndex].add(sizeof(int32_t));
        const int status = get_position(d);

        store::StoreContactRecord contact;
        ConvBuildContact(0, d.prospect, contact);
        (void)store::StoreContactPack(contact, packed.data(), length);
        out.contactBlocks += blocks(length);
        out.contactKeys[0].add(store::kContactOwnerKeySize);
        // The indexes lie in this order: the owner first, then the text ones, then the numbers
        // with keys of four bytes.
        for (size_t i = 0; i < store::kContactIndexText.size(); ++i)
            out.contactKeys[1 + i].add(text_key(contact.text[store::kContactIndexText[i]]));
        for (size_t i = 1 + store::kContactIndexText.size(); i < out.contactKeys.size(); ++i)
            out.contactKeys[i].add(sizeof(int32_t));
        // As in convert_prospect: without its position no notes or keywords can be found for this
        // prospect.
        if (status != recmgr::kRmOk) continue;

        const uint32_t owner = codec::get_u32(d.position, 0);
        for (int pad = 0; pad < kNotepads; ++pad) {
            NoteTextConverter text(contact.text[1]);
            uint64_t bytes = 0;
            bool any = false;
            each_note(d, owner, pad, false, [&](const uint8_t* buf, uint16_t got) {
                std::string converted;
                text.entry(buf + N::kTextOffset, got - N::kTextOffset, codec::get_i32(buf, N::Date::offset),
                           static_cast<uint16_t>(codec::get<N::Time>(buf)), converted);
                bytes += converted.size();
                any = true;
                return true;
            });
            // The text and its final 0.
            const uint64_t block = store::NoteBlockLayout::Text::width;
            // Rounded up with the final 0 counted: with a width of 256, 255 bytes of text take one
            // block and 256 take two. A notepad with an entry takes a block even if its text came
            // out empty.
            if (any) out.noteBlocks += (bytes + 1 + block - 1) / block;
        }
        each_keyword(
            d, owner, false, [] {},
            [&](const std::string& word) {
                // Blank keywords are not written by copy_keywords, so they are not counted.
                if (word.empty()) return true;
                ++out.keywords;
                out.keywordKeys[0].add(store::StoreKeywordLayout::kSize);
                out.keywordKeys[1].add(text_key(word));
                return true;
            });
    }
    return true;
}

std::string ConvTempBase(const std::string& dest) { return dest + kTempMark; }

// Checks lengths and room, opens the old files, builds everything under the temporary name and
// renames it last. Every way out adds exactly one outcome to c.outcomes.
int ConvDatabase(Conv& c, const std::string& source, const std::string& destDir, const std::string& password) {
    const std::string name = PathBaseName(source);
    // A database that is not converted is reported now and in the batch's
    // report.
    const auto refused = [&](int answer, const std::string& why) {
        // Through "%s" because why may hold a path, and a percent sign in it must not be read as a
        // format.
        ConvError(c, "%s", why.c_str());
        c.outcomes.push_back({ConvOutcome::kFailed, name, "", 0, why, ""});
        return answer;
    };
    const std::string names[4] = {source + "A.DAT", source + "B.DAT", source + "C.DAT", source + "D.DAT"};
    // The four old names are equally long, so one is tested. The longest new name has a suffix
    // character, the mark and an extension: a directory of 20 and a name of 8 make 20 + 8 + 1 + 1
    // + 4 = 34.
    if (names[0].size() > kPathMax || destDir.size() + name.size() + 1 + kTempMarkLength + 4 > kPathMax)
        return refused(kConvGoOn, "Path too long to convert: " + source);
    // The room is reckoned from what the conversion will write; old files
    // that cannot be read are reported when they are opened below.
    ConvPrepareSetBody(c);
    ConvOutputTally tally;
    if (ConvMeasureDatabase(c, source, password, tally)) {
        const uint64_t needed = ConvEstimateBytes(tally);
        const uint64_t free = PathFreeSpace(c, destDir, false);
        if (needed > free) {
            const std::string why = "Not enough disk space to convert it";
            ConvError(c, "%s", why.c_str());
            c.outcomes.push_back({ConvOutcome::kFailed, name, "", 0, why, ConvShortageText(needed, free)});
            return kConvStopBatch;
        }
    }

    // Made after the measuring pass, which has closed its own handles by now. From here each
    // return closes files, stores and window through j.
    Job j(c);
    progress(c, Progress::kOpen, source);
    int status = j.open(j.prospectFile, names[0], password);
    // Told apart from other open errors because it ends the whole batch, not just this database.
    if (status == recmgr::kRmOwnerWrong) return refused(kConvStopBatch, "Wrong database password");
    if (status) return refused(kConvGoOn, "BTRIEVE error " + std::to_string(status) + " opening prospect source file");
    if ((status = j.open(j.noteFile, names[1], password))) {
        j.close(j.prospectFile);
        return refused(kConvGoOn, "BTRIEVE error " + std::to_string(status) + " opening note source file");
    }
    if ((status = j.open(j.keywordFile, names[2], password))) {
        j.close(j.noteFile);
        j.close(j.prospectFile);
        return refused(kConvGoOn, "BTRIEVE error " + std::to_string(status) + " opening key source file");
    }

    std::string dest;
    if (!ConvChooseDestName(c, source, destDir, dest))
        return refused(kConvGoOn, "No free name for the converted database " + name);
    const std::string shown = PathBaseName(dest);
    // Built under names of its own, the database takes its name only when
    // every file is written: it is there whole or not at all.
    const std::string temp = ConvTempBase(dest);
    const auto removeTemp = [&] {
        for (const char* ext : kDatabaseExtensions) c.fs.remove(temp + ext);
        c.fs.remove(temp + kJournalExtension);
    };
    // Files of that name are not ours to overwrite or remove.
    for (const char* ext : kDatabaseExtensions)
        if (c.fs.exists(temp + ext))
            return refused(kConvGoOn, "A file is in the way: " + PathBaseName(temp) + ext);
    if (c.fs.exists(temp + kJournalExtension))
        return refused(kConvGoOn, std::string("A file is in the way: ") + PathBaseName(temp) + kJournalExtension);
    // Must be empty before the stores are made: from here on it alone decides whether the loop
    // runs, the files are kept and the outcome is a success.
    c.writeFailure.clear();
    // The answer is not needed: a failure sets writeFailure, so the loop below never starts and
    // the failure branch at the end reports it.
    create_stores(j, temp);

    bool cancelled = false;
    int converted = 0;
    for (int count = 1; c.writeFailure.empty(); ++count) {
        status = next_prospect(j);
        if (status != recmgr::kRmOk) {
            if (status != recmgr::kRmEndOfFile) ConvError(c, "BTRIEVE error: %d retrieving next prospect", status);
            break;
        }
        // Asked only between prospects, so a cancel never cuts one in half; once the end of the
        // file is reached it is no longer asked.
        if (tui::DlgProgressPollCancel(c.tui)) {
            cancelled = true;
            break;
        }
        progress(c, Progress::kRecord, {}, count);
        convert_prospect(j);
        // Counts only prospects written without a failure; a cancel seen before the eighth reports
        // 7.
        if (c.writeFailure.empty()) converted = count;
    }

    // Old files and stores are all let go before the set file is written and before any file is
    // renamed or removed.
    j.close_all();
    j.cards.reset();
    j.notes.reset();
    j.keywords.reset();
    j.contacts.reset();
    if (!cancelled && c.writeFailure.empty()) {
        ConvWriteSetFile(c, temp, shown, names[3], password);
        if (c.writeFailure.empty()) ConvWriteMenuFile(c, temp, shown, c.env.builtin_key);
    }
    if (!cancelled && c.writeFailure.empty()) {
        // The set file last: a database is found by it.
        c.fs.remove(temp + kJournalExtension);
        // Extensions 1 to 8 in their order, then ".CVN", the first in the list.
        std::vector<std::string> order(kDatabaseExtensions.begin() + 1, kDatabaseExtensions.end());
        order.push_back(kDatabaseExtensions[0]);
        std::vector<std::string> moved;
        for (const std::string& ext : order) {
            if (!c.fs.exists(temp + ext)) continue;
            if (!c.fs.rename(temp + ext, dest + ext)) {
                ConvWriteFailed(c, ("Unable to rename " + PathBaseName(temp) + ext + " to " + shown + ext).c_str());
                // Undoes the renames already made; the rest still bear the temporary name and go
                // with removeTemp. If ".NDT" fails, ".RDT" and ".RIX" are removed here.
                for (const std::string& done : moved) c.fs.remove(dest + done);
                break;
            }
            moved.push_back(ext);
        }
    }
    if (cancelled || !c.writeFailure.empty()) removeTemp();
    if (cancelled) {
        c.outcomes.push_back({ConvOutcome::kCancelled, name, "", converted, "", ""});
        return kConvStopBatch;
    }
    if (!c.writeFailure.empty()) {
        // Copied before the clearing, as both the message and the outcome need it, and cleared so
        // that it does not outlive this database.
        const std::string why = c.writeFailure;
        c.writeFailure.clear();
        ConvError(c, "%s not converted: %s", name.c_str(), why.c_str());
        c.outcomes.push_back({ConvOutcome::kFailed, name, "", 0, why, ""});
        return kConvGoOn;
    }
    c.outcomes.push_back({ConvOutcome::kConverted, name, shown, converted, "", ""});
    return kConvGoOn;
}

}  // namespace conv
