/*
 * Builds the fixture that window tests share: an archive with four fixed documents and a main
 * window connected to it. setUpWindow has to succeed first, since control and shownDocIDs use the
 * window and archive it creates. A test then writes a layout with SearchFieldsSection and
 * writeLayout, loads it into the window and looks its controls up by the same key prefix. The
 * fixture owns the archive and the data source; the window is only given pointers to them.
 */
#include "tests/mainwindow/search_window_support.h"

#include <QDate>
#include <QDir>

#include "capture/install_points.h"
#include "forms/layout_panel.h"
#include "foundation/settings/ini_file.h"
#include "mainwindow/databases/grid_columns.h"

namespace zv::test {

namespace {
// Runs the registration during static initialisation; the comma expression yields true whatever
// the call returns.
const bool kCaptureRegistered = (RegisterCaptureInstallPoints(), true);
}  // namespace

LayoutSectionLines SearchFieldsSection(const QList<std::pair<const char*, const char*>>& lines)
{
    LayoutSectionLines section{QStringLiteral("FormMain.PanelSearchFields"), {}};
    for (const auto& [suffix, line] : lines)
        section.lines.append(
            {QStringLiteral("ZeLayCompo_SearchFields_") + QLatin1String(suffix), QString::fromUtf8(line)});
    return section;
}

SearchWindowTest::SearchWindowTest(Engine engine) : archivePlace(engine)
{
    // The place's configuration is the installed one; the window keeps its values beside the test.
    archivePlace.config.FUserSettingsPath = path(QStringLiteral("User/maria/"));
    QDir().mkpath(archivePlace.config.FUserSettingsPath);
    archivePlace.ui.allowUnscripted();
    archivePlace.keepProgramFoldersInside();
}

SearchWindowTest::~SearchWindowTest()
{
    // The window goes first because it holds pointers to the archive, and Close runs before the
    // members are destroyed. The archive is null if setUpWindow stopped early.
    window.reset();
    if (archive)
        archive->Close();
}

bool SearchWindowTest::setUpWindow()
{
    EXPECT_TRUE(kCaptureRegistered);
    if (!archivePlace.ready())
        return false;
    archive = archivePlace.archive();
    if (!archive->CreateNewDatabase(nullptr))
        return false;
    archive->Open();
    struct Row {
        int id;
        const char* name;
        QDate receipt;
        const char* user;
        bool favorite;
        const char* project;
    };
    const Row rows[] = {
        {1, "Rechnung Meier", QDate(2023, 3, 1), "maria", true, "Alpha"},
        {2, "Brief", QDate(2023, 3, 31), "otto", false, "Beta"},
        {3, "Angebot", QDate(2023, 4, 1), "maria", false, "Alpha"},
        {4, "O'Brien\\' -- ; x", QDate(2023, 2, 28), "o'neil\\'; --", false, "Gamma"},
    };
    // Bound values keep the quotes, backslash and comment marks of document 4 as data; spliced
    // into the text, its first quote would end the literal.
    for (const Row& r : rows)
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO document (docid, applname, doctype, name, receiptdate, username, favorite, "
                           "project) VALUES (:id, 'Brief', 'O', :name, :receipt, :user, :fav, :project)"),
            {r.id, QString::fromUtf8(r.name), r.receipt, QString::fromUtf8(r.user), r.favorite,
             QString::fromUtf8(r.project)});
    archive->SearchDocuments(QStringLiteral("ORDER BY docid"));

    window = createWindow();
    window->GridColumns().Archive = archive.get();
    window->GridColumns().CreateDocGridColumns();
    docSource.SetDataSet(&archive->QueryDoc());
    window->LayoutPanelSearchFields->DocDataSource = &docSource;
    window->LayoutPanelPreview->DocDataSource = &docSource;
    return true;
}

QString SearchWindowTest::writeLayout(const QList<LayoutSectionLines>& sections)
{
    const QString file = path(QStringLiteral("Archiv.lay"));
    TMemIniFile ini(file);
    for (const LayoutSectionLines& section : sections) {
        // Each call reuses Archiv.lay, so lines of an earlier layout would otherwise remain: 30_1
        // would still exist after a layout with only 10_1. Sections not passed are left as they
        // were.
        ini.EraseSection(section.name);
        for (const auto& [key, line] : section.lines)
            ini.WriteString(section.name, key, line);
    }
    ini.UpdateFile();
    return file;
}

QWidget* SearchWindowTest::control(const char* suffix) const
{
    return window->LayoutPanelSearchFields->findChild<QWidget*>(QStringLiteral("ZeLayCompo_SearchFields_")
                                                                + QLatin1String(suffix));
}

QList<int> SearchWindowTest::shownDocIDs()
{
    QList<int> ids;
    TDataSet& query = archive->QueryDoc();
    // Leaves the query past its last record, so the caller's current document is lost.
    for (query.First(); !query.Eof(); query.Next())
        ids << query.FieldByName(QStringLiteral("docid")).AsInteger();
    return ids;
}

}  // namespace zv::test
