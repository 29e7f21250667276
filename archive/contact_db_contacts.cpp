// New contacts: the duplicate check, storing a contact from plain values, the phrase index and
// the salutation texts.

#include <algorithm>

#include <QRegularExpression>

#include "archive/contact_db.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/history_writer.h"
#include "database/recognition_phrases.h"
#include "foundation/common_helpers.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Checks a new contact for likely duplicates, stores contacts, keeps the phrase index that leads
// back to them and builds salutation lines. VerifyNewContact only asks and AddContact does not
// call it, so a caller who wants the check makes it first. AddContact inserts the row and then has
// AddRecognitionIndex read the phrases back through GetContactRecognitionText, so the row must
// exist before the index is filled. The statements run on commands and queries of their own with
// values bound as parameters, which leaves the current row of the contact query alone.
// FormatSalutation reads nothing but the dataset it is given.
ZV_RESTEXT(rsContactDuplicate, "Duplikat");
ZV_RESTEXT(rsContactDuplicatesFound, "%d mögliche Kontakt-Dublette(n) gefunden");
ZV_RESTEXT(rsContactContinueAnyway, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsSalutationMale, "Sehr geehrter Herr %s");
ZV_RESTEXT(rsSalutationFemale, "Sehr geehrte Frau %s");
ZV_RESTEXT(rsSalutationNeutral, "Sehr geehrte Damen und Herren");

const QString kCrLf = QStringLiteral("\r\n");
const QString kContactTable = QStringLiteral("contact");
const QString kRecognitionTable = QStringLiteral("recognition");
const QString kContactGuid = QStringLiteral("contactguid");

// Replaces the first occurrence of `what` (without case) by its own first three characters and
// "%", so that the letters keep their case where LIKE compares with case.
void shortenFirst(QString& text, const QString& what)
{
    const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, what.size(), text.mid(at, 3) + u'%');
}

// The lines of a text, split at CR LF, CR or LF.
QStringList textLines(const QString& text)
{
    // CR LF stands first in the pattern so that it counts as one break; tried after CR, it would
    // yield an extra empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineBreak);
}

// The recognition text from the two columns it is made of.
QString recognitionText(const QString& recognition, const QString& email)
{
    // Trimming the joined text removes the line break left over when one of the two columns is
    // empty.
    return (CleanRegocnitionText(recognition) + kCrLf + CleanRegocnitionText(email)).trimmed();
}

// An empty text that is bound as one, not as NULL.
QString nonNull(const QString& value)
{
    // Qt tells a null QString from an empty one; the literal "" is empty but not null.
    return value.isNull() ? QStringLiteral("") : value;
}

// The value trimmed and cut to the column's width.
QString cut(const QString& value, int width)
{
    // Trimming comes before the cut, so leading blanks do not use up the width: "  12345" cut to 5
    // gives "12345", not "  123".
    return nonNull(value.trimmed().left(width));
}

// The street as a LIKE pattern that finds it spelled with "str." as well as with "straße" or
// "strasse": the first of each, found without case, becomes its first three letters and "%".
QString streetPattern(const QString& street)
{
    // "Hauptstraße 5" and "Hauptstr. 5" both become "Hauptstr% 5". A spelling already shortened
    // ends in "str%", which the later calls no longer match, so it is not shortened twice. An
    // empty street stays empty, and its condition is then left out.
    QString pattern = street;
    shortenFirst(pattern, QStringLiteral("str."));
    shortenFirst(pattern, QStringLiteral("straße"));
    shortenFirst(pattern, QStringLiteral("strasse"));
    return pattern;
}

}  // namespace

bool TContactDB::VerifyNewContact(const QString& phone, const QString& email, const QString& company,
                                  const QString& lastname, const QString& zip, const QString& city,
                                  const QString& street)
{
    Q_UNUSED(city);
    // Each condition with the values it binds; the values keep their LIKE meaning, so that a
    // "%" typed by the user, and the street pattern's, are wildcards.
    struct Condition {
        QString sql;
        QList<std::pair<QString, QString>> values;
    };
    const QString likeStreet = streetPattern(street);
    const std::pair<QString, QString> byPhone{QStringLiteral("parPhone"), phone};
    const std::pair<QString, QString> byEmail{QStringLiteral("parEmail"), email};
    const std::pair<QString, QString> byCompany{QStringLiteral("parCompany"), company};
    const std::pair<QString, QString> byLastName{QStringLiteral("parLastName"), lastname};
    const std::pair<QString, QString> byZip{QStringLiteral("parZip"), zip};
    const std::pair<QString, QString> byStreet{QStringLiteral("parStreet"), likeStreet};
    // The conditions are OR-joined later, so one match is enough. Each pair keeps its own
    // parentheses and counts only when both of its values are given.
    const Condition all[] = {
        {QStringLiteral("phone LIKE :parPhone"), {byPhone}},
        {QStringLiteral("email LIKE :parEmail"), {byEmail}},
        {QStringLiteral("(company LIKE :parCompany AND lastname LIKE :parLastName)"), {byCompany, byLastName}},
        {QStringLiteral("(company LIKE :parCompany AND zip LIKE :parZip)"), {byCompany, byZip}},
        {QStringLiteral("(street LIKE :parStreet AND zip LIKE :parZip)"), {byStreet, byZip}},
    };
    QStringList conditions;
    QList<std::pair<QString, QString>> bound;
    for (const Condition& condition : all) {
        // An incomplete condition is dropped rather than bound with an empty value. With only
        // email, company and zip given, the email condition and the company and zip condition
        // remain.
        const bool complete = std::all_of(condition.values.begin(), condition.values.end(),
                                          [](const auto& value) { return !value.second.isEmpty(); });
        if (!complete)
            continue;
        conditions << condition.sql;
        // parZip can land here twice, once for the company and once for the street. Binding goes
        // by name, so the second time sets the same value again.
        bound << condition.values;
    }
    // Without this return the statement would end in a bare WHERE.
    if (conditions.isEmpty())
        return true;

    auto query = CreateFDQuery();
    query->SetSQL(SafeFormat(QStringLiteral("SELECT %s FROM %s WHERE %s"),
                             {QStringLiteral("*"), FullyQualifiedTableName(kContactTable),
                              conditions.join(QStringLiteral(" OR "))}));
    for (const auto& [name, value] : bound)
        query->ParamByName(name).SetAsWideString(value);
    query->Open();
    // All matches are fetched before RecordCount goes into the message; First then returns to the
    // row that the detail text describes.
    query->FetchAll();
    if (query->IsEmpty())
        return true;
    query->First();

    auto value = [&](const char* column) { return query->FieldByName(QLatin1String(column)).AsString(); };
    QString detail = QStringList{value("company"), value("lastname"), value("street"),
                                 value("zip") + u' ' + value("city"), value("phone"), value("email")}
                         .join(kCrLf);
    // Closes the gap that an empty column leaves between two filled ones.
    detail.replace(kCrLf + kCrLf, kCrLf);
    const QString text = SafeFormat(LoadResString(rsContactDuplicatesFound), {query->RecordCount()}) + kCrLf +
                         LoadResString(rsContactContinueAnyway);
    // Only Yes lets the contact through; any other result, such as No, gives false.
    return MessageDlgFull(nullptr, FormatQuestion(LoadResString(rsContactDuplicate)), text, detail, {},
                          TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbYes,
                          0) == mrYes;
}

QUuid TContactDB::AddContact(const QString& matchcode, const QString& lastName, const QString& middleName,
                             const QString& firstName, const QString& salut, const QString& honor,
                             const QString& company, const QString& url, const QString& country,
                             const QString& region, const QString& street, const QString& zip, const QString& city,
                             const QString& mail, const QString& phone, const QString& notes,
                             const QString& recogn, const QString& guidStr)
{
    QUuid guid = QUuid::createUuid();
    if (!guidStr.isEmpty()) {
        // fromString gives the null GUID for text it cannot read, so the one test below catches
        // malformed text as well as a null GUID passed in.
        guid = QUuid::fromString(guidStr.trimmed());
        // The null GUID means "no contact" and is no key either.
        if (guid.isNull())
            throw EZeError(SafeFormat(LoadResString(rsDbNotAGuid), {guidStr}));
    }

    TFDCommand insert(&Connection());
    insert.SetCommandText(QStringLiteral("INSERT INTO ") + FullyQualifiedTableName(kContactTable) + QStringLiteral(
        "(contactguid,matchcode,createdate,lastname,middlename,firstname,salut,honorific,company,"
        "url,country,region,street,zip,city,email,phone,notes,recognition) VALUES (:parGUID,:parMatch,"
        ":parCreatedate,:parLastName,:parMiddleName,:parFirstName,:parSalut,:parHonor,:parCompany,:parURL,"
        ":parCountry,:parRegion,:parStreet,:parZIP,:parCity,:parMail,:parPhone,:parNotes,:parRecogn)"));
    // The key is bound with the engine's GUID type, set before the value, as in the other
    // statements here that take a GUID.
    TFDParam& guidParam = insert.ParamByName(QStringLiteral("parGUID"));
    guidParam.SetDataType(GuidType());
    guidParam.SetValue(GuidToText(guid));
    // These texts are trimmed and cut to the width beside them, so a longer value is shortened
    // silently: a zip of 12 characters keeps its first 10. Empty ones are stored as empty text,
    // not NULL.
    const std::pair<const char*, QString> texts[] = {
        {"parMatch", cut(matchcode, 40)},    {"parLastName", cut(lastName, 40)}, {"parMiddleName", cut(middleName, 20)},
        {"parFirstName", cut(firstName, 20)}, {"parSalut", cut(salut, 10)},       {"parHonor", cut(honor, 10)},
        {"parCompany", cut(company, 50)},     {"parURL", cut(url, 60)},           {"parCountry", cut(country, 30)},
        {"parRegion", cut(region, 30)},       {"parStreet", cut(street, 40)},     {"parZIP", cut(zip, 10)},
        {"parCity", cut(city, 30)},
        // The column holds 80 characters; new contacts from plain values keep to 40.
        {"parMail", cut(mail, 40)},           {"parPhone", cut(phone, 20)},
    };
    for (const auto& [name, value] : texts)
        insert.ParamByName(QLatin1String(name)).SetAsWideString(value);
    insert.ParamByName(QStringLiteral("parCreatedate")).SetAsDateTime(QDateTime::currentDateTime());
    // The notes go in whole, neither trimmed nor cut. The recognition text is cleaned by the same
    // function that recognitionText applies when reading it back.
    insert.ParamByName(QStringLiteral("parNotes")).SetAsWideMemo(nonNull(notes));
    insert.ParamByName(QStringLiteral("parRecogn")).SetAsWideMemo(nonNull(CleanRegocnitionText(recogn)));
    insert.Execute();

    // Comes after the insert because the phrases are read from the stored row. With no error list,
    // a phrase that cannot be entered is dropped without notice, and the contact stays.
    AddRecognitionIndex(guid, nullptr);
    WriteProtocol(guid, LoadResString(rsContactCreated), jtCreated, true, {}, {});
    // During an import the refresh is left to EndDBImport, which saves one reload of the whole
    // list per contact.
    if (!DBImportRunning() && m_queryContactLookup->Active())
        m_queryContactLookup->Refresh();
    return guid;
}

QString TContactDB::GetContactRecognitionText(const QUuid& contactGuid)
{
    TFDQueryMaster& current = QueryContact();
    // The current row is preferred because it may hold edits not yet posted, which a SELECT would
    // not see. A row whose key is still NULL is passed over, as it cannot be matched to a contact.
    if (current.Active() && !current.IsEmpty()) {
        const TField& guidField = current.FieldByName(kContactGuid);
        if (!guidField.IsNull() && guidField.AsGuid() == contactGuid)
            return recognitionText(current.FieldByName(QStringLiteral("recognition")).AsString(),
                                   current.FieldByName(QStringLiteral("email")).AsString());
    }
    TFDQuery query(&Connection());
    query.SetSQL(SafeFormat(QStringLiteral("SELECT %s,%s FROM %s WHERE %s=:parGuid"),
                            {QStringLiteral("recognition"), QStringLiteral("email"),
                             FullyQualifiedTableName(kContactTable), kContactGuid}));
    TFDParam& guidParam = query.ParamByName(QStringLiteral("parGuid"));
    guidParam.SetDataType(GuidType());
    guidParam.SetValue(GuidToText(contactGuid));
    query.Open();
    if (query.IsEmpty())
        return {};
    return recognitionText(query.Fields(0).AsString(), query.Fields(1).AsString());
}

void TContactDB::AddRecognitionIndex(const QUuid& contactGuid, QStringList* errorList)
{
    QStringList lines = textLines(GetContactRecognitionText(contactGuid));
    // This compares the raw lines with case, before trimming, lower-casing and cutting, so "ACME"
    // and "acme" both stay in the list and reach the insert as the same phrase.
    lines.removeDuplicates();
    SortStrings(lines);

    // One command serves the whole loop; only its two parameter values change from phrase to
    // phrase.
    TFDCommand insert(&Connection());
    insert.SetCommandText(QStringLiteral("INSERT INTO ") + FullyQualifiedTableName(kRecognitionTable) +
                          SafeFormat(QStringLiteral("(%s,%s) "), {QStringLiteral("phrase"), kContactGuid}) +
                          QStringLiteral("VALUES (:parPhrase,:parGUID)"));
    for (const QString& line : lines) {
        // The length is tested on the finished phrase, so a line such as " ab " counts as two
        // characters and is skipped.
        const QString phrase = QLocale().toLower(line.trimmed()).left(kRecognitionPhraseLength);
        if (phrase.size() < 3)
            continue;
        // One phrase that cannot be stored (another contact owns it, or this one does twice
        // after the cut) must not keep the others out.
        try {
            insert.ParamByName(QStringLiteral("parPhrase")).SetAsWideString(phrase);
            TFDParam& guidParam = insert.ParamByName(QStringLiteral("parGUID"));
            guidParam.SetDataType(GuidType());
            guidParam.SetValue(GuidToText(contactGuid));
            insert.Execute();
            // Reached only when the insert succeeded, so the loaded list does not take a phrase
            // that the table refused.
            AddToRecognitionPhrasesCache(*this, phrase);
        } catch (const std::exception&) {
            if (errorList)
                *errorList << phrase;
        }
    }
}

void TContactDB::DeleteRecognitionIndex(const QUuid& contactGuid)
{
    // A contact without phrases deletes no rows, which is no error. Errors of the statement pass
    // on to the caller.
    TFDCommand del(&Connection());
    del.SetCommandText(SafeFormat(QStringLiteral("DELETE FROM %s WHERE %s=:parGuid"),
                                  {FullyQualifiedTableName(kRecognitionTable), kContactGuid}));
    TFDParam& guidParam = del.ParamByName(QStringLiteral("parGuid"));
    guidParam.SetDataType(GuidType());
    guidParam.SetValue(GuidToText(contactGuid));
    del.Execute();
}

QUuid TContactDB::ContactFromRecognitionPhrase(const QString& phrase)
{
    TFDQuery query(&Connection());
    query.SetSQL(SafeFormat(QStringLiteral("SELECT %s FROM %s WHERE %s=:parPhrase"),
                            {kContactGuid, FullyQualifiedTableName(kRecognitionTable), QStringLiteral("phrase")}));
    // AddRecognitionIndex stores phrases trimmed, in lower case and cut, but nothing of that is
    // done here; the caller has to pass the phrase in the same form to find it.
    query.ParamByName(QStringLiteral("parPhrase")).SetAsWideString(phrase);
    query.Open();
    if (query.IsEmpty())
        return {};
    return query.Fields(0).AsGuid();
}

QString TContactDB::FormatSalutation(TDataSet& dataSet, bool greetingLine, bool withSalut)
{
    auto value = [&](const char* column) { return dataSet.FieldByName(QLatin1String(column)).AsString(); };
    // The comparison ignores case but is otherwise exact: "Herr Dr." is neither male nor female
    // and gets the neutral greeting.
    const QString salut = value("salut");
    const bool male = salut.compare(QLatin1String("Herr"), Qt::CaseInsensitive) == 0;
    const bool female = salut.compare(QLatin1String("Frau"), Qt::CaseInsensitive) == 0;

    if (greetingLine) {
        QString name = value("honorific") + u' ' + value("lastname");
        // An empty honorific leaves the joining blank in front. " Meier" becomes "Meier" and gives
        // "Sehr geehrter Herr Meier"; with "Dr." it is "Sehr geehrter Herr Dr. Meier".
        while (name.startsWith(u' '))
            name.remove(0, 1);
        if (male)
            return SafeFormat(LoadResString(rsSalutationMale), {name});
        if (female)
            return SafeFormat(LoadResString(rsSalutationFemale), {name});
        return LoadResString(rsSalutationNeutral);
    }

    // Empty parts still add their blank, which the replacement below removes. "Dr.", "Max", "" and
    // "Muster" join with two blanks before "Muster" and end as "Dr. Max Muster", or with the
    // salutation "Herr" as "Herrn Dr. Max Muster".
    QString line = QStringList{value("honorific"), value("firstname"), value("middlename"), value("lastname")}
                       .join(u' ');
    // The "n" is added only to the male form; any other salutation, "Frau" or an empty one
    // included, goes in as it is stored, and the final trim removes the blank an empty one leaves.
    if (withSalut)
        line = salut + (male ? QStringLiteral("n") : QString()) + u' ' + line;
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    line.replace(blanks, QStringLiteral(" "));
    return line.trimmed();
}

}  // namespace zv
