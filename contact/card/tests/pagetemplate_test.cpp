// Dialog template items read for tabbed pages, both template forms, and
// damaged templates reading as nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "contact/card/logic/pagetemplate.h"

namespace contact {
namespace {

// Writes templates the way the resource compiler lays them out.
class Bytes {
public:
    // Low byte first: 0x1234 is stored as 0x34, 0x12. The other writers build on this one, so the
    // byte order is settled here.
    void U16(uint16_t v) {
        b_.push_back(static_cast<uint8_t>(v));
        b_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    // Widens each character to 16 bits and ends with a zero word, so an empty text is a single
    // zero word. Reading through unsigned char keeps a byte such as 0xE9 at 0x00E9; as a signed
    // char it would become 0xFFE9.
    void Text(const std::string& s) {
        for (unsigned char c : s) U16(c);
        U16(0);
    }
    // The leading 0xFFFF tells a reader that a number follows in place of a text.
    void Ordinal(uint16_t v) {
        U16(0xFFFF);
        U16(v);
    }
    // Pads with zeros to the next multiple of four, counted from the start of the buffer. A size
    // of 46 grows to 48, and 48 stays as it is.
    void Align() {
        while (b_.size() % 4) b_.push_back(0);
    }
    const std::vector<uint8_t>& data() const { return b_; }

private:
    std::vector<uint8_t> b_;
};

// One dialog item, serving both as input for Template and as the values expected back from the
// reader.
struct Item {
    uint32_t style;
    uint16_t id;
    uint16_t atom;          // 0: class by name
    const char* className;  // with atom 0
    const char* text;       // nullptr: ordinal text 7
    uint16_t extra;         // creation bytes
};

// Between them the items cover a class by number and by name, real, empty and ordinal text, and
// creation bytes. The last has no creation bytes, so the template ends right on its final count
// word and a cut of even one byte damages it.
const Item kItems[] = {
    {0x50010003, 1201, 0x80, nullptr, "&Tool bar", 0},
    {0x50810080, 1242, 0x81, nullptr, "", 0},
    {0x50000080, 65535, 0x82, nullptr, "Network", 4},
    {0x50010000, 1600, 0, "TabbedDialog", nullptr, 0},
    {0x50210101, 77, 0x85, nullptr, "", 0},
};

// Writes the whole template in memory. A nonzero badAtom replaces the class of the one item with
// 0x85, the last, so a reader meets the bad class after four good items and must still give up the
// whole result.
std::vector<uint8_t> Template(bool extended, uint16_t badAtom = 0) {
    Bytes b;
    const uint32_t style = 0x40000000 | 0x40;  // WS_CHILD | DS_SETFONT
    // The extended form announces itself with 1 and 0xFFFF and puts the extended style before the
    // style; the plain form starts with the style, and the extended style follows.
    if (extended) {
        b.U16(1);
        b.U16(0xFFFF);
        b.U32(0);  // help id
        b.U32(0);  // extended style
        b.U32(style);
    } else {
        b.U32(style);
        b.U32(0);
    }
    b.U16(static_cast<uint16_t>(std::size(kItems)));
    for (int v : {0, 0, 240, 140}) b.U16(static_cast<uint16_t>(v));
    b.U16(0);           // no menu
    b.U16(0);           // default class
    b.Text("Caption");  // caption
    b.U16(8);
    // The extended form has four more bytes here, for weight, italic and character set. The font
    // block as a whole is present because the style carries DS_SETFONT.
    if (extended) b.U32(0);
    b.Text("MS Sans Serif");
    for (const Item& it : kItems) {
        // Each item starts on a four-byte boundary, while the texts before it can end on any even
        // offset.
        b.Align();
        if (extended) {
            b.U32(0);
            b.U32(0x200);
            b.U32(it.style);
        } else {
            b.U32(it.style);
            b.U32(0x200);
        }
        for (int v : {4, 6, 100, 10}) b.U16(static_cast<uint16_t>(v));
        // The id is 32 bits wide in the extended form and 16 in the plain one, yet 65535 must read
        // back as the same id from both.
        if (extended) b.U32(it.id);
        else b.U16(it.id);
        if (it.atom) b.Ordinal(badAtom && it.atom == 0x85 ? badAtom : it.atom);
        else b.Text(it.className);
        if (it.text) b.Text(it.text);
        else b.Ordinal(7);
        b.U16(it.extra);
        // An extra of 4 writes two filler words. A reader that failed to step over them would take
        // 0xABCD for the start of the next item.
        for (uint16_t i = 0; i < it.extra / 2; ++i) b.U16(0xABCD);
    }
    return b.data();
}

TEST(PageTemplate, ReadsBothForms) {
    // The numbered classes come back as lower-case names, 0x80 as "button" up to 0x85 as
    // "combobox"; a class given by name keeps its spelling.
    const char* const classes[] = {"button", "edit", "static", "TabbedDialog", "combobox"};
    for (bool extended : {false, true}) {
        const std::vector<uint8_t> bytes = Template(extended);
        auto t = ReadPageTemplate(bytes.data(), bytes.size());
        ASSERT_TRUE(t) << extended;
        EXPECT_EQ(t->extended, extended);
        EXPECT_EQ(t->style, 0x40000040u);
        ASSERT_EQ(t->controls.size(), std::size(kItems));
        for (size_t i = 0; i < std::size(kItems); ++i) {
            const PageControl& c = t->controls[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(c.style, kItems[i].style);
            EXPECT_EQ(c.exStyle, 0x200u);
            EXPECT_EQ(c.id, kItems[i].id);
            EXPECT_EQ(c.className, classes[i]);
            // Item 3 has an ordinal for its text, which reads as an empty string.
            EXPECT_EQ(c.text, kItems[i].text ? kItems[i].text : "");
            EXPECT_EQ(std::vector<int>({c.x, c.y, c.cx, c.cy}), std::vector<int>({4, 6, 100, 10}));
        }
    }
}

TEST(PageTemplate, DamagedTemplatesReadAsNothing) {
    for (bool extended : {false, true}) {
        const std::vector<uint8_t> bytes = Template(extended);
        // Every cut short of the last item's end (the last item may lack
        // only its own padding, which it has none of here).
        for (size_t n = 0; n < bytes.size(); ++n) {
            // The copy holds exactly n bytes, so a read past the end leaves the buffer instead of
            // quietly finding the rest of the good template.
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(ReadPageTemplate(cut.data(), cut.size())) << extended << " " << n;
        }
        // 0x7F and 0x86 lie just outside the known classes, 0x80 to 0x85.
        for (uint16_t atom : {0x7F, 0x86, 0x0001}) {
            const std::vector<uint8_t> bad = Template(extended, atom);
            EXPECT_FALSE(ReadPageTemplate(bad.data(), bad.size())) << extended << " " << atom;
        }
    }
    EXPECT_FALSE(ReadPageTemplate(nullptr, 0));
}

}  // namespace
}  // namespace contact
