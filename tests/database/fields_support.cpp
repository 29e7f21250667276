/*
 * Builds the throwaway database that the field tests run on. The constructor puts its own
 * configuration in force, prepares the engine's connection and creates the option, field and item
 * list tables in a temporary folder. Tests then write rows straight into these tables, and open()
 * turns them into loaded definitions, so a row added later needs a close and another open. The
 * destructor removes the database and puts the earlier configuration back.
 */
#include "tests/database/fields_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "database/dataaccess/fd_connection.h"
#include "database/db_engines.h"

namespace zv::test {

TestAdaptableDb::TestAdaptableDb(TDatabaseCategory category) : TAdaptableDatabase(category)
{
    SetFieldAttrsTableName(QStringLiteral("docfld"));
    SetContentTypeCaption(QStringLiteral("Dokumente"));
}

void TestAdaptableDb::Open()
{
    TAdaptableDatabase::Open();
    CreateFieldAttrs();
}

void ApplDouble::RegisterDatabase(TAdaptableDatabase& database)
{
    if (failRegister)
        throw EZeError(QStringLiteral("dblist ist gesperrt"));
    registered.append(database.Caption());
}

FieldsFixture::FieldsFixture(Engine e) : engine(e)
{
    // The closing slash is needed because commonFile() simply appends the file name.
    commonFiles = dir.filePath(QStringLiteral("common")) + u'/';
    QDir().mkpath(commonFiles);
    config.CommonFilesPath = commonFiles;
    config.ImpSpeedUp = false;
    m_previousConfig = SetConfiguration(&config);

    const bool server = engine == Engine::MariaDB || engine == Engine::Firebird;
    const QString fileName = dir.filePath(server ? QStringLiteral("Archiv.zecs") : QStringLiteral("Archiv.zesl"));
    // Leaving here keeps db null and m_ready false, so ready() has to be checked before db is
    // used.
    if (!setUpConnection(engine, dir, m_server))
        return;
    if (server) {
        WriteAccessFile(fileName, QStringLiteral("Testarchiv"), false, m_server.Params());
    } else {
        m_server.Params().SetValue(QStringLiteral("Database"), fileName);
        m_server.Open();
        m_server.Close();
    }
    db = std::make_unique<TestAdaptableDb>();
    db->SetDBFileName(fileName);
    db->SetApplDatabase(&appl);
    db->layoutFile = dir.filePath(QStringLiteral("Archiv.lay"));
    db->Connect(true);
    db->CreateOptionTable(false);
    db->CreateFieldAttrsTable();
    db->CreateItemListsTable();
    m_ready = true;
}

FieldsFixture::~FieldsFixture()
{
    // The database goes first, while its server and the fixture's configuration still exist. That
    // configuration is a member, so the global pointer must be reset before the fixture is gone.
    db.reset();
    if (m_ready && engine == Engine::MariaDB) {
        m_server.Open();
        cleanUp(engine, m_server);
    }
    SetConfiguration(m_previousConfig);
}

void FieldsFixture::addField(const TFieldDefValues& values)
{
    TFieldAttrs::WriteFieldDefRecord(db->Connection(), db->FieldAttrsTableName(), {}, values);
}

void FieldsFixture::addLocalList(const QString& fieldName, const QString& text)
{
    db->Connection().ExecSQL(QStringLiteral("INSERT INTO itemlists (itmname,itmlist) VALUES (:parName,:parList)"),
                             {fieldName, text});
}

QString FieldsFixture::localList(const QString& fieldName)
{
    TFDQuery query(&db->Connection());
    query.SetSQL(QStringLiteral("SELECT itmlist FROM itemlists WHERE itmname=:parName"));
    query.ParamByName(QStringLiteral("parName")).SetValue(fieldName);
    query.Open();
    return query.IsEmpty() ? QStringLiteral("<none>") : query.Fields(0).AsString();
}

void FieldsFixture::open()
{
    db->Open();
}

TFieldDefValues fieldValues(const QString& name, TDbEditStyle style, const QString& caption)
{
    TFieldDefValues v;
    v.FieldName = name;
    v.EditStyle = style;
    v.Caption = caption;
    return v;
}

}  // namespace zv::test
