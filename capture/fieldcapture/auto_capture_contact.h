#pragma once

// Contact capture: the fields of a new contact read from a dropped or pasted file (an Outlook
// contact item, a vCard, the seller or buyer of an embedded invoice) or from a free text such as
// an e-mail signature or a letterhead. The results are name=value lines keyed by contact fields
// (company, department, salut, honorific, firstname, lastname, street, zip, city, country,
// region, email, url, phone, phonemobile, fax, notes, recognition); values taken from outside
// lose "{" and "}".
//
// Thread rule: main thread only.

#include <QString>
#include <QStringList>

#include "capture/fieldcapture/auto_capture.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsCaptChooseFmt, "%s wählen");
ZV_RESTEXT(rsCaptContact, "Kontakt");
ZV_RESTEXT(rsCaptBirthday, "Geburtsdatum");

// A person's name line taken apart.
struct TPersonName {
    QString Salutation;
    QString Title;
    QString FirstName;
    QString LastName;
};

class TAutoCaptureContact : public TCustomAutoCapture {
public:
    TAutoCaptureContact() = default;

    // Captures the contact of the file into `results`. Raises EZeError "Die Datei "<name>" wurde
    // nicht gefunden." for a missing file, and what the vCard and message readers raise.
    static void AutoCaptureFile(const QString& fileName, QStringList& results, TAutoCaptureRecognizers recognizers);
    // Captures the contact of a free text into `results`.
    static void AutoCaptureText(const QString& text, QStringList& results);

    // The file capture: an Outlook contact item (".msg" in lower case), the invoice's seller or
    // buyer (the user chooses when both have a name; cancelling writes nothing more), a vCard.
    void CaptDefault(QStringList& results) override;
    // The text capture: e-mail, phone, country and name lines walked upwards, then the address
    // block of the lines left.
    void CaptFromText(QStringList& results);

private:
    void captureInvoiceParty(QStringList& results);
    void captureVCard(QStringList& results);
};

// "Deutschland", "Österreich" or "Schweiz" for their names and codes (without case); another
// text without blank or "-" lower-cased with its first letter upper-cased; any other text as
// given.
QString NormalizeCountryName(const QString& text);

// Salutation ("Herrn" reported as "Herr"), title, first and last name of a name line.
TPersonName SplitPersonName(const QString& text);

// The first entry of `list` that occurs in `name` (without case) followed by a blank; its first
// occurrence and the blank are removed from `name`. Empty when none occurs.
QString TakeLeadingWordFromList(QString& name, const QStringList& list);

// The first word of the text (split at blanks and line breaks) that the mask matches; empty when
// none does.
QString FirstWordMatchingMask(const QString& text, const QString& mask);

}  // namespace zv
