#pragma once

// The rules of the contact dialog that need no window: which tabs a showing offers, the default
// values of a new contact, and replace mode (the one-row table of entered values, the value rule,
// and changing every selected contact).
//
// Thread rule: main thread only.

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TContactDB;
class TDataSet;
class TFDConnection;
class TFDQuery;
class IFormDBEditMainWindow;

ZV_RESTEXT(rsContactEditCaption, "Kontakt");
ZV_RESTEXT(rsContactEditReplaceCaption, "Felder ersetzen");

// The dialog's tabs in their order.
enum class TContactEditTab { Address, Other, Notes, Todo, Protocol, Recognition };
inline constexpr int kContactEditTabCount = 6;

// What the visibility of the tabs depends on.
struct TContactTabFacts {
    bool layoutMode = false;
    bool replaceMode = false;
    bool applDBConnected = false;
    // The contact query is in edit state (an existing contact).
    bool contactEditing = false;
};

// Whether the tab is shown: the address and other tabs always; notes and recognition outside
// layout and replace mode; the protocol tab besides only for an existing contact, the to-do tab
// besides only with the application database connected.
bool ContactTabVisible(TContactEditTab tab, const TContactTabFacts& facts);

// Sets the default values of a new contact on the current (inserting) row: each "name=value"
// entry whose name is a field of the row and a copyable field of the contact database; an entry
// that cannot be set is skipped. Then "createdate" becomes now and "contactguid" a new GUID in
// braces. Errors of the last two pass on.
void ApplyNewContactDefaults(TDataSet& contact, TContactDB& contactDB, const QStringList& defaultFields);

// What one entered replace value does.
enum class TReplaceValueKind {
    Ignored,   // blank after trimming: the field is left alone
    Empty,     // "<<LEER>>" after trimming, without case: the field is emptied
    Expanded,  // anything else: the value macro-expanded for each contact
};
TReplaceValueKind ReplaceValueKindOf(const QString& entered);

// Expands a value as a macro line for the current contact.
using TContactMacroExpander = std::function<QString(const QString& line)>;

// The replace row: a one-row table on a private in-memory connection with a text column for
// every field of the contact query (so that "<<LEER>>" and macro tokens fit any field),
// "matchcode" read only, its one row appended for the user's entries.
class TContactReplaceRow {
public:
    // Raises EDatabaseError when the table cannot be made.
    explicit TContactReplaceRow(TDataSet& contactQuery);
    ~TContactReplaceRow();
    TContactReplaceRow(const TContactReplaceRow&) = delete;
    TContactReplaceRow& operator=(const TContactReplaceRow&) = delete;

    TDataSet& Row();
    // "- " + field name + " = " + value as entered, for every value not blank after trimming.
    QStringList ChangeLines();
    // Compares the new value of every entered field with the contact's field of the same name
    // (the same text, or for a date, number or truth-value field the same value); true when one
    // differs. With apply the differing fields are set (the
    // contact must be in edit state). Field errors pass on.
    bool Apply(TDataSet& contact, bool apply, const TContactMacroExpander& expand);

private:
    std::unique_ptr<TFDConnection> m_connection;
    std::unique_ptr<TFDQuery> m_row;
};

// After OK in replace mode: lists the entered values and asks; changes every selected contact
// of the main window's contact grid from the last selected to the first, under a progress
// window whose cancel stops after the current contact; ends with the result message or the
// summary of unchanged records. A contact that cannot be reached is passed over; one that
// raises anything is cancelled and counted as failed. `owner` is disabled meanwhile. Without a main window no contact
// is selected.
void ReplaceContactValues(TContactReplaceRow& replaceRow, TDataSet& contacts, IFormDBEditMainWindow* mainWindow,
                          QWidget* owner, const TContactMacroExpander& expand);

}  // namespace zv
