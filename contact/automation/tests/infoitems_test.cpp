// CVNINFO item names and the address template over a fake record.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "contact/automation/logic/infoitems.h"

using namespace contact::automation;

TEST(InfoItems, NamesSuffixesAndRanges) {
    using I = InfoItem;
    using R = FieldRole;
    struct Case {
        const char* name;
        InfoItem item;
        bool all;
        std::optional<FieldRole> role;
        int index;
    } cases[] = {
        {"fieldinfo", I::kFieldInfo, true, {}, -1},
        {"fieldinfo5", I::kFieldInfo, false, {}, 4},
        {"fieldinfo1", I::kFieldInfo, false, {}, 0},
        {"fieldinfo76", I::kFieldInfo, false, {}, 75},
        {"fieldinfo0", I::kFieldInfo, false, {}, -1},
        {"fieldinfo77", I::kFieldInfo, false, {}, -1},
        {"fieldinfo5x", I::kFieldInfo, false, {}, 4},           // leading digits
        {"fieldinfo 5", I::kFieldInfo, false, {}, -1},          // no blanks skipped
        {"fieldinfo99999999999", I::kFieldInfo, false, {}, -1},
        {"FIELDINFONAME", I::kFieldInfo, false, R::kName, -1},
        {"fieldinfoCompany", I::kFieldInfo, false, R::kCompany, -1},
        {"fieldinfoappointment", I::kFieldInfo, false, R::kAppointment, -1},
        {"fieldinfoaddress1", I::kFieldInfo, false, {}, -1},    // neither a role nor a number
        {"fieldinfonames", I::kFieldInfo, false, {}, -1},       // roles match whole
        {"fieldname3", I::kFieldName, false, {}, 2},
        {"FieldTypePhone", I::kFieldType, false, R::kPhone, -1},
        {"fieldtype", I::kFieldType, true, {}, -1},
        {"cfieldinfo", I::kComposedInfo, true, {}, -1},
        {"cfieldinfo1", I::kComposedInfo, false, {}, 0},
        {"cfieldinfo22", I::kComposedInfo, false, {}, 21},
        {"cfieldinfo23", I::kComposedInfo, false, {}, -1},
        {"cfieldinfo0", I::kComposedInfo, false, {}, -1},
        {"cfieldname7", I::kComposedName, false, {}, 6},
        {"firstnote", I::kFirstNote, false, {}, 0},
        {"firstnote0", I::kFirstNote, false, {}, 0},
        {"firstnote9", I::kFirstNote, false, {}, 9},
        {"firstnote10", I::kFirstNote, false, {}, -1},
        {"notename1", I::kNoteName, false, {}, 0},              // counted from 1
        {"notename10", I::kNoteName, false, {}, 9},
        {"notename0", I::kNoteName, false, {}, -1},
        {"notename", I::kNoteName, false, {}, -1},
        {"firstkey", I::kFirstKey, false, {}, -1},
        {"NextKey", I::kNextKey, false, {}, -1},
        {"firstkeys", I::kUnknown, false, {}, -1},              // whole names match whole
        {"firsthistory", I::kFirstHistory, false, {}, -1},
        {"nexthistory", I::kNextHistory, false, {}, -1},
        {"nextnote", I::kNextNote, false, {}, -1},
        {"dbdesc", I::kDbDesc, false, {}, -1},
        {"DBFILE", I::kDbFile, false, {}, -1},
        {"dblink", I::kDbLink, false, {}, -1},
        {"prorecno", I::kProRecNo, false, {}, -1},
        {"conrecno", I::kConRecNo, false, {}, -1},
        {"proid", I::kProId, false, {}, -1},
        {"conid", I::kConId, false, {}, -1},
        {"ispublictagged", I::kIsPublicTagged, false, {}, -1},
        {"isusertagged", I::kIsUserTagged, false, {}, -1},
        {"isprimary", I::kIsPrimary, false, {}, -1},
        {"dialnumbers", I::kDialNumbers, false, {}, -1},
        {"norecs", I::kNoRecs, false, {}, -1},
        {"Status", I::kStatus, false, {}, -1},
        {"fieldinf", I::kUnknown, false, {}, -1},
        {"", I::kUnknown, false, {}, -1},
        {"timelink", I::kUnknown, false, {}, -1},
    };
    for (const auto& c : cases) {
        InfoRequest r = ParseInfoItem(c.name);
        EXPECT_EQ(c.item, r.item) << c.name;
        EXPECT_EQ(c.all, r.all) << c.name;
        EXPECT_EQ(c.role, r.role) << c.name;
        EXPECT_EQ(c.index, r.index) << c.name;
    }
    InfoRequest a = ParseInfoItem("ADDRESS(<1/<C)");
    EXPECT_EQ(InfoItem::kAddress, a.item);
    EXPECT_EQ("(<1/<C)", a.suffix);
    EXPECT_STREQ("appointment", RoleName(FieldRole::kAppointment));
}

namespace {

// A record with street and mail addresses; a part missing from the map has
// no field in the database.
class FakeRecord : public AddressFields {
public:
    std::map<AddressPart, std::string> street, mail;
    std::optional<std::string> Text(AddressPart part, bool isMail) const override {
        const auto& m = isMail ? mail : street;
        auto it = m.find(part);
        if (it == m.end()) return std::nullopt;
        return it->second;
    }
};

FakeRecord Sample(bool withMailLine1) {
    FakeRecord r;
    r.street = {{AddressPart::kLine1, "1 High St"}, {AddressPart::kLine2, ""}, {AddressPart::kCity, "Leeds"},
                {AddressPart::kPostalCode, "LS1 4AB"}, {AddressPart::kCountry, "UK"}};
    r.mail = {{AddressPart::kLine1, withMailLine1 ? "PO Box 9" : ""}, {AddressPart::kCity, "Bradford"}};
    return r;
}

}  // namespace

TEST(AddressTemplate, ComposesByTheTemplateLanguage) {
    const FakeRecord rec = Sample(true);
    const FakeRecord noMail = Sample(false);
    const std::string x125(125, 'x'), x126(126, 'x'), a200(200, 'a');
    struct Case {
        std::string tmpl;
        const FakeRecord* record;
        std::string want;
    } cases[] = {
        {"(<1/<C <P)", &rec, "1 High St\r\nLeeds LS1 4AB"},
        {"<1/<2/<C", &rec, "1 High St\r\nLeeds"},           // an empty line 2 leaves no blank line
        {"<c,_<p", &rec, "Leeds, LS1 4AB"},                 // selectors in any case; "_" is a blank
        {"Dear", &rec, " "},                                 // pending text alone is never written
        {"<C Dear", &rec, "Leeds"},
        {"   <C", &rec, "Leeds"},                            // leading blanks dropped
        {"<<<1", &rec, "<1 High St"},                        // a doubled selector sign is literal
        {"<>>C<|", &rec, ">Bradford"},
        {"|1", &rec, "PO Box 9"},                            // mail line 1 has a text: mail fields
        {"|1/|C", &noMail, "1 High St\r\nLeeds"},            // else the street fields
        {">C", &noMail, "Bradford"},
        {">K", &rec, " "},                                   // no such field
        {"<S", &rec, " "},
        {"<X<C", &rec, "Leeds"},                             // an unknown selector writes nothing
        {"(<C)<K", &rec, "Leeds"},                           // the closing ")" ends the template
        {"<C(x)<K", &rec, "Leeds"},                          // without a leading "(", the first ")" at 1 ends it
        {"<C)x(<K)", &rec, "Leeds)x(UK"},                    // other parentheses are characters
        {"(a(b)<C)", &rec, "a(b)Leeds"},
        {"<C<", &rec, "Leeds"},                              // a sign at the end is pending text
        {"<C/" + a200 + "<K", &rec, "Leeds\r\n" + std::string(124, 'a') + "UK"},
        {x125 + "/<K", &rec, x125 + "\r\nUK"},                // a line break may make 127
        {x126 + "/<K", &rec, x126 + "UK"},                    // but not 128
        {"/<C", &rec, "Leeds"},                              // no break on an empty line
    };
    for (const auto& c : cases) {
        auto got = ComposeAddress(c.tmpl, *c.record);
        ASSERT_TRUE(got) << c.tmpl;
        EXPECT_EQ(c.want, *got) << c.tmpl;
    }
    EXPECT_FALSE(ComposeAddress("", rec));
    auto bare = ComposeAddress("(", rec);
    ASSERT_TRUE(bare);
    EXPECT_EQ(" ", *bare);
}
