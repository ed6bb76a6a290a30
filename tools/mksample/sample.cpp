/*
 * Builds a complete sample contact database from fixed tables. WriteSample checks the path,
 * creates the database, has Configure fill in its header, then calls WriteCard for each row of
 * kCards; that adds the record first, because its address ties the contacts, keywords, notes and
 * history events to it. Each step reports failure upwards, and a database that could not be
 * finished is discarded or deleted. Dates are worked out from the given day and the card's
 * position in the table, so the same day and table give the same dates.
 */
#include "tools/mksample/sample.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvndb.h"

namespace mksample {

namespace {

using namespace cvndb;

// Slots of the fields the sample fills (the card's field map).
enum RecordSlot {
    // Slots are positions in the record image, not the field numbers of kFieldTexts: the first
    // street line is slot 1 here but field 3 there.
    kRecCompany = 0, kRecStreet1 = 1, kRecStreet2 = 2, kRecSuburb = 3, kRecState = 4, kRecPostcode = 5,
    kRecBusiness = 6, kRecSize = 7, kRecRepresentative = 8, kRecAccount = 14, kRecTerms = 15,
    kRecCountry = 25, kRecMainPhone = 27, kRecWeb = 29, kRecCustomerSince = 41,
};
// Contact slots are numbered apart from the record slots, so slot 1 is the contact's name here and
// a street line above. Use these with a ContactImage only.
enum ContactSlot {
    kConTitle = 0, kConName = 1, kConOffice = 2, kConMobile = 4, kConPosition = 6, kConDepartment = 7,
    kConSurname = 8, kConFirst = 9, kConLast = 10, kConNext = 11, kConEmail = 13,
};

// Bits of FieldText::attributes. Hidden is used for the surname alone, which the program fills
// itself through SurnameKey.
constexpr uint8_t kCritical = 0x02, kHidden = 0x08, kPhoneField = 0x20;
// Values of FieldText::capitalisation, not bits; 0 in the table asks for neither.
constexpr uint16_t kCapsUpper = 1, kCapsWords = 3;

// The row's position is the field number, so the order of the table is fixed: Configure copies row
// f to field f, and the special fields and search columns refer to the same numbers.
struct FieldText {
    const char* name;
    const char* help;
    uint16_t capitalisation;
    uint8_t attributes;
};

// Fields 0-75 of a new database.
const FieldText kFieldTexts[kFields] = {
    {"Company name", "Name of the company or organisation", 0, kCritical},
    {"Title", "Mr, Ms, Dr ...", kCapsWords, 0},
    {"Contact name", "First name and surname", kCapsWords, 0},
    {"Street address 1", "Street and number", 0, 0},
    {"Street address 2", "Building, floor or suite", 0, 0},
    {"Suburb", "Suburb or town", kCapsWords, 0},
    {"State", "State or territory", kCapsUpper, 0},
    {"Postcode", "Postcode of the street address", 0, 0},
    {"Office", "Direct office line", 0, kPhoneField},
    {"Facsimile", "Fax number", 0, kPhoneField},
    {"Mobile", "Mobile phone", 0, kPhoneField},
    {"Home", "Home phone", 0, kPhoneField},
    {"Position", "Position in the company", 0, 0},
    {"Department", "Department", 0, 0},
    {"Type of business", "Customer or supplier, and the trade", 0, 0},
    {"Size of business", "Small, medium or large", 0, 0},
    {"Representative", "Our person for this card", kCapsWords, 0},
    {"First contact", "Date of the first contact", 0, 0},
    {"Last contact", "Date of the last contact", 0, 0},
    {"Next contact", "Date of the next contact", 0, 0},
    {"Next visit", "Date of the next visit", 0, 0},
    {"Mail address 1", "Postal address", 0, 0},
    {"Mail address 2", "Postal address, second line", 0, 0},
    {"Mail suburb", "Suburb or town of the postal address", kCapsWords, 0},
    {"Mail state", "State of the postal address", kCapsUpper, 0},
    {"Mail postcode", "Postcode of the postal address", 0, 0},
    {"Account number", "Our account number for them", kCapsUpper, 0},
    {"Payment terms", "Terms of payment", 0, 0},
    {"Referred by", "Who sent them to us", 0, 0},
    {"Region", "Sales region", 0, 0},
    {"Industry code", "", 0, 0},
    {"Newsletter", "Yes when they get the newsletter", 0, 0},
    {"Products", "What they buy or sell", 0, 0},
    {"Delivery notes", "How and when to deliver", 0, 0},
    {"Bank", "", 0, 0},
    {"Tax number", "ABN", 0, 0},
    {"Remarks", "", 0, 0},
    {"Surname", "", 0, kHidden},
    {"Country", "Country of the street address", kCapsWords, 0},
    {"Mail country", "Country of the postal address", kCapsWords, 0},
    {"E-mail", "E-mail address", 0, 0},
    {"Second e-mail", "", 0, 0},
    {"Salutation", "Dear ...", 0, 0},
    {"Assistant", "", kCapsWords, 0},
    {"Assistant phone", "", 0, kPhoneField},
    {"Extension", "", 0, 0},
    {"Pager", "", 0, kPhoneField},
    {"Interests", "", 0, 0},
    {"Spouse", "", kCapsWords, 0},
    {"Children", "", 0, 0},
    {"Contact user 1", "", 0, 0},
    {"Contact user 2", "", 0, 0},
    {"Contact user 3", "", 0, 0},
    {"Contact remarks", "", 0, 0},
    {"Birthday", "", 0, 0},
    {"Anniversary", "", 0, 0},
    {"Last meeting", "", 0, 0},
    {"Follow-up", "", 0, 0},
    {"Main phone", "Switchboard", 0, kPhoneField},
    {"Main fax", "", 0, kPhoneField},
    {"Web site", "", 0, 0},
    {"Credit limit", "", 0, 0},
    {"Discount", "", 0, 0},
    {"Price list", "", 0, 0},
    {"Opening hours", "", 0, 0},
    {"Parking", "", 0, 0},
    {"Record user 1", "", 0, 0},
    {"Record user 2", "", 0, 0},
    {"Record user 3", "", 0, 0},
    {"Record user 4", "", 0, 0},
    {"Record user 5", "", 0, 0},
    {"Record remarks", "", 0, 0},
    {"Customer since", "", 0, 0},
    {"Last order", "", 0, 0},
    {"Last delivery", "", 0, 0},
    {"Contract ends", "", 0, 0},
};

// Position is the notepad number, shared with kNotepadTabs. "General" has to stay first, because
// WriteCard hangs each card's note on notepad 0.
const char* const kNotepadNames[kNotepads] = {"General", "Orders",  "Deliveries", "Complaints", "Meetings",
                                              "Quotes",  "Notepad 7", "Notepad 8", "Notepad 9", "Notepad 10"};
// The short labels, in the same order as kNotepadNames.
const char* const kNotepadTabs[kNotepads] = {"Gen", "Ord", "Del", "Comp", "Meet", "Quot", "7", "8", "9", "10"};

// Optional texts are empty strings, not null, because WriteCard passes each one to
// PUT_CONTACTFIELD. A null name marks an unused place.
struct SampleContact {
    const char* title;
    const char* name;
    const char* position;
    const char* department;
    const char* office;
    const char* mobile;
    const char* email;
};

struct SampleCard {
    const char* company;
    const char* street1;
    const char* street2;
    const char* suburb;
    const char* state;
    const char* postcode;
    const char* business;
    const char* size;
    const char* representative;
    const char* account;
    const char* terms;
    const char* phone;
    const char* web;
    int days_known;          // first contact this many days before today
    const char* keywords;    // upper case, separated by commas
    const char* note;        // notepad "General", or nullptr
    const char* call;        // a user history event, or nullptr
    // Filled from the front without gaps, since WriteCard takes the count of names as its loop
    // limit. The first is the primary contact. Places a row leaves out are null.
    SampleContact contacts[3];  // name nullptr: none
};

// The position of a card decides its tag and several of its dates in WriteCard, so inserting or
// moving a row shifts those for the cards after it.
const SampleCard kCards[] = {
    {"Harbour Print & Copy", "14 Kent Street", "", "Sydney", "NSW", "2000", "Customer - printing", "Small",
     "Helen Marsh", "C1001", "30 days", "(02) 5550 4410", "www.harbourprint.example", 812,
     "CUSTOMER,PRINTING,SYDNEY",
     "Prints our brochures and letterheads.\r\nAsk for a quote before the spring catalogue goes out.",
     "Phoned Tom about the catalogue reprint",
     {{"Mr", "Tom Baxter", "Manager", "Sales", "(02) 5550 4411", "0491 570 101", "tom@harbourprint.example"},
      {"Ms", "Lisa Nguyen", "Account manager", "Accounts", "(02) 5550 4412", "", "lisa@harbourprint.example"}}},
    {"Southern Cross Stationery", "220 Flinders Lane", "Level 2", "Melbourne", "VIC", "3000",
     "Supplier - stationery", "Medium", "Marco Rossi", "S2001", "14 days", "(03) 5550 2200",
     "www.southerncross.example", 1450, "SUPPLIER,STATIONERY,PAPER",
     "Our main paper and toner supplier. Standing order every second Monday.", nullptr,
     {{"Ms", "Karen O'Brien", "Sales representative", "Sales", "(03) 5550 2201", "0491 570 102",
       "karen@southerncross.example"},
      {"Mr", "David Chen", "Warehouse manager", "Dispatch", "(03) 5550 2205", "", "david@southerncross.example"},
      {"Ms", "Priya Patel", "Accounts payable", "Finance", "(03) 5550 2210", "", "priya@southerncross.example"}}},
    {"Blue Gum Landscaping", "7 Church Street", "", "Parramatta", "NSW", "2150", "Customer - gardening",
     "Small", "Helen Marsh", "C1002", "30 days", "(02) 5550 7710", "", 390, "CUSTOMER,WEST", nullptr, nullptr,
     {{"Mr", "Greg Walker", "Owner", "", "(02) 5550 7711", "0491 570 103", "greg@bluegum.example"}}},
    {"Kookaburra Office Furniture", "88 Ann Street", "", "Brisbane", "QLD", "4000", "Supplier - furniture",
     "Large", "Marco Rossi", "S2002", "30 days", "(07) 5550 8800", "www.kookaburra.example", 2100,
     "SUPPLIER,FURNITURE,BRISBANE", "Supplied the new desks in 2024. Five-year warranty on chairs.",
     "Asked for the warranty papers of the chairs",
     {{"Mr", "Steve Harris", "Key account manager", "Sales", "(07) 5550 8801", "0491 570 104",
       "steve@kookaburra.example"},
      {"Ms", "Emma Wilson", "Service coordinator", "Service", "(07) 5550 8820", "", "emma@kookaburra.example"}}},
    {"Redfern Legal Partners", "41 Regent Street", "Suite 3", "Redfern", "NSW", "2016", "Customer - legal",
     "Medium", "Helen Marsh", "C1003", "14 days", "(02) 5550 4100", "www.redfernlegal.example", 960,
     "CUSTOMER,LEGAL,PRIORITY", nullptr, nullptr,
     {{"Ms", "Sarah Goldberg", "Partner", "", "(02) 5550 4101", "0491 570 105", "sgoldberg@redfernlegal.example"},
      {"Mr", "James Liu", "Office manager", "Administration", "(02) 5550 4105", "",
       "jliu@redfernlegal.example"}}},
    {"Pacific Freight Services", "3 Foreshore Road", "", "Botany", "NSW", "2019", "Supplier - freight", "Large",
     "Marco Rossi", "S2003", "7 days", "(02) 5550 3300", "www.pacificfreight.example", 1200,
     "SUPPLIER,FREIGHT,SYDNEY", "Book pick-ups before 2 pm for next-day delivery interstate.", nullptr,
     {{"Mr", "Ray Thompson", "Depot manager", "Operations", "(02) 5550 3301", "0491 570 106",
       "ray@pacificfreight.example"}}},
    {"Wattle Dental Clinic", "12 Victoria Avenue", "", "Chatswood", "NSW", "2067", "Customer - health",
     "Small", "Helen Marsh", "C1004", "30 days", "(02) 5550 6700", "", 240, "CUSTOMER,HEALTH,NORTH", nullptr,
     "Sent the new price list",
     {{"Dr", "Anita Kapoor", "Principal dentist", "", "(02) 5550 6701", "", "anita@wattledental.example"},
      {"Ms", "Jodie Clarke", "Practice manager", "Reception", "(02) 5550 6702", "0491 570 107",
       "jodie@wattledental.example"}}},
    {"Gold Coast Travel Centre", "2 Cavill Avenue", "", "Surfers Paradise", "QLD", "4217", "Customer - travel",
     "Small", "Marco Rossi", "C1005", "30 days", "(07) 5550 2170", "www.gctravel.example", 530,
     "CUSTOMER,TRAVEL", nullptr, nullptr,
     {{"Mr", "Ben Fraser", "Manager", "", "(07) 5550 2171", "0491 570 108", "ben@gctravel.example"}}},
    {"Murray River Wines", "150 Deakin Avenue", "", "Mildura", "VIC", "3500", "Supplier - wine", "Medium",
     "Marco Rossi", "S2004", "30 days", "(03) 5550 1500", "www.murraywines.example", 1800,
     "SUPPLIER,GIFTS,CHRISTMAS", "Christmas gift boxes for our customers: order by 1 November.",
     "Ordered forty gift boxes for December",
     {{"Ms", "Julie Morrison", "Cellar door manager", "Sales", "(03) 5550 1501", "0491 570 109",
       "julie@murraywines.example"},
      {"Mr", "Peter Costa", "Winemaker", "", "(03) 5550 1502", "", "peter@murraywines.example"}}},
    {"Adelaide Hills Bakery", "60 Main Street", "", "Hahndorf", "SA", "5245", "Supplier - catering", "Small",
     "Helen Marsh", "S2005", "7 days", "(08) 5550 5245", "", 640, "SUPPLIER,CATERING", nullptr, nullptr,
     {{"Mrs", "Margaret Schultz", "Owner", "", "(08) 5550 5246", "0491 570 110", "margaret@ahbakery.example"}}},
    {"Swan Valley Computing", "100 St Georges Terrace", "Level 9", "Perth", "WA", "6000", "Supplier - computers",
     "Medium", "Marco Rossi", "S2006", "30 days", "(08) 5550 6000", "www.swanvalley.example", 1100,
     "SUPPLIER,IT,SUPPORT", "Support contract covers the server and twelve workstations.\r\n"
                            "Call the help desk first; escalate to Mark.",
     "Logged a fault on the backup drive",
     {{"Mr", "Mark Jensen", "Technical director", "Support", "(08) 5550 6001", "0491 570 111",
       "mark@swanvalley.example"},
      {"Ms", "Olivia Brooks", "Help desk", "Support", "(08) 5550 6010", "", "help@swanvalley.example"},
      {"Mr", "Sam Doyle", "Sales", "Sales", "(08) 5550 6020", "0491 570 112", "sam@swanvalley.example"}}},
    {"Tasman Insurance Brokers", "25 Murray Street", "", "Hobart", "TAS", "7000", "Supplier - insurance",
     "Medium", "Helen Marsh", "S2007", "Annual", "(03) 5550 7000", "www.tasmanib.example", 2500,
     "SUPPLIER,INSURANCE", "Office and public liability policies renew on 1 July.", nullptr,
     {{"Mr", "Andrew McLeod", "Broker", "", "(03) 5550 7001", "0491 570 113", "andrew@tasmanib.example"}}},
    {"Northside Medical Centre", "5 Peats Ferry Road", "", "Hornsby", "NSW", "2077", "Customer - health",
     "Medium", "Helen Marsh", "C1006", "30 days", "(02) 5550 2077", "", 700, "CUSTOMER,HEALTH,NORTH", nullptr,
     nullptr,
     {{"Dr", "Robert Hughes", "Director", "", "(02) 5550 2078", "", "rhughes@northside.example"},
      {"Ms", "Natalie Ford", "Practice manager", "Administration", "(02) 5550 2079", "0491 570 114",
       "nford@northside.example"}}},
    {"Bondi Surf Supplies", "180 Campbell Parade", "", "Bondi Beach", "NSW", "2026", "Customer - retail",
     "Small", "Marco Rossi", "C1007", "COD", "(02) 5550 2026", "www.bondisurf.example", 150,
     "CUSTOMER,RETAIL,EAST", nullptr, nullptr,
     {{"Mr", "Jake Summers", "Owner", "", "(02) 5550 2027", "0491 570 115", "jake@bondisurf.example"}}},
    {"Capital Accounting Group", "1 Constitution Avenue", "Level 4", "Canberra", "ACT", "2600",
     "Supplier - accounting", "Medium", "Helen Marsh", "S2008", "Monthly", "(02) 5550 2600",
     "www.capitalaccounting.example", 3000, "SUPPLIER,ACCOUNTS,TAX",
     "Our accountants. BAS due on the 28th after each quarter.", "Sent the quarter's receipts",
     {{"Ms", "Rebecca Lane", "Partner", "Tax", "(02) 5550 2601", "0491 570 116", "rlane@capitalaccounting.example"},
      {"Mr", "Hamish Grant", "Bookkeeper", "Bookkeeping", "(02) 5550 2605", "",
       "hgrant@capitalaccounting.example"}}},
    {"Eucalypt Cleaning Services", "9 Illawarra Road", "", "Marrickville", "NSW", "2204", "Supplier - cleaning",
     "Small", "Helen Marsh", "S2009", "14 days", "(02) 5550 2204", "", 880, "SUPPLIER,CLEANING,SYDNEY", nullptr,
     nullptr,
     {{"Ms", "Maria Santos", "Supervisor", "", "(02) 5550 2205", "0491 570 117", "maria@eucalypt.example"}}},
    {"Outback Engineering", "45 Macquarie Street", "", "Dubbo", "NSW", "2830", "Customer - engineering",
     "Medium", "Marco Rossi", "C1008", "30 days", "(02) 5550 2830", "www.outbackeng.example", 1300,
     "CUSTOMER,ENGINEERING,COUNTRY", nullptr, nullptr,
     {{"Mr", "Bill Henderson", "General manager", "", "(02) 5550 2831", "0491 570 118", "bill@outbackeng.example"},
      {"Ms", "Kylie Reid", "Purchasing officer", "Purchasing", "(02) 5550 2835", "", "kylie@outbackeng.example"}}},
    {"Coral Reef Marine", "8 The Esplanade", "", "Cairns", "QLD", "4870", "Customer - tourism", "Small",
     "Marco Rossi", "C1009", "30 days", "(07) 5550 4870", "www.coralreefmarine.example", 420,
     "CUSTOMER,TOURISM,QLD", nullptr, nullptr,
     {{"Mr", "Luke Taylor", "Operations manager", "", "(07) 5550 4871", "0491 570 119",
       "luke@coralreefmarine.example"}}},
    {"Darling Harbour Events", "30 Harris Street", "", "Pyrmont", "NSW", "2009", "Customer - events", "Medium",
     "Helen Marsh", "C1010", "14 days", "(02) 5550 2009", "www.dhevents.example", 310,
     "CUSTOMER,EVENTS,PRIORITY", "Planning the product launch in March; needs 500 invitations printed.",
     "Meeting about the March launch",
     {{"Ms", "Chloe Bennett", "Event director", "", "(02) 5550 2010", "0491 570 120", "chloe@dhevents.example"},
      {"Mr", "Tim Wallace", "Production manager", "Production", "(02) 5550 2011", "",
       "tim@dhevents.example"}}},
    {"Yarra Valley Coffee Roasters", "17 Swan Street", "", "Richmond", "VIC", "3121", "Supplier - coffee",
     "Small", "Helen Marsh", "S2010", "14 days", "(03) 5550 3121", "www.yarracoffee.example", 560,
     "SUPPLIER,KITCHEN", nullptr, nullptr,
     {{"Mr", "Nick Papadopoulos", "Owner", "", "(03) 5550 3122", "0491 570 121", "nick@yarracoffee.example"}}},
    {"Hunter Valley Electrical", "70 Hunter Street", "", "Newcastle", "NSW", "2300", "Supplier - electrical",
     "Small", "Marco Rossi", "S2011", "30 days", "(02) 5550 2300", "", 1700, "SUPPLIER,MAINTENANCE", nullptr,
     nullptr,
     {{"Mr", "Craig Mitchell", "Electrician", "", "(02) 5550 2301", "0491 570 122", "craig@hvelectrical.example"}}},
    {"Banksia Architects", "22 High Street", "", "Fremantle", "WA", "6160", "Customer - architecture", "Small",
     "Marco Rossi", "C1011", "30 days", "(08) 5550 6160", "www.banksia.example", 980, "CUSTOMER,DESIGN,WA",
     nullptr, nullptr,
     {{"Ms", "Fiona Campbell", "Principal", "", "(08) 5550 6161", "0491 570 123", "fiona@banksia.example"},
      {"Mr", "Oscar Lim", "Graduate architect", "Design", "(08) 5550 6165", "", "oscar@banksia.example"}}},
    {"Top End Telecom", "19 Smith Street", "", "Darwin", "NT", "0800", "Supplier - telephones", "Large",
     "Helen Marsh", "S2012", "Monthly", "(08) 5550 0800", "www.topendtelecom.example", 2200,
     "SUPPLIER,TELEPHONES,IT", "Phone system lease ends in two years; review the plan each June.", nullptr,
     {{"Ms", "Grace Ahmed", "Business accounts", "Sales", "(08) 5550 0801", "0491 570 124",
       "grace@topendtelecom.example"}}},
    {"Macquarie Language School", "11 Waterloo Road", "", "North Ryde", "NSW", "2113", "Customer - education",
     "Medium", "Helen Marsh", "C1012", "30 days", "(02) 5550 2113", "www.macquarielang.example", 760,
     "CUSTOMER,EDUCATION,NORTH", nullptr, nullptr,
     {{"Dr", "Elena Petrova", "Director of studies", "", "(02) 5550 2114", "", "elena@macquarielang.example"},
      {"Mr", "Daniel Kim", "Marketing officer", "Marketing", "(02) 5550 2115", "0491 570 125",
       "daniel@macquarielang.example"}}},
    {"Illawarra Steel Fabrication", "4 Springhill Road", "", "Wollongong", "NSW", "2500",
     "Customer - steel", "Large", "Marco Rossi", "C1013", "60 days", "(02) 5550 2500",
     "www.illawarrasteel.example", 1600, "CUSTOMER,MANUFACTURING,SOUTH", nullptr, "Quoted for the safety manuals",
     {{"Mr", "Frank Kowalski", "Works manager", "Production", "(02) 5550 2501", "0491 570 126",
       "frank@illawarrasteel.example"},
      {"Ms", "Helen Zhou", "Safety officer", "Safety", "(02) 5550 2502", "", "hzhou@illawarrasteel.example"},
      {"Mr", "Paul Bianchi", "Accounts", "Finance", "(02) 5550 2503", "", "pbianchi@illawarrasteel.example"}}},
};

// Counts the named contacts; with no gaps in the array the count is also the index after the last
// one.
int ContactCount(const SampleCard& c) {
    int n = 0;
    for (const SampleContact& k : c.contacts)
        if (k.name) ++n;
    return n;
}

// Splits at commas and drops empty pieces: "CUSTOMER,WEST" gives two words, "A,,B" also two, and
// an empty list none. Blanks are not trimmed.
std::vector<std::string> Keywords(const char* list) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = list; ; ++p) {
        // The terminator is handled like a last comma, so the final word is stored before the loop
        // ends.
        if (*p == ',' || *p == 0) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
            if (*p == 0) break;
        } else {
            cur += *p;
        }
    }
    return out;
}

// Fills a fixed text field: the text is cut to size - 1 characters and the rest is zero, so no old
// bytes reach the file. "Deliveries" in a field of 5 becomes "Deli". The size must be at least 1.
void CopyText(char* to, size_t size, const char* text) {
    std::memset(to, 0, size);
    size_t n = std::strlen(text);
    if (n >= size) n = size - 1;
    std::memcpy(to, text, n);
}

// Days are kept in a slot as a 32-bit number, not as text, so they bypass PUT_RECORDFIELD and
// PUT_CONTACTFIELD. The slot needs at least four bytes.
void PutDay(char* slot, int32_t day) { codec::put_u32(reinterpret_cast<uint8_t*>(slot), 0, static_cast<uint32_t>(day)); }

// The engine keeps a handle until it is closed; CLOSE_DB on every way out.
struct OpenDb {
    // WriteSample sets this to null once it has closed or discarded the database itself; otherwise
    // the destructor would close the handle a second time.
    HDB h = nullptr;
    ~OpenDb() {
        if (h) CLOSE_DB(h);
    }
};

// Changes the header in place. The caller holds the lock around this call and writes the header to
// disk afterwards.
void Configure(DbHeader& h) {
    DbConfig& c = h.config;
    for (int f = 0; f < kFields; ++f) {
        FieldDef& d = c.fields[f];
        CopyText(d.name, sizeof d.name, kFieldTexts[f].name);
        CopyText(d.help, sizeof d.help, kFieldTexts[f].help);
        d.capitalisation = kFieldTexts[f].capitalisation;
        d.attributes = kFieldTexts[f].attributes;
    }
    for (int n = 0; n < kNotepads; ++n) {
        CopyText(c.notepads[n].name, sizeof c.notepads[n].name, kNotepadNames[n]);
        CopyText(c.notepads[n].tab, sizeof c.notepads[n].tab, kNotepadTabs[n]);
    }
    // Search window: each indexed field with the company and contact name.
    for (int f = 0; f < kFields; ++f) {
        // The indexed bit is not set by this code; it is already in the header of the new
        // database. Fields without it get no search columns.
        if (!(c.fields[f].options & kFieldIndexed)) continue;
        int col = 0;
        // The field itself comes first, then company, contact name and office phone. Field 5 gets
        // columns 5, 0, 2, 8; field 2 gets 2, 0, 8, since its second turn is skipped.
        for (int shown : {f, 0, 2, 8}) {
            // At column 0 the shown field always equals f, so the test for a repeat starts at
            // column 1.
            if (col > 0 && shown == f) continue;
            c.search[f][col].field = static_cast<int16_t>(shown);
            // The leading column is wider, 24 against 20 for the others.
            c.search[f][col].length = static_cast<int16_t>(col == 0 ? 24 : 20);
            // At most six columns; the four entries of the list stay below that, so the limit
            // matters only if the list grows.
            if (++col == 6) break;
        }
    }
    int16_t* sp = c.special;
    // Roles not assigned below stay at -1. Zero would not do as "none", because field 0 is the
    // company name. This must run before the assignments.
    for (int r = 0; r < kSpecialFields; ++r) sp[r] = -1;
    // These are field numbers, the row positions in kFieldTexts, not slots: 8 is "Office" and 9 is
    // "Facsimile". Moving a row in that table means changing them here too.
    sp[kCompany] = 0, sp[kContactName] = 2, sp[kTitle] = 1, sp[kPhone] = 8, sp[kFax] = 9;
    sp[kStreet1] = 3, sp[kStreet2] = 4, sp[kStreetCity] = 5, sp[kStreetState] = 6, sp[kStreetPostal] = 7;
    sp[kStreetCountry] = 38;
    sp[kMail1] = 21, sp[kMail2] = 22, sp[kMailCity] = 23, sp[kMailState] = 24, sp[kMailPostal] = 25;
    sp[kMailCountry] = 39;
    sp[kEmail] = 40;
}

// A notepad text as a chain of note blocks; the first block's address or 0.
uint32_t WriteNote(HDB db, uint32_t record, const std::string& text) {
    constexpr size_t kText = 256;
    // Rounds up: 300 characters need (300 + 255) / 256 = 2 blocks. An empty text needs none, and
    // the function then returns 0, which WriteCard takes as a failure; a card without a note
    // therefore has nullptr.
    size_t blocks = (text.size() + kText - 1) / kText;
    std::vector<uint32_t> addr;
    // All blocks are added before any is written, because each one stores the address of the next.
    for (size_t i = 0; i < blocks; ++i) {
        uint32_t a = ADD_NOTEBLOCK(db);
        if (!a) return 0;
        addr.push_back(a);
    }
    for (size_t i = 0; i < blocks; ++i) {
        uint8_t blk[kNoteBlock] = {};
        // Full blocks first, then the rest: 300 characters are written as 256 and 44.
        size_t n = text.size() - i * kText < kText ? text.size() - i * kText : kText;
        codec::put_u32(blk, 0, record);
        // Links to the next block here and to the previous one at offset 10. 0xFFFFFFFF marks
        // either end of the chain, so a single block has it in both places.
        codec::put_u32(blk, 4, i + 1 < blocks ? addr[i + 1] : 0xFFFFFFFFu);
        codec::put_u16(blk, 8, static_cast<uint16_t>(n));
        codec::put_u32(blk, 10, i > 0 ? addr[i - 1] : 0xFFFFFFFFu);
        // The text starts after a head of 14 bytes, so kNoteBlock must hold at least 14 + 256
        // bytes. The unused tail of the last block stays zero.
        std::memcpy(blk + 14, text.data() + i * kText, n);
        if (WRITE_NOTEBLOCK(db, blk, addr[i]) != kDbOk) return 0;
    }
    return addr.empty() ? 0 : addr[0];
}

// Builds one history entry of variable length, the fixed head followed by the text and its
// terminator, and hands it to the engine as a single buffer. A contact of 0 means that the event
// names no contact.
bool AddEvent(HDB db, uint32_t record, uint32_t contact, int32_t day, int16_t time, const std::string& user,
              uint16_t kind, const std::string& text) {
    std::vector<uint8_t> e(kHistoryHead + text.size() + 1, 0);
    codec::put_u32(e.data(), HistoryHead::kRecord, record);
    codec::put_u32(e.data(), HistoryHead::kContact, contact);
    codec::put_u32(e.data(), HistoryHead::kDate, static_cast<uint32_t>(day));
    codec::put_u16(e.data(), HistoryHead::kTime, static_cast<uint16_t>(time));
    // The field has 9 bytes, so the name is cut to 8 characters and a terminator.
    codec::put_text(e.data(), HistoryHead::kUser, 9, user.substr(0, 8));
    codec::put_u16(e.data(), HistoryHead::kKind, kind);
    codec::put_u32(e.data(), HistoryHead::kProgram, 1);
    // The length includes the terminator: "Sent the new price list" has 23 characters and is
    // stored as 24. The field is 16 bits wide, which limits the text.
    codec::put_u16(e.data(), HistoryHead::kLength, static_cast<uint16_t>(text.size() + 1));
    std::memcpy(e.data() + kHistoryHead, text.c_str(), text.size() + 1);
    return ADD_HISTORY(db, e.data()) == kDbOk;
}

// The kind of the event each card gets on creation, and of the optional one made from
// SampleCard::call.
constexpr uint16_t kKindCreate = 0, kKindUser = 90;

// The step that failed, or nullptr when the card was written.
const char* WriteCard(HDB db, const SampleCard& card, size_t index, const Options& o, RecordImage& rec,
                      ContactImage& con) {
    // The caller passes the same two buffers for every card, so each is cleared before use;
    // otherwise values of the card before would show through in fields that this one leaves alone.
    CLEAR_RECORDBUFFER(&rec);
    const std::pair<int, const char*> texts[] = {
        {kRecCompany, card.company}, {kRecStreet1, card.street1}, {kRecStreet2, card.street2},
        {kRecSuburb, card.suburb}, {kRecState, card.state}, {kRecPostcode, card.postcode},
        {kRecBusiness, card.business}, {kRecSize, card.size}, {kRecRepresentative, card.representative},
        {kRecAccount, card.account}, {kRecTerms, card.terms}, {kRecCountry, "Australia"},
        {kRecMainPhone, card.phone}, {kRecWeb, card.web},
    };
    for (const auto& [slot, text] : texts)
        if (PUT_RECORDFIELD(&rec, slot, text) != kDbOk) return "record field";
    // The day the card was first known. The creation date, the creation event, "Customer since"
    // and the first contact dates all start from it.
    int32_t known = o.today - card.days_known;
    PutDay(rec.slot[kRecCustomerSince], known);
    // Tags every seventh card, beginning with the first: indexes 0, 7, 14 and so on.
    rec.tag = index % 7 == 0 ? 1 : 0;
    rec.created = {known, 0};
    // Spreads the last changes over recent days: card 0 was changed today, card 24 twenty-four
    // days ago.
    rec.modified = {o.today - static_cast<int32_t>(index % 30), 0};
    // The address returned here is the owner of everything added below, so the record has to come
    // first. Zero means that it was not added.
    uint32_t addr = ADD_RECORD(db, &rec, -1);
    if (!addr) return "record";
    // One minute later for each card, from 9:00 on: card 4 is created at 544, which is 9:04. The
    // contact is 0 because none has been added yet.
    if (!AddEvent(db, addr, 0, known, 9 * 60 + static_cast<int16_t>(index), o.user, kKindCreate,
                  "Created for the sample database"))
        return "creation event";

    // Remembers the primary contact for the history event at the end.
    uint32_t first_contact = 0;
    for (int k = 0; k < ContactCount(card); ++k) {
        const SampleContact& c = card.contacts[k];
        CLEAR_CONTACTBUFFER(&con);
        const std::pair<int, const char*> ctexts[] = {
            {kConTitle, c.title}, {kConName, c.name}, {kConPosition, c.position}, {kConDepartment, c.department},
            {kConOffice, c.office}, {kConMobile, c.mobile}, {kConEmail, c.email},
        };
        for (const auto& [slot, text] : ctexts)
            if (PUT_CONTACTFIELD(&con, slot, text) != kDbOk) return "contact field";
        // The surname goes in a slot of its own, derived from the full name, so the two agree.
        if (PUT_CONTACTFIELD(&con, kConSurname, SurnameKey(c.name).c_str()) != kDbOk) return "surname key";
        // Each further contact was first met a week after the one before: the third one 14 days
        // after the card's first day.
        PutDay(con.slot[kConFirst], known + 7 * k);
        // Between 0 and 59 days ago: card 4's second contact gives 4 * 11 + 5 = 49. Every card in
        // the table has been known for at least 150 days, so the last contact falls after the
        // first.
        PutDay(con.slot[kConLast], o.today - static_cast<int32_t>((index * 11 + k * 5) % 60));
        // Only the primary contact of every third card has a next contact date, 1 to 20 days
        // ahead. Card 3 gets 4 days, card 24 gets 5. The other slots stay cleared.
        if (k == 0 && index % 3 == 0) PutDay(con.slot[kConNext], o.today + static_cast<int32_t>(index % 20) + 1);
        con.owner = static_cast<int32_t>(addr);
        // 0 marks the primary contact; the others are numbered 1 and 2 in table order.
        con.secondary = k == 0 ? 0 : static_cast<uint16_t>(k);
        con.created = {known + 7 * k, 0};
        con.modified = con.created;
        uint32_t ca = ADD_CONTACT(db, &con);
        if (!ca) return "contact";
        if (k == 0) first_contact = ca;
    }

    for (const std::string& word : Keywords(card.keywords)) {
        // A fresh zeroed image for each word, linked to the record by its address.
        KeywordImage kw = {};
        kw.owner = static_cast<int32_t>(addr);
        CopyText(kw.text, sizeof kw.text, word.c_str());
        if (!ADD_KEYWORD(db, &kw)) return "keyword";
    }

    if (card.note) {
        uint32_t first = WriteNote(db, addr, card.note);
        if (!first) return "notepad";
        // Reads the record back before changing it, so that the write starts from what the
        // database holds now and not from the image given to ADD_RECORD before the contacts and
        // keywords were added.
        if (READ_RECORD(db, &rec, addr, -1) != kDbOk) return "record read";
        // Notepad 0 is "General"; it takes the address of the first block, from which the chain is
        // followed.
        rec.notepad[0] = static_cast<int32_t>(first);
        if (WRITE_RECORD(db, addr, &rec) != kDbOk) return "record write";
    }
    // Dated 1 to 9 days before today, at 14:30, and tied to the primary contact: card 10 gives 10
    // % 9 + 1 = 2 days ago.
    if (card.call &&
        !AddEvent(db, addr, first_contact, o.today - static_cast<int32_t>(index % 9) - 1, 14 * 60 + 30, o.user,
                  kKindUser, card.call))
        return "history event";
    return nullptr;
}

// The error_code form returns false when the path cannot be examined instead of throwing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

// Removes a final ".CVN" in any mix of cases and leaves other extensions alone, so "office.cvn"
// gives "office" and "office.dat" is unchanged. A path of just ".CVN" gives an empty base, which
// WriteSample refuses.
std::string BaseOf(const std::string& path) {
    if (path.size() >= 4) {
        std::string ext = path.substr(path.size() - 4);
        for (char& ch : ext) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
        if (ext == ".CVN") return path.substr(0, path.size() - 4);
    }
    return path;
}

// Finds the last word of the name by walking back from its end over letters and apostrophes:
// "Karen O'Brien" gives "O'Brien". A hyphen or blank ends the word, and so does any character
// outside A-Z and a-z.
std::string SurnameKey(const std::string& name) {
    auto word = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '\''; };
    size_t end = name.size();
    while (end > 0 && !word(name[end - 1])) --end;
    // No letter or apostrophe at all: the whole name serves as the key, so a name that is not
    // empty never gives an empty one.
    if (end == 0) return name;
    size_t start = end;
    while (start > 0 && word(name[start - 1])) --start;
    return name.substr(start);
}

// Works the totals out from the table with the same helpers that WriteCard uses, so the numbers
// follow a change to kCards. They describe what a full run writes, not what a given database
// holds.
Totals SampleTotals() {
    Totals t;
    for (const SampleCard& c : kCards) {
        ++t.cards;
        t.contacts += static_cast<uint32_t>(ContactCount(c));
        t.keywords += static_cast<uint32_t>(Keywords(c.keywords).size());
        if (c.note) ++t.notepads;
        // Every card has its creation event; a call adds a second one.
        t.events += c.call ? 2 : 1;
    }
    return t;
}

// Takes the path with or without ".CVN". The checks run before anything is created, and a database
// already there is refused, not replaced.
Outcome WriteSample(const std::string& path, const Options& options, std::string* message) {
    std::string base = BaseOf(path);
    std::string set = base + ".CVN";
    // The message pointer may be null; the outcome is returned either way.
    auto say = [&](const std::string& text) {
        if (message) *message = text;
    };
    if (base.empty()) {
        say("no database path given");
        return Outcome::kBadPath;
    }
    // The limit applies to the name with its extension, because that full name is what goes into
    // the profile as the default database.
    if (set.size() > kMaxDefaultPath) {
        say("database path too long (at most " + std::to_string(kMaxDefaultPath) + " characters with .CVN): " +
            set);
        return Outcome::kBadPath;
    }
    // Asks the engine and looks for the set file as well, so either one is enough to refuse.
    if (DB_EXISTS(base.c_str()) || Exists(set)) {
        say("a database already exists at " + set + "; it is left as it is");
        return Outcome::kExists;
    }
    // Starts as false, so a header that cannot be locked counts as a failure without a branch of
    // its own.
    bool ok = false;
    // The text for a failing close, the one step below that sets no message; the other failures
    // replace it.
    std::string failure = "cannot close the database " + set;
    {
        OpenDb db;
        db.h = CREATE_DB(base.c_str(), "", kDescription, nullptr, 2, 0);
        if (!db.h) {
            say("cannot create the database " + set);
            return Outcome::kFailed;
        }
        DbHeader* h = LOCK_DBHEADER(db.h);
        if (h) {
            Configure(*h);
            // The lock is released before the header is written to disk.
            UNLOCK_DBHEADER(db.h);
            ok = WRITE_DBHEADER(db.h, 1) == kDbOk;
        }
        // One pair of images on the heap serves all cards; WriteCard clears them before each use.
        auto rec = std::make_unique<RecordImage>();
        auto con = std::make_unique<ContactImage>();
        if (!ok) failure = "cannot configure the database " + set;
        for (size_t i = 0; ok && i < sizeof kCards / sizeof kCards[0]; ++i) {
            if (const char* step = WriteCard(db.h, kCards[i], i, options, *rec, *con)) {
                // The engine's error is fetched here, while the handle is still valid; after
                // DISCARD_DB it could no longer be asked for.
                failure = "cannot write the " + std::string(step) + " of \"" + kCards[i].company + "\" into " +
                          set + " (engine error " + std::to_string(DB_LASTERROR(db.h)) + ")";
                ok = false;
            }
        }
        if (!ok) {
            // An unfinished database is dropped instead of closed, since a normal close would keep
            // a half-filled one.
            DISCARD_DB(db.h);
            db.h = nullptr;
        } else {
            // The close can fail as well, so its result decides the outcome. The handle is given
            // up in both cases, and a database that did not close properly is deleted by its path.
            ok = CLOSE_DB(db.h) == kDbOk;
            db.h = nullptr;
            if (!ok) DEL_DB(base.c_str());
        }
    }
    if (!ok) {
        say(failure);
        return Outcome::kFailed;
    }
    Totals t = SampleTotals();
    say("sample database written: " + set + " (" + std::to_string(t.cards) + " cards, " +
        std::to_string(t.contacts) + " contacts)");
    return Outcome::kWritten;
}

}  // namespace mksample
