/*
 * Turns a contact's address into exactly six lines for a serial letter, and supplies the home
 * country against which the recipient's country is compared.
 */
#include "output/mailmerge/mail_merge_address.h"

#include "archive/contact_owner_data.h"

namespace zv {

QString MailMergeHomeCountry()
{
    const QString country = ContactOwnerData().Country;
    return country.isEmpty() ? LoadResString(rsMailMergeHomeCountry) : country;
}

QStringList MailMergeAddressLines(const TMailMergeAddress& address, const QString& homeCountry)
{
    QStringList lines{address.company, address.companyex, address.department, address.salut, address.street,
                      address.zip + u' ' + address.city};
    if (address.country.compare(homeCountry, Qt::CaseInsensitive) != 0)
        lines.append(address.country);
    lines.removeIf([](const QString& line) { return line.isEmpty(); });
    // Seven lines remain only when no candidate was empty, so index 1 is companyex here.
    if (lines.size() > 6)
        lines.removeAt(1);
    while (lines.size() < 6)
        lines.append(QString());
    return lines;
}

}  // namespace zv
