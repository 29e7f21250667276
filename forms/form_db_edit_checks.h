#pragma once

// The checks of the document properties dialog before it accepts a record: the values of the
// index fields (required, unique, the receipt time of a new record) and the document type with
// the file's extension. They work on the bound dataset and the databases, ask the user through
// the dialog seam, and need no window.
//
// Thread rule: main thread only.

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TApplDatabase;
class TArchiveDB;
class TDataSet;

ZV_RESTEXT(rsDBEditRequiredTitle, "Pflichtfeld");
ZV_RESTEXT(rsDBEditRequired,
           "Das Feld \"%s\" ist ein Pflichtfeld. Geben Sie bitte die entsprechenden Daten ein.");
ZV_RESTEXT(rsDBEditUniqueTitle, "Eindeutiger Wert");
ZV_RESTEXT(rsDBEditUnique, "Das Feld \"%0:s\" muss eindeutig sein. Es ist aber bereits mindestens ein Dokument mit "
                           "\"%1:s\" als \"%0:s\" vorhanden.");
ZV_RESTEXT(rsDBEditSelectDocType, "Wählen Sie bitte einen Dokumenttypen aus.");

// Help topics of the messages.
inline constexpr int kHelpRequiredField = 8207;
inline constexpr int kHelpRequiredFieldImportPath = 8209;
inline constexpr int kHelpUniqueValue = 8105;

// What the checks look at.
struct TDBEditCheckContext {
    TDataSet* dataSet = nullptr;      // the record being accepted; none: nothing to check
    TArchiveDB* archive = nullptr;    // the field definitions and the other documents
    TApplDatabase* applDB = nullptr;  // the document types
    TDBEditMode mode = demEdit;
    TImpSource importSource = ipsNone;
    // The template box is shown and enabled: only then must a required "template" be filled.
    bool templateBoxUsable = true;
    QWidget* owner = nullptr;         // of the messages
};

// The field checks, stopping at the first failure (shown to the user): every field with a
// definition, in dataset order, must be filled when required and must hold a value no other
// document has when unique (the document number only within its project). In a run of the
// import-path dialog the user may ignore required fields: `ignoreRequiredFields` is then set,
// and while it is set no field of that run is checked. Database errors pass on.
bool ValidateDBEditFields(const TDBEditCheckContext& context, bool& ignoreRequiredFields);

// Once every check of OK passed: on a record being inserted, a receipt date without a time
// (a field edited as a pure date) gets 20:00 of its day.
void CompleteDBEditReceiptDate(const TDBEditCheckContext& context);

// The document-type check: a type of the application database must be chosen (the error
// names the administrator's extra text); a full file name whose extension the type does not
// own needs the user's confirmation. The type becomes the current one of the application
// database.
bool CheckDBEditDocType(const TDBEditCheckContext& context);

}  // namespace zv
