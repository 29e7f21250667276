// The full-text index page of the options dialog: the index mode per engine, the word list and
// file-type editors, the rebuild and the SQL Server full-text button.

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

#include "archive/archive_db.h"
#include "archive/fulltext_retrieval.h"
#include "archive/update_fti_thread.h"
#include "database/application/appl_database.h"
#include "foundation/exceptions.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/info_form.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "options/form_options.h"
#include "options/form_options_widgets.h"
#include "options/fulltext_page_rules.h"
#include "options/options_pages.h"

namespace zv {

namespace {

// Connects the full-text page to the index settings: it warns when the chosen mode leaves the file
// modes, opens the word list and the file types in a text window, and starts a rebuild or the SQL
// Server index. The handlers share m_model, the configuration from config() and the archive in
// m_context, which may be absent or closed. Before settings are stored, ControlsToModel moves the
// control values into the model, and StoreFtiSettings then works from the model. The word list is
// edited in a copy, from which CleanUpStopWordList rewrites the list file itself.
ZV_RESTEXT(rsOptFtiReadFileEvent,
           "In den Dokumenttypen wird das Ereignis \"OnFtiReadFile\" verwendet. Beachten Sie, dass dieses Ereignis "
           "nur bei der Einstellung \"%0:s\" oder \"%1:s\" aufgerufen wird.\rDieses Ereignis wird beispielsweise "
           "verwendet, um Änderungen an CAD-Zeichnungsschriftköpfen in das Archiv zu übernehmen.");
ZV_RESTEXT(rsOptFtiSearchWordsCaption, "Wörter, die indiziert werden");
ZV_RESTEXT(rsOptFtiStopWordsCaption, "Vom Gesamtindex ignorierte Wörter");
ZV_RESTEXT(rsOptFtiEditorClose, "OK");
ZV_RESTEXT(rsOptFtiEditorCloseHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsOptFtiRebuildClient,
           "Der Volltextindex wird jetzt im Hintergrund aktualisiert. Den Fortschrittsbalken finden Sie am unteren "
           "linken Fensterrand.");
ZV_RESTEXT(rsOptFtiRebuildSQLite, "Der Volltextindex wurde aktualisiert.");
ZV_RESTEXT(rsOptFtiRebuildSqlEngine, "Der Volltextindex wird vom SQL-Server aktualisiert.");
ZV_RESTEXT(rsOptFtiReturnHere,
           "Kehren Sie anschließend zu dieser Einstellungsseite zurück und klicken Sie auf \"%s\".");

constexpr int kHelpRebuildStarted = 4509;
constexpr int kHelpSqlServerIndex = 4506;

// Null and a closed archive give the same answer, so a caller may use the pointer without a
// further test once this returns true.
bool archiveIsOpen(const TArchiveDB* archive)
{
    return archive && archive->GetConnected();
}

// The text window as both editors of the page use it: editable, maximised, closed with "OK".
void prepareEditor(TInfoForm& form, const QString& caption)
{
    form.InfoMemo->setReadOnly(false);
    form.setWindowTitle(caption);
    form.dxBarBtnClose->setText(LoadResString(rsOptFtiEditorClose));
    form.dxBarBtnClose->setToolTip(LoadResString(rsOptFtiEditorCloseHint));
    // The maximised flag is added with OR, so other window state flags stay as they were.
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
}

}  // namespace

// The configuration handed in with the context wins over the one of the running program. With
// neither, the call throws, so callers get a valid reference and need no null test.
TConfiguration& TFormOptions::config() const
{
    if (m_context.config)
        return *m_context.config;
    if (TConfiguration* run = Configuration())
        return *run;
    throw EZeError(QStringLiteral("Die Konfiguration ist nicht geladen."));
}

void TFormOptions::buildFullTextPage()
{
    // The buttons are found by object name, so they must exist before this runs; a name without a
    // button is skipped. The lambda copies the handler pointer because the loop variables are gone
    // by the time of a click.
    for (const auto& [name, handler] :
         {std::pair{"BtnStopWords", &TFormOptions::BtnStopWordsClick},
          std::pair{"BtnFileExt", &TFormOptions::BtnFileExtClick},
          std::pair{"BtnRewriteFullTextIndex", &TFormOptions::BtnRewriteFullTextIndexClick},
          std::pair{"BtnSqlServerFullTextIndex", &TFormOptions::BtnSqlServerFullTextIndexClick}}) {
        if (auto* button = findChild<QPushButton*>(QLatin1String(name)))
            connect(button, &QPushButton::clicked, this, CaughtSlot([this, handler] { (this->*handler)(); }));
    }
}

// Warns about document types that rely on the read event, then derives the state of the page's
// controls from the mode and the engine. The warning compares the combo with the mode held in the
// configuration, not with the combo's previous entry.
void TFormOptions::CoBoxFtiCreateModeChange()
{
    const auto chosen = static_cast<TFtiCreateMode>(FtiModeFromCombo(m_model));
    // 1. Loading never asks.
    if (!m_model.FCfgLoading && FtiLeavesFileModes(config().FtiMode, chosen) && m_context.applDB &&
        m_context.applDB->GetConnected()) {
        // Stays false when the query fails, so the warning is skipped but the control states below
        // are still refreshed.
        bool used = false;
        try {
            used = m_context.applDB->HasExecEvent(QStringLiteral("OnFtiReadFile"));
        } catch (const std::exception& e) {
            // Without the document types there is nothing to warn about; the log keeps why.
            WriteErrorLog(ErrorMessageOf(e));
        }
        if (used) {
            // The two placeholders take the entries with index 2 and 3, the third and fourth of
            // the combo, so their order matters here. value() yields an empty text when the list
            // is shorter, where operator[] would read past the end.
            const QStringList items = OptionsControlItems(QStringLiteral("CoBoxFtiCreateMode"));
            MessageDlgText(this, SafeFormat(LoadResString(rsOptFtiReadFileEvent), {items.value(2), items.value(3)}),
                           TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        }
    }
    // 2. to 5.
    const TFtiEngine engine =
        archiveIsOpen(m_context.archive) ? m_context.archive->FullTextRetrieval().FtiEngine() : ftieClient;
    // With no open archive the engine counts as ftieClient, so the page gets defined states in
    // that case too.
    const TFtiPageStates states = FtiPageStates(chosen, engine);
    ApplyFtiPageStates(m_model, states);
    if (auto* label = findChild<QLabel*>(QStringLiteral("LabelFtiSqlEngine"))) {
        label->setText(states.engineLabel);
        label->setVisible(!states.engineLabel.isEmpty());
    }
}

// Edits the words in a copy of the list file. After a change the settings are stored first, and
// CleanUpStopWordList then brings the list file up to date. Closing the window without a change
// ends here and leaves settings and list file alone.
void TFormOptions::BtnStopWordsClick()
{
    TConfiguration& cfg = config();
    // The list file's name follows the configured kind of list.
    cfg.LoadFtiStopWordsList();
    const QString listFile = cfg.FtiStopWordsFileName();
    const QString copyFile = FtiWordListCopyName(listFile);
    // 1. A failed copy only leaves the editor empty.
    if (!QFile::exists(copyFile) && QFile::exists(listFile)) {
        QFile::remove(copyFile);
        QFile::copy(listFile, copyFile);
    }
    // 2. A copy that cannot be read is not offered for editing: saving would overwrite it.
    QStringList lines;
    if (QFile::exists(copyFile))
        lines = ReadWordListLines(copyFile);
    TInfoForm form(this);
    prepareEditor(form, LoadResString(cfg.FtiUseSearchwords ? rsOptFtiSearchWordsCaption : rsOptFtiStopWordsCaption));
    // The window is tied to the copy, so the list file in use stays untouched while the user is
    // editing.
    form.MemoFileName = copyFile;
    form.SetLines(lines);
    form.exec();
    // 3.
    if (!form.FileModified)
        return;
    // Set before storing, so that StoreFtiSettings already sees the settings as changed.
    m_model.FFtiOptModified = true;
    ControlsToModel();
    // The list file follows the edited copy even when admin.ini cannot be written.
    try {
        StoreFtiSettings(m_model, m_context, true);
    } catch (...) {
        ShowCaughtException();
    }
    CleanUpStopWordList();
}

// Writes the list file anew from the edited copy and then loads the words again. A failure is
// shown to the user and does not reach the caller.
void TFormOptions::CleanUpStopWordList()
{
    TConfiguration& cfg = config();
    // 4. Whatever happens, the words in use are those of the list file as it now stands.
    const auto reload = qScopeGuard([&cfg] { cfg.LoadFtiStopWordsList(); });
    // Loading the list is what sets the file name, so it has to happen before the name is read
    // below.
    if (cfg.FtiStopWordsFileName().isEmpty())
        cfg.LoadFtiStopWordsList();
    const QString listFile = cfg.FtiStopWordsFileName();
    try {
        // The guard above runs on leaving the method, after this call has succeeded or its error
        // has been shown, so the reload sees the final file.
        RewriteStopWordList(FtiWordListCopyName(listFile), listFile, cfg.FtiIgnoreLength, TFtiWordSettings::Of(&cfg));
    } catch (const std::exception&) {
        ShowCaughtException();
    }
}

void TFormOptions::BtnFileExtClick()
{
    TConfiguration& cfg = config();
    auto* label = findChild<QLabel*>(QStringLiteral("LabelFileExt"));
    TInfoForm form(this);
    prepareEditor(form, label ? label->text() : QString());
    // Not bound to a file: closing takes the lines as they are.
    form.SetCloseQuery(false);
    form.SetLines(FtiFileTypeLines(cfg.FtiFileTypes));
    form.exec();
    // The window has no file here, so the text document's own modified flag tells whether there is
    // something to take over.
    if (form.InfoMemo->document()->isModified()) {
        cfg.FtiFileTypes = NormalizeFtiFileTypes(form.Lines());
        if (auto* button = findChild<QPushButton*>(QStringLiteral("BtnFileExt")))
            button->setToolTip(FtiFileTypesHint(cfg.FtiFileTypes));
        m_model.FFtiOptModified = true;
    }
    // Tests the model's flag and not this edit alone: changes still waiting from elsewhere on the
    // page are stored too, even if the window was closed unchanged.
    if (m_model.FFtiOptModified) {
        ControlsToModel();
        StoreFtiSettings(m_model, m_context, true);
    }
}

// Asks, stores the settings, rebuilds and reports. The settings come before the rebuild so that it
// runs with what the page shows. Declining the question leaves before anything is stored.
void TFormOptions::BtnRewriteFullTextIndexClick()
{
    TArchiveDB* archive = archiveIsOpen(m_context.archive) ? m_context.archive : nullptr;
    // 1. An empty archive is rebuilt without asking.
    if (archive && archive->DocCountTotal() > 0 && !AskRebuildFullTextIndex(this))
        return;
    // 2.
    ControlsToModel();
    // If this throws, no rebuild starts and FFtiOptModified is not reset, so the change still
    // counts as pending.
    StoreFtiSettings(m_model, m_context, true);
    // 3. Without an open archive there is no index to rebuild.
    if (archive && archive->FullTextRetrieval().RebuildIndex()) {
        const QString title = LoadResString(rsFtiIndex);
        // Reached only when RebuildIndex reported success. The texts differ because the client
        // engine goes on in the background, SQLite has finished by now, and the SQL server does
        // the work itself.
        switch (archive->FullTextRetrieval().FtiEngine()) {
        case ftieClient:
            MessageDlgTitled(this, title, LoadResString(rsOptFtiRebuildClient), TMsgDlgType::mtInformation,
                             {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpRebuildStarted);
            break;
        case ftieSQLite:
            MessageDlgTitled(this, title, LoadResString(rsOptFtiRebuildSQLite), TMsgDlgType::mtInformation,
                             {TMsgDlgBtn::mbOK});
            break;
        case ftieSqlEngine:
            MessageDlgTitled(this, title, LoadResString(rsOptFtiRebuildSqlEngine), TMsgDlgType::mtInformation,
                             {TMsgDlgBtn::mbOK});
            break;
        }
    }
    // 4.
    m_model.FFtiOptModified = false;
}

// Ends without a message unless the archive is open and the activation returned true. The text
// then gives the two steps left to the user: restart the program, and come back to press the
// rebuild button.
void TFormOptions::BtnSqlServerFullTextIndexClick()
{
    if (!archiveIsOpen(m_context.archive) || !m_context.archive->ActivateMsSqlFulltextIndex(true))
        return;
    QString rebuild;
    if (auto* button = findChild<QPushButton*>(QStringLiteral("BtnRewriteFullTextIndex")))
        rebuild = StripAccelerators(button->text());
    // The button's caption is quoted inside a sentence, so trailing dots go one by one: "Index..."
    // becomes "Index" after three rounds.
    while (rebuild.endsWith(QLatin1Char('.')))
        rebuild.chop(1);
    const QString text = QStringLiteral("1. ") + LoadResString(rsRestartProgram) + QLatin1Char('\n') +
                         QStringLiteral("2. ") + SafeFormat(LoadResString(rsOptFtiReturnHere), {rebuild});
    MessageDlgTitled(this, QStringLiteral("SQL Server ") + LoadResString(rsFtiIndex), text, TMsgDlgType::mtInformation,
                     {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpSqlServerIndex);
}

}  // namespace zv
