/*
 * Converts mail headers, bodies and addresses between C++ values and two flat one-block forms: a
 * packed one that links its pieces by offsets, and a struct one that links them by pointers into
 * the same block. Both forms use the same fixed sizes and the same order of pieces, so one size
 * calculation serves both writers. Readers first collect the fixed fields, with pointers turned
 * into offsets, and then share the walk over the variable part, which checks each piece against
 * the record's bounds. Header and body can also be joined into one checksummed item, and a header
 * can be tested against a view filter.
 */
#include "platform/cvnmail/item.h"

#include <cctype>
#include <cstring>
#include <new>

#include "common/bytecodec.h"
#include "common/journal.h"

namespace mail {

namespace {

// Packed layouts (platform/cvnmail.h describes them byte by byte).
struct PH {  // header
    using Size = codec::Field<0, 4>;
    using Check = codec::Field<4, 4>;
    using Type = codec::Field<8, 2>;
    using Status = codec::Field<10, 2>;
    using Receipt = codec::Field<12, 2>;
    using Date = codec::Field<14, 4>;
    using Time = codec::Field<18, 2>;
    using Ident = codec::Field<20, MAIL_IDENTITY_SIZE>;
    using StoreFlags = codec::Field<36, 2>;
    using Sender = codec::Field<40, 4>;
    using Count = codec::Field<44, 2>;
    using First = codec::Field<46, 4>;
    using Subject = codec::Field<50, 4>;
    using Attach = codec::Field<54, 2>;
    using BodyKey = codec::Field<56, 4>;
    // Marks where the variable part begins, in both forms. The packed fields end at byte 60, but
    // WriteHeader places a MailItemHeader with its pointers in the same room.
    static constexpr size_t kSize = MAIL_HEADER_FIXED;
};
// Holds the body key at bytes 56 to 59, where folder.cpp patches it by a plain number.
static_assert(codec::end_of<PH::BodyKey> == 60 && PH::kSize >= 60);

struct PB {  // body
    using Size = codec::Field<0, 4>;
    using Check = codec::Field<4, 4>;
    using Ident = codec::Field<8, MAIL_IDENTITY_SIZE>;
    using BccCount = codec::Field<24, 2>;
    using Bcc = codec::Field<26, 4>;
    using CcCount = codec::Field<30, 2>;
    using Cc = codec::Field<32, 4>;
    using AttachCount = codec::Field<36, 2>;
    using Attach = codec::Field<38, 4>;
    using TextLength = codec::Field<42, 4>;
    using Text = codec::Field<46, 4>;
    static constexpr size_t kSize = MAIL_BODY_FIXED;
};
static_assert(codec::end_of<PB::Text> == 50 && PB::kSize >= 50);

// What Text leads to depends on Kind: for kind 0 the characters of a note, for other kinds a phone
// message record.
struct PT {  // text part
    using Kind = codec::Field<0, 2>;
    using Text = codec::Field<10, 4>;
    static constexpr size_t kSize = MAIL_TEXTPART_FIXED;
};
// Flags holds four 2-byte values in the order please call, returned, urgent, will call, at bytes
// 12, 14, 16 and 18.
struct PP {  // phone message
    using Caller = codec::Field<0, 4>;
    using Company = codec::Field<4, 4>;
    using Number = codec::Field<8, 4>;
    using Flags = codec::Field<12, 8>;
    using Text = codec::Field<20, 4>;
    static constexpr size_t kSize = MAIL_PHONE_FIXED;
};
struct PAt {  // attachment
    using Kind = codec::Field<0, 2>;
    using Flags = codec::Field<2, 2>;
    using Position = codec::Field<4, 4>;
    using DataSize = codec::Field<8, 4>;
    using Data = codec::Field<12, 4>;
    using FileName = codec::Field<16, 4>;
    using Description = codec::Field<20, 4>;
    static constexpr size_t kSize = MAIL_ATTACHMENT_FIXED;
};
// Name and Addr count from the start of the entry, not of the record, so a packed entry means the
// same wherever it lies and can stand alone in PackAddress.
struct PA {  // address entry
    using Kind = codec::Field<0, 2>;
    using Flags = codec::Field<2, 2>;
    using Size = codec::Field<4, 4>;
    using User = codec::Field<8, 4>;
    using Name = codec::Field<12, 4>;
    using Addr = codec::Field<16, 4>;
    static constexpr size_t kSize = MAIL_ADDRESS_FIXED;
};
static_assert(codec::end_of<PAt::Description> <= PAt::kSize && codec::end_of<PA::Addr> <= PA::kSize);

constexpr uint32_t kItemMagic = 0x31494D43;  // "CMI1"
// 16 MiB. The header and body readers refuse a record that claims more.
constexpr uint32_t kMaxRecord = 16u << 20;

// Rounds up to a multiple of 8: 41 becomes 48, and 48 stays 48.
uint32_t Align8(uint32_t v) { return (v + 7u) & ~7u; }
// Counts the closing NUL, so an empty text takes 1 byte and an absent one none. This keeps the two
// apart when they are read back.
uint32_t TextSize(const std::optional<std::string>& t) { return t ? static_cast<uint32_t>(t->size() + 1) : 0; }

// ---- canonical layout --------------------------------------------------

struct BodyLayout {
    // Offsets count from the start of the record, and 0 means the piece is absent. That is
    // unambiguous because the fixed part lies at 0.
    uint32_t bcc = 0, cc = 0, attach = 0, textPart = 0, phone = 0, size = 0;
    std::vector<uint32_t> attachData, attachName, attachDesc;
    uint32_t caller = 0, company = 0, number = 0, text = 0;
};

// Decides where each piece of a body goes, without writing anything. PackBody and WriteBody both
// follow the result, so a new piece has to be added here first. For a body with just the note
// "Hi", textPart is PB::kSize, text is textPart + PT::kSize, 3 bytes are used for the text, and
// the total is rounded up to 8.
BodyLayout LayBody(const Body& b) {
    BodyLayout l;
    uint32_t off = PB::kSize;
    if (!b.bcc.empty()) l.bcc = off;
    for (const Address& a : b.bcc) off += AddressSize(a);
    if (!b.cc.empty()) l.cc = off;
    for (const Address& a : b.cc) off += AddressSize(a);
    if (!b.attachments.empty()) {
        l.attach = off;
        // The attachment records stand together as one array; their data, names and descriptions
        // follow it, attachment by attachment.
        off += static_cast<uint32_t>(b.attachments.size() * PAt::kSize);
        for (const Attachment& a : b.attachments) {
            l.attachData.push_back(a.data.empty() ? 0 : off);
            off += static_cast<uint32_t>(a.data.size());
            l.attachName.push_back(a.fileName ? off : 0);
            off += TextSize(a.fileName);
            l.attachDesc.push_back(a.description ? off : 0);
            off += TextSize(a.description);
        }
        // Data and texts may have any length, so the offset is rounded up again here: the text
        // part that follows must start on a multiple of 8, or Span::fits refuses it on reading.
        off = Align8(off);
    }
    if (b.hasText) {
        l.textPart = off;
        off += PT::kSize;
        if (b.textKind == 0) {
            l.text = b.note ? off : 0;
            off += TextSize(b.note);
        } else {
            // The phone record directly follows the text part. It is written for every kind other
            // than 0, even when all its texts are absent.
            l.phone = off;
            off += PP::kSize;
            const Phone& p = b.phone;
            l.caller = p.caller ? off : 0;
            off += TextSize(p.caller);
            l.company = p.company ? off : 0;
            off += TextSize(p.company);
            l.number = p.number ? off : 0;
            off += TextSize(p.number);
            l.text = p.text ? off : 0;
            off += TextSize(p.text);
        }
    }
    l.size = Align8(off);
    return l;
}

// Length without the NUL. The readers in this file do not use the stored value; they find the end
// of the text by its NUL.
uint32_t TextLengthOf(const Body& b) {
    const auto& t = b.textKind == 0 ? b.note : b.phone.text;
    return t ? static_cast<uint32_t>(t->size()) : 0;
}

// ---- reading: a record of `size` bytes at `base` ----------------------

class Span {
public:
    // fixed is the lowest offset a piece may have. Records pass the size of their fixed part,
    // while a lone address passes 0 because its entry starts at the very beginning.
    Span(const uint8_t* base, uint32_t size, uint32_t fixed) : base_(base), size_(size), fixed_(fixed) {}
    const uint8_t* base() const { return base_; }
    uint32_t size() const { return size_; }
    // A text at off: none for 0; refused outside the variable part or
    // without a NUL inside [lo, hi).
    bool text(uint32_t off, uint32_t lo, uint32_t hi, std::optional<std::string>* out) const {
        if (off == 0) {
            out->reset();
            return true;
        }
        if (off < lo || off >= hi) return false;
        // The search stops at hi, so an unterminated text cannot lead the read out of its entry or
        // record.
        const void* nul = std::memchr(base_ + off, 0, hi - off);
        if (nul == nullptr) return false;
        *out = std::string(reinterpret_cast<const char*>(base_ + off),
                           static_cast<const uint8_t*>(nul) - (base_ + off));
        return true;
    }
    bool text(uint32_t off, std::optional<std::string>* out) const { return text(off, fixed_, size_, out); }
    // A sub-record of n bytes at off, 8-aligned, inside the variable part.
    bool fits(uint32_t off, uint32_t n) const {
        // Compares n with the room that is left instead of adding off and n, which could wrap. In
        // a record of 200 bytes, 16 bytes at 192 are refused because only 8 remain.
        return off >= fixed_ && off % 8 == 0 && off <= size_ && n <= size_ - off;
    }

private:
    const uint8_t* base_;
    uint32_t size_, fixed_;
};

// Offsets of the struct form: a pointer becomes its distance from the
// record's start; null is 0; anything outside [1, size) is damage.
bool OffsetOf(const void* base, uint32_t size, const void* ptr, uint32_t* off) {
    if (ptr == nullptr) {
        *off = 0;
        return true;
    }
    uintptr_t b = reinterpret_cast<uintptr_t>(base), p = reinterpret_cast<uintptr_t>(ptr);
    // The order is tested before the subtraction, which would wrap for a pointer below the base. A
    // pointer to the base itself is refused too, since its offset 0 would read as null.
    if (p <= b || p - b >= size) return false;
    *off = static_cast<uint32_t>(p - b);
    return true;
}

// The two forms differ only in how the fixed parts are read; the walks
// over the variable parts are shared.
struct PackedForm {
    static bool entry(const Span& s, uint32_t off, Address* a, uint32_t* esize) {
        if (!s.fits(off, PA::kSize)) return false;
        const uint8_t* e = s.base() + off;
        *esize = codec::get<PA::Size>(e);
        // The stated size must cover the fixed part, so that a walk over the list moves forward;
        // it must be a multiple of 8, so that the next entry is aligned; and it must end inside
        // the record.
        if (*esize < PA::kSize || *esize % 8 != 0 || *esize > s.size() - off) return false;
        a->kind = static_cast<uint16_t>(codec::get<PA::Kind>(e));
        a->flags = static_cast<uint16_t>(codec::get<PA::Flags>(e));
        a->user = codec::get_i32(e, PA::User::offset);
        uint32_t n = codec::get<PA::Name>(e), d = codec::get<PA::Addr>(e);
        // An entry's texts must lie inside that entry: with off 96 and a size of 48, they may not
        // reach byte 144 or beyond.
        uint32_t lo = off + PA::kSize, hi = off + *esize;
        // Adds the entry's position to its relative offsets, but leaves 0 alone, as it means an
        // absent text.
        return s.text(n ? off + n : 0, lo, hi, &a->name) && s.text(d ? off + d : 0, lo, hi, &a->address);
    }
};

struct StructForm {
    static bool entry(const Span& s, uint32_t off, Address* a, uint32_t* esize) {
        if (!s.fits(off, PA::kSize)) return false;
        // The readers check that the base is 8-aligned and fits checks the same for off, so the
        // cast yields an aligned struct.
        const auto* e = reinterpret_cast<const MailAddress*>(s.base() + off);
        *esize = e->size;
        if (*esize < PA::kSize || *esize % 8 != 0 || *esize > s.size() - off) return false;
        a->kind = e->kind;
        a->flags = e->flags;
        a->user = e->user;
        uint32_t n = 0, d = 0;
        // Pointers are measured from the record's start, not the entry's, so unlike in the packed
        // form off is not added afterwards.
        if (!OffsetOf(s.base(), s.size(), e->name, &n) || !OffsetOf(s.base(), s.size(), e->address, &d)) return false;
        uint32_t lo = off + PA::kSize, hi = off + *esize;
        return s.text(n, lo, hi, &a->name) && s.text(d, lo, hi, &a->address);
    }
};

template <class Form>
bool Entries(const Span& s, uint32_t first, uint32_t count, std::vector<Address>* out) {
    // An empty list may still carry an offset, as long as it is aligned and lies within the
    // variable part or at its end.
    if (count == 0) return first == 0 || s.fits(first, 0);
    // Each entry takes at least PA::kSize bytes, so a larger count cannot be true and is refused
    // before the walk starts.
    if (count > s.size() / PA::kSize) return false;
    uint32_t off = first;
    for (uint32_t i = 0; i < count; ++i) {
        Address a;
        uint32_t esize = 0;
        if (!Form::entry(s, off, &a, &esize)) return false;
        out->push_back(std::move(a));
        // Entries follow each other without gaps, so each one's size leads to the next. If one is
        // refused, out keeps those already read, and the callers drop the whole result.
        off += esize;
    }
    return true;
}

// Fixed fields of a header, whichever form they came from.
struct HeaderFields {
    // h takes the plain values directly; the offsets beside it are still unchecked and are
    // resolved by FinishHeader.
    Header h;
    uint32_t sender = 0, first = 0, count = 0, subject = 0;
};
struct BodyFields {
    Body b;
    uint32_t bcc = 0, bccCount = 0, cc = 0, ccCount = 0, attach = 0, attachCount = 0, textPart = 0;
};

// Resolves the sender, the recipients and the subject, and gives no value if one of them is
// damaged. The sender is read as a single entry, so its size leads nowhere; an offset of 0 means
// there is none.
template <class Form>
std::optional<Header> FinishHeader(const Span& s, HeaderFields f) {
    if (f.sender) {
        Address a;
        uint32_t esize = 0;
        if (!Form::entry(s, f.sender, &a, &esize)) return std::nullopt;
        f.h.sender = std::move(a);
    }
    if (!Entries<Form>(s, f.first, f.count, &f.h.to)) return std::nullopt;
    if (!s.text(f.subject, &f.h.subject)) return std::nullopt;
    return std::move(f.h);
}

// Text part and phone message of a body: read through `part(off)` which
// gives {kind, text offset} and `phone(off)` which gives the five offsets
// and four flags.
struct PartFields {
    uint16_t kind = 0;
    uint32_t text = 0;
};
struct PhoneFields {
    uint32_t caller = 0, company = 0, number = 0, text = 0;
    uint16_t flags[4] = {};
};
struct AttachFields {
    uint16_t kind = 0, flags = 0;
    uint32_t position = 0, dataSize = 0, data = 0, name = 0, desc = 0;
};

// Walks the variable part of a body for both forms. The three readers fetch only the fixed fields
// at an offset that has already passed fits; every offset they deliver is checked here. A single
// damaged piece rejects the whole body.
template <class Form, class PartReader, class PhoneReader, class AttachReader>
std::optional<Body> FinishBody(const Span& s, BodyFields f, PartReader part, PhoneReader phone,
                               AttachReader attach) {
    if (!Entries<Form>(s, f.bcc, f.bccCount, &f.b.bcc) || !Entries<Form>(s, f.cc, f.ccCount, &f.b.cc))
        return std::nullopt;
    if (f.attachCount > 0) {
        // The division comes first: it bounds the count, so the product in the second test cannot
        // overflow.
        if (f.attachCount > s.size() / PAt::kSize || !s.fits(f.attach, f.attachCount * PAt::kSize))
            return std::nullopt;
        for (uint32_t i = 0; i < f.attachCount; ++i) {
            AttachFields a;
            if (!attach(f.attach + i * PAt::kSize, &a)) return std::nullopt;
            Attachment out;
            out.kind = a.kind;
            out.flags = a.flags;
            out.position = a.position;
            if (a.dataSize > 0) {
                // Data needs no alignment, only room. In a record of 400 bytes, 30 bytes at 380
                // are refused because 20 remain.
                if (a.data < PB::kSize || a.data > s.size() || a.dataSize > s.size() - a.data) return std::nullopt;
                out.data.assign(s.base() + a.data, s.base() + a.data + a.dataSize);
            } else if (a.data != 0 && (a.data < PB::kSize || a.data >= s.size())) {
                // An attachment without data may still have an offset, but it must point into the
                // variable part.
                return std::nullopt;
            }
            if (!s.text(a.name, &out.fileName) || !s.text(a.desc, &out.description)) return std::nullopt;
            f.b.attachments.push_back(std::move(out));
        }
    } else if (f.attach != 0 && !s.fits(f.attach, 0)) {
        return std::nullopt;
    }
    // Whether there is a text part depends on its offset alone, so a part with an absent note
    // remains distinct from no part at all.
    f.b.hasText = f.textPart != 0;
    if (f.textPart) {
        if (!s.fits(f.textPart, PT::kSize)) return std::nullopt;
        PartFields p;
        if (!part(f.textPart, &p)) return std::nullopt;
        f.b.textKind = p.kind;
        // Kind 0 leads straight to the note. Other kinds lead to a phone record; if its offset is
        // 0, the phone message keeps its default values and the body is still accepted.
        if (p.kind == 0) {
            if (!s.text(p.text, &f.b.note)) return std::nullopt;
        } else if (p.text != 0) {
            if (!s.fits(p.text, PP::kSize)) return std::nullopt;
            PhoneFields ph;
            if (!phone(p.text, &ph)) return std::nullopt;
            Phone& o = f.b.phone;
            if (!s.text(ph.caller, &o.caller) || !s.text(ph.company, &o.company) ||
                !s.text(ph.number, &o.number) || !s.text(ph.text, &o.text))
                return std::nullopt;
            // The order of the four flags must match the arrays in PackBody and in the phone
            // readers.
            o.pleaseCall = ph.flags[0];
            o.returned = ph.flags[1];
            o.urgent = ph.flags[2];
            o.willCall = ph.flags[3];
        }
    }
    return std::move(f.b);
}

// ---- writing ----------------------------------------------------------

void PutText(uint8_t* base, uint32_t off, const std::optional<std::string>& t) {
    // Copies the closing NUL as well. A NUL inside the string would end the text early when it is
    // read back.
    if (t && off) std::memcpy(base + off, t->c_str(), t->size() + 1);
}

// Writes one entry with its texts behind the fixed part. For the name "Ann" and the address "a@b",
// the name lies at PA::kSize and the address 4 bytes later. The bytes up to the rounded size are
// not written, so the caller must supply a zeroed buffer.
void PackEntry(uint8_t* base, uint32_t off, const Address& a) {
    uint8_t* e = base + off;
    uint32_t size = AddressSize(a);
    codec::put<PA::Kind>(e, a.kind);
    codec::put<PA::Flags>(e, a.flags);
    codec::put<PA::Size>(e, size);
    codec::put_i32(e, PA::User::offset, a.user);
    uint32_t n = a.name ? PA::kSize : 0;
    uint32_t d = a.address ? PA::kSize + TextSize(a.name) : 0;
    codec::put<PA::Name>(e, n);
    codec::put<PA::Addr>(e, d);
    PutText(e, n, a.name);
    PutText(e, d, a.address);
}

// Returns the offset just past the last entry, where PackHeader puts the subject.
uint32_t PackEntries(uint8_t* base, uint32_t off, const std::vector<Address>& list) {
    for (const Address& a : list) {
        PackEntry(base, off, a);
        off += AddressSize(a);
    }
    return off;
}

// The struct twin of PackEntry, with the same size and the same places for the texts. The pointers
// are absolute addresses inside the block, so a plain copy of the block to another address would
// still point into the old one.
void StructEntry(uint8_t* base, uint32_t off, const Address& a) {
    auto* e = new (base + off) MailAddress{};
    e->kind = a.kind;
    e->flags = a.flags;
    e->size = AddressSize(a);
    e->user = a.user;
    uint8_t* p = base + off + PA::kSize;
    if (a.name) {
        std::memcpy(p, a.name->c_str(), a.name->size() + 1);
        e->name = reinterpret_cast<char*>(p);
        p += a.name->size() + 1;
    }
    if (a.address) {
        std::memcpy(p, a.address->c_str(), a.address->size() + 1);
        e->address = reinterpret_cast<char*>(p);
    }
}

// Returns the first entry, or null for an empty list, ready to be stored in the struct. The end of
// the list is not reported, so WriteHeader adds up the sizes itself.
MailAddress* StructEntries(uint8_t* base, uint32_t off, const std::vector<Address>& list) {
    if (list.empty()) return nullptr;
    auto* first = reinterpret_cast<MailAddress*>(base + off);
    for (const Address& a : list) {
        StructEntry(base, off, a);
        off += AddressSize(a);
    }
    return first;
}

// Stores the text and returns its address; an absent text becomes a null pointer instead of an
// empty string.
char* StructText(uint8_t* base, uint32_t off, const std::optional<std::string>& t) {
    if (!t || !off) return nullptr;
    PutText(base, off, t);
    return reinterpret_cast<char*>(base + off);
}

bool Aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 8 == 0; }

}  // namespace

// Both forms and the layout functions rely on this one size. It is rounded up to 8 so that entries
// can follow each other directly and each starts aligned.
uint32_t AddressSize(const Address& a) { return Align8(PA::kSize + TextSize(a.name) + TextSize(a.address)); }

// Must add the pieces in the order in which PackHeader and WriteHeader place them: sender,
// recipients, subject. The subject comes last because it can have any length and nothing has to be
// aligned after it.
uint32_t HeaderSize(const Header& h) {
    uint32_t off = PH::kSize;
    if (h.sender) off += AddressSize(*h.sender);
    for (const Address& a : h.to) off += AddressSize(a);
    return Align8(off + TextSize(h.subject));
}

uint32_t BodySize(const Body& b) { return LayBody(b).size; }

std::vector<uint8_t> PackAddress(const Address& a) {
    std::vector<uint8_t> out(AddressSize(a), 0);
    PackEntry(out.data(), 0, a);
    return out;
}

// A size below the fixed part is refused by fits inside entry. Bytes in p after the entry's stated
// size are ignored.
std::optional<Address> UnpackAddress(const uint8_t* p, size_t n) {
    if (n < PA::kSize) return std::nullopt;
    uint32_t size = codec::get<PA::Size>(p);
    if (size > n) return std::nullopt;
    Span s(p, size, 0);
    Address a;
    uint32_t esize = 0;
    if (!PackedForm::entry(s, 0, &a, &esize)) return std::nullopt;
    return a;
}

std::vector<uint8_t> PackHeader(const Header& h) {
    // Starts out zeroed, so absent offsets are already 0 and the padding has a fixed value, which
    // the checksum needs to be repeatable.
    std::vector<uint8_t> out(HeaderSize(h), 0);
    uint8_t* p = out.data();
    codec::put<PH::Size>(p, static_cast<uint32_t>(out.size()));
    // Stored as given; the check is not computed here. Folder::write_item does that with
    // RecordChecksum once the record is final.
    codec::put<PH::Check>(p, h.check);
    codec::put<PH::Type>(p, h.type);
    codec::put<PH::Status>(p, h.status);
    codec::put<PH::Receipt>(p, h.receipt);
    codec::put_i32(p, PH::Date::offset, h.date);
    codec::put_i16(p, PH::Time::offset, h.time);
    std::memcpy(p + PH::Ident::offset, h.identity.data(), MAIL_IDENTITY_SIZE);
    codec::put<PH::StoreFlags>(p, h.storeFlags);
    codec::put<PH::Attach>(p, h.attachmentCount);
    codec::put<PH::BodyKey>(p, h.bodyKey);
    uint32_t off = PH::kSize;
    if (h.sender) {
        codec::put<PH::Sender>(p, off);
        PackEntry(p, off, *h.sender);
        off += AddressSize(*h.sender);
    }
    codec::put<PH::Count>(p, static_cast<uint32_t>(h.to.size()));
    if (!h.to.empty()) codec::put<PH::First>(p, off);
    off = PackEntries(p, off, h.to);
    if (h.subject) {
        codec::put<PH::Subject>(p, off);
        PutText(p, off, h.subject);
    }
    return out;
}

std::optional<Header> UnpackHeader(const uint8_t* p, size_t n) {
    if (n < PH::kSize) return std::nullopt;
    uint32_t size = codec::get<PH::Size>(p);
    // The record may be shorter than the buffer, and a caller that needs an exact fit compares the
    // sizes itself, as Folder::add does. The check field is only read, not compared.
    if (size < PH::kSize || size > n || size > kMaxRecord) return std::nullopt;
    HeaderFields f;
    f.h.check = codec::get<PH::Check>(p);
    f.h.type = static_cast<uint16_t>(codec::get<PH::Type>(p));
    f.h.status = static_cast<uint16_t>(codec::get<PH::Status>(p));
    f.h.receipt = static_cast<uint16_t>(codec::get<PH::Receipt>(p));
    f.h.date = codec::get_i32(p, PH::Date::offset);
    f.h.time = codec::get_i16(p, PH::Time::offset);
    std::memcpy(f.h.identity.data(), p + PH::Ident::offset, MAIL_IDENTITY_SIZE);
    f.h.storeFlags = static_cast<uint16_t>(codec::get<PH::StoreFlags>(p));
    f.h.attachmentCount = static_cast<uint16_t>(codec::get<PH::Attach>(p));
    f.h.bodyKey = codec::get<PH::BodyKey>(p);
    f.sender = codec::get<PH::Sender>(p);
    f.count = codec::get<PH::Count>(p);
    f.first = codec::get<PH::First>(p);
    f.subject = codec::get<PH::Subject>(p);
    // The bounds are the record's stated size, not n, so no offset can reach into bytes behind the
    // record.
    return FinishHeader<PackedForm>(Span(p, size, PH::kSize), std::move(f));
}

// Writes the packed form at the places LayBody chose. Pieces that are absent have offset 0 there,
// and these zeros go into the record as they are.
std::vector<uint8_t> PackBody(const Body& b) {
    BodyLayout l = LayBody(b);
    std::vector<uint8_t> out(l.size, 0);
    uint8_t* p = out.data();
    codec::put<PB::Size>(p, l.size);
    codec::put<PB::Check>(p, b.check);
    std::memcpy(p + PB::Ident::offset, b.identity.data(), MAIL_IDENTITY_SIZE);
    codec::put<PB::BccCount>(p, static_cast<uint32_t>(b.bcc.size()));
    codec::put<PB::Bcc>(p, l.bcc);
    if (l.bcc) PackEntries(p, l.bcc, b.bcc);
    codec::put<PB::CcCount>(p, static_cast<uint32_t>(b.cc.size()));
    codec::put<PB::Cc>(p, l.cc);
    if (l.cc) PackEntries(p, l.cc, b.cc);
    codec::put<PB::AttachCount>(p, static_cast<uint32_t>(b.attachments.size()));
    codec::put<PB::Attach>(p, l.attach);
    for (size_t i = 0; i < b.attachments.size(); ++i) {
        const Attachment& a = b.attachments[i];
        // The records form an array from l.attach on: the third one starts at l.attach + 2 *
        // PAt::kSize.
        uint8_t* e = p + l.attach + i * PAt::kSize;
        codec::put<PAt::Kind>(e, a.kind);
        codec::put<PAt::Flags>(e, a.flags);
        codec::put<PAt::Position>(e, a.position);
        codec::put<PAt::DataSize>(e, static_cast<uint32_t>(a.data.size()));
        codec::put<PAt::Data>(e, l.attachData[i]);
        codec::put<PAt::FileName>(e, l.attachName[i]);
        codec::put<PAt::Description>(e, l.attachDesc[i]);
        if (!a.data.empty()) std::memcpy(p + l.attachData[i], a.data.data(), a.data.size());
        PutText(p, l.attachName[i], a.fileName);
        PutText(p, l.attachDesc[i], a.description);
    }
    codec::put<PB::TextLength>(p, TextLengthOf(b));
    codec::put<PB::Text>(p, l.textPart);
    if (l.textPart) {
        uint8_t* t = p + l.textPart;
        codec::put<PT::Kind>(t, b.textKind);
        if (b.textKind == 0) {
            codec::put<PT::Text>(t, l.text);
            PutText(p, l.text, b.note);
        } else {
            codec::put<PT::Text>(t, l.phone);
            uint8_t* ph = p + l.phone;
            codec::put<PP::Caller>(ph, l.caller);
            codec::put<PP::Company>(ph, l.company);
            codec::put<PP::Number>(ph, l.number);
            codec::put<PP::Text>(ph, l.text);
            const uint16_t flags[4] = {b.phone.pleaseCall, b.phone.returned, b.phone.urgent, b.phone.willCall};
            // Places the four values at bytes 12, 14, 16 and 18 of the phone record.
            for (int i = 0; i < 4; ++i) codec::put_u16(ph, PP::Flags::offset + 2 * i, flags[i]);
            PutText(p, l.caller, b.phone.caller);
            PutText(p, l.company, b.phone.company);
            PutText(p, l.number, b.phone.number);
            PutText(p, l.text, b.phone.text);
        }
    }
    return out;
}

std::optional<Body> UnpackBody(const uint8_t* p, size_t n) {
    if (n < PB::kSize) return std::nullopt;
    uint32_t size = codec::get<PB::Size>(p);
    if (size < PB::kSize || size > n || size > kMaxRecord) return std::nullopt;
    BodyFields f;
    f.b.check = codec::get<PB::Check>(p);
    std::memcpy(f.b.identity.data(), p + PB::Ident::offset, MAIL_IDENTITY_SIZE);
    f.bccCount = codec::get<PB::BccCount>(p);
    f.bcc = codec::get<PB::Bcc>(p);
    f.ccCount = codec::get<PB::CcCount>(p);
    f.cc = codec::get<PB::Cc>(p);
    f.attachCount = codec::get<PB::AttachCount>(p);
    f.attach = codec::get<PB::Attach>(p);
    f.textPart = codec::get<PB::Text>(p);
    Span s(p, size, PB::kSize);
    // Reading packed fields cannot fail, so the three readers return true; the offsets they hand
    // out are judged in FinishBody. The struct form's readers can fail, because they must convert
    // pointers.
    auto part = [p](uint32_t off, PartFields* o) {
        o->kind = static_cast<uint16_t>(codec::get<PT::Kind>(p + off));
        o->text = codec::get<PT::Text>(p + off);
        return true;
    };
    auto phone = [p](uint32_t off, PhoneFields* o) {
        const uint8_t* e = p + off;
        o->caller = codec::get<PP::Caller>(e);
        o->company = codec::get<PP::Company>(e);
        o->number = codec::get<PP::Number>(e);
        o->text = codec::get<PP::Text>(e);
        for (int i = 0; i < 4; ++i) o->flags[i] = codec::get_u16(e, PP::Flags::offset + 2 * i);
        return true;
    };
    auto attach = [p](uint32_t off, AttachFields* o) {
        const uint8_t* e = p + off;
        o->kind = static_cast<uint16_t>(codec::get<PAt::Kind>(e));
        o->flags = static_cast<uint16_t>(codec::get<PAt::Flags>(e));
        o->position = codec::get<PAt::Position>(e);
        o->dataSize = codec::get<PAt::DataSize>(e);
        o->data = codec::get<PAt::Data>(e);
        o->name = codec::get<PAt::FileName>(e);
        o->desc = codec::get<PAt::Description>(e);
        return true;
    };
    return FinishBody<PackedForm>(s, std::move(f), part, phone, attach);
}

// Returns the bytes used, or 0 with nothing written when the buffer is null, not 8-aligned or too
// small. WriteHeader and WriteBody behave the same way.
uint32_t WriteAddress(const Address& a, void* out, size_t room) {
    uint32_t size = AddressSize(a);
    if (out == nullptr || !Aligned(out) || size > room) return 0;
    // Clears the padding between and after the texts, so nothing that was in the caller's buffer
    // before stays in the record.
    std::memset(out, 0, size);
    StructEntry(static_cast<uint8_t*>(out), 0, a);
    return size;
}

std::optional<Address> ReadAddress(const MailAddress* s, size_t capacity) {
    // The capacity test must come before s->size is read, since that field exists only if the
    // fixed part fits.
    if (s == nullptr || !Aligned(s) || capacity < PA::kSize || s->size > capacity) return std::nullopt;
    // With 0 as the lower bound, the entry at the very start of the block is accepted.
    Span span(reinterpret_cast<const uint8_t*>(s), s->size, 0);
    Address a;
    uint32_t esize = 0;
    if (!StructForm::entry(span, 0, &a, &esize)) return std::nullopt;
    return a;
}

uint32_t WriteHeader(const Header& h, void* out, size_t room) {
    uint32_t size = HeaderSize(h);
    if (out == nullptr || !Aligned(out) || size > room) return 0;
    auto* base = static_cast<uint8_t*>(out);
    std::memset(base, 0, size);
    // Constructs the struct at the start of the block; the entries begin at PH::kSize, as in the
    // packed form, so HeaderSize holds for both.
    auto* s = new (base) MailItemHeader{};
    s->size = size;
    s->check = h.check;
    s->type = h.type;
    s->status = h.status;
    s->receipt = h.receipt;
    s->date = h.date;
    s->time = h.time;
    std::memcpy(s->identity, h.identity.data(), MAIL_IDENTITY_SIZE);
    s->storeFlags = h.storeFlags;
    s->attachmentCount = h.attachmentCount;
    s->bodyKey = h.bodyKey;
    uint32_t off = PH::kSize;
    if (h.sender) {
        StructEntry(base, off, *h.sender);
        s->sender = reinterpret_cast<MailAddress*>(base + off);
        off += AddressSize(*h.sender);
    }
    s->recipientCount = static_cast<uint16_t>(h.to.size());
    s->recipients = StructEntries(base, off, h.to);
    // Steps over the recipients again to find the subject's place, because StructEntries returns
    // the first entry and not the end.
    for (const Address& a : h.to) off += AddressSize(a);
    s->subject = StructText(base, off, h.subject);
    return size;
}

std::optional<Header> ReadHeader(const MailItemHeader* s, size_t capacity) {
    if (s == nullptr || !Aligned(s) || capacity < PH::kSize) return std::nullopt;
    uint32_t size = s->size;
    // capacity is what the caller vouches for and size what the record claims; the smaller one
    // counts from here on, so each pointer must lead into the claimed size.
    if (size < PH::kSize || size > capacity || size > kMaxRecord) return std::nullopt;
    HeaderFields f;
    f.h.check = s->check;
    f.h.type = s->type;
    f.h.status = s->status;
    f.h.receipt = s->receipt;
    f.h.date = s->date;
    f.h.time = s->time;
    std::memcpy(f.h.identity.data(), s->identity, MAIL_IDENTITY_SIZE);
    f.h.storeFlags = s->storeFlags;
    f.h.attachmentCount = s->attachmentCount;
    f.h.bodyKey = s->bodyKey;
    f.count = s->recipientCount;
    // Each pointer is measured against this block, so a header whose pieces lie in separate
    // allocations is refused instead of being followed.
    if (!OffsetOf(s, size, s->sender, &f.sender) || !OffsetOf(s, size, s->recipients, &f.first) ||
        !OffsetOf(s, size, s->subject, &f.subject))
        return std::nullopt;
    return FinishHeader<StructForm>(Span(reinterpret_cast<const uint8_t*>(s), size, PH::kSize), std::move(f));
}

// Writes the struct form into the caller's buffer using the same LayBody plan as PackBody, so
// BodySize tells the room needed for either form.
uint32_t WriteBody(const Body& b, void* out, size_t room) {
    BodyLayout l = LayBody(b);
    if (out == nullptr || !Aligned(out) || l.size > room) return 0;
    auto* base = static_cast<uint8_t*>(out);
    std::memset(base, 0, l.size);
    auto* s = new (base) MailItemBody{};
    s->size = l.size;
    s->check = b.check;
    std::memcpy(s->identity, b.identity.data(), MAIL_IDENTITY_SIZE);
    s->bccCount = static_cast<uint16_t>(b.bcc.size());
    // For an empty list l.bcc is 0, but StructEntries returns null before using it, so the fixed
    // part is not overwritten.
    s->bcc = StructEntries(base, l.bcc, b.bcc);
    s->ccCount = static_cast<uint16_t>(b.cc.size());
    s->cc = StructEntries(base, l.cc, b.cc);
    s->attachmentCount = static_cast<uint16_t>(b.attachments.size());
    if (!b.attachments.empty()) {
        s->attachments = reinterpret_cast<MailAttachment*>(base + l.attach);
        for (size_t i = 0; i < b.attachments.size(); ++i) {
            const Attachment& a = b.attachments[i];
            auto* e = new (base + l.attach + i * PAt::kSize) MailAttachment{};
            e->kind = a.kind;
            e->flags = a.flags;
            e->position = a.position;
            e->dataSize = static_cast<uint32_t>(a.data.size());
            if (!a.data.empty()) {
                std::memcpy(base + l.attachData[i], a.data.data(), a.data.size());
                // Set only when there is data; otherwise the pointer stays null from the
                // construction above.
                e->data = base + l.attachData[i];
            }
            e->fileName = StructText(base, l.attachName[i], a.fileName);
            e->description = StructText(base, l.attachDesc[i], a.description);
        }
    }
    s->textLength = TextLengthOf(b);
    if (l.textPart) {
        auto* t = new (base + l.textPart) MailTextPart{};
        // t->text leads to the note's characters for kind 0 and to the MailPhoneMessage for other
        // kinds, so whoever reads it must look at kind first.
        s->text = t;
        t->kind = b.textKind;
        if (b.textKind == 0) {
            t->text = StructText(base, l.text, b.note);
        } else {
            auto* ph = new (base + l.phone) MailPhoneMessage{};
            t->text = ph;
            ph->caller = StructText(base, l.caller, b.phone.caller);
            ph->company = StructText(base, l.company, b.phone.company);
            ph->phone = StructText(base, l.number, b.phone.number);
            ph->text = StructText(base, l.text, b.phone.text);
            ph->pleaseCall = b.phone.pleaseCall;
            ph->returned = b.phone.returned;
            ph->urgent = b.phone.urgent;
            ph->willCall = b.phone.willCall;
        }
    }
    return l.size;
}

// Accepts a block like the one WriteBody makes: 8-aligned, with all pieces inside s->size. The
// result owns copies of all texts and data, so the block may be released afterwards.
std::optional<Body> ReadBody(const MailItemBody* s, size_t capacity) {
    if (s == nullptr || !Aligned(s) || capacity < PB::kSize) return std::nullopt;
    uint32_t size = s->size;
    if (size < PB::kSize || size > capacity || size > kMaxRecord) return std::nullopt;
    BodyFields f;
    f.b.check = s->check;
    std::memcpy(f.b.identity.data(), s->identity, MAIL_IDENTITY_SIZE);
    f.bccCount = s->bccCount;
    f.ccCount = s->ccCount;
    f.attachCount = s->attachmentCount;
    if (!OffsetOf(s, size, s->bcc, &f.bcc) || !OffsetOf(s, size, s->cc, &f.cc) ||
        !OffsetOf(s, size, s->attachments, &f.attach) || !OffsetOf(s, size, s->text, &f.textPart))
        return std::nullopt;
    const auto* base = reinterpret_cast<const uint8_t*>(s);
    // Called by FinishBody after fits has accepted off, so the struct lies wholly inside the
    // block. False means that its pointer leads out of it.
    auto part = [base, size](uint32_t off, PartFields* o) {
        const auto* t = reinterpret_cast<const MailTextPart*>(base + off);
        o->kind = t->kind;
        return OffsetOf(base, size, t->text, &o->text);
    };
    auto phone = [base, size](uint32_t off, PhoneFields* o) {
        const auto* e = reinterpret_cast<const MailPhoneMessage*>(base + off);
        o->flags[0] = e->pleaseCall;
        o->flags[1] = e->returned;
        o->flags[2] = e->urgent;
        o->flags[3] = e->willCall;
        return OffsetOf(base, size, e->caller, &o->caller) && OffsetOf(base, size, e->company, &o->company) &&
               OffsetOf(base, size, e->phone, &o->number) && OffsetOf(base, size, e->text, &o->text);
    };
    auto attach = [base, size](uint32_t off, AttachFields* o) {
        const auto* e = reinterpret_cast<const MailAttachment*>(base + off);
        o->kind = e->kind;
        o->flags = e->flags;
        o->position = e->position;
        o->dataSize = e->dataSize;
        return OffsetOf(base, size, e->data, &o->data) && OffsetOf(base, size, e->fileName, &o->name) &&
               OffsetOf(base, size, e->description, &o->desc);
    };
    return FinishBody<StructForm>(Span(base, size, PB::kSize), std::move(f), part, phone, attach);
}

// Covers bytes 0 to 3 and then 8 to the end, leaving out bytes 4 to 7 where the result itself is
// stored. For a record of 100 bytes these are 4 and then 92 bytes. The result is 0 when the stated
// size is below 8 or larger than n.
uint32_t RecordChecksum(const uint8_t* p, size_t n) {
    if (n < 8) return 0;
    uint32_t size = codec::get_u32(p, 0);
    if (size < 8 || size > n) return 0;
    return journal::Crc32(p + 8, size - 8, journal::Crc32(p, 4));
}

// The head holds the mark, the header's size, the body's size and the checksum at bytes 0, 4, 8
// and 12; the two packed records follow without a gap.
std::vector<uint8_t> PackItem(const Header& h, const Body& b) {
    std::vector<uint8_t> ph = PackHeader(h), pb = PackBody(b);
    std::vector<uint8_t> out(kPackedItemHead + ph.size() + pb.size());
    codec::put_u32(out.data(), 0, kItemMagic);
    codec::put_u32(out.data(), 4, static_cast<uint32_t>(ph.size()));
    codec::put_u32(out.data(), 8, static_cast<uint32_t>(pb.size()));
    std::memcpy(out.data() + kPackedItemHead, ph.data(), ph.size());
    std::memcpy(out.data() + kPackedItemHead + ph.size(), pb.data(), pb.size());
    // Computed last, over the records as they lie in the block. The head is not covered.
    codec::put_u32(out.data(), 12, journal::Crc32(out.data() + kPackedItemHead, out.size() - kPackedItemHead));
    return out;
}

// Fills h and b only after all checks have passed, so on false the caller's values are unchanged.
bool UnpackItem(const uint8_t* p, size_t n, Header* h, Body* b) {
    if (p == nullptr || n < kPackedItemHead || codec::get_u32(p, 0) != kItemMagic) return false;
    uint32_t hs = codec::get_u32(p, 4), bs = codec::get_u32(p, 8);
    // Each size is compared with what is left, so the sum cannot wrap. With 200 bytes behind the
    // head and a header of 128, the body may have at most 72.
    if (hs > n - kPackedItemHead || bs > n - kPackedItemHead - hs) return false;
    if (journal::Crc32(p + kPackedItemHead, hs + bs) != codec::get_u32(p, 12)) return false;
    auto hv = UnpackHeader(p + kPackedItemHead, hs);
    auto bv = UnpackBody(p + kPackedItemHead + hs, bs);
    // The unpackers tolerate trailing bytes, so each record's own size must also equal the one in
    // the head.
    if (!hv || !bv || codec::get_u32(p + kPackedItemHead, 0) != hs || codec::get_u32(p + kPackedItemHead + hs, 0) != bs)
        return false;
    *h = std::move(*hv);
    *b = std::move(*bv);
    return true;
}

// The packed filter has the kind at byte 0, the two dates at 2 and 6, and a text field of 128
// bytes at 10.
ViewFilter ReadFilter(const uint8_t* p) {
    ViewFilter f;
    f.kind = codec::get_u16(p, 0);
    f.start = codec::get_i32(p, 2);
    f.end = codec::get_i32(p, 6);
    f.text = codec::get_text(p, 10, 128);
    return f;
}

void WriteFilter(const ViewFilter& f, uint8_t* p) {
    std::memset(p, 0, MAIL_FILTER_SIZE);
    codec::put_u16(p, 0, f.kind);
    codec::put_i32(p, 2, f.start);
    codec::put_i32(p, 6, f.end);
    // Cut to 127 characters to leave room for a NUL in the 128-byte field: of a text of 200
    // characters, the first 127 are kept.
    codec::put_text(p, 10, 128, f.text.substr(0, 127));
}

// Tries each start at which the needle still fits. For "Re: Lunch" and "lun", the starts 0 to 6
// are possible and 4 matches. An empty needle is found in any text.
bool ContainsNoCase(std::string_view hay, std::string_view needle) {
    if (needle.empty()) return true;
    if (needle.size() > hay.size()) return false;
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
        size_t k = 0;
        // The casts matter, because tolower is undefined for negative values, which a plain char
        // above 127 may have.
        while (k < needle.size() &&
               std::tolower(static_cast<unsigned char>(hay[i + k])) == std::tolower(static_cast<unsigned char>(needle[k])))
            ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

// Kind 1 tests the sender, 2 the recipients, 3 the date and 4 the subject; other kinds let each
// header pass. A name or address matches when it contains the text in any letter case.
bool MatchFilter(const Header& h, const ViewFilter& f) {
    switch (f.kind) {
    case 1:
        // A header without a sender does not match, even when the filter text is empty.
        return h.sender && (ContainsNoCase(h.sender->shown(), f.text) ||
                            (h.sender->address && ContainsNoCase(*h.sender->address, f.text)));
    case 2:
        for (const Address& a : h.to)
            if (ContainsNoCase(a.shown(), f.text) || (a.address && ContainsNoCase(*a.address, f.text))) return true;
        return false;
    case 3: {
        // An end of 0 means a single day, and dates in the wrong order are swapped: 100 and 0 give
        // 100 to 100, 110 and 100 give 100 to 110. Both ends are included.
        int32_t end = f.end == 0 ? f.start : f.end;
        int32_t lo = std::min(f.start, end), hi = std::max(f.start, end);
        return h.date >= lo && h.date <= hi;
    }
    case 4:
        // A missing subject counts as empty, so it matches only an empty filter text.
        return ContainsNoCase(h.subject.value_or(std::string()), f.text);
    default:
        return true;
    }
}

}  // namespace mail
