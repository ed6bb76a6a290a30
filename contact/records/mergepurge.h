// Merge/purge in the contact program: the engine's hooks on the frame's
// progress window and the cards, the run over two open databases (one for
// a purge), and the import question.
#pragma once

#include <windows.h>

#include <string>

#include "contact/records/logic/mergepurge.h"

namespace contact {

// The engine's hooks for runs shown in owner's progress window: Cancel,
// the step texts, the cards of the frame told of each change, the user's
// tag and stamps, history through the database's categories.
class CardMergePurgeHooks : public MergePurgeHooks {
public:
    explicit CardMergePurgeHooks(HWND owner) : owner_(owner) {}
    bool Poll() override;
    void ShowProgress(const std::string& text) override;
    void ShowPercent(int percent) override;
    void Notify(int message, HDB db, uint32_t record, uint32_t contact, int value) override;
    std::string UserTag() override;
    bool DeleteRecord(HDB db, uint32_t record) override;
    cvndb::Stamp StampNow() override;
    void FillEvent(HistoryEventBlock& event) override;
    std::string Text(int id) override;
    std::string DayText(int32_t day) override;

private:
    HWND owner_;
};

// A merge (source into dest) or purge (source == dest, d.mode 1) under a
// progress window with Cancel; title is the run's first progress line. The
// counts come back in *counts. False when the work tables could not be
// made, a step failed or a duplicate search was cancelled (Cancel between
// records ends the run as done). report: the closing box.
bool MergePurgeRunDatabases(HWND owner, const MergePurgeDefinition& d, HDB source, HDB dest, const char* title,
                            MergePurgeState* counts, bool report = true);

// The wizard from its start page (database: whose fields are listed);
// false when cancelled. A definition whose sort field the database does
// not index is refused and the wizard runs again.
bool MergePurgeRun(HWND owner, HDB db, MergePurgeDefinition* d, const char* title, std::string* fileName);
// Its sort, match, combining and action pages only.
bool MergePurgeEditDefinition(HWND owner, HDB db, MergePurgeDefinition* d, const char* title, std::string* fileName);

// "Do you want to use the Merge-Purge facility ...?": 2 Yes, 1 No, 0 Cancel.
int MergePurgeAskOnImport(HWND owner, HDB db, const char* title);

}  // namespace contact
