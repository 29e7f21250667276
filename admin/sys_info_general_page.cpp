/*
 * Writes the report's first facts about the running program: its identity and language, its
 * folders and files, the document paths and a few switches. ShowGeneralInfo reads them from Qt,
 * the configuration and the platform helpers and adds them top to bottom. Optional settings get a
 * line only when they are set. The two helpers shape text: one adds the expanded form of a path,
 * the other joins the arguments into one command line. Only the document-path block catches
 * errors; others end the page and pass to the caller.
 */
#include "admin/sys_info_general_page.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include "admin/sys_info_report.h"
#include "database/module_links.h"
#include "foundation/common_helpers.h"
#include "foundation/date_text.h"
#include "foundation/platform/automation.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/version.h"

namespace zv {

namespace {

// A configured path, and when it holds a macro token a second line with it expanded and made
// a valid path.
void addPathWithExpansion(TSysInfoReport& report, const QString& label, const QString& path)
{
    // The path is shown as configured first, so the macro stays visible. Any opening brace
    // triggers the second line; a path without one gets a single line.
    report.AddInfoLine(label, path);
    if (path.contains(QLatin1Char('{')))
        report.AddInfoLine({}, CleanFileName(ExecuteZeMacroLine(path), false));
}

}  // namespace

QString CommandLineText(const QStringList& arguments)
{
    QStringList parts;
    for (const QString& argument : arguments) {
        // Only a non-empty argument without space, tab or quote goes in unchanged. An empty one
        // must be quoted, or it would vanish from the joined text.
        if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) && !argument.contains(QLatin1Char('"'))
            && !argument.contains(QLatin1Char('\t'))) {
            parts << argument;
            continue;
        }
        // An inner quote becomes three, the form QProcess::splitCommand() reads as one literal
        // quote. The argument a"b is written as "a"""b", and an empty argument as "".
        parts << QLatin1Char('"') + QString(argument).replace(QStringLiteral("\""), QStringLiteral("\"\"\"")) +
                     QLatin1Char('"');
    }
    return parts.join(QLatin1Char(' '));
}

void ShowGeneralInfo(TSysInfoReport& report, const TConfiguration& config, TWormMode archiveWormMode)
{
    // Taken once and used for the instance count, the version date and the program file line, so
    // all three speak of the same file.
    const QString programFile = QCoreApplication::applicationFilePath();
    report.AddHeading(QStringLiteral("allgemein"), 1);
    report.AddInfoLine(QStringLiteral("Programm-Name"), QGuiApplication::applicationDisplayName());
    // The running instances on this desktop: the processes of this program file that have a
    // top-level window.
    report.AddInfoLine(QStringLiteral("Laufende Instanzen"), QString::number(CountProgramInstances(programFile)));
    // The date is the program file's modification time, so it changes when the file is replaced or
    // touched, even if the version does not.
    report.AddInfoLine(QStringLiteral("Version"), ProgramVersionText() + QStringLiteral(" vom ") +
                                                      DateTimeToText(QFileInfo(programFile).lastModified()));
    report.AddInfoLine({}, QStringLiteral("64 Bit"));
    report.AddBlankLine();

    // With the automatic marker, the name comes from the loaded language resource and a note says
    // that the system's default was adopted. Otherwise the configured code decides.
    QString language;
    if (IsAutomaticMarker(config.CurrLanguage, false))
        language = LanguageNameFromCode(LoadResString(rsLanguageExt), QString()) + QStringLiteral(", ") +
                   QStringLiteral("Die Windows-Vorgabe wurde übernommen.");
    else
        language = LanguageNameFromCode(config.CurrLanguage, config.CurrLanguage);
    report.AddInfoLine(QStringLiteral("Sprache"), language);
    report.AddBlankLine();

    report.AddInfoLine(QStringLiteral("Registry-Pfad"), RegistryRoot);
    // The settings file is named, with the file check, only where no administrator password is
    // required.
    if (!AdminPasswordRequired())
        report.AddInfoLine(QStringLiteral("Programmeinstellungen"), config.CurrAdminIniFileName, true);
    // Qt returns the folder without a trailing separator, so one is added.
    report.AddInfoLine(QStringLiteral("Programmverzeichnis"), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    report.AddInfoLine(QStringLiteral("Programmdatei"), programFile);
    // Help is a set of pages addressed by context; the program keeps no help file of its own.
    report.AddInfoLine(QStringLiteral("Hilfe"), QString());
    report.AddInfoLine(QStringLiteral("Kommandozeile"), CommandLineText(QCoreApplication::arguments()));
    // A refused work folder ends the page with its error: it is what this report is read for.
    report.AddInfoLine(QStringLiteral("Temporäre Dateien"), GetProgramTempDir());
    if (config.UsingSynchronFiles)
        report.AddLine(QStringLiteral(" * ") + QStringLiteral("Lokale Synchrondaten werden verwendet") + QStringLiteral(" *"));
    report.AddInfoLine(QStringLiteral("Gemeinsame Dateien"), config.CommonFilesPath);
    report.AddInfoLine(QStringLiteral("Archiv-Verzeichnis"), config.DataPathArchives());
    if (!config.PreviewCachePath.isEmpty())
        report.AddInfoLine(QStringLiteral("PreviewCache"), config.PreviewCachePath);
    report.AddBlankLine();

    // An error here skips the rest of the block, including the WORM line, but keeps lines already
    // added and lets the sections below follow.
    try {
        addPathWithExpansion(report, QStringLiteral("Dokumentenverzeichnis"), config.DocumentPath());
        // The folder for archived documents is shown only when a file operation is configured for
        // them.
        if (config.ArchFileOperation() != ifoNone)
            addPathWithExpansion(report, QStringLiteral("Archivierte Dokumente"), config.ArchFilePath());
        // The mode is passed in by the caller. Only RDX retention gets a line; other modes leave
        // no trace on this page.
        if (archiveWormMode == wormRdxRetention)
            report.AddInfoLine(QStringLiteral("WORM ") + QStringLiteral("Modus"), QStringLiteral("RDX Retention"));
    } catch (...) {
        // The document paths are facts of convenience here; the page goes on without them.
    }

    if (config.TerminalServerMode) {
        report.AddBlankLine();
        report.AddLine(QStringLiteral(" ") + QStringLiteral("Auf diesem Rechner ist der Terminalserver-Modus aktiviert."));
    }
    // The configured user name serves as the label and the signature file as its value, so the
    // line has no fixed caption.
    if (config.UserSignatureOptions.Enabled) {
        report.AddBlankLine();
        report.AddHeading(QStringLiteral("%1-Datei").arg(QStringLiteral("Signatur")), 3);
        report.AddInfoLine(config.UserSignatureOptions.UserName, config.UserSignatureOptions.PfxFileName);
    }
    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Event Scripting"), ActivatedText(config.AllowEventScripting, true));
    // The parameters may be absent, so the pointer is tested before the file name is read. An
    // empty name leaves out the blank line too.
    if (const TCfgParams* params = CfgParams(); params && !params->WriteErrorsToFile.isEmpty()) {
        report.AddBlankLine();
        report.AddInfoLine(QStringLiteral("WriteErrorsToFile"), params->WriteErrorsToFile);
    }
}

}  // namespace zv
