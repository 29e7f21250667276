/*
 * Picks the documents without a valid hand-over date and gives them out as a ZIP file, plain
 * copies, copies in category folders or exchange files, then dates them on request.
 * BuildFilterWhere turns Options and FPrjSearch into the condition that both UpdateSummary and
 * ExecuteHandOver use, so the summary and the run select by the same rule. UpdateSummary sets
 * FCntDoc and FCntArch, which the run later takes as its progress maximum, so it belongs before
 * ExecuteHandOver. The run calls a handler through ProcessDocuments; the handlers record the ids
 * in m_handedOver, and MarkHandedOver dates just those ids rather than asking the filter again.
 */
#include "output/accountant/accountant_handover.h"

#include <array>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTime>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "capture/mail/mail_files.h"
#include "database/dataaccess/data_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/module_hooks.h"
#include "database/sql_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/zip_archive.h"
#include "foundation/ixa_types.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

const QString kSectionOptions = QStringLiteral("Options");
const QString kSectionFilter = QStringLiteral("Filter");
// The keys of this section are the category names themselves, which is why a name that cannot be
// an INI key cannot be kept.
const QString kSectionCategory = QStringLiteral("FilterCategory");
// The state of the list's first item "[alle]". An INI key cannot begin with "[" (a reader takes
// such a line for a section), so it is kept beside the other filter keys.
const QString kAllCategoriesKey = QStringLiteral("AllCategories");
const QString kCategoryField = QStringLiteral("category");
const QString kProjectField = QStringLiteral("project");
const QString kDocIDField = QStringLiteral("docid");
const QString kNobody = QStringLiteral("(Nobody)");

// Documents marked with a date before this day count as never handed over.
const QDate kHandOverEpoch(1900, 1, 3);
// Ids bound per marking statement: well below the smallest engine limit of bound values.
constexpr int kMarkBatchSize = 500;

struct DatevFolder {
    const char* category;
    const char* folder;
};
constexpr std::array<DatevFolder, 3> kDatevFolders{{
    {"Buchhaltung\\Ausgangsrechnung", "Rechnungsausgang"},
    {"Buchhaltung\\Eingangsrechnung", "Rechnungseingang"},
    {"Buchhaltung\\Kasse", "Kasse"},
}};

QString joinPath(const QString& folder, const QString& name) { return WithTrailingSlash(folder) + name; }

// Hidden and system entries count as well, so a folder that merely looks empty still brings up the
// warning. A folder that does not exist has no entries and gives false.
bool folderHasEntries(const QString& folder)
{
    return !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// How one engine reads quoted text: "'" and '"' quote everywhere ('"' is a string on MySQL, an
// identifier elsewhere), a closing quote character doubled stands for itself.
struct SqlReading {
    bool backslashEscapes;  // a backslash escapes the next character in '...' and "..."
    bool backticks;         // `...` quotes an identifier
    bool brackets;          // [...] quotes an identifier
    bool bracketDoubled;    // "]]" inside [...] stands for "]"
    bool hashComment;       // "#" begins a comment
};
// The text must be one condition as every engine reads it: Firebird; MySQL with its backslash
// escapes, backticks and "#" comments; SQLite with backticks and brackets; SQL Server with
// brackets.
constexpr std::array<SqlReading, 4> kSqlReadings{{
    {false, false, false, false, false},
    {true, true, false, false, true},
    {false, true, true, false, false},
    {false, false, true, true, false},
}};

// The scan of CheckSingleSqlCondition under one reading of quoted text.
bool isSingleCondition(const QString& text, const SqlReading& reading)
{
    QChar quote;  // the open quote's closing character; null outside quoted text
    // Must not fall below 0 on the way, not just end at 0: "a) OR (b" pairs up by count, but its
    // first ")" would close the parenthesis BuildFilterWhere puts around the text, so the scan
    // refuses it there.
    int depth = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if (!quote.isNull()) {
            // The two branches with ++i step over the second character of a pair and leave the
            // quote open. The order matters: a doubled closing character has to be tested before a
            // single one, or 'it''s' would close after "it". Backslashes count only inside '...'
            // and "...", not inside backticks or brackets.
            if (reading.backslashEscapes && (quote == u'\'' || quote == u'"') && c == u'\\')
                ++i;
            else if (c == quote && next == quote && (quote != u']' || reading.bracketDoubled))
                ++i;
            else if (c == quote)
                quote = QChar();
            // Inside quoted text nothing below applies, so a ";" or "(" in a string value is
            // allowed.
            continue;
        }
        if (c == u'\'' || c == u'"' || (reading.backticks && c == u'`'))
            quote = c;
        else if (reading.brackets && c == u'[')
            quote = u']';
        else if (c == u';' || (c == u'-' && next == u'-') || (c == u'/' && next == u'*') ||
                 (reading.hashComment && c == u'#'))
            return false;
        else if (c == u'(')
            ++depth;
        else if (c == u')' && --depth < 0)
            return false;
    }
    // A quote left open would swallow the ")" and whatever the caller appends after the text, so
    // it is refused like an open parenthesis.
    return quote.isNull() && depth == 0;
}

// The invoice PDF of a mail copy: of its PDF attachments the only one, else the one whose name
// holds "rechnung" or "invoice" when exactly one does. It is saved beside the copy under the
// copy's name + ".pdf" (made unique) and the mail copy is deleted; returns the PDF's path and
// its attachment name in `chosen`, or empty (the copy kept) when no PDF came out. Errors of
// reading the mail pass on.
QString invoicePdfOfMail(const QString& copy, QString& chosen)
{
    // This call is made for the attachment names; the file that is kept comes from the second
    // call, which names the chosen attachment and the folder of the copy.
    QStringList names;
    ExtractMailAttachments(copy, QString(), QString(), false, &names);
    int invoiceNames = 0;
    QString invoice;
    // Runs backwards because removeAt moves the later items down; going forwards would skip the
    // item after each one removed.
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        if (!IsPdfFile(names.at(i))) {
            names.removeAt(i);
            continue;
        }
        const QString lower = names.at(i).toLower();
        if (lower.contains(QStringLiteral("rechnung")) || lower.contains(QStringLiteral("invoice"))) {
            // `invoice` is overwritten by each match, so it means something only while the count
            // is 1, which is checked below.
            ++invoiceNames;
            invoice = names.at(i);
        }
    }
    chosen.clear();
    // With "Rechnung_17.pdf" and "AGB.pdf" two names remain and one matches, so the first is
    // chosen. With "Rechnung_17.pdf" and "Rechnung_18.pdf" two match, nothing is chosen and the
    // whole mail is kept. A single PDF is taken whatever its name.
    if (names.size() == 1)
        chosen = names.constFirst();
    else if (names.size() > 1 && invoiceNames == 1)
        chosen = invoice;
    if (chosen.isEmpty())
        return {};
    const QString saved = ExtractMailAttachments(copy, QFileInfo(copy).path(), chosen, false, nullptr);
    if (saved.isEmpty() || !QFileInfo::exists(saved))
        return {};
    // The suffix is appended, not exchanged: "x.msg" gives "x.msg.pdf", which keeps the name
    // CopyFileTo gave the copy visible.
    QString pdf = copy + QStringLiteral(".pdf");
    MakeFileNameUnique(pdf);
    if (!QFile::rename(saved, pdf)) {
        // The whole mail goes instead; the attachment is not left beside it.
        QFile::remove(saved);
        return {};
    }
    // The mail copy goes only now that the PDF has its final name; each earlier return leaves it
    // in place for the caller to hand over. The read-only state is dealt with first because
    // Windows does not delete a read-only file.
    SetFileReadOnly(copy, false, false);
    QFile::remove(copy);
    return pdf;
}

}  // namespace

QString AccountantMethodCaption(int method)
{
    switch (method) {
    case kAcctMethodZip:
        return LoadResString(rsAcctMethodZip);
    case kAcctMethodCopy:
        return LoadResString(rsAcctMethodCopy);
    case kAcctMethodDatev:
        return LoadResString(rsAcctMethodDatev);
    case kAcctMethodExchange:
        return LoadResString(rsAcctMethodExchange);
    }
    return {};
}

// The whole category text has to match, not its beginning: "buchhaltung\kasse" gives "Kasse", but
// "Buchhaltung\Kasse\Bar" gives "Sonstige". An empty category has a folder of its own, so
// documents without one stay apart from those with an unlisted one.
QString DatevSubFolder(const QString& category)
{
    if (category.isEmpty())
        return QStringLiteral("ohne Belegtyp");
    for (const DatevFolder& entry : kDatevFolders)
        if (category.compare(QString::fromUtf8(entry.category), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(entry.folder);
    return QStringLiteral("Sonstige");
}

void CheckSingleSqlCondition(const QString& condition)
{
    // One refusing reading is enough, whatever engine the archive runs on. Take a = '\'' as an
    // example: with backslash escapes the string closes at the last quote, but without them the
    // last two quotes are a doubled one and the string stays open, so the text is refused
    // everywhere. For the same reason a "#" outside quotes is refused on all engines.
    for (const SqlReading& reading : kSqlReadings)
        if (!isSingleCondition(condition, reading))
            throw EZeError(LoadResString(rsAcctFilterNotSingle));
}

TAccountantOptions LoadAccountantOptions(const QString& iniFileName, const QStringList& categories)
{
    const TMemIniFile ini(iniFileName);
    TAccountantOptions o;
    o.Method = ini.ReadInteger(kSectionOptions, QStringLiteral("Method"), kAcctMethodCopy);
    if (o.Method > kAcctMethodExchange)
        o.Method = kAcctMethodExchange;
    else if (o.Method < 0)
        o.Method = kAcctMethodNone;
    o.DestPath = ini.ReadString(kSectionFilter, QStringLiteral("DestPath"), QString());
    o.DatevSubFolders = ini.ReadBool(kSectionOptions, QStringLiteral("DatevSubFolders"), false);
    o.FileExistsWarning = ini.ReadBool(kSectionFilter, QStringLiteral("FileExistsWarning"), true);
    o.FileName = ini.ReadString(kSectionOptions, QStringLiteral("FileName"), QString());
    o.TableDocument = ini.ReadBool(kSectionFilter, QStringLiteral("TableDocument"), true);
    o.TableDocArch = ini.ReadBool(kSectionFilter, QStringLiteral("TableDocArch"), true);
    o.SelectedProjects = ini.ReadBool(kSectionFilter, QStringLiteral("SelectedProjects"), true);
    o.SQLEx = ini.ReadString(kSectionFilter, QStringLiteral("SQLEx"), QString());
    o.AllCategories = ini.ReadBool(kSectionFilter, kAllCategoriesKey, false);
    // Categories and CategoryChecked are parallel lists: the loop below adds one state per item in
    // the same order, and the filter and the saving pair them by index.
    o.Categories = categories;
    bool anyChecked = false;
    for (const QString& category : categories) {
        o.CategoryChecked << ini.ReadBool(kSectionCategory, category, false);
        anyChecked = anyChecked || o.CategoryChecked.constLast();
    }
    // This also covers a missing file, where each state reads as false, and a stored choice whose
    // categories are no longer among the given items. A stored "[alle]" beside checked categories
    // stays as it was read.
    if (!anyChecked)
        o.AllCategories = true;
    return o;
}

void SaveAccountantOptions(const QString& iniFileName, const TAccountantOptions& o)
{
    TMemIniFile ini(iniFileName);
    ini.WriteInteger(kSectionOptions, QStringLiteral("Method"), o.Method);
    ini.WriteString(kSectionFilter, QStringLiteral("DestPath"), o.DestPath);
    ini.WriteBool(kSectionOptions, QStringLiteral("DatevSubFolders"), o.DatevSubFolders);
    ini.WriteBool(kSectionFilter, QStringLiteral("FileExistsWarning"), o.FileExistsWarning);
    ini.WriteString(kSectionOptions, QStringLiteral("FileName"), o.FileName);
    ini.WriteBool(kSectionFilter, QStringLiteral("TableDocument"), o.TableDocument);
    ini.WriteBool(kSectionFilter, QStringLiteral("TableDocArch"), o.TableDocArch);
    ini.WriteBool(kSectionFilter, QStringLiteral("SelectedProjects"), o.SelectedProjects);
    ini.WriteString(kSectionFilter, QStringLiteral("SQLEx"), o.SQLEx);
    // The list always holds its first item "[alle]".
    ini.WriteBool(kSectionFilter, kAllCategoriesKey, o.AllCategories);
    // Only checked categories are written below, so without erasing the section a category
    // unchecked since the last save would come back as checked.
    ini.EraseSection(kSectionCategory);
    for (qsizetype i = 0; i < o.Categories.size(); ++i) {
        // An item without a state counts as unchecked; BuildFilterWhere applies the same rule.
        if (i >= o.CategoryChecked.size() || !o.CategoryChecked.at(i))
            continue;
        // A category that cannot be a key (a leading "[" or ";", a "=") is left out rather than
        // losing every other choice.
        try {
            CheckIniEntryWritable(kSectionCategory, o.Categories.at(i), QStringLiteral("1"));
        } catch (const EZeError& e) {
            WriteErrorLog(QStringLiteral("SaveAccountantOptions: ") + e.message());
            continue;
        }
        ini.WriteBool(kSectionCategory, o.Categories.at(i), true);
    }
    ini.UpdateFile();
}

// Sets only the path and the references. Options keep their defaults and FPrjSearch stays empty
// until the caller fills them; with SelectedProjects on by default, ExecuteHandOver stops as long
// as FPrjSearch is empty.
TAccountantHandOver::TAccountantHandOver(TArchiveDB& archive, IAccountantView& view)
    : FIniFileName(ConfigurationOrDefaults().CommonFilesPath + QString::fromLatin1(kAccountantIniName)),
      m_archive(archive),
      m_view(view)
{
}

// Each part is added with AND, so every part that holds an OR needs its own parentheses. With
// categories A and B checked the result has the form WHERE (accountant IS NULL OR accountant <
// day) AND (category LIKE 'A' ESCAPE '!' OR category LIKE 'B' ESCAPE '!'). Because the marking
// writes the current time into the column, marked documents drop out of the next selection.
QString TAccountantHandOver::BuildFilterWhere() const
{
    const QString field = QString::fromLatin1(kAccountantField);
    QString where = QStringLiteral("WHERE (%1 IS NULL OR %1 < %2)")
                        .arg(field, SqlDateLiteral(QDateTime(kHandOverEpoch, QTime(0, 0))));
    // The text is joined as it is, without parentheses, so the caller has to supply it in a form
    // that holds together beside AND. An empty one adds nothing here even with SelectedProjects
    // on: the summary then counts across all projects, while ExecuteHandOver refuses to run.
    if (!FPrjSearch.isEmpty() && Options.SelectedProjects)
        where += QStringLiteral(" AND ") + FPrjSearch;
    if (!Options.Categories.isEmpty() && !Options.AllCategories) {
        // LIKE matches the category exactly: its "%", "_" (and on SQL Server "[") stand for
        // themselves, and with "!" as the escape character MySQL keeps its backslashes.
        const TDBDriver driver = m_archive.DBDriver();
        QString categories;
        // Both values go into one arg call, which Qt fills in a single pass, so a category that
        // itself contains "%1" is not taken for a place marker.
        for (qsizetype i = 0; i < Options.Categories.size(); ++i)
            if (i < Options.CategoryChecked.size() && Options.CategoryChecked.at(i))
                categories += QStringLiteral(" OR %1 LIKE %2 ESCAPE '!'")
                                  .arg(kCategoryField,
                                       QuotedSqlStr(LikeLiteral(Options.Categories.at(i), driver), driver));
        // mid(4) drops the " OR " in front of the first term. When no category is checked the
        // condition is left out altogether, which selects all categories rather than none.
        if (!categories.isEmpty())
            where += QStringLiteral(" AND (") + categories.mid(4) + u')';
    }
    // A filter of blanks only counts as none; "AND ( )" would be a syntax error. The check must
    // come before the text is inserted, since the parentheses around it enclose it only if it is a
    // single condition.
    if (!Options.SQLEx.trimmed().isEmpty()) {
        CheckSingleSqlCondition(Options.SQLEx);
        where += QStringLiteral(" AND (") + Options.SQLEx + u')';
    }
    return where;
}

// For "D:\Out\{x}\a" this gives "D:\Out\" and GetDestMacroPart gives "{x}\a"; joined they are
// DestPath again. A path that begins with "{" has an empty fixed part, which the summary and the
// run treat as no output folder.
QString TAccountantHandOver::GetDestFolder() const
{
    const qsizetype brace = Options.DestPath.indexOf(u'{');
    return brace < 0 ? Options.DestPath : Options.DestPath.left(brace);
}

QString TAccountantHandOver::GetDestMacroPart() const
{
    const qsizetype brace = Options.DestPath.indexOf(u'{');
    return brace < 0 ? QString() : Options.DestPath.mid(brace);
}

QString TAccountantHandOver::GetExportMethodCaption() const
{
    return StripAccelerators(AccountantMethodCaption(Options.Method));
}

QStringList TAccountantHandOver::CategoryItems() const
{
    const TFieldAttrs* fields = m_archive.FieldAttrs();
    const TFieldAttr* category = fields ? fields->GetDBFieldByName(kCategoryField) : nullptr;
    return category ? category->PickItems.Texts() : QStringList();
}

bool TAccountantHandOver::HasAccountantField() const
{
    return m_archive.HasDocField(QString::fromLatin1(kAccountantField));
}

// The condition is built and both tables are counted before the log is cleared, so an exception
// from either leaves the old summary standing.
bool TAccountantHandOver::UpdateSummary()
{
    if (!HasAccountantField()) {
        m_view.ClearLog();
        m_view.AddLog(SafeFormat(LoadResString(rsAcctFieldMissing), {QString::fromLatin1(kAccountantField)}));
        m_view.AddLog(SafeFormat(LoadResString(rsAcctClickOn), {StripAccelerators(LoadResString(rsAcctStart))}));
        m_view.AddLog(LoadResString(rsAcctRestartNeeded));
        // The button stays usable although nothing can be handed over yet, because BtnExecuteClick
        // then offers to add the column.
        m_view.SetExecuteEnabled(true);
        return true;
    }
    const QString where = BuildFilterWhere();
    TFDConnection& connection = m_archive.Connection();
    // A table that is not chosen counts 0, so a count left from earlier options cannot reach the
    // total or the progress maximum.
    FCntDoc = Options.TableDocument ? GetTableRecordCount(DocTableNameFromType(dtsDocument), where, connection) : 0;
    FCntArch = Options.TableDocArch ? GetTableRecordCount(DocTableNameFromType(dtsDocArchive), where, connection) : 0;
    const QString fixed = GetDestFolder();
    m_view.SetExecuteEnabled(!fixed.isEmpty() && FCntDoc + FCntArch >= 1);

    m_view.ClearLog();
    m_view.AddLog(LoadResString(rsAcctMode) + GetExportMethodCaption());
    m_view.AddLog(LoadResString(rsAcctWillSend));
    m_view.AddLog(QStringLiteral("  ") + SafeFormat(LoadResString(rsAcctActiveCount), {FCntDoc}));
    m_view.AddLog(QStringLiteral("  ") + SafeFormat(LoadResString(rsAcctArchivedCount), {FCntArch}));
    m_view.AddLog(LoadResString(rsAcctCountMayChange1));
    m_view.AddLog(LoadResString(rsAcctCountMayChange2));
    if (!fixed.isEmpty()) {
        m_view.AddLog(QString());
        m_view.AddLog(SafeFormat(LoadResString(rsAcctDestFolder), {fixed}));
        if (!QFileInfo(fixed).isDir())
            m_view.AddLog(LoadResString(rsAcctDestMissing));
        else
            m_view.AddLog(LoadResString(folderHasEntries(fixed) ? rsAcctDestNotEmpty : rsAcctDestEmpty));
    }
    if (DevActive)
        m_view.AddLog(where);
    return false;
}

// Either branch ends the click: adding the column does not lead on into a run, since the program
// has to be restarted first.
void TAccountantHandOver::BtnExecuteClick()
{
    QWidget* owner = m_view.DialogOwner();
    if (HasAccountantField()) {
        if (MessageDlgFull(owner, LoadResString(rsAcctConfirmTitle), LoadResString(rsAcctCaption) + u'?',
                           GetExportMethodCaption(), QString(), TMsgDlgType::mtConfirmation,
                           {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, TMsgDlgBtn::mbYes,
                           kAccountantHelpContext) == mrYes)
            ExecuteHandOver();
        return;
    }
    const QString text = SafeFormat(LoadResString(rsAcctFieldMissing), {QString::fromLatin1(kAccountantField)}) +
                         u'\n' + LoadResString(rsAcctRestartNeeded);
    if (MessageDlgText(owner, text, TMsgDlgType::mtInformation,
                       {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp}, kAccountantAddFieldHelpContext,
                       TMsgDlgBtn::mbCancel) != mrOk)
        return;
    m_archive.AddDocumentField(QString::fromLatin1(kAccountantField), LoadResString(rsAcctFieldCaption), ftDateTime, 0,
                               dbesEdit, QString(), kNobody, true);
    // Keeps the user from starting a run in this session on the column just added.
    m_view.SetExecuteEnabled(false);
    MessageDlgText(owner, LoadResString(rsRestartProgram), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// The checks come first and the work after them: until the progress is set up, a return or an
// exception leaves the counters and ids of the previous run unchanged. After the documents come
// the ZIP file, the result, the question about marking and last the event script.
void TAccountantHandOver::ExecuteHandOver()
{
    QWidget* owner = m_view.DialogOwner();
    m_view.ClearLog();
    if (!Options.TableDocument && !Options.TableDocArch)
        return;
    // A refused extra filter stops the run before anything is made.
    const QString condition = BuildFilterWhere();
    const QString fixed = GetDestFolder();
    if (fixed.isEmpty()) {
        MessageDlgText(owner, LoadResString(rsAcctNoDestPath), TMsgDlgType::mtInformation,
                       {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kAccountantSetupHelpContext, TMsgDlgBtn::mbOK);
        return;
    }
    if (!QFileInfo(fixed).isDir() && !CreateFolderPath(fixed))
        throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {fixed}));
    // Without this stop the condition would contain no project part, and the documents of all
    // projects would be handed over.
    if (FPrjSearch.isEmpty() && Options.SelectedProjects) {
        const TFieldAttrs* fields = m_archive.FieldAttrs();
        const QString caption = fields ? fields->GetDBFieldCaption(kProjectField) : kProjectField;
        m_view.AddLog(SafeFormat(LoadResString(rsAcctNoProject), {caption}));
        return;
    }
    // The condition names this column, so without it the query could not run.
    if (!HasAccountantField())
        return;
    if (Options.FileExistsWarning && folderHasEntries(fixed) &&
        MessageDlgText(owner, SafeFormat(LoadResString(rsAcctDestNotEmptyWarning), {fixed}), TMsgDlgType::mtWarning,
                       {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp}, kAccountantHelpContext,
                       TMsgDlgBtn::mbCancel) != mrOk)
        return;

    // The same two options decide what UpdateSummary counts, so the progress maximum fits the
    // tables processed.
    TDocTableSources tables;
    if (Options.TableDocument)
        tables.insert(dtsDocument);
    if (Options.TableDocArch)
        tables.insert(dtsDocArchive);
    if (DevActive)
        m_view.AddLog(condition);

    // Stays empty for the methods other than ZIP, and the event script at the end receives it in
    // that state.
    LastZipPath.clear();
    QString workFolder;
    if (Options.Method == kAcctMethodZip) {
        workFolder = GetProgramTempDir() + QStringLiteral("ZIP");
        // A fresh name keeps files left in an older work folder out of the new ZIP file. It is
        // made unique before the slash is added, while it is still a plain name.
        MakeFileNameUnique(workFolder);
        workFolder = WithTrailingSlash(workFolder);
        if (!CreateFolderPath(workFolder))
            throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {workFolder}));
        // The macro part is kept behind the work folder, so the folders it expands to appear
        // inside the ZIP file just as they would in the output folder.
        FCurrDestPath = workFolder + GetDestMacroPart();
    } else {
        FCurrDestPath = Options.DestPath;
    }
    // The work folder lies in the program's work area, which here is no temporary folder of the
    // system: it counts as temporary all the same.
    const auto removeWorkFolder = [&workFolder] {
        // An empty name means there is no work folder, as with the methods other than ZIP. The
        // location test keeps the recursive deletion inside temporary areas.
        if (!workFolder.isEmpty() &&
            (IsTemporaryFile(workFolder) || IsFileInFolder(workFolder, GetProgramTempDir(), true)))
            QDir(workFolder).removeRecursively();
    };

    FSendOk = 0;
    FSendErr = 0;
    FCreatedZeexcFiles.clear();
    m_handedOver.clear();
    // These are the counts of the last UpdateSummary and are not taken again here. Documents added
    // or removed meanwhile make the bar end early or late, but do not change what is processed.
    const int maximum = FCntDoc + FCntArch;
    m_view.SetProgress(0, maximum);
    m_view.SetExecuteEnabled(false);
    m_view.SetRunning(true);
    {
        // Serves only the way out by an exception. On success it is dismissed and the view is
        // reset by hand below, because the guard would also delete the work folder that
        // ZipDirectory still has to pack.
        auto guard = qScopeGuard([&] {
            m_view.SetRunning(false);
            m_view.SetExecuteEnabled(true);
            m_view.SetProgress(0, maximum);
            removeWorkFolder();
        });
        runDocuments(condition, tables);
        guard.dismiss();
    }
    m_view.SetRunning(false);
    m_view.SetExecuteEnabled(true);
    m_view.SetProgress(0, maximum);

    if (Options.Method == kAcctMethodZip) {
        // Takes over the clean-up for this stage: if packing fails, the work folder is removed
        // before the exception passes on.
        auto cleanUp = qScopeGuard(removeWorkFolder);
        QString zipPath = joinPath(fixed, QString::fromLatin1(kAccountantZipName));
        // A ZIP file from an earlier run is kept; the new one gets another name.
        MakeFileNameUnique(zipPath);
        ZipDirectory(workFolder, zipPath, true);
        LastZipPath = zipPath;
        cleanUp.dismiss();
        removeWorkFolder();
        m_view.AddLog(SafeFormat(LoadResString(rsAcctCreated), {LoadResString(rsAcctZipFile), zipPath}));
    }
    if (FSendErr > 0)
        MessageDlgText(owner, SafeFormat(LoadResString(rsAcctCopyResult), {FSendOk, FSendErr}),
                       TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kAccountantHelpContext);
    const QString question =
        SafeFormat(LoadResString(rsAcctFilesCopied), {fixed}) + QStringLiteral("\r\n") + LoadResString(rsAcctMarkQuestion);
    if (MessageDlgText(owner, question, TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kAccountantHelpContext,
                       TMsgDlgBtn::mbYes) == mrYes) {
        // Comes last so that the user can look at the result first. If the answer is no, the
        // column is not changed and the same documents are selected again by the next run.
        MarkHandedOver();
        if (m_archive.QueryDoc().Active())
            m_archive.QueryDoc().Refresh();
        // The documents counted in the summary now carry a date and no longer match the filter, so
        // starting again on these counts would make no sense.
        m_view.SetExecuteEnabled(false);
    }
    if (ConfigurationOrDefaults().AllowEventScripting)
        CallEventScript(QStringLiteral("AfterSendToAccountant"), {m_archive.DBFileName(), fixed, LastZipPath});
}

void TAccountantHandOver::runDocuments(const QString& condition, TDocTableSources tables)
{
    // The exchange handler makes one package per table from all rows of its query, while the copy
    // handler deals with the current document. That is why only the copy methods report FSendOk
    // and FSendErr here.
    if (Options.Method == kAcctMethodExchange) {
        m_archive.ProcessDocuments(condition, tables, [this](TArchiveDB* archive, TDocTableSource source, TFDQuery* query) {
            return CreateExchangeFile(archive, source, query);
        });
        m_view.AddLog(SafeFormat(LoadResString(rsAcctCreated), {LoadResString(rsAcctExchangeFiles), GetDestFolder()}));
        // Splits at the same "\r\n" with which CreateExchangeFile joins the names.
        for (const QString& file : FCreatedZeexcFiles.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            m_view.AddLog(file);
        return;
    }
    m_archive.ProcessDocuments(condition, tables, [this](TArchiveDB* archive, TDocTableSource source, TFDQuery* query) {
        return SendFileToAccountant(archive, source, query);
    });
    m_view.AddLog(SafeFormat(LoadResString(rsAcctCopyResult), {FSendOk, FSendErr}));
}

bool TAccountantHandOver::SendFileToAccountant(TArchiveDB* archive, TDocTableSource source, TFDQuery* query)
{
    TArchiveDocument& doc = archive->CurrDocument();
    QString target = FCurrDestPath;
    // The category folder goes behind the complete target, macro part included: "D:\Out" with the
    // category "Buchhaltung\Kasse" gives "D:\Out\Kasse". The field is read only when these folders
    // are wanted.
    if (Options.Method == kAcctMethodDatev && Options.DatevSubFolders)
        target = joinPath(FCurrDestPath, DatevSubFolder(query->FieldByName(kCategoryField).AsString()));
    // A copy that fails, also with an error (a folder that cannot be made, a macro that cannot
    // be expanded), costs this document only: the run goes on.
    QString copy;
    QString copyError;
    // The two cancelling exceptions are passed on ahead of the general handler, so that a cancel
    // ends the run and is not counted as one failed document.
    try {
        copy = doc.CopyFileTo(target, Options.FileName);
    } catch (const EUserCancel&) {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const EZeError& e) {
        // An empty `copy` is the one sign of failure from here on, whether CopyFileTo returned
        // nothing or raised an error; only the second case has a message to log.
        copy.clear();
        copyError = e.message();
    }
    QString handedOver;
    if (copy.isEmpty()) {
        m_view.AddLog(SafeFormat(LoadResString(rsAcctCopyFailed), {doc.GetFieldValue(QStringLiteral("name"))}));
        if (!copyError.isEmpty())
            m_view.AddLog(copyError);
        ++FSendErr;
    } else {
        ++FSendOk;
        // Recorded only once a copy exists. A failed document is therefore not marked and is
        // selected again by the next run.
        m_handedOver[source] << doc.DocID();
        handedOver = copy;
        // Decides which protocol entry is written: the one naming the attachment, or the general
        // one. A document that was copied gets exactly one of them.
        bool wholeDocument = true;
        if (Options.Method == kAcctMethodDatev && IsMailFile(copy, false)) {
            // A mail that cannot be read gives no PDF: the whole mail goes.
            QString chosen;
            QString pdf;
            try {
                pdf = invoicePdfOfMail(copy, chosen);
            } catch (const EUserCancel&) {
                throw;
            } catch (const EAbort&) {
                throw;
            } catch (const EZeError& e) {
                WriteErrorLog(QStringLiteral("TAccountantHandOver.SendFileToAccountant: ") + e.message());
                pdf.clear();
            }
            if (pdf.isEmpty()) {
                m_view.AddLog(SafeFormat(LoadResString(rsAcctWholeMail), {QFileInfo(copy).fileName()}));
            } else {
                doc.WriteProtocol(SafeFormat(LoadResString(rsAcctAttachmentGiven), {chosen}), jtFileSendTo, true);
                // The mail copy no longer exists at this point, so the event script must be given
                // the PDF instead.
                handedOver = pdf;
                wholeDocument = false;
            }
        }
        if (wholeDocument)
            doc.WriteProtocol(LoadResString(rsAcctDocumentGiven), jtFileSendTo, true);
    }
    // Failures move the bar as well; it shows documents dealt with, not documents copied.
    m_view.SetProgress(FSendOk + FSendErr, FCntDoc + FCntArch);
    // Events handled here could reach the dialog in the middle of the run, which is why
    // SetRunning(true) has to come before the documents.
    m_view.ProcessMessages();
    // Called for failed documents too; the script can tell them by the empty last argument.
    if (ConfigurationOrDefaults().AllowEventScripting)
        CallEventScript(QStringLiteral("AfterSendFileToAccountant"), {doc.DocID(), doc.FileName(), handedOver});
    return true;
}

bool TAccountantHandOver::CreateExchangeFile(TArchiveDB* archive, TDocTableSource source, TFDQuery* query)
{
    QString name;
    switch (source) {
    case dtsDocument:
        name = LoadResString(rsAcctActiveDocuments);
        break;
    case dtsDocArchive:
        name = LoadResString(rsAcctArchivedDocuments);
        break;
    case dtsDocTrash:
        throw EZeError(QStringLiteral("Invalid DocTableSource"));
    }
    // Uses the fixed folder only, so the macro part of DestPath has no effect on exchange files.
    QString file = joinPath(GetDestFolder(), SafeFormat(LoadResString(rsAcctExchangeName), {name}) + QStringLiteral(".zeexc"));
    MakeFileNameUnique(file);
    // The package holds every row of the query: those are the documents handed over.
    QList<int> ids;
    for (query->First(); !query->Eof(); query->Next())
        ids << query->FieldByName(kDocIDField).AsInteger();
    // The loop above left the query behind its last row; it is set back to the first before the
    // package is made.
    query->First();
    archive->CreateArchiveExchange(file, LoadResString(rsAcctCaption));
    // Added after the package was created: if CreateArchiveExchange raises, these documents are
    // not recorded as handed over.
    m_handedOver[source] << ids;
    if (!FCreatedZeexcFiles.isEmpty())
        FCreatedZeexcFiles += QStringLiteral("\r\n");
    FCreatedZeexcFiles += file;
    return false;
}

// Works from the recorded ids, so documents that arrived during the run or could not be copied
// stay unmarked. A table without ids issues no statement.
void TAccountantHandOver::MarkHandedOver()
{
    // Taken once for all batches and both tables, so the documents of one hand-over share the same
    // time and can be found together by it.
    const QVariant now = QDateTime::currentDateTime();
    for (const TDocTableSource table : {dtsDocument, dtsDocArchive}) {
        const QList<int> ids = m_handedOver.value(table);
        // 1200 ids give three statements with 500, 500 and 200 ids, each binding the time as one
        // more value.
        for (qsizetype from = 0; from < ids.size(); from += kMarkBatchSize) {
            QStringList markers;
            // The time comes first because :parNow stands before the ids in the statement; the
            // values follow the order of the markers.
            QVariantList values{now};
            for (qsizetype i = from; i < std::min<qsizetype>(from + kMarkBatchSize, ids.size()); ++i) {
                // Numbered from 0 again in each batch: the id at index 500 is :parID0 of the
                // second statement.
                markers << QStringLiteral(":parID%1").arg(i - from);
                values << ids.at(i);
            }
            m_archive.Connection().ExecSQL(QStringLiteral("UPDATE %1 SET %2=:parNow WHERE %3 IN (%4)")
                                               .arg(DocTableNameFromType(table), QString::fromLatin1(kAccountantField),
                                                    kDocIDField, markers.join(QStringLiteral(", "))),
                                           values);
        }
    }
}

}  // namespace zv
