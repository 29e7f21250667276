/*
 * Each Show function turns live state into text by adding headings, labelled lines and blank lines
 * to the TSysInfoReport it is given, so the order of the calls is the order on the page. Nothing
 * is kept here between calls. Sources that may be absent arrive as pointers and are tested before
 * use, leaving out their lines or showing them empty. Three places catch errors themselves: a
 * single pick-list field, the time server query and the last block of the developer page. Errors
 * elsewhere reach the caller, with the lines added so far already in the report.
 */
#include "admin/sys_info_environment_pages.h"

#include <allheaders.h>
#include <exiv2/version.hpp>
#include <tiffio.h>

#include <QDateTime>
#include <QCoreApplication>
#include <QDir>

#include "admin/install_points.h"
#include "admin/sys_info_report.h"
#include "archive/archive_db.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importer.h"
#include "database/adaptable_database.h"
#include "database/application/appl_database.h"
#include "database/custom_ze_database.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/fd_params.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/module_hooks.h"
#include "database/spell_checker.h"
#include "foundation/common_helpers.h"
#include "foundation/date_text.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/platform/system_info.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/web_helpers.h"

namespace zv {

namespace {

// Fixed English words for the connection report, unlike YesNoText, which gives the page's own
// wording.
QString trueFalse(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// A tag without a kind text is shown as its bare number, so the line is not left blank for a kind
// that ConnectionKindText does not cover.
QString connectionKind(const TFDConnection& connection)
{
    const QString kind = ConnectionKindText(connection.Tag());
    return kind.isEmpty() ? QString::number(connection.Tag()) : kind;
}

}  // namespace

// ---------------------------------------------------------------- pick lists

void ShowPickListInfo(TSysInfoReport& report, TAdaptableDatabase* archive, TAdaptableDatabase* contactDB)
{
    // The flag lives in the report and may still be set from another page. Clearing it first ties
    // the hint at the end to the files checked here.
    report.ClearFileNotFound();
    report.AddHeading(QStringLiteral("Auswahllisten"), 1);
    report.AddBlankLine();
    const struct {
        TAdaptableDatabase* database;
        const char* label;
    } databases[] = {{archive, "Archiv"}, {contactDB, "Kontakte"}};
    // The order of this table is the order on the page. An entry without a field list is skipped
    // before its blank line and label, so it leaves no empty section.
    for (const auto& entry : databases) {
        TFieldAttrs* fields = entry.database ? entry.database->FieldAttrs() : nullptr;
        if (!fields)
            continue;
        report.AddBlankLine();
        report.AddInfoLine(QString::fromUtf8(entry.label) + QLatin1Char(':'), {});
        for (int i = 0; i < fields->Count(); ++i) {
            // The guard sits inside the loop so that one failing field costs only its own line and
            // the following fields are still listed.
            try {
                const TFieldAttr& field = fields->Items(i);
                if (!field.HasEditablePickList())
                    continue;
                QString label = field.GetCaption();
                // The mark refers to the footnote below both lists. That footnote is written
                // whether or not a field carries the mark.
                if (field.ExtendedItems)
                    label += QStringLiteral(" *)");
                // A global list is a file, so its name goes in with the file check that can raise
                // the flag tested at the end. Other lists are reported as held in the table
                // itemlists and need no check.
                if (field.IsGlobalList)
                    report.AddInfoLine(label, field.GlobalListFileName(), true);
                else
                    report.AddInfoLine(label, QStringLiteral("in Tabelle %1").arg(QStringLiteral("itemlists")));
            } catch (...) {
                // A field whose definition cannot be read is left out.
            }
        }
    }
    report.AddBlankLine();
    report.AddLine(QStringLiteral("*) %1: %2, %3, ...")
                       .arg(QStringLiteral("erweitert"), QStringLiteral("Schriftfarbe"), QStringLiteral("Hintergrundfarbe")));
    // Needs both a missing file and German resources. The test must follow the loop, because the
    // checks made there decide it.
    if (report.FileNotFound() && TConfiguration::CurrUsingGermanResources()) {
        report.AddBlankLine();
        report.AddLine(QStringLiteral(" Hinweis: nicht vorhandene itm-Dateien stellen kein Problem dar."));
        report.AddLine(QStringLiteral("          Die Dateien werden bei Bedarf erstellt."));
    }
}

// ---------------------------------------------------------------- import

QString FaxModeText(int mode)
{
    // Directory watching has an entry of its own that reads "Fehler", so a fax setting with that
    // mode stands out, while a number outside the table gives an empty text.
    static const struct {
        TImportMode mode;
        const char* text;
    } texts[] = {{imNone, "deaktiviert"}, {imManual, "manuell"}, {imAuto, "automatisch"}, {imDirWatch, "Fehler"}};
    // The parameter is a plain int compared with each enumerator, so an unknown number simply
    // finds no match and never has to be cast to the enum.
    for (const auto& entry : texts)
        if (entry.mode == mode)
            return QString::fromUtf8(entry.text);
    return {};
}

void ShowImportInfo(TSysInfoReport& report, const TConfiguration& config, const TImporter* importer,
                    const TImportProfiles& profiles, const QString& openArchiveFile)
{
    // A null importer counts as not paused. The notice goes in ahead of the heading, so it is the
    // first line of the page.
    if (importer && importer->Paused())
        report.AddLine(QStringLiteral(" ** Import wurde angehalten (s. Menü \"Entwickler\") **"));
    report.AddHeading(QStringLiteral("Hintergrund-Importfunktionen"), 1);
    report.AddInfoLine(QStringLiteral("Verzeichnisüberwachung"), ActivatedText(config.DirWatch));
    if (config.DirWatch) {
        report.AddInfoLine(QStringLiteral("Verzeichnis"), config.DwPathCmd);
        report.AddInfoLine(QStringLiteral("Unterverzeichnisse"), YesNoText(config.DwSubTrees));
        // The chosen folders matter only while subfolders are watched. The first shares the line
        // with the label and the others follow under an empty label, so three folders give one
        // labelled line and two unlabelled ones. The test for an empty list also protects first().
        if (config.DwSubTrees && !config.DwDirList.isEmpty()) {
            report.AddInfoLine(QStringLiteral("ausgewählt"), config.DwDirList.first());
            for (qsizetype i = 1; i < config.DwDirList.size(); ++i)
                report.AddInfoLine({}, config.DwDirList.at(i));
        }
        if (config.ImpDlgDirWatch)
            report.AddLine(QStringLiteral(" Öffnen des Eigenschaftendialogs ist erzwungen (admin.ini, [Import], ShowDlgDirWatch=1)"));
        // Shown only when it differs from this text. The comparison is exact, so the same numbers
        // in another order are shown as well.
        if (config.DwHandledEvents != QLatin1String(".1.2.3.4.5."))
            report.AddInfoLine(QStringLiteral("Handled Events"), config.DwHandledEvents);
        if (config.DwFileListEx)
            report.AddInfoLine(QStringLiteral("Ignore after open"), QStringLiteral("ja"));
    }
    const TImportFaxSetting& fax = profiles.FaxItem();
    report.AddInfoLine(QStringLiteral("Fax"), FaxModeText(fax.Mode()));
    report.AddInfoLine(QStringLiteral("Dateimaske"), fax.FileMask());

    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Importprofile"), {});
    // Leaves the function, so anything added after the profile list would be missing whenever no
    // automatic import folders exist.
    if (!profiles.AutoImportDirsExists()) {
        report.AddLine(QStringLiteral(" ") + QStringLiteral("nicht vorhanden"));
        return;
    }
    // Profiles in other modes are passed over without a line. If none is automatic, the label
    // stands alone, since "nicht vorhanden" depends on the folder test above and not on this loop.
    for (int i = 0; i < profiles.Count(); ++i) {
        const TImportProfile& profile = profiles.Items(i);
        if (profile.Mode() != imAuto)
            continue;
        report.AddLine(QStringLiteral(" ") + profile.Name() + QStringLiteral(" (") +
                       ActivatedText(profile.IsActive(openArchiveFile, true)) + QStringLiteral(")"));
        for (const QString& folder : profile.PathList())
            report.AddLine(QStringLiteral("   ") + folder);
    }
}

void ShowImportQueues(TSysInfoReport& report, TImporter* importer)
{
    // Shared by both queues so that they look alike. With no entries the first branch writes the
    // "(leer)" line and the loop then does nothing.
    const auto addList = [&report](const QStringList& entries) {
        if (entries.isEmpty())
            report.AddLine(QStringLiteral(" (") + QStringLiteral("leer") + QStringLiteral(")"));
        for (const QString& entry : entries)
            report.AddLine(QStringLiteral(" ") + entry);
    };
    // Without an importer the list stays empty and is reported like an empty queue.
    QStringList items;
    if (importer)
        importer->GetItemList(items, false);
    report.AddBlankLine();
    report.AddHeading(QStringLiteral("zu importierende Dateien"), 1);
    addList(items);

    // A separate list keeps entries of the import queue from appearing again under the wait list.
    QStringList waiting;
    if (importer)
        importer->GetItemWaitList(waiting, false);
    report.AddBlankLine();
    report.AddHeading(QStringLiteral("Importwarteliste"), 1);
    addList(waiting);
}

// ---------------------------------------------------------------- operating system

QString WindowsFolderStandIn()
{
    return QStringLiteral("/usr/");
}

QString SystemFolderStandIn()
{
    return QStringLiteral("/usr/lib/");
}

void ShowOperatingSystemInfo(TSysInfoReport& report, const TConfiguration& config, int screenDpi)
{
    const TProcessIdentity& identity = ProcessIdentity();
    report.AddHeading(QStringLiteral("Betriebssystem"), 1);
    report.AddInfoLine(QStringLiteral("%1-Version").arg(QStringLiteral("Windows")), GetWindowsVersionText(true));
    if (IsWindows64())
        report.AddInfoLine({}, QStringLiteral("64 Bit"));
    report.AddInfoLine(QStringLiteral("%1-Verzeichnis").arg(QStringLiteral("Windows")), WindowsFolderStandIn());
    report.AddInfoLine(QStringLiteral("%1-Verzeichnis").arg(QStringLiteral("System")), SystemFolderStandIn());
    // The separator is added only when missing, and not to an empty result, which would otherwise
    // read as the root folder "/".
    QString documents = GetSpecialFolder(CSIDL_PERSONAL);
    if (!documents.isEmpty() && !documents.endsWith(QLatin1Char('/')))
        documents += QLatin1Char('/');
    report.AddInfoLine(QStringLiteral("Eigene Dateien"), documents);
    report.AddInfoLine(UpperFirstChar(QStringLiteral("aktuelles Verzeichnis")), QDir::currentPath());

    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Domäne"), identity.WinUserDomain);
    // The domain form is added in brackets only when it is known and differs, so the same name is
    // not printed twice.
    QString user = identity.WinUserName;
    if (!identity.DomainUserName.isEmpty() && identity.DomainUserName != identity.WinUserName)
        user += QStringLiteral(" (") + identity.DomainUserName + QStringLiteral(")");
    report.AddInfoLine(QStringLiteral("Benutzer"), user);
    report.AddInfoLine(QStringLiteral("Computer"), identity.WinComputerName);
    const QString addresses = GetLocalIPAddresses(false);
    if (!addresses.isEmpty())
        report.AddInfoLine(QStringLiteral("IP"), addresses);

    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Prozessor"), GetProcessorText());
    report.AddInfoLine(QStringLiteral("Bildschirm"), QStringLiteral("%1 dpi").arg(screenDpi));

    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Uhrzeit"), DateTimeToText(QDateTime::currentDateTime()));
    // Ends the page here when retention periods are off, so the time server is not contacted.
    // Lines meant for every configuration belong above this test.
    if (!config.RetentionPeriod)
        return;
    QString time;
    // A failed query becomes the text of the line instead of an error, so everything already on
    // the page is kept. The local clock above is read before the query and does not include its
    // waiting time.
    try {
        time = DateTimeToText(GetSntpDateTimeFrom(config.TimeServer));
    } catch (...) {
        time = QStringLiteral("Verbindung zu %1 konnte nicht hergestellt werden.").arg(QStringLiteral("Zeitserver"));
    }
    report.AddInfoLine(QStringLiteral("Zeitserver"), time);
}


// ---------------------------------------------------------------- developer

QString ImageLibrariesText()
{
    QString tiff = QString::fromLatin1(TIFFGetVersion()).section(QLatin1Char('\n'), 0, 0).trimmed();
    // Leptonica allocates this string and the caller has to release it with lept_free(). The text
    // is copied into a QString first, since the pointer is invalid afterwards.
    char* leptonica = getLeptonicaVersion();
    const QString lept = leptonica ? QString::fromLatin1(leptonica) : QString();
    lept_free(leptonica);
    // One arg() call with all four texts replaces the markers in a single pass, so a percent sign
    // inside a version text is not taken for a marker.
    return QStringLiteral("Qt %1, %2, %3, Exiv2 %4")
        .arg(QString::fromLatin1(qVersion()), tiff, lept, QString::fromStdString(Exiv2::versionString()));
}

QStringList ConnectionInfoReportLines(const TFDConnection& connection)
{
    QStringList lines;
    lines << QStringLiteral("  Kind: ") + connectionKind(connection);
    lines << QStringLiteral("  DriverID: ") + connection.DriverName();
    lines << QStringLiteral("  Connected: ") + trueFalse(connection.Connected());
    lines << QStringLiteral("  InTransaction: ") + trueFalse(connection.InTransaction());
    lines << QStringLiteral("  LoginPrompt: ") + trueFalse(connection.LoginPrompt());
    lines << QStringLiteral("  Params:");
    // Names and values go through MaskedParamLine, which keeps passwords out of the report. A
    // parameter added to the lines directly would bypass that.
    for (const QString& name : connection.Params().Names())
        lines << MaskedParamLine(name, connection.Params().Value(name));
    return lines;
}

void ShowDeveloperInfo(TSysInfoReport& report, const TDeveloperInfoSources& sources)
{
    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Erweiterte Infos"), QStringLiteral("Entwickler"));

    // Entry 0 is the program itself, so three entries give a ParamCount of 2 and the lines
    // ParamStr(1) and ParamStr(2). Qt may return an empty list; the lower bound then shows 0
    // instead of -1.
    const QStringList arguments = QCoreApplication::arguments();
    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("ParamCount"), QString::number(qMax<qsizetype>(0, arguments.size() - 1)));
    for (qsizetype n = 1; n < arguments.size(); ++n)
        report.AddInfoLine(QStringLiteral("ParamStr(%1)").arg(n), arguments.at(n));

    const TProcessIdentity& identity = ProcessIdentity();
    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("UserName"), identity.WinUserName);
    report.AddInfoLine(QStringLiteral("ComputerName"), identity.WinComputerName);
    report.AddInfoLine(QStringLiteral("DomainController"), GetAnyDomainControllerName());
    report.AddInfoLine(QStringLiteral("UAC-Tool"), AdminServerExeName);

    const IAdminMainWindow* mainWindow = AdminMainWindow();
    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Archiv-SearchCount"),
                       sources.archive ? QString::number(sources.archive->SearchCount()) : QString());
    report.AddInfoLine(QStringLiteral("ActSearchExecute"),
                       FormatThousands(mainWindow ? mainWindow->StatisticActSearchExecuteTime() : 0) + QStringLiteral(" msec"));

    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Windows-Version"), GetWindowsVersionText(true));

    // The language dictionary (when one is loaded) and the user dictionaries; every one of them
    // is in use, so both flags read "ja".
    QStringList dictionaries;
    // Without a spell checker the count reads 0. User dictionaries are listed even when no
    // language dictionary is loaded.
    if (sources.spellChecker) {
        if (sources.spellChecker->Loaded())
            dictionaries << sources.spellChecker->LanguageDicFile();
        dictionaries << sources.spellChecker->UserDictionaryFiles();
    }
    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Spell check"), QStringLiteral("%1 Dictionaries").arg(dictionaries.size()));
    for (const QString& file : dictionaries)
        report.AddInfoLine({}, file + QStringLiteral(" - ") + YesNoText(true) + QStringLiteral(" - ") + YesNoText(true));

    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Windows-Gruppenzugehörigkeit:"), {});
    for (const QString& group : GetUserGroups())
        report.AddInfoLine({}, group);

    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("ImageEn"), ImageLibrariesText());

    // The section is left out entirely when there is no runner or it has recorded nothing.
    if (const TZeApplication* runner = ZeApplication(); runner && !runner->ExecInfo().isEmpty()) {
        report.AddBlankLine();
        report.AddLine(QStringLiteral(" Ausführungszeiten CurrApplication.ExecInfo:"));
        // Splitting at the line feed and removing carriage returns handles both kinds of line
        // ending. Empty parts are kept, so a text ending in a line feed adds one blank entry. The
        // copy is needed because remove() changes the string.
        for (const QString& line : runner->ExecInfo().split(QLatin1Char('\n')))
            report.AddLine(QStringLiteral("    ") + QString(line).remove(QLatin1Char('\r')));
    }

    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Start Log"), {});
    for (const QString& line : StartLogList)
        report.AddLine(line);

    const struct {
        TDataSet* dataSet;
        const char* name;
    } dataSets[] = {{sources.queryDoc, "QueryDoc"}, {sources.queryAppl, "QueryAppl"}};
    // The label is written for a null data set too, which shows that the query was looked for but
    // not supplied.
    for (const auto& entry : dataSets) {
        report.AddBlankLine();
        report.AddInfoLine(QStringLiteral("Einstellungen der Datenmengenkomponente"), QString::fromLatin1(entry.name));
        if (entry.dataSet)
            report.AddDataSetOptions(*entry.dataSet, true);
    }

    // One guard covers both loops and the callback between them, so an error in the connection
    // reports also drops the field listings. Lines added before it stay.
    try {
        const struct {
            TCustomZeDatabase* database;
            const char* reportLabel;
            const char* fieldsLabel;
            // Affects the first loop only: archive and application database are reported even when
            // closed, the contact database only when connected.
            bool onlyConnected;
        } databases[] = {{sources.archive, "Archive.Connection Info Report:", "Archive", false},
                         {sources.applDatabase, "ApplDatabase.Connection Info Report:", "ApplDB", false},
                         {sources.contactDB, "ContactDB.Connection Info Report:", "ContactDB", true}};
        for (const auto& entry : databases) {
            if (!entry.database || (entry.onlyConnected && !entry.database->GetConnected()))
                continue;
            report.AddBlankLine();
            // Collected before the label is written, so an error while reading the connection
            // leaves no label without content.
            const QStringList lines = ConnectionInfoReportLines(entry.database->Connection());
            report.AddBlankLine();
            report.AddInfoLine(QString::fromLatin1(entry.reportLabel), {});
            for (const QString& line : lines)
                report.AddLine(line);
        }
        // An empty std::function throws when called, hence the test. The call must stay between
        // the loops, after the quick lines and before the slow listings.
        if (sources.showView)
            sources.showView();
        // Here every database must be connected, because its tables are read.
        for (const auto& entry : databases) {
            if (!entry.database || !entry.database->GetConnected())
                continue;
            report.AddBlankLine();
            report.AddInfoLine(QStringLiteral("Datenfelder"), QString::fromLatin1(entry.fieldsLabel));
            QStringList lines;
            entry.database->GetTableAndFieldInfo(lines);
            for (const QString& line : lines)
                report.AddLine(line);
        }
    } catch (const std::exception& error) {
        // Only errors derived from std::exception are turned into a line; anything else thrown in
        // the block leaves the function.
        report.AddInfoLine(QStringLiteral("* ") + QStringLiteral("Fehler"), QString::fromUtf8(error.what()));
    }
}

}  // namespace zv
