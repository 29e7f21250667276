// Taking the postings of a bookkeeping program's export back into the receipts of the archive.

#include <algorithm>
#include <array>

#include "archive/archive_db.h"
#include "database/dataaccess/data_types.h"
#include "foundation/confirmations.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsBookkeepingFieldsCreate, "Das Datenbankfeld \"%s\" wurde nicht gefunden. Es wird jetzt neu erstellt.");
ZV_RESTEXT(rsArchiveReopensAfterwards, "Das Archiv wird anschließend neu geöffnet.");

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kNobody = QStringLiteral("(Nobody)");

struct BookkeepingField {
    const char* name;
    const char* caption;
    TFieldType type;
    int size;
    TDbEditStyle editStyle;
    bool nobodyEdits;
};

// The index fields the synchronisation writes, in the order they are made.
constexpr std::array<BookkeepingField, 5> kBookkeepingFields{{
    {"postingtxt", "Buchungstext", ftWideMemo, 0, dbesMemo, true},
    {"receiptdate", "Belegdatum", ftDateTime, 0, dbesDate, false},
    {"amount", "Betrag", ftFloat, 0, dbesEdit, false},
    {"costcentre1", "Kostenstelle 1", ftWideString, 20, dbesComboList, false},
    {"bcsyncdate", "Buchungs-Synchr.", ftDateTime, 0, dbesDateTime, true},
}};

} // namespace

bool TArchiveDB::BookkeepingFieldsExists(bool canCreate)
{
    const auto missing = [this](const BookkeepingField& field) {
        return QueryDoc().FindField(QString::fromLatin1(field.name)) == nullptr;
    };
    if (std::none_of(kBookkeepingFields.begin(), kBookkeepingFields.end(), missing))
        return true;
    if (!canCreate)
        return false;
    // The question names the fields in these words, the misspelt amount included.
    const QString question =
        SafeFormat(LoadResString(rsBookkeepingFieldsCreate), {QStringLiteral("receiptdate/amout/costcentre1/bcsyncdate/postingtxt")}) +
        kCrLf + LoadResString(rsArchiveReopensAfterwards);
    if (MessageDlgText(nullptr, question, TMsgDlgType::mtInformation,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
        return false;
    if (!CanClose())
        throw EZeError(LoadResString(rsFtiUpdateRunning));
    for (const BookkeepingField& field : kBookkeepingFields) {
        if (missing(field))
            AddDocumentField(QString::fromLatin1(field.name), QString::fromUtf8(field.caption), field.type, field.size,
                             field.editStyle, QString(), field.nobodyEdits ? kNobody : QString(), false);
    }
    return true;
}

} // namespace zv
