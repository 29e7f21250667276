// Units: archive_db_create (new archives from a template archive).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::ArchivePlace;
using test::Engine;

QStringList columnsOf(TArchiveDB& archive, const char* table)
{
    QStringList names;
    for (const TFDFieldDef& def : archive.Connection().GetFieldDefs(QLatin1String(table)))
        names << def.Name.toLower() + u':' + QString::number(def.Size);
    return names;
}

QStringList fieldRows(TArchiveDB& archive)
{
    QStringList rows;
    const auto query = archive.CreateFDQuery();
    query->Open(QStringLiteral("SELECT fieldname,caption FROM docfld ORDER BY fieldname"));
    for (; !query->Eof(); query->Next())
        rows << query->Fields(0).AsString() + u'=' + query->Fields(1).AsString();
    return rows;
}

using test::readBytes;
using test::writeBytes;

// A SQLite template archive "Vorlage.zesl" with the user column "kunde" (declared longer than
// any column may be), its field definition without the content-text row, and a layout file.
class TemplateArchive {
public:
    explicit TemplateArchive(ArchivePlace& place) : archive(place.sqliteArchive(QStringLiteral("Vorlage.zesl")))
    {
        EXPECT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Connect(true);
        TFDConnection& c = archive->Connection();
        c.ExecSQL(QStringLiteral("ALTER TABLE document ADD kunde TEXT(300) NULL"));
        TFieldDefValues kunde;
        kunde.FieldName = QStringLiteral("kunde");
        kunde.Caption = QStringLiteral("Kunde");
        TFieldAttrs::WriteFieldDefRecord(c, QStringLiteral("docfld"), {}, kunde);
        c.ExecSQL(QStringLiteral("DELETE FROM docfld WHERE fieldname='contenttext'"));
        archive->Disconnect();
        writeBytes(place.layoutFile(QStringLiteral("Vorlage.lay")), "[Layout]\r\nVorlage=1\r\n");
        // Until the archive's full Open exists its document query is opened by hand.
        archive->Open();
        archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document WHERE docid=0"));
    }

    std::unique_ptr<TArchiveDB> archive;
};

TEST(ArchiveTemplate, ColumnsFieldDefinitionsAndLayoutAreTakenOver)
{
    ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    TemplateArchive templ(place);
    auto archive = place.sqliteArchive(QStringLiteral("Neu.zesl"));
    ASSERT_TRUE(archive->CreateNewDatabase(templ.archive.get()));
    archive->Connect(true);

    const QStringList document = columnsOf(*archive, "document");
    EXPECT_TRUE(document.contains(u"kunde:254")) << document.join(u',').toStdString();
    EXPECT_EQ(document.first(), QStringLiteral("docid:0"));
    EXPECT_EQ(document.last(), QStringLiteral("contenttext:0"));
    EXPECT_EQ(document.count(u"contenttext:0"), 1);
    const QStringList templates = columnsOf(*archive, "fldtempl");
    EXPECT_TRUE(templates.contains(u"kunde:254"));
    EXPECT_FALSE(templates.contains(u"contenttext:0"));
    EXPECT_EQ(columnsOf(*archive, "doctrash").last(), QStringLiteral("deletedate:0"));
    // The copied template kind may stay empty; applname is still required in the documents.
    archive->Connection().ExecSQL(QStringLiteral("INSERT INTO fldtempl (templatename) VALUES ('Suche')"));
    EXPECT_THROW(archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid) VALUES (1)")),
                 EDatabaseError);

    // The template's definitions whole, and the content-text row on top.
    QStringList expected = fieldRows(*templ.archive);
    expected << QStringLiteral("contenttext={resstr:rsdfcContentText}");
    expected.sort();
    EXPECT_EQ(fieldRows(*archive), expected);
    EXPECT_TRUE(expected.contains(u"kunde=Kunde"));

    EXPECT_EQ(readBytes(place.layoutFile(QStringLiteral("Neu.lay"))), QByteArray("[Layout]\r\nVorlage=1\r\n"));
}

// The template's field list need not be loaded: an open document query alone makes it the
// template, and its definitions are read for the new archive.
TEST(ArchiveTemplate, FieldDefinitionsAreReadWhenNotLoaded)
{
    ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    TemplateArchive templ(place);
    QStringList expected = fieldRows(*templ.archive);
    expected << QStringLiteral("contenttext={resstr:rsdfcContentText}");
    expected.sort();
    templ.archive->Close();
    templ.archive->Connect(true);
    templ.archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document WHERE docid=0"));
    ASSERT_EQ(templ.archive->FieldAttrs(), nullptr);

    auto archive = place.sqliteArchive(QStringLiteral("Neu.zesl"));
    ASSERT_TRUE(archive->CreateNewDatabase(templ.archive.get()));
    archive->Connect(true);
    EXPECT_TRUE(columnsOf(*archive, "document").contains(u"kunde:254"));
    EXPECT_EQ(fieldRows(*archive).join(u'|').toStdString(), expected.join(u'|').toStdString());
}

// A template whose query is closed gives neither columns nor rows, but its layout file; an
// existing layout file of the new archive stays as it is.
TEST(ArchiveTemplate, ClosedQueryCountsAsNoTemplate)
{
    ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    TemplateArchive templ(place);
    templ.archive->QueryDoc().Close();
    auto archive = place.sqliteArchive(QStringLiteral("Neu.zesl"));
    ASSERT_TRUE(archive->CreateNewDatabase(templ.archive.get()));
    archive->Connect(true);
    EXPECT_FALSE(columnsOf(*archive, "document").contains(u"kunde:254"));
    EXPECT_EQ(archive->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docfld")).toInt(), 29);
    EXPECT_EQ(readBytes(place.layoutFile(QStringLiteral("Neu.lay"))), QByteArray("[Layout]\r\nVorlage=1\r\n"));

    writeBytes(place.layoutFile(QStringLiteral("Eigen.lay")), "eigen");
    auto own = place.sqliteArchive(QStringLiteral("Eigen.zesl"));
    ASSERT_TRUE(own->CreateNewDatabase(templ.archive.get()));
    EXPECT_EQ(readBytes(place.layoutFile(QStringLiteral("Eigen.lay"))), QByteArray("eigen"));
}

// A template column whose name is no plain SQL name is refused before the new archive's file
// exists: a quoted name must not smuggle statements (here an ATTACH that makes a file elsewhere)
// into the table statement or the full-text script.
TEST(ArchiveTemplate, InvalidColumnNameIsRefusedBeforeAnythingIsMade)
{
    struct Case {
        const char* column;  // as written after ALTER TABLE document ADD, quotes doubled
        const char* name;    // the name the error gives
    };
    const Case cases[] = {
        {"\"x TEXT NULL);ATTACH DATABASE '%1' AS fremd;CREATE TABLE fremd.t (y\"",
         "x TEXT NULL);ATTACH DATABASE '%1' AS fremd;CREATE TABLE fremd.t (y"},
        {"\"Kunden Nr\"", "Kunden Nr"},
        {"\"1kunde\"", "1kunde"},
        {"\"k\"\"x\"", "k\"x"},
    };
    for (const Case& c : cases) {
        ArchivePlace place(Engine::SQLite);
        ASSERT_TRUE(place.ready());
        TemplateArchive templ(place);
        const QString elsewhere = place.dir.filePath(QStringLiteral("Fremd.db"));
        templ.archive->QueryDoc().Close();
        templ.archive->Connection().ExecSQL(
            QStringLiteral("ALTER TABLE document ADD %1 TEXT(20) NULL").arg(QString::fromUtf8(c.column).replace(QStringLiteral("%1"), elsewhere)));
        templ.archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document WHERE docid=0"));
        const QStringList before = QDir(place.dir.path()).entryList(QDir::Files);

        auto archive = place.sqliteArchive(QStringLiteral("Neu.zesl"));
        try {
            archive->CreateNewDatabase(templ.archive.get());
            ADD_FAILURE() << "took the column " << c.column;
        } catch (const EZeError& e) {
            const QString name = QString::fromUtf8(c.name).replace(QStringLiteral("%1"), elsewhere);
            EXPECT_EQ(e.message().toStdString(),
                      QStringLiteral("Der Feldname \"%1\" der Vorlage %2 ist ungültig.\n"
                                     "Mögliche Zeichen: 'A'-'Z', '_', '0'-'9', keine Zahl am Anfang.")
                          .arg(name, templ.archive->DBFileName())
                          .toStdString());
        }
        EXPECT_EQ(QDir(place.dir.path()).entryList(QDir::Files).join(u'|').toStdString(),
                  before.join(u'|').toStdString());
        EXPECT_FALSE(QFileInfo::exists(elsewhere)) << c.column;
        EXPECT_FALSE(QFileInfo::exists(place.layoutFile(QStringLiteral("Neu.lay")))) << c.column;
    }
}

// From a SQLite template into a MariaDB archive: the server's own types for the copied columns,
// no content text, the template's definitions without the SQLite-only row.
TEST(ArchiveTemplateOnServer, SQLiteTemplateIntoMariaDBArchive)
{
    ArchivePlace place(Engine::MariaDB);
    ASSERT_TRUE(place.ready());
    TemplateArchive templ(place);
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(templ.archive.get()));
    archive->Connect(true);
    const QStringList document = columnsOf(*archive, "document");
    EXPECT_TRUE(document.contains(u"kunde:254")) << document.join(u',').toStdString();
    EXPECT_FALSE(document.contains(u"contenttext:0"));
    EXPECT_EQ(columnsOf(*archive, "doctrash").last(), QStringLiteral("deletedate:0"));
    EXPECT_EQ(fieldRows(*archive), fieldRows(*templ.archive));
    archive->Connection().ExecSQL(
        QStringLiteral("INSERT INTO document (docid,applname,kunde,receiptdate) VALUES (1,'PDF','Müller',{d 2024-05-01})"));
    EXPECT_EQ(archive->Connection().ExecSQLScalar(QStringLiteral("SELECT kunde FROM document")).toString(),
              QStringLiteral("Müller"));
    EXPECT_EQ(readBytes(place.layoutFile(QStringLiteral("Archiv.lay"))), QByteArray("[Layout]\r\nVorlage=1\r\n"));
}

}  // namespace
}  // namespace zv
