#pragma once

// The SQL query window: an SQL editor whose statement runs against the open archive or the
// open contact database, as the main grid's search, as a temporary result or, for
// administrators, in the application database; statements are kept in query files ".sql".
// What it decides is TSqlQueryRunner's (admin/sql_query.h).
//
// Thread rule: main thread only.

#include <QDialog>

#include "admin/sql_query.h"

class QAction;
class QMenu;
class QMenuBar;
class QsciScintilla;

namespace zv {

class TFormSqlQuery : public QDialog {
    Q_OBJECT

public:
    explicit TFormSqlQuery(QWidget* parent = nullptr, TSqlQueryDatabases databases = ModuleSqlQueryDatabases());
    ~TFormSqlQuery() override;

    // Creates the window with the popup parent, fills the editor for the category and the
    // current search, shows it modally and frees it; returns the modal result. Raises
    // "TFormSqlQuery.ShowForm: invalid DatabaseCategory" for a category other than documents
    // and contacts.
    static int ShowForm(QWidget* popupParent, TDatabaseCategory category, const QString& currSql);
    // On a created window: loads the query file and shows the window modally; the file name
    // survives the showing. Raises the file's read error.
    int OpenFileAndShowModal(const QString& fileName);

    TSqlQueryRunner& Runner() { return m_runner; }

    QsciScintilla* SynEditSQL = nullptr;
    QMenuBar* SQLMainMenu = nullptr;
    QMenu* MainMenuFile = nullptr;
    QAction* MFileOpen = nullptr;
    QAction* MFileSave = nullptr;
    QAction* MFileSaveAs = nullptr;
    QAction* MFileActiveSQL = nullptr;
    QAction* MFileClose = nullptr;
    QMenu* MainMenuQuery = nullptr;
    QAction* MQueryExecute = nullptr;
    QAction* MQueryExecuteClose = nullptr;
    QAction* MQueryExecuteTempQuery = nullptr;
    QAction* MQueryExecuteApplDB = nullptr;
    QMenu* MainMenuHelp = nullptr;
    QAction* MHelpTopic = nullptr;
    QAction* MHelpSQL = nullptr;
    QAction* MHelpMacro = nullptr;
    QAction* MHelpDBFields = nullptr;
    QAction* MHelpLocalSQL = nullptr;
    QAction* MHelpAbout = nullptr;

    // The editor's text and lines.
    QString Text() const;
    void SetLines(const QStringList& lines);
    bool Modified() const;
    void SetModified(bool modified);

    // The file the text belongs to: its name without folder ("unbenannt" while none).
    const QString& FFileName() const { return m_runner.FFileName; }
    const QString& FFilePath() const { return m_runner.FFilePath; }
    const QString& FSqlDir() const { return m_sqlDir; }

    void UpdateCaption();
    // Loads a query file: lines, not modified, file name and folder, caption. Raises the read
    // error.
    void LoadQueryFile(const QString& fileName);
    bool QuerySaveChanges();

    // The menu's handlers; errors go to the central error routine.
    void MFileOpenClick();
    void MFileSaveClick();
    void MFileSaveAsClick();
    void MFileActiveSQLClick();
    void MQueryExecuteClick(bool closeAfter);
    void MQueryExecuteTempQueryClick();
    void MQueryExecuteApplDBClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void buildMenu();
    void guarded(const std::function<void()>& step);
    void saveTo(const QString& fileName);
    void deleteLeadingBlankLines();

    TSqlQueryRunner m_runner;
    QString m_sqlDir;
    QString m_openDir;
    TTextEncoding m_encoding = TTextEncoding::Utf8;
    bool m_firstShow = true;
    bool m_showHandlerDetached = false;
};

}  // namespace zv
