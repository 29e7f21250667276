/*
 * Builds the surroundings for tests of the CAD set-up and turns its results into plain strings to
 * compare. The constructor opens an archive and an application database, fills the set-up context
 * and installs lambdas that answer from the fixture's own members, so a test steers the code by
 * changing those members. Calls to the main window end up in one list, while rows() and commands()
 * read back what was written to the application database.
 */
#include "tests/cad/cad_setup_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cad/install_points.h"
#include "cad/cad_macro_commands.h"
#include "cad/setup/acad_setup.h"
#include "database/field_attr.h"

namespace zv::test {

namespace {
// The comma expression runs the registration for its side effect during static initialization,
// before a fixture here refers to install points by name.
const bool kCadPointsRegistered = (RegisterCadInstallPoints(), true);
}

void SetupMainWindow::PickListChanged(TFieldAttr* field)
{
    // A null field is recorded as "PickListChanged()".
    calls << QStringLiteral("PickListChanged(%1)").arg(field ? field->FieldName : QString());
}

void SetupMainWindow::ShowCadToolbar(TCadToolbar toolbar)
{
    calls << QStringLiteral("ShowCadToolbar(%1)")
                 .arg(toolbar == TCadToolbar::AutoCAD ? QStringLiteral("AutoCAD") : QStringLiteral("MegaCAD"));
}

CadSetupTest::CadSetupTest() : configHome("XDG_CONFIG_HOME", place.dir.filePath(QStringLiteral("Konfiguration")))
{
    EXPECT_TRUE(place.ready());
    place.keepProgramFoldersInside();
    place.openApplDB();
    EXPECT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    archive->Connection().ExecSQL(
        QStringLiteral("INSERT INTO document (docid, applname, doctype, name) VALUES (1, 'AutoCAD', 'D', 'Welle')"));
    showDocumentRow(*archive, dtsDocument, 1);
    context.archive = archive.get();
    context.applDB = &place.applDB;
    context.config = &place.config;
    context.programFolder = place.dir.filePath(QStringLiteral("Programm/bin")) + u'/';
    QDir().mkpath(context.programFolder);
    InstallMainWindowOps(&window);
    InstallAssociatedProgramLookup([this](const QString& ext) { return programs.value(ext); });
    InstallDrawingLayoutInserter(
        [this](TArchiveDB&, const QString& key, const QString& line) { layoutLines << key + u'=' + line; });
    // The providers capture a copied raw pointer, so the archive object must not be replaced while
    // they are installed.
    TArchiveDB* shown = archive.get();
    InstallCadArchiveProvider([shown] { return shown; });
    TApplDatabase* applDB = &place.applDB;
    InstallCadApplDatabaseProvider([applDB] { return applDB; });
}

CadSetupTest::~CadSetupTest()
{
    // Runs before the members are destroyed, so the installed pointer never outlives the window it
    // refers to.
    InstallMainWindowOps(nullptr);
}

QString CadSetupTest::file(const QString& relative, const QByteArray& bytes)
{
    const QString path = place.dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is closed when f goes out of scope, so the caller finds the bytes on disk.
    f.write(bytes);
    return path;
}

QStringList CadSetupTest::rows(const QString& sql, const QStringList& columns)
{
    QStringList result;
    TFDQuery query(&place.applDB.Connection());
    query.Open(sql);
    for (query.First(); !query.Eof(); query.Next()) {
        QStringList values;
        for (const QString& column : columns) {
            TField& field = query.FieldByName(column);
            // NULL and an empty text both give "column=", so a test cannot tell them apart here.
            values << column + u'=' + (field.IsNull() ? QString() : field.AsString());
        }
        result << values.join(u'|');
    }
    return result;
}

QStringList CadSetupTest::commands(const QString& applName, const QStringList& columns)
{
    return rows(QStringLiteral("SELECT * FROM applcmd WHERE applname='%1' ORDER BY cmdname").arg(applName), columns);
}

}  // namespace zv::test
