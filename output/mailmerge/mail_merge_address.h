#pragma once

// The address block of a serial letter: six lines made from a contact's company data, its name
// line, street, post code and city, and its country when that is not the home country.
//
// Thread rule: any thread.

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsMailMergeHomeCountry, "Deutschland");

// What the address block is made of, as the contact row holds it; `salut` is the name line with
// the salutation in front.
struct TMailMergeAddress {
    QString company, companyex, department, salut, street, zip, city, country;
};

// The home country: the country of the owner company, "Deutschland" when that is empty.
QString MailMergeHomeCountry();

// The six lines: the candidates company, company extension, department, name line, street,
// "zip city" and the country (only when it differs from `homeCountry`, compared without case);
// empty candidates left out, the second line dropped once when more than six remain, and empty
// lines appended up to six.
QStringList MailMergeAddressLines(const TMailMergeAddress& address, const QString& homeCountry);

}  // namespace zv
