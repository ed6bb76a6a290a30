// The word-processor and mail hand-off over DDE execute strings.
#include "contact/records/handoff.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/textload.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/toolbars.h"
#include "contact/records/handoffres.h"
#include "contact/records/logic/handoff.h"
#include "platform/cvndde.h"
#include "platform/cvnmsg.h"

namespace contact {
namespace {

// Subtracting this from a step gives the index into kWorkers: step 117 is 117 - 115 = 2,
// PrintMergeLabels.
constexpr int kFirstStep = 115;  // PrintReport; PrintEmail is 119
constexpr uint16_t kDone = 0, kFailed = 2;

// The DDE client is registered on first use and kept in the program's ddeClient, so later
// hand-offs share it. A failed registration and a refused connection both give 0, which HandOff
// treats alike.
CVNDDECONV Connect(const char* service) {
    ContactProgram& p = Program();
    if (!p.ddeClient) p.ddeClient = DDEREGISTERSERVICE(p.instance, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
    return p.ddeClient ? DDECONNECT(p.ddeClient, 1, service, "COMMAND", 0) : 0;
}

// Connects (starting the receiver when the first try fails), sends the text
// made for whether the receiver ran before, and always disconnects.
template <class Text>
int HandOff(HWND frame, const char* service, BOOL (*launch)(HWND), UINT noConnect, Text text) {
    // Stays true only when the first connect succeeds; the text made below can differ for a
    // receiver that was just started.
    bool wasRunning = true;
    CVNDDECONV conv = Connect(service);
    if (!conv) {
        wasRunning = false;
        // The launch result is not looked at: the second connect decides whether the receiver can
        // be reached.
        launch(frame);
        conv = Connect(service);
    }
    if (!conv) {
        _OOPS("%s", TextLoad(noConnect));
        return 0;
    }
    const std::string command = text(wasRunning);
    // The terminating zero is part of the data and of its size, so a command of 10 characters is
    // sent as 11 bytes.
    std::vector<char> data(command.begin(), command.end());
    data.push_back('\0');
    const DWORD error =
        DDETRANSACTION(conv, CVNDDE_EXECUTE, nullptr, CF_TEXT, data.data(), static_cast<DWORD>(data.size()));
    // Ends the conversation before the result is examined, so it is not held open while the error
    // box waits for the user.
    DDEDISCONNECT(conv);
    // A refused execute did not merge anything.
    if (error != CVNDDE_OK) {
        _OOPS(TextLoad(IDS_HO_REFUSED), service, command.c_str());
        return 0;
    }
    return 1;
}

// Gives LaunchWordProcessor the one-argument form that HandOff's launch parameter expects.
BOOL LaunchWpMinimised(HWND frame) { return LaunchWordProcessor(frame, true); }

using Worker = int (*)(HWND);
// The order is shared by three callers: menu ids count from CMD_PRINT_REPORT, execute-string steps
// from kFirstStep, and the macro table names its index in MacroRun. Moving an entry changes what
// all three run.
constexpr Worker kWorkers[] = {PrintMergeReport, PrintMergeLetter, PrintMergeLabels, PrintMergeFax, MailMergeEmail};

// Workers return nonzero for success while the macro code for success is 0, so the result is
// translated here and not passed on.
template <int Index>
MacroAnswer MacroRun(const MacroCall& call) {
    return MacroCodeAnswer(kWorkers[Index](call.frame) ? kDone : kFailed);
}

constexpr CardMacroFunction kFunctions[] = {
    {1250, "MacroPrintReport", "", 0, MacroRun<0>}, {1251, "MacroPrintLetter", "", 0, MacroRun<1>},
    {1252, "MacroPrintLabels", "", 0, MacroRun<2>}, {1253, "MacroPrintFax", "", 0, MacroRun<3>},
    {1254, "MacroPrintEmail", "", 0, MacroRun<4>},
};

}  // namespace

// The text maker captures by reference, which holds because HandOff calls it before returning and
// does not keep it.
int PrintMergeThroughWp(HWND frame, const char* document, const char* action) {
    return HandOff(frame, "ZWP", LaunchWpMinimised, IDS_HO_NO_ZWP,
                   [&](bool wasRunning) { return handoff::WpMergeText(document, action, wasRunning); });
}

int MailMergeThroughMail(HWND frame, const char* action) {
    return HandOff(frame, "ZMAIL", LaunchMail, IDS_HO_NO_ZMAIL,
                   [&](bool wasRunning) { return handoff::MailMergeText(action, wasRunning); });
}

int PrintMergeReport(HWND frame) { return PrintMergeThroughWp(frame, "Report", "Print"); }
int PrintMergeLetter(HWND frame) { return PrintMergeThroughWp(frame, "Letter", "Print"); }
int PrintMergeLabels(HWND frame) { return PrintMergeThroughWp(frame, "Label", "Print"); }
int PrintMergeFax(HWND frame) { return PrintMergeThroughWp(frame, "Fax", "Fax"); }
int MailMergeEmail(HWND frame) { return MailMergeThroughMail(frame, "Merge"); }

// True means that the id belonged here, not that the hand-off worked; HandOff has already shown
// its error box by then.
bool HandoffMenuCommand(HWND frame, UINT id) {
    if (id < CMD_PRINT_REPORT || id > CMD_MAIL_MERGE) return false;
    kWorkers[id - CMD_PRINT_REPORT](frame);
    return true;
}

std::optional<bool> HandoffRunCommandStep(int step, HWND frame) {
    // Both ends are checked because the difference indexes kWorkers directly; 114 and 120 give no
    // answer, which a caller can tell from false, a hand-off that failed.
    if (step < kFirstStep || step >= kFirstStep + static_cast<int>(std::size(kWorkers))) return std::nullopt;
    return kWorkers[step - kFirstStep](frame) != 0;
}

// The pointer is into a constant table, so it stays valid for the whole run and must not be freed.
const CardMacroFunction* FindHandoffMacroFunction(uint16_t number) {
    for (const CardMacroFunction& f : kFunctions)
        if (f.number == number) return &f;
    return nullptr;
}

}  // namespace contact
