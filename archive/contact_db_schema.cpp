// Creating a contact database: its six tables, the standard field definitions (or a template's),
// the seed contacts; sample contacts for tests and demonstrations; copying all data of another
// contact database into a new one.

#include <array>
#include <functional>

#include "archive/archive_db.h"
#include "archive/archive_schema.h"
#include "archive/contact_db.h"
#include "archive/contact_owner_data.h"
#include "database/db_files.h"
#include "database/field_attrs.h"
#include "database/history_writer.h"
#include "database/record_routines.h"
#include "database/sql_helpers.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Takes the place of a table name in the error message when adding the seed contacts fails.
ZV_RESTEXT(rsContactExamples, "Beispiele");
ZV_RESTEXT(rsContactImportCounting, "Ermittle Datensatzanzahl der Quelle...");
ZV_RESTEXT(rsContactImportCopying, "Daten kopieren");
ZV_RESTEXT(rsOwnContactNotes, "Aus den Inhaberdaten dieser Installation übernommen.");
ZV_RESTEXT(rsSupplierContactNotes, "Hersteller und Lieferant des Programms.");
ZV_RESTEXT(rsContactImportIncomplete, "Der Import war nicht vollständig:");
// The message box and the error log share this text: %0 is the table, %1 the number of refused
// rows, %2 their first values, shortened for the box and complete for the log.
ZV_RESTEXT(rsContactImportRowsSkipped, "Tabelle \"%0:s\": übersprungene Datensätze: %1:s (%2:s)");
ZV_RESTEXT(rsContactImportTableSkipped, "Tabelle \"%s\" übersprungen: kein gültiger Tabellenname");

// How many first values of skipped rows the message names per table; the error log gets all.
constexpr int kSkippedValuesShown = 10;

// The own contact's key is fixed, so that a later run finds it again; the supplier contact has
// its own fixed key.
constexpr char kOwnContactGuid[] = "{AAAA0A04-C901-4000-8940-4255F888512F}";
constexpr char kSupplierContactGuid[] = "{24BF2FE9-CEFD-473B-AD3C-196FEFA155D9}";

// What the sample contacts share. The addresses lie in the domains reserved for examples.
constexpr char kTestContactUrl[] = "https://www.example.com";
constexpr char kTestContactEmail[] = "kontakt@example.com";
constexpr char kTestContactPhone[] = "+49 30 1234567";

// The field definitions of the standard columns of a new contact database. Captions in
// "{resstr:...}" are shown with the standard column captions.
constexpr std::array<TStandardFieldDef, 25> kDefaultContactFields{{
    {"contactguid", "GUID", dbesEdit, false, true, true, false, false, false, true},
    {"matchcode", "Matchcode", dbesEdit, false, true, true, false, false, false, false},
    {"createdate", "{resstr:rsdfcCreateDate}", dbesDateTime, true, false, false, false, false, false, true},
    {"lastname", "{resstr:rsdfcLastname}", dbesEdit, true, true, false, false, false, false, false},
    {"middlename", "{resstr:rsdfcMiddlename}", dbesEdit, true, false, false, false, false, false, false},
    {"firstname", "{resstr:rsdfcFirstname}", dbesEdit, true, true, false, false, false, false, false},
    {"salut", "{resstr:rsdfcSalut}", dbesComboList, true, false, false, true, true, false, false},
    {"honorific", "{resstr:rsdfcHonorific}", dbesComboList, true, false, false, true, true, false, false},
    {"category", "{resstr:rsdfcCategory}", dbesComboList, true, false, false, true, false, false, false},
    {"company", "{resstr:rsdfcCompany}", dbesEdit, true, true, false, false, false, false, false},
    {"companyex", "{resstr:rsdfcCompanyEx}", dbesEdit, true, false, false, false, false, false, false},
    {"department", "{resstr:rsdfcDepartment}", dbesEdit, true, false, false, false, false, false, false},
    {"url", "Internet", dbesEdit, true, false, false, false, false, false, false},
    {"country", "{resstr:rsdfcCountry}", dbesCombo, true, false, false, true, true, false, false},
    {"region", "{resstr:rsdfcRegion}", dbesCombo, true, false, false, true, false, false, false},
    {"street", "{resstr:rsdfcStreet}", dbesEdit, true, false, false, false, false, false, false},
    {"zip", "{resstr:rsdfcZip}", dbesEdit, true, true, false, false, false, false, false},
    {"city", "{resstr:rsdfcCity}", dbesEdit, true, true, false, false, false, false, false},
    {"email", "{resstr:rsdfcEmail}", dbesEdit, true, true, false, false, false, false, false},
    {"phone", "{resstr:rsdfcPhone}", dbesEdit, true, false, false, false, false, false, false},
    {"phonemobile", "{resstr:rsdfcPhoneMobile}", dbesEdit, true, false, false, false, false, false, false},
    {"fax", "{resstr:rsdfcFax}", dbesEdit, true, false, false, false, false, false, false},
    {"lastremark", "{resstr:rsdfcLastRemark}", dbesEdit, true, false, false, false, false, false, false},
    {"recognition", "Recognition", dbesMemo, true, false, false, false, false, false, false},
    {"notes", "{resstr:rsdfcNotes}", dbesMemo, true, false, false, false, false, false, false},
}};

// "Fehler beim Erstellen der Tabelle "<step>".:" + line break + the error's message.
QString stepMessage(const QString& stepName, const QString& cause)
{
    // The cause is appended after formatting, so a percent sign in a database error is not read as
    // a placeholder.
    return SafeFormat(LoadResString(rsArchiveCreateTableFailed), {stepName}) + QStringLiteral(":\n") + cause;
}

// With DevActive set, the statement is shown before it runs; OK is the only button, so it cannot
// be cancelled there. Exceptions are not caught here: within CreateNewDatabase they end the step
// loop and are reported under the name of the running step.
void runSchemaStatement(TFDConnection& connection, const QString& sql)
{
    if (DevActive)
        MessageDlgText(nullptr, sql, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    connection.ExecSQL(sql);
}

// The own contact when the installation has owner data, then the maker's supplier contact.
void addSeedContacts(TContactDB& db)
{
    // The installed source may raise. CreateNewDatabase calls this function inside its try block,
    // so such an error is shown under the examples step and makes the result false.
    const TContactOwnerData owner = ContactOwnerData();
    // A firm or a last name is enough. Owner data with only a first name or a phone number make no
    // own contact.
    if (!owner.Firm.isEmpty() || !owner.LastName.isEmpty()) {
        db.AddContact(QStringLiteral("Eigener Kontakt"), owner.LastName, {}, owner.FirstName, owner.Salutation, {},
                      owner.Firm, {}, owner.Country, {}, owner.Street, owner.PostCode, owner.City, {}, owner.Phone,
                      LoadResString(rsOwnContactNotes), {}, QLatin1String(kOwnContactGuid));
    }
    // Without a configuration the default maker settings are used, so the supplier contact is
    // added either way. Its two recognition phrases are joined by a line break because
    // QueryContactBeforePost removes every space from that column, while line breaks inside the
    // text survive.
    const TConfiguration* config = Configuration();
    const TMakerSettings maker = config ? static_cast<const TMakerSettings&>(*config) : TMakerSettings{};
    // The maker's documents are recognised by its mail address and its bank account.
    db.AddContact(maker.MakerFirm, {}, {}, {}, {}, {}, maker.MakerFirm, maker.MakerWebAddress, {}, {}, {}, {}, {},
                  maker.MakerEmail, maker.MakerPhone, LoadResString(rsSupplierContactNotes),
                  JoinNonEmpty(QStringLiteral("\r\n"), {maker.MakerEmail, maker.MakerIban}),
                  QLatin1String(kSupplierContactGuid));
}

}  // namespace

// ---------------------------------------------------------------- tables

void TContactDB::CreateContactTable(TDataSet* templateQuery)
{
    // An inactive template query counts as none, since its columns can only be read while it is
    // open; the standard table is made then.
    runSchemaStatement(Connection(), templateQuery && templateQuery->Active()
                                         ? ContactTableSqlFromTemplate(*templateQuery, DBDriver())
                                         : ContactTableSql(DBDriver()));
}

void TContactDB::CreateRecognitionTable()
{
    runSchemaStatement(Connection(), RecognitionTableSql(DBDriver()));
}

// Fills the field definition table that CreateFieldAttrsTable must have made before. Used only
// when the contact table has the standard columns; with a template the definitions come from the
// template, so that they match its columns.
void TContactDB::CreateDefaultContactFields()
{
    const QString table = FullyQualifiedTableName(FieldAttrsTableName());
    for (const TStandardFieldDef& row : kDefaultContactFields)
        TFieldAttrs::WriteFieldDefRecord(Connection(), table, {}, StandardFieldDefValues(row));
}

// ---------------------------------------------------------------- new database

bool TContactDB::CreateNewDatabase(TContactDB* templateDB, bool examples)
{
    // Failure reaches the caller in two ways: a missing file name or a failed CreateEmptyDatabase
    // returns false, and a failing step is shown and returns false, while an unsuitable template
    // raises EZeError before anything is created.
    if (DBFileName().isEmpty())
        return false;
    // No multi-user settings while the database is made.
    SetForceExclusive(true);
    // This has to come before CreateEmptyDatabase: the template's columns and field definitions
    // are still read in the steps below, so it must not be the database being made.
    if (templateDB && SamePath(templateDB->DBFileName(), DBFileName()))
        throw EZeError(SafeFormat(LoadResString(rsArchiveOverwritesItself), {DBFileName()}));
    // A template whose contact query is not open is treated like no template. This one pointer
    // decides both the columns of the contact table and the origin of the field definitions, which
    // keeps the two in agreement.
    TFDQuery* columnTemplate =
        templateDB && templateDB->QueryContact().Active() ? &templateDB->QueryContact() : nullptr;
    // The template's column names go into the new table's statement as they stand.
    if (columnTemplate) {
        // All names are checked before the new database exists, so a bad one leaves no half-made
        // database behind.
        for (int i = 0; i < columnTemplate->FieldCount(); ++i) {
            const QString& name = columnTemplate->Fields(i).FieldName();
            if (!IsValidSqlName(name))
                throw EZeError(
                    SafeFormat(LoadResString(rsArchiveTemplateBadFieldName), {name, templateDB->DBFileName()}));
        }
    }
    if (!CreateEmptyDatabase(*this))
        return false;
    Connect(!IsSQLiteDatabase());

    // Pairs an action with the name that the error message gives when the action fails.
    struct Step {
        QString name;
        std::function<void()> run;
    };
    // The order matters: the field definition table must exist before the "recognition" step,
    // which also fills it. An error while writing the definitions is therefore reported under
    // "recognition".
    const Step steps[] = {
        {QStringLiteral("dboption"), [this] { CreateOptionTable(true); }},
        {FieldAttrsTableName(), [this] { CreateFieldAttrsTable(); }},
        {QStringLiteral("contact"), [this, columnTemplate] { CreateContactTable(columnTemplate); }},
        {QStringLiteral("recognition"),
         [this, templateDB, columnTemplate] {
             CreateRecognitionTable();
             if (columnTemplate) {
                 // The template may not have loaded its field definitions yet, so they are created
                 // on demand in the template object. They are then written through this database's
                 // connection, not the template's.
                 if (!templateDB->FieldAttrs())
                     templateDB->CreateFieldAttrs();
                 templateDB->FieldAttrs()->SaveToDBTable(Connection(), true);
             } else {
                 CreateDefaultContactFields();
             }
         }},
        {QStringLiteral("itemlists"), [this] { CreateItemListsTable(); }},
        {QStringLiteral("history"), [this] { HistoryWriter().CreateTable(*this); }},
    };
    bool result = false;
    QString stepName;
    try {
        for (const Step& step : steps) {
            // Set before the step runs, so that the handlers below can name the step that raised.
            // The first failure ends the loop, and nothing here removes the tables of earlier
            // steps.
            stepName = step.name;
            step.run();
        }
        // True once all tables exist; a failure while adding the seed contacts sets it back to
        // false.
        result = true;
        if (examples) {
            stepName = LoadResString(rsContactExamples);
            addSeedContacts(*this);
        }
    } catch (const EZeError& e) {
        result = false;
        ShowErrorMessage(stepMessage(stepName, e.message()));
    } catch (const std::exception& e) {
        result = false;
        ShowErrorMessage(stepMessage(stepName, QString::fromUtf8(e.what())));
    }
    DBWriteProtocol(DBFileName(), jtCreated);
    // The database is left closed after success and failure alike, so a caller that wants to use
    // it has to connect again.
    Disconnect();
    return result;
}

// ---------------------------------------------------------------- sample data and import

void TContactDB::InsertTestData(int contactCount)
{
    // Counts from 1, so a count of 2 gives "Matchcode 1" and "Matchcode 2"; zero or a negative
    // count adds nothing. The last argument, which carries the fixed key in addSeedContacts, stays
    // empty here.
    for (int i = 1; i <= contactCount; ++i) {
        const QString n = QString::number(i);
        AddContact(QStringLiteral("Matchcode ") + n, QStringLiteral("Nachname ") + n, QStringLiteral("Middle ") + n,
                   QStringLiteral("Vorname ") + n, QStringLiteral("Herr"), {}, QStringLiteral("Firma ") + n,
                   QLatin1String(kTestContactUrl), QStringLiteral("Deutschland"), {},
                   QStringLiteral("Musterstraße ") + n, QStringLiteral("12345"), QStringLiteral("Musterhausen"),
                   QLatin1String(kTestContactEmail), QLatin1String(kTestContactPhone), {}, {}, {});
    }
}

// Copies table by table from the given database into this one. The table names come from this
// database, so a table that exists only in the source is not copied. Existing rows are not deleted
// first.
void TContactDB::ImportDatabase(TContactDB& fromContactDB)
{
    // The target keeps its own options and field definitions. A name from the catalog goes into
    // SQL text only when it is a plain SQL name.
    QStringList tables;
    // Two parallel reports: this one goes into the message box with shortened value lists, the
    // other into the error log in full.
    QStringList skipped;
    QStringList logged;
    for (const QString& name : GetTableNames()) {
        if (name.compare(QLatin1String("dboption"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("contactfld"), Qt::CaseInsensitive) == 0)
            continue;
        if (IsValidSqlName(name)) {
            tables << name;
        } else {
            skipped << SafeFormat(LoadResString(rsContactImportTableSkipped), {name});
            logged << skipped.last();
        }
    }
    const auto target = CreateFDQuery();
    const auto source = fromContactDB.CreateFDQuery();
    std::unique_ptr<IProgressWindow> progress =
        CreateProgressWindow(LoadResString(rsContactImportCounting), {}, 0, true, true);
    // Every way out from here has to reach EndDBImport. While an import runs, the handlers of the
    // contact query leave out the e-mail message, the created and remark entries and the lookup
    // refresh.
    BeginDBImport();
    try {
        // The source rows of all tables are counted first, so that one progress bar spans the
        // whole copy: tables with 120, 30 and 0 rows give a maximum of 150.
        progress->SetMaximum(0);
        for (const QString& table : tables)
            progress->SetMaximum(progress->Maximum() + CountRecordsByKey(fromContactDB.Connection(), table, {}, {}));
        progress->SetLabelTop(LoadResString(rsContactImportCopying));
        for (const QString& table : tables) {
            progress->SetLabelBottom(LoadResString(rsDbTable) + QStringLiteral(": ") + table);
            const QString sql = QStringLiteral("SELECT * FROM ") + table;
            target->Open(sql);
            source->Open(sql);
            // Rows the target refuses (a key it already has) are listed by their first value.
            QStringList refused;
            CopyTableRecords(*source, *target, progress.get(), &refused, {});
            // Both queries serve the next table again, so they are closed before the refusals are
            // reported and before a cancel can leave the loop.
            target->Close();
            source->Close();
            if (!refused.isEmpty()) {
                const QString count = QString::number(refused.size());
                // With 12 refused rows the box shows the count 12, ten values and "...", while the
                // log lists all twelve. With exactly 10 all are shown and no dots follow.
                QStringList shown = refused.mid(0, kSkippedValuesShown);
                if (refused.size() > kSkippedValuesShown)
                    shown << QStringLiteral("...");
                skipped << SafeFormat(LoadResString(rsContactImportRowsSkipped),
                                      {table, count, shown.join(QStringLiteral(", "))});
                logged << SafeFormat(LoadResString(rsContactImportRowsSkipped),
                                     {table, count, refused.join(QStringLiteral(", "))});
            }
            // Asked only after the table's refusals are recorded, so they are still reported after
            // a cancel. The remaining tables are left out, and rows already copied are not taken
            // back here.
            if (progress->CheckUserCancel())
                break;
        }
    } catch (...) {
        // Closes the window and ends the import before the original exception goes on to the
        // caller. The reports gathered so far are dropped, as the code that writes them is not
        // reached.
        progress.reset();
        EndDBImport();
        throw;
    }
    // The progress window goes first, so that it is no longer open when the warning below appears.
    progress.reset();
    EndDBImport();
    // An import in which no row was refused and no table name rejected ends without a message.
    if (!skipped.isEmpty()) {
        const QString head = LoadResString(rsContactImportIncomplete) + QLatin1Char('\n');
        // The log gets every skipped row; the message only the first few of each table.
        WriteErrorLog(head + logged.join(QLatin1Char('\n')));
        MessageDlgText(nullptr, head + skipped.join(QLatin1Char('\n')), TMsgDlgType::mtWarning,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
}

}  // namespace zv
