#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "database/adaptable_database.h"
#include "database/field_attrs.h"
#include "foundation/settings/configuration.h"
#include "tests/database/dataaccess_support.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/support/scripted_seams.h"

namespace zv::test {

// An adaptable database whose class rules the test sets.
class TestAdaptableDb : public TAdaptableDatabase {
public:
    explicit TestAdaptableDb(TDatabaseCategory category = dbcatDocument);

    void Open() override;
    void SearchLayoutFile() override { SetLayoutFileName(layoutFile); }
    bool IsStandardField(const QString& fieldName) override { return standardFields.contains(fieldName.toLower()); }
    bool IsReadonlyField(const QString& fieldName) override { return readOnlyFields.contains(fieldName.toLower()); }
    bool IsTemplateField(const QString&) override { return false; }
    bool IsCopyableField(const QString&) override { return true; }
    bool IsArchiveDatabase() const override { return archive; }
    bool HasGoBDMode() const override { return goBD; }
    TDataSet* CurrentRecordDataSet() override { return record; }

    QString layoutFile;
    QStringList standardFields;
    QStringList readOnlyFields;
    bool archive = false;
    bool goBD = false;
    TDataSet* record = nullptr;
};

// The application database as the adaptable database sees it.
class ApplDouble : public IApplDatabase {
public:
    bool GetConnected() const override { return connected; }
    void RegisterDatabase(TAdaptableDatabase& database) override;
    QStringList UserNameList() const override { return {QStringLiteral("anna"), QStringLiteral("bernd")}; }
    QStringList ApplNameList() const override { return {QStringLiteral("Brief")}; }
    QStringList TemplateList() const override { return {QStringLiteral("Vorlage.odt")}; }

    bool connected = true;
    bool failRegister = false;
    QStringList registered;
};

// A database with an options table, an empty field table "docfld" and "itemlists" on one engine,
// a common files folder of its own and a configuration pointing at it. Rows are added with
// addField before open().
class FieldsFixture {
public:
    explicit FieldsFixture(Engine engine);
    ~FieldsFixture();

    // Whether the engine's database could be set up (a failure is reported by gtest).
    bool ready() const { return m_ready; }
    // Writes one field-table row.
    void addField(const TFieldDefValues& values);
    // Writes the row of "itemlists" for the field.
    void addLocalList(const QString& fieldName, const QString& text);
    // The stored text of the field's row of "itemlists"; "<none>" without a row.
    QString localList(const QString& fieldName);
    // Opens the database and loads the field definitions.
    void open();
    QString commonFile(const QString& name) const { return commonFiles + name; }

    Engine engine;
    QTemporaryDir dir;
    ScriptedSeams ui;
    TConfiguration config;
    QString commonFiles;
    ApplDouble appl;
    std::unique_ptr<TestAdaptableDb> db;

private:
    TConfiguration* m_previousConfig = nullptr;
    TFDConnection m_server;
    bool m_ready = false;
};

// A definition's row values with a name, style and caption; everything else default.
TFieldDefValues fieldValues(const QString& name, TDbEditStyle style = dbesEdit, const QString& caption = {});


}  // namespace zv::test
