// New contacts: the duplicate check, storing a contact from plain values, the phrase index and
// the salutation texts.

#include "archive/contact_db.h"

#include "foundation/ze_error.h"

namespace zv {

namespace {

[[noreturn]] void notBuilt(const char* what)
{
    throw EZeError(QStringLiteral("TContactDB.%1: not built").arg(QLatin1String(what)));
}

}  // namespace

bool TContactDB::VerifyNewContact(const QString& phone, const QString& email, const QString& company,
                                  const QString& lastname, const QString& zip, const QString& city,
                                  const QString& street)
{
    Q_UNUSED(phone);
    Q_UNUSED(email);
    Q_UNUSED(company);
    Q_UNUSED(lastname);
    Q_UNUSED(zip);
    Q_UNUSED(city);
    Q_UNUSED(street);
    notBuilt("VerifyNewContact");
}

QUuid TContactDB::AddContact(const QString& matchcode, const QString& lastName, const QString& middleName,
                             const QString& firstName, const QString& salut, const QString& honor,
                             const QString& company, const QString& url, const QString& country,
                             const QString& region, const QString& street, const QString& zip, const QString& city,
                             const QString& mail, const QString& phone, const QString& notes,
                             const QString& recogn, const QString& guidStr)
{
    for (const QString* value : {&matchcode, &lastName, &middleName, &firstName, &salut, &honor, &company, &url,
                                 &country, &region, &street, &zip, &city, &mail, &phone, &notes, &recogn, &guidStr})
        Q_UNUSED(value);
    notBuilt("AddContact");
}

// The phrase index is not kept yet: no contact has phrases.
QString TContactDB::GetContactRecognitionText(const QUuid& contactGuid)
{
    Q_UNUSED(contactGuid);
    return {};
}

void TContactDB::AddRecognitionIndex(const QUuid& contactGuid, QStringList* errorList)
{
    Q_UNUSED(contactGuid);
    Q_UNUSED(errorList);
}

void TContactDB::DeleteRecognitionIndex(const QUuid& contactGuid)
{
    Q_UNUSED(contactGuid);
}

QUuid TContactDB::ContactFromRecognitionPhrase(const QString& phrase)
{
    Q_UNUSED(phrase);
    return {};
}

QString TContactDB::FormatSalutation(TDataSet& dataSet, bool greetingLine, bool withSalut)
{
    Q_UNUSED(dataSet);
    Q_UNUSED(greetingLine);
    Q_UNUSED(withSalut);
    notBuilt("FormatSalutation");
}

}  // namespace zv
