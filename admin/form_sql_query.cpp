/*
 * Builds a modal window around a QScintilla editor and a menu, and passes the editor's text to
 * m_runner for execution. A menu click goes through guarded() to its handler, which works on the
 * editor, a query file or the runner, and a thrown error ends up in one message. The file name and
 * folder live in the runner, while the encoding and the dialog folder live in the window.
 * FormShow() resets the name and the modified flag, so a file has to be loaded after it. Closing
 * runs through done(), which can refuse.
 */
#include "admin/form_sql_query.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>

#include "admin/install_points.h"
#include "database/dmodul_services.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsSqlMenuFile, "&Datei");
ZV_RESTEXT(rsSqlMenuOpen, "Ö&ffnen");
ZV_RESTEXT(rsSqlMenuOpenHint, "SQL-Abfragedatei öffnen");
ZV_RESTEXT(rsSqlMenuSave, "&Speichern");
ZV_RESTEXT(rsSqlMenuSaveHint, "SQL-Abfrage speichern");
ZV_RESTEXT(rsSqlMenuSaveAs, "Speichern &unter...");
ZV_RESTEXT(rsSqlMenuSaveAsHint, "SQL-Abfrage in neuer Datei speichern");
ZV_RESTEXT(rsSqlMenuActive, "&Aktuelle Abfrage");
ZV_RESTEXT(rsSqlMenuActiveHint, "Öffnet die aktuelle Abfrage im Editor");
ZV_RESTEXT(rsSqlMenuClose, "&Schließen");
ZV_RESTEXT(rsSqlMenuCloseHint, "Fenster schließen");
ZV_RESTEXT(rsSqlMenuQuery, "&Abfrage");
ZV_RESTEXT(rsSqlMenuQueryHint, "SQL-Abfrage");
ZV_RESTEXT(rsSqlMenuExecute, "&Ausführen");
ZV_RESTEXT(rsSqlMenuExecuteHint, "SQL-Abfrage ausführen (Suche starten)");
ZV_RESTEXT(rsSqlMenuExecuteClose, "Au&sführen und schließen");
ZV_RESTEXT(rsSqlMenuExecuteCloseHint, "SQL-Abfrage ausführen und das Fenster schließen");
ZV_RESTEXT(rsSqlMenuTempHint, "Zeigt die Ergebnismenge in einem eigenen Fenster");
ZV_RESTEXT(rsSqlMenuApplDB, "&In Anwendungsdatenbank ausführen");
ZV_RESTEXT(rsSqlMenuApplDBHint, "SQL-Anweisung an die Anwendungsdatenbank senden (nur Admin)");
ZV_RESTEXT(rsSqlMenuHelp, "&Hilfe");
ZV_RESTEXT(rsSqlMenuHelpHint, "Hilfe und Dokumentation");
ZV_RESTEXT(rsSqlMenuHelpTopic, "&Hilfethemen");
ZV_RESTEXT(rsSqlMenuHelpTopicHint, "Inhalt|Hilfe zum Zevara");
ZV_RESTEXT(rsSqlMenuHelpSql, "&SQL-Abfrage");
ZV_RESTEXT(rsSqlMenuHelpSqlHint, "Hilfeüberblick zur SQL-Abfrage");
ZV_RESTEXT(rsSqlMenuHelpMacro, "Makrovariablen");
ZV_RESTEXT(rsSqlMenuHelpMacroHint, "Hilfeüberblick Makrovariablen und -funktionen");
ZV_RESTEXT(rsSqlMenuHelpFields, "Datenbank&felder");
ZV_RESTEXT(rsSqlMenuHelpFieldsHint, "Hilfe zu den Datenbankfeldern");
ZV_RESTEXT(rsSqlMenuHelpSyntax, "SQL-Synta&x");
ZV_RESTEXT(rsSqlMenuHelpSyntaxHint, "Internetlink mit Hilfe zur SQL-Spachreferenz");
ZV_RESTEXT(rsSqlMenuAbout, "In&fo");
ZV_RESTEXT(rsSqlMenuAboutHint, "Info|Info über den Zevara");
// Filters are "description|pattern" pairs; the dialogs join this one and the next with another
// bar, giving four parts in a row.
ZV_RESTEXT(rsSqlDlgFilter, "SQL-Abfragen (*.sql)|*.sql");
ZV_RESTEXT(rsSqlDlgFilterAll, "Alle Dateien (*.*)|*.*");
ZV_RESTEXT(rsSqlDlgOpenTitle, "Öffnen");
ZV_RESTEXT(rsSqlDlgSaveTitle, "Speichern");

// A hint "short|long": the short part shows as the tool tip, the long one in the status line.
void setHint(QAction* action, const QString& hint)
{
    // For "Inhalt|Hilfe" the bar is at 6: left(6) gives the tool tip "Inhalt" and mid(7) the
    // status text "Hilfe". Without a bar indexOf() returns -1 and both get the whole hint.
    const qsizetype bar = hint.indexOf(u'|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// The menu owns the new action; the returned pointer is for the window's members and connections.
// The object name is independent of the translated caption.
QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QString& hint)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    setHint(action, hint);
    return action;
}

}  // namespace

TFormSqlQuery::TFormSqlQuery(QWidget* parent, TSqlQueryDatabases databases)
    : QDialog(parent), m_runner(databases)
{
    setObjectName(QStringLiteral("FormSqlQuery"));
    PrepareForm(this);
    SynEditSQL = new QsciScintilla(this);
    SynEditSQL->setObjectName(QStringLiteral("SynEditSQL"));
    // setLexer() does not take ownership, so the editor is made the lexer's parent and deletes it.
    auto* lexer = new QsciLexerSQL(SynEditSQL);
    SynEditSQL->setLexer(lexer);
    SynEditSQL->setMarginType(0, QsciScintilla::NumberMargin);
    SynEditSQL->setMarginLineNumbers(0, true);
    // The margin is as wide as this text, which leaves room for five-digit line numbers.
    SynEditSQL->setMarginWidth(0, QStringLiteral("00000"));
    // The Tab key inserts a tab character instead of indenting the line, and indentation made by
    // the editor uses tabs too.
    SynEditSQL->setTabIndents(false);
    SynEditSQL->setIndentationsUseTabs(true);
    SynEditSQL->setUtf8(true);
    // Typed lines end in a bare LF, the separator that SetLines() joins with and FormShow() splits
    // at. With CRLF an empty line would arrive there as "\r" and not count as empty.
    SynEditSQL->setEolMode(QsciScintilla::EolUnix);
    // Has to come before setMenuBar(), because it creates SQLMainMenu.
    buildMenu();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(SQLMainMenu);
    layout->addWidget(SynEditSQL);
    resize(720, 480);

    // FormCreate: the caption and the start folder of the file dialogs.
    setWindowTitle(LoadResString(rsSqlQueryCaption));
    m_sqlDir = SqlQueryFolder(ConfigurationOrDefaults().CommonFilesPath);
    // Both folders start out equal; m_openDir then follows the last file opened or saved, while
    // m_sqlDir keeps the start folder.
    m_openDir = m_sqlDir;
}

TFormSqlQuery::~TFormSqlQuery()
{
    // m_firstShow is still true when FormShow() never ran. Such a window has not loaded its
    // settings, so it writes none back.
    if (!m_firstShow)
        SaveFormSettings(this);
}

void TFormSqlQuery::buildMenu()
{
    SQLMainMenu = new QMenuBar(this);
    SQLMainMenu->setObjectName(QStringLiteral("SQLMainMenu"));
    MainMenuFile = SQLMainMenu->addMenu(LoadResString(rsSqlMenuFile));
    MainMenuFile->setObjectName(QStringLiteral("MainMenuFile"));
    MFileOpen = addItem(MainMenuFile, "MFileOpen", LoadResString(rsSqlMenuOpen) + QStringLiteral("..."),
                        LoadResString(rsSqlMenuOpenHint));
    MFileSave = addItem(MainMenuFile, "MFileSave", LoadResString(rsSqlMenuSave) + QStringLiteral("..."),
                        LoadResString(rsSqlMenuSaveHint));
    MFileSaveAs = addItem(MainMenuFile, "MFileSaveAs", LoadResString(rsSqlMenuSaveAs), LoadResString(rsSqlMenuSaveAsHint));
    MFileActiveSQL = addItem(MainMenuFile, "MFileActiveSQL", LoadResString(rsSqlMenuActive),
                             LoadResString(rsSqlMenuActiveHint));
    MainMenuFile->addSeparator();
    MFileClose = addItem(MainMenuFile, "MFileClose", LoadResString(rsSqlMenuClose), LoadResString(rsSqlMenuCloseHint));

    MainMenuQuery = SQLMainMenu->addMenu(LoadResString(rsSqlMenuQuery));
    MainMenuQuery->setObjectName(QStringLiteral("MainMenuQuery"));
    MainMenuQuery->setToolTip(LoadResString(rsSqlMenuQueryHint));
    MQueryExecute = addItem(MainMenuQuery, "MQueryExecute", LoadResString(rsSqlMenuExecute),
                            LoadResString(rsSqlMenuExecuteHint));
    MQueryExecuteClose = addItem(MainMenuQuery, "MQueryExecuteClose", LoadResString(rsSqlMenuExecuteClose),
                                 LoadResString(rsSqlMenuExecuteCloseHint));
    MQueryExecuteTempQuery = addItem(MainMenuQuery, "MQueryExecuteTempQuery", LoadResString(rsSqlQueryTempResult),
                                     LoadResString(rsSqlMenuTempHint));
    MQueryExecuteApplDB = addItem(MainMenuQuery, "MQueryExecuteApplDB", LoadResString(rsSqlMenuApplDB),
                                  LoadResString(rsSqlMenuApplDBHint));

    MainMenuHelp = SQLMainMenu->addMenu(LoadResString(rsSqlMenuHelp));
    MainMenuHelp->setObjectName(QStringLiteral("MainMenuHelp"));
    MainMenuHelp->setToolTip(LoadResString(rsSqlMenuHelpHint));
    MHelpTopic = addItem(MainMenuHelp, "MHelpTopic", LoadResString(rsSqlMenuHelpTopic), LoadResString(rsSqlMenuHelpTopicHint));
    MHelpSQL = addItem(MainMenuHelp, "MHelpSQL", LoadResString(rsSqlMenuHelpSql), LoadResString(rsSqlMenuHelpSqlHint));
    MHelpMacro = addItem(MainMenuHelp, "MHelpMacro", LoadResString(rsSqlMenuHelpMacro), LoadResString(rsSqlMenuHelpMacroHint));
    MHelpDBFields = addItem(MainMenuHelp, "MHelpDBFields", LoadResString(rsSqlMenuHelpFields),
                            LoadResString(rsSqlMenuHelpFieldsHint));
    MHelpLocalSQL = addItem(MainMenuHelp, "MHelpLocalSQL", LoadResString(rsSqlMenuHelpSyntax),
                            LoadResString(rsSqlMenuHelpSyntaxHint));
    MainMenuHelp->addSeparator();
    MHelpAbout = addItem(MainMenuHelp, "MHelpAbout", LoadResString(rsSqlMenuAbout), LoadResString(rsSqlMenuAboutHint));

    // Handlers may throw, and an exception must not travel through Qt's event loop, hence the
    // guarded() around them.
    connect(MFileOpen, &QAction::triggered, this, [this] { guarded([this] { MFileOpenClick(); }); });
    connect(MFileSave, &QAction::triggered, this, [this] { guarded([this] { MFileSaveClick(); }); });
    connect(MFileSaveAs, &QAction::triggered, this, [this] { guarded([this] { MFileSaveAsClick(); }); });
    connect(MFileActiveSQL, &QAction::triggered, this, [this] { guarded([this] { MFileActiveSQLClick(); }); });
    // Needs no guarded() here: reject() leads to done(), which guards its own question.
    connect(MFileClose, &QAction::triggered, this, [this] { reject(); });
    connect(MQueryExecute, &QAction::triggered, this, [this] { guarded([this] { MQueryExecuteClick(false); }); });
    connect(MQueryExecuteClose, &QAction::triggered, this, [this] { guarded([this] { MQueryExecuteClick(true); }); });
    connect(MQueryExecuteTempQuery, &QAction::triggered, this,
            [this] { guarded([this] { MQueryExecuteTempQueryClick(); }); });
    connect(MQueryExecuteApplDB, &QAction::triggered, this, [this] { guarded([this] { MQueryExecuteApplDBClick(); }); });
    // The help has no contents page of its own yet: the window's topic stands for it.
    connect(MHelpTopic, &QAction::triggered, this, [] { ShowHelpContext(kSqlQueryHelpContext); });
    connect(MHelpSQL, &QAction::triggered, this, [] { ShowHelpContext(kSqlQueryHelpContext); });
    connect(MHelpMacro, &QAction::triggered, this, [] { ShowHelpContext(kSqlQueryMacroHelpContext); });
    connect(MHelpDBFields, &QAction::triggered, this, [] { ShowHelpContext(kSqlQueryDBFieldsHelpContext); });
    connect(MHelpLocalSQL, &QAction::triggered, this, [] { OpenAddress(SqlReferenceUrl()); });
    connect(MHelpAbout, &QAction::triggered, this, [this] { AdminShowAbout(this); });
}

void TFormSqlQuery::guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception&) {
        // Gets no argument, so it must be called inside the catch block, while the exception is
        // still the current one.
        ShowCaughtException();
    }
}

int TFormSqlQuery::ShowForm(QWidget* popupParent, TDatabaseCategory category, const QString& currSql)
{
    TFormSqlQuery form(popupParent);
    // The text is set before exec(), whose show event runs FormShow(): that drops the empty lines
    // and marks the prefilled text as unmodified.
    form.SetLines(SqlQueryStartLines(category, form.m_runner.DocumentTable(), currSql));
    form.m_runner.FDatabaseCategory = category;
    return form.exec();
}

int TFormSqlQuery::OpenFileAndShowModal(const QString& fileName)
{
    // Called by hand ahead of the load, because it would otherwise run on the show event and
    // replace the file's name with the unnamed placeholder and strip the empty lines from its
    // text.
    FormShow();
    LoadQueryFile(fileName);
    // Set only after the load: a read error leaves the function with the flag still false, so a
    // later normal showing works as usual. The scope guard clears it however exec() ends.
    m_showHandlerDetached = true;
    const auto reattach = qScopeGuard([this] { m_showHandlerDetached = false; });
    return exec();
}

QString TFormSqlQuery::Text() const
{
    return SynEditSQL->text();
}

void TFormSqlQuery::SetLines(const QStringList& lines)
{
    SynEditSQL->setText(lines.join(u'\n'));
}

bool TFormSqlQuery::Modified() const
{
    return SynEditSQL->isModified();
}

void TFormSqlQuery::SetModified(bool modified)
{
    SynEditSQL->setModified(modified);
}

void TFormSqlQuery::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Running FormShow() then would discard the file name in the middle of editing.
    if (!event->spontaneous() && !m_showHandlerDetached)
        FormShow();
}

void TFormSqlQuery::FormShow()
{
    // Settings are loaded once per window, at the first showing; clearing the flag also lets the
    // destructor save them.
    if (m_firstShow) {
        m_firstShow = false;
        LoadFormSettingsSafe(this);
    }
    // Read again at each run, so the item follows the administrator state at the time of showing.
    MQueryExecuteApplDB->setVisible(AdminActive);
    QStringList lines = Text().split(u'\n');
    // "SELECT *\n\nFROM t\n" splits into four parts, two of them empty, and becomes "SELECT
    // *\nFROM t". A line holding just spaces is not empty and stays.
    lines.removeIf([](const QString& line) { return line.isEmpty(); });
    SetLines(lines);
    SetModified(false);
    // This text doubles as the marker for "no file yet": MFileSaveClick() and MFileSaveAsClick()
    // compare against it.
    m_runner.FFileName = LoadResString(rsSqlQueryUnnamed);
    UpdateCaption();
}

void TFormSqlQuery::UpdateCaption()
{
    setWindowTitle(LoadResString(rsSqlQueryCaption) + QStringLiteral(" - ") + m_runner.FFileName);
}

void TFormSqlQuery::LoadQueryFile(const QString& fileName)
{
    // Reading comes first, so a read error leaves the text, name and encoding of the previous
    // query in place.
    const TSqlQueryFile file = ReadSqlQueryFile(fileName);
    SynEditSQL->setText(file.text);
    SetModified(false);
    // Kept for saveTo(), which writes the file back in the encoding it was read in.
    m_encoding = file.encoding;
    const QFileInfo info(fileName);
    m_runner.FFileName = info.fileName();
    // Saving simply appends the name to the folder, so the slash is required: "C:/q" is stored as
    // "C:/q/" and gives "C:/q/a.sql".
    m_runner.FFilePath = WithTrailingSlash(info.absolutePath());
    UpdateCaption();
}

bool TFormSqlQuery::QuerySaveChanges()
{
    // The zv:: is needed, as the plain name would find this member and not the free function. The
    // callback returns nothing; if the user cancels the file dialog it may open, the text just
    // stays modified.
    return zv::QuerySaveChanges(this, Modified(), Text(), [this] { MFileSaveClick(); });
}

void TFormSqlQuery::done(int result)
{
    // Every way of closing asks about unsaved changes first; Abbrechen keeps the window open.
    bool mayClose = false;
    // If saving throws, guarded() shows the error and mayClose stays false, so the window remains
    // open with its text.
    guarded([&] { mayClose = QuerySaveChanges(); });
    if (mayClose)
        QDialog::done(result);
}

void TFormSqlQuery::MFileOpenClick()
{
    // Asked before the file dialog, since loading replaces the editor's text.
    if (!QuerySaveChanges())
        return;
    TOpenFileDialogRequest request;
    request.owner = this;
    request.title = LoadResString(rsSqlDlgOpenTitle);
    request.filter = LoadResString(rsSqlDlgFilter) + u'|' + LoadResString(rsSqlDlgFilterAll);
    request.initialDir = m_openDir;
    request.fileMustExist = true;
    request.defaultSuffix = QStringLiteral("sql");
    const QString fileName = ExecuteOpenFileDialog(request);
    if (fileName.isEmpty())
        return;
    LoadQueryFile(fileName);
    // Reached only after a successful load; a read error leaves the dialog folder as it was.
    m_openDir = m_runner.FFilePath;
}

void TFormSqlQuery::saveTo(const QString& fileName)
{
    WriteSqlQueryFile(fileName, Text(), m_encoding);
    // Comes after the write, so that a failed write leaves the text marked as modified and closing
    // still asks.
    SetModified(false);
}

void TFormSqlQuery::MFileSaveClick()
{
    // Without a file of its own the query goes to the Save as dialog; otherwise it is written to
    // its file without asking.
    if (m_runner.FFileName != LoadResString(rsSqlQueryUnnamed)) {
        saveTo(m_runner.FFilePath + m_runner.FFileName);
        return;
    }
    MFileSaveAsClick();
}

void TFormSqlQuery::MFileSaveAsClick()
{
    TOpenFileDialogRequest request;
    request.owner = this;
    request.title = LoadResString(rsSqlDlgSaveTitle);
    request.filter = LoadResString(rsSqlDlgFilter) + u'|' + LoadResString(rsSqlDlgFilterAll);
    request.initialDir = m_openDir;
    request.save = true;
    request.defaultSuffix = QStringLiteral("sql");
    const QString fileName = ExecuteOpenFileDialog(request);
    if (fileName.isEmpty())
        return;
    // Only the file that was read keeps its encoding; any other is written as a new file.
    if (m_runner.FFileName == LoadResString(rsSqlQueryUnnamed) ||
        !SamePath(fileName, m_runner.FFilePath + m_runner.FFileName))
        m_encoding = TTextEncoding::Utf8;
    // Written before the name, folder and caption change: if writing fails, the window still
    // belongs to the former file.
    saveTo(fileName);
    const QFileInfo info(fileName);
    m_runner.FFileName = info.fileName();
    m_runner.FFilePath = WithTrailingSlash(info.absolutePath());
    m_openDir = m_runner.FFilePath;
    UpdateCaption();
}

void TFormSqlQuery::MFileActiveSQLClick()
{
    if (!QuerySaveChanges())
        return;
    SynEditSQL->setText(m_runner.ActiveQuerySql());
    // The fetched query does not count as an edit, so closing right afterwards asks nothing.
    SetModified(false);
}

void TFormSqlQuery::deleteLeadingBlankLines()
{
    const bool modified = Modified();
    const QString text = Text();
    const QString rest = WithoutLeadingBlankLines(text);
    // setText() moves the cursor to the start and empties the undo history, so it is skipped when
    // there is nothing to strip.
    if (rest != text) {
        SynEditSQL->setText(rest);
        SetModified(modified);
    }
}

void TFormSqlQuery::MQueryExecuteClick(bool closeAfter)
{
    deleteLeadingBlankLines();
    // A false result keeps the window open even when closeAfter is set.
    if (!m_runner.ExecuteSQL(Text()))
        return;
    if (closeAfter)
        accept();
}

void TFormSqlQuery::MQueryExecuteTempQueryClick()
{
    // The text goes out as typed, with no blank lines removed here. The title reuses the menu
    // item's text, so its accelerator mark has to be stripped.
    m_runner.ExecuteTempQuery(Text(), this, StripAccelerators(LoadResString(rsSqlQueryTempResult)));
}

void TFormSqlQuery::MQueryExecuteApplDBClick()
{
    // FormShow() hides the menu item just at showing time; this check covers a state that changed
    // since and direct calls of this public method.
    if (!AdminActive)
        return;
    const bool modified = Modified();
    deleteLeadingBlankLines();
    m_runner.ExecuteApplDB(Text());
    SetModified(modified);
}

}  // namespace zv
