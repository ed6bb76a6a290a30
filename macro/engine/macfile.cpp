// Macro file writer and reader (format at the top of macfile.h).
#include "macro/engine/macfile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

#include "common/signature.h"
#include "macro/engine/catalogue.h"
#include "macro/engine/code.h"
#include "macro/engine/env.h"
#include "macro/engine/osfile.h"
#include "platform/cvnfile_paths.h"

namespace {

// Turns a document into the bytes of a macro file and back, and carries those bytes to and from
// disk. MacFileEncode writes header, texts, counts, tables, line offsets and code in the order in
// which Decoder::run reads them. Modules, object types, system variables and variable types are
// stored by name or number rather than by catalogue number, so reading looks each one up again in
// the current catalogue. Decoding fills a separate document, whose contents replace the caller's
// only after all checks have passed.
constexpr size_t kMaxFileSize = MacroFileHeader::kSize + MacroInfoBlock::kSize + MacroDocCounts::Layout::kSize +
                                kMacMaxModuleRefs * MacroModuleRef::kSize + kMacMaxObjectRefs * MacroObjectRef::kSize +
                                kMacMaxSysVars * MacroSysVarRef::kSize + kMacMaxVariables * MacroVariableRec::kSize +
                                kMacMaxLabels * MacroLabelRec::kSize + kMacMaxLines * 4 + kMacMaxCode;

// The signature's text up to its NUL compared without regard to case.
int signature_is(const uint8_t* header, const char* text) {
    uint8_t want[MacroFileHeader::Signature::width];
    // The wanted text is laid out as a signature field and read back, so both sides of the
    // comparison are cut and padded alike.
    sig::write_signature(want, sizeof want, text);
    std::string got = codec::get_text<MacroFileHeader::Signature>(header);
    std::string expected = codec::get_text(want, 0, sizeof want);
    return got.size() == expected.size() && MacCompareNoCase(got.c_str(), expected.c_str()) == 0;
}

// A text of a field, cut to the field's size less one when it has no NUL.
template <class F>
std::string field_text(const uint8_t* p) {
    std::string s = codec::get_text<F>(p);
    // A field without a NUL comes back as `width` characters; dropping the last keeps the text to
    // a length that fits the field together with its NUL.
    if (s.size() == F::width) s.resize(F::width - 1);
    return s;
}

// Appends a zero-filled block and lets `fill` write into it. The pointer is good only during that
// call, since the next append may move the buffer. When `fill` fails the block stays in `out`, so
// callers give up the whole buffer.
bool put(std::vector<uint8_t>& out, size_t size, auto fill) {
    size_t at = out.size();
    out.resize(at + size, 0);
    return fill(out.data() + at);
}

template <class F>
bool put_field_text(uint8_t* p, const std::string& s) {
    return codec::put_text<F>(p, s);
}

// Bytes of the sections a file with these counts holds after its counts.
size_t sections_size(const MacroDocCounts& c) {
    // Both callers test counts_within_limits first, which keeps the sum small. Each line takes 4
    // bytes for its offset in addition to its share of the code bytes.
    return size_t{c.modules} * MacroModuleRef::kSize + size_t{c.objects} * MacroObjectRef::kSize +
           size_t{c.sysvars} * MacroSysVarRef::kSize + size_t{c.variables} * MacroVariableRec::kSize +
           size_t{c.labels} * MacroLabelRec::kSize + size_t{c.lines} * 4 + c.code_bytes;
}

// Applied when writing as well as when reading, so both directions refuse the same sizes.
bool counts_within_limits(const MacroDocCounts& c) {
    return c.modules <= kMacMaxModuleRefs && c.objects <= kMacMaxObjectRefs && c.sysvars <= kMacMaxSysVars &&
           c.variables <= kMacMaxVariables && c.labels <= kMacMaxLabels && c.lines <= kMacMaxLines &&
           c.code_bytes <= kMacMaxCode;
}

// Reads one file into a document that must start out empty, because the table readers append to
// it. After a failure the document is left partly filled and has to be thrown away, as
// MacFileDecode does.
class Decoder {
public:
    Decoder(MacroDocument& doc, const MacroCatalogue& cat) : doc_(doc), cat_(cat) {}

    bool run(const uint8_t* bytes, size_t size) {
        codec::Reader r(bytes, size);
        if (!r.need(MacroFileHeader::kSize) || !MacDocCheckHeader(r.here())) return false;
        const uint16_t version = static_cast<uint16_t>(codec::get<MacroFileHeader::Version>(r.here()));
        r.skip(MacroFileHeader::kSize);
        // The old version has a shorter block without a password, which then stays empty. The skip
        // below must use the same size, or the counts would be read from the wrong place.
        const size_t info = version == kMacOldVersion ? MacroInfoBlock::kOldSize : MacroInfoBlock::kSize;
        if (!r.need(info)) return false;
        doc_.description = field_text<MacroInfoBlock::Description>(r.here());
        doc_.help_line = field_text<MacroInfoBlock::HelpLine>(r.here());
        if (version != kMacOldVersion) doc_.password = field_text<MacroInfoBlock::Password>(r.here());
        r.skip(info);
        if (!r.need(MacroDocCounts::Layout::kSize)) return false;
        const MacroDocCounts c = MacroDocCounts::decode(r.here());
        r.skip(MacroDocCounts::Layout::kSize);
        // The counts come from the file and later set vector sizes, so they are held to the limits
        // before anything is allocated. Once the remaining bytes are known to cover all sections,
        // the table readers need no length checks of their own. Bytes after the last section are
        // accepted.
        if (!counts_within_limits(c) || r.remaining() < sections_size(c)) return false;
        // The calls follow the order of the sections and stop at the first failure. Code comes
        // last because its line check is given the document with the tables already loaded.
        return modules(r, c.modules) && objects(r, c.objects) && sysvars(r, c.sysvars) &&
               variables(r, c.variables) && labels(r, c.labels, c.lines) && code(r, c.lines, c.code_bytes);
    }

private:
    // Reads the id and count that start each table record. System variables need negative ids and
    // the other tables positive ones, so -3 passes only for a system variable; zero is refused
    // everywhere, as it means "no result variable" in an expression. Ids must differ within one
    // table, but two tables may use the same id.
    template <class Rec>
    static bool head(const uint8_t* p, bool negative, std::set<int16_t>& ids, int16_t* id, uint16_t* count) {
        *id = codec::get_i16(p, Rec::Id::offset);
        *count = static_cast<uint16_t>(codec::get<typename Rec::Count>(p));
        if (negative ? *id >= 0 : *id <= 0) return false;
        return ids.insert(*id).second;
    }

    // Shows the message and returns false, so that a caller can report and fail in one statement.
    // Names the catalogue does not know are reported this way; malformed records fail without a
    // message.
    bool missing(const std::string& text) {
        doc_.env->show(text);
        return false;
    }

    bool modules(codec::Reader& r, size_t n) {
        std::set<int16_t> ids;
        std::set<uint16_t> keys;
        for (size_t i = 0; i < n; ++i, r.skip(MacroModuleRef::kSize)) {
            MacModuleRef e;
            if (!head<MacroModuleRef>(r.here(), false, ids, &e.id, &e.count)) return false;
            std::string name = field_text<MacroModuleRef::Name>(r.here());
            // The number found here is the one the catalogue gives now, which need not be the one
            // it had when the file was written. Zero means there is no such module.
            e.module = cat_.module_by_service(name);
            if (e.module == 0) return missing("Missing macro module '" + name + "'");
            // Two records with different ids but the same module are refused, so a module has one
            // entry and one count.
            if (!keys.insert(e.module).second) return false;
            doc_.modules.push_back(e);
        }
        return true;
    }

    bool objects(codec::Reader& r, size_t n) {
        std::set<int16_t> ids;
        std::set<uint16_t> keys;
        for (size_t i = 0; i < n; ++i, r.skip(MacroObjectRef::kSize)) {
            MacObjectRef e;
            if (!head<MacroObjectRef>(r.here(), false, ids, &e.id, &e.count)) return false;
            std::string name = field_text<MacroObjectRef::Name>(r.here());
            e.object = cat_.object_by_name(name);
            if (e.object == 0) return missing("Missing macro object '" + name + "'");
            // As with modules, one object type may not appear under two ids.
            if (!keys.insert(e.object).second) return false;
            doc_.objects.push_back(e);
        }
        return true;
    }

    bool sysvars(codec::Reader& r, size_t n) {
        std::set<int16_t> ids;
        std::set<uint16_t> keys;
        for (size_t i = 0; i < n; ++i, r.skip(MacroSysVarRef::kSize)) {
            MacSysVarRef e;
            if (!head<MacroSysVarRef>(r.here(), true, ids, &e.id, &e.count)) return false;
            std::string module = field_text<MacroSysVarRef::Module>(r.here());
            uint32_t number = codec::get<MacroSysVarRef::Number>(r.here());
            uint16_t m = cat_.module_by_service(module);
            // The number counts within its module, so the module is found first; an unknown module
            // gives 0 and ends in the same message as an unknown number. The lookup uses the
            // catalogue, so the module need not be among the file's module references.
            e.sysvar = m ? cat_.variable_by_number(m, number) : 0;
            if (e.sysvar == 0)
                return missing("Missing macro system variable '" + module + "#" + std::to_string(number) + "'");
            if (!keys.insert(e.sysvar).second) return false;
            doc_.sysvars.push_back(e);
        }
        return true;
    }

    // Several variables may share a type, so only the ids have to differ. The file carries no
    // run-time values, and each variable starts with an empty one.
    bool variables(codec::Reader& r, size_t n) {
        std::set<int16_t> ids;
        for (size_t i = 0; i < n; ++i, r.skip(MacroVariableRec::kSize)) {
            MacVariable e;
            if (!head<MacroVariableRec>(r.here(), false, ids, &e.id, &e.count)) return false;
            e.name = field_text<MacroVariableRec::Name>(r.here());
            std::string type = field_text<MacroVariableRec::Type>(r.here());
            e.type = cat_.type_code(type);
            if (e.type == mtype::kNone) return missing("Missing macro object '" + type + "'");
            doc_.variables.push_back(std::move(e));
        }
        return true;
    }

    bool labels(codec::Reader& r, size_t n, size_t lines) {
        std::set<int16_t> ids;
        for (size_t i = 0; i < n; ++i, r.skip(MacroLabelRec::kSize)) {
            MacLabel e;
            if (!head<MacroLabelRec>(r.here(), false, ids, &e.id, &e.count)) return false;
            int32_t line = codec::get_i16(r.here(), MacroLabelRec::Line::offset);
            // A label may stand after the last line, so the line count itself is allowed. In a
            // macro of 10 lines a stored 12 becomes 10 and a stored -1 becomes 0. The line limit
            // of 16,383 keeps the result within 16 bits.
            e.line = static_cast<int16_t>(std::clamp<int32_t>(line, 0, static_cast<int32_t>(lines)));
            e.name = field_text<MacroLabelRec::Name>(r.here());
            doc_.labels.push_back(std::move(e));
        }
        return true;
    }

    bool code(codec::Reader& r, size_t lines, size_t bytes) {
        doc_.index.resize(lines);
        for (size_t i = 0; i < lines; ++i) doc_.index[i] = r.u32();
        doc_.code.resize(bytes);
        if (bytes) r.bytes(doc_.code.data(), bytes);
        // The layout has to be proved before the loop below, which uses the offsets to form
        // pointers into the code.
        if (!r.ok() || !MacDocCheckStore(doc_.index, doc_.code)) return false;
        for (size_t i = 0; i < lines; ++i) {
            const size_t at = doc_.index[i];
            // The check is given all bytes up to the end of the code, not just the line's own; the
            // line's extent follows from its length field.
            if (!MacCodeCheckLine(doc_, doc_.code.data() + at, doc_.code.size() - at)) return false;
        }
        return true;
    }

    MacroDocument& doc_;
    const MacroCatalogue& cat_;
};

}  // namespace

// A header that is not null must have MacroFileHeader::kSize readable bytes, which the callers
// here make sure of first. Both the current and the old version pass, so callers still have to
// look at the version to know the size of the info block.
int MacDocCheckHeader(const uint8_t* header) {
    if (header == nullptr || !signature_is(header, kMacSignature)) return 0;
    uint32_t v = codec::get<MacroFileHeader::Version>(header);
    return v == kMacVersion || v == kMacOldVersion;
}

// Goes by a different signature and ignores the version. It is not the test for kMacOldVersion,
// which MacDocCheckHeader accepts under the current signature.
int MacDocIsOldMacro(const uint8_t* header) { return header && signature_is(header, kMacOldSignature); }

int MacFileEncode(const MacroDocument& doc, std::vector<uint8_t>* out) {
    const MacroCatalogue* cat = doc.env ? doc.env->catalogue : nullptr;
    if (cat == nullptr || out == nullptr) return 0;
    const MacroDocCounts c = MacDocGetCounts(doc);
    // The reader makes the same two checks, so a document that fails them is not written at all.
    if (!counts_within_limits(c) || !MacDocCheckStore(doc.index, doc.code)) return 0;
    // Everything is gathered here and moved to *out at the end, so a failure leaves the caller's
    // bytes as they were.
    std::vector<uint8_t> b;
    try {
        b.reserve(MacroFileHeader::kSize + MacroInfoBlock::kSize + MacroDocCounts::Layout::kSize + sections_size(c));
        // The result is ignored because this fill cannot fail; the same holds for the counts and
        // the line offsets below.
        put(b, MacroFileHeader::kSize, [](uint8_t* p) {
            sig::write_plain_header(p, kMacSignature, kMacVersion);
            return true;
        });
        if (!put(b, MacroInfoBlock::kSize, [&](uint8_t* p) {
                return put_field_text<MacroInfoBlock::Description>(p, doc.description) &&
                       put_field_text<MacroInfoBlock::HelpLine>(p, doc.help_line) &&
                       put_field_text<MacroInfoBlock::Password>(p, doc.password);
            }))
            return 0;
        put(b, MacroDocCounts::Layout::kSize, [&](uint8_t* p) {
            c.encode(p);
            return true;
        });
        for (const MacModuleRef& e : doc.modules) {
            CatModule m;
            if (!put(b, MacroModuleRef::kSize, [&](uint8_t* p) {
                    codec::put_i16(p, MacroModuleRef::Id::offset, e.id);
                    codec::put<MacroModuleRef::Count>(p, e.count);
                    // A reference to a module the catalogue no longer has makes the whole encoding
                    // fail, since there would be no name to store.
                    return cat->module(e.module, &m) && put_field_text<MacroModuleRef::Name>(p, m.service);
                }))
                return 0;
        }
        for (const MacObjectRef& e : doc.objects) {
            CatObject o;
            if (!put(b, MacroObjectRef::kSize, [&](uint8_t* p) {
                    codec::put_i16(p, MacroObjectRef::Id::offset, e.id);
                    codec::put<MacroObjectRef::Count>(p, e.count);
                    return cat->object(e.object, &o) && put_field_text<MacroObjectRef::Name>(p, o.name);
                }))
                return 0;
        }
        for (const MacSysVarRef& e : doc.sysvars) {
            CatVariable v;
            CatModule m;
            if (!put(b, MacroSysVarRef::kSize, [&](uint8_t* p) {
                    codec::put_i16(p, MacroSysVarRef::Id::offset, e.id);
                    codec::put<MacroSysVarRef::Count>(p, e.count);
                    // Two lookups are needed: the variable gives its number and its module, and
                    // the module gives the service name by which the reader finds it again.
                    if (!cat->variable(e.sysvar, &v) || !cat->module(v.module, &m)) return false;
                    codec::put<MacroSysVarRef::Number>(p, v.number);
                    return put_field_text<MacroSysVarRef::Module>(p, m.service);
                }))
                return 0;
        }
        for (const MacVariable& e : doc.variables) {
            if (!put(b, MacroVariableRec::kSize, [&](uint8_t* p) {
                    codec::put_i16(p, MacroVariableRec::Id::offset, e.id);
                    codec::put<MacroVariableRec::Count>(p, e.count);
                    std::string type = cat->type_name(e.type);
                    // An empty type name means the catalogue cannot name the type; the reader
                    // could not resolve such a record, so none is written.
                    return !type.empty() && put_field_text<MacroVariableRec::Name>(p, e.name) &&
                           put_field_text<MacroVariableRec::Type>(p, type);
                }))
                return 0;
        }
        for (const MacLabel& e : doc.labels) {
            if (!put(b, MacroLabelRec::kSize, [&](uint8_t* p) {
                    codec::put_i16(p, MacroLabelRec::Id::offset, e.id);
                    codec::put<MacroLabelRec::Count>(p, e.count);
                    codec::put_i16(p, MacroLabelRec::Line::offset, e.line);
                    return put_field_text<MacroLabelRec::Name>(p, e.name);
                }))
                return 0;
        }
        // Offsets are stored as they are in memory, relative to the start of the code bytes and
        // not to the start of the file.
        put(b, doc.index.size() * 4, [&](uint8_t* p) {
            for (size_t i = 0; i < doc.index.size(); ++i) codec::put_u32(p, i * 4, doc.index[i]);
            return true;
        });
        b.insert(b.end(), doc.code.begin(), doc.code.end());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    *out = std::move(b);
    return 1;
}

int MacFileDecode(MacroDocument& doc, const uint8_t* bytes, size_t size) {
    if (doc.env == nullptr || doc.env->catalogue == nullptr || bytes == nullptr) return 0;
    try {
        // All reading goes into this separate document, so a bad file leaves the caller's document
        // untouched.
        MacroDocument read(*doc.env);
        Decoder d(read, *doc.env->catalogue);
        if (!d.run(bytes, size)) return 0;
        // Moving the vectors and strings does not allocate, so the takeover cannot stop half-way.
        // File name, current line, selection and branch stack are not replaced; a caller showing
        // the document has to bring them in line with the new contents.
        doc.modules = std::move(read.modules);
        doc.objects = std::move(read.objects);
        doc.labels = std::move(read.labels);
        doc.sysvars = std::move(read.sysvars);
        doc.variables = std::move(read.variables);
        doc.index = std::move(read.index);
        doc.code = std::move(read.code);
        doc.description = std::move(read.description);
        doc.help_line = std::move(read.help_line);
        doc.password = std::move(read.password);
        doc.modified = false;
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Reading, writing and the info query all pass names through here, so the same name leads to the
// same file in each.
std::string MacFileNameWithExt(const std::string& name) { return cvnfile::WithDefaultExtension(name, "MAC"); }

int MacDocWriteFile(MacroDocument& doc, const std::string& name) {
    std::vector<uint8_t> bytes;
    // Encoding is finished before the disk is touched, so a document that cannot be encoded leaves
    // an existing file alone.
    if (name.empty() || !MacFileEncode(doc, &bytes)) return 0;
    if (!MacReplaceFile(MacFileNameWithExt(name), bytes, kMacPiece)) return 0;
    // Cleared only once the file has been replaced; after a failure the document still counts as
    // changed. The document's file_name is left to the caller.
    doc.modified = false;
    return 1;
}

int MacDocReadFile(MacroDocument& doc, const std::string& name) {
    std::vector<uint8_t> bytes;
    // The cap is the size of a file whose tables, lines and code are all at their limits, so a
    // file within those limits fits.
    if (name.empty() || !MacReadFile(MacFileNameWithExt(name), kMaxFileSize, &bytes)) return 0;
    return MacFileDecode(doc, bytes.data(), bytes.size());
}

// Looks at the header and the info block only. Success therefore does not promise that
// MacDocReadFile will accept the file, whose counts, tables and code are not examined here.
int MacFileReadInfo(const std::string& name, MacroFileInfo* out) {
    std::vector<uint8_t> bytes;
    if (!MacReadFile(MacFileNameWithExt(name), MacroFileHeader::kSize + MacroInfoBlock::kSize, &bytes)) return 0;
    if (bytes.size() < MacroFileHeader::kSize || !MacDocCheckHeader(bytes.data())) return 0;
    MacroFileInfo info;
    info.version = static_cast<uint16_t>(codec::get<MacroFileHeader::Version>(bytes.data()));
    const size_t size = info.version == kMacOldVersion ? MacroInfoBlock::kOldSize : MacroInfoBlock::kSize;
    // The old block is shorter, so the length can be judged only after the version is known; an
    // old file may end sooner than the size asked for above.
    if (bytes.size() < MacroFileHeader::kSize + size) return 0;
    const uint8_t* p = bytes.data() + MacroFileHeader::kSize;
    info.description = field_text<MacroInfoBlock::Description>(p);
    info.help_line = field_text<MacroInfoBlock::HelpLine>(p);
    if (info.version != kMacOldVersion) info.password = field_text<MacroInfoBlock::Password>(p);
    // With a null `out` the call simply tells whether the file starts like a macro file.
    if (out) *out = std::move(info);
    return 1;
}
