#include <gtest/gtest.h>

#include <memory>

#include <QTemporaryDir>

#include "database/dmodul.h"
#include "scripting/macro/macro_conditions.h"
#include "scripting/macro/macro_interpreter.h"
#include "tests/database/dataaccess_support.h"
#include "tests/database/dmodul_support.h"
#include "tests/database/fields_support.h"

namespace zv::zeapi {
namespace {

// The archive as the macro commands reach it through the data module: a SQLite database with a
// table "document", and a current document whose file the test sets.
class MacroArchive : public IModuleArchive {
public:
    class Appl : public test::FakeApplArchive {
    public:
        QString CurrentDocFileName() override { return currentFile; }
        QString currentFile;
    };

    TAdaptableDatabase& Database() override { return db; }
    IApplArchive& ApplArchive() override { return appl; }
    TDataSet& QueryDoc() override { return appl.queryDoc; }
    TDataSet& QueryDocVers() override { return queryDocVers; }
    TDataSet& QueryFldTempl() override { return queryFldTempl; }
    TDataSet& QueryHistory() override { return db.QueryHistory(); }
    bool CanClose() override { return true; }

    test::TestAdaptableDb db{dbcatDocument};
    Appl appl;
    TFDQuery queryDocVers;
    TFDQuery queryFldTempl;
};

TEST(MacroOnTheArchive, ReadsTheCurrentDocumentAndTheArchivesTables)
{
    test::ModuleEnvironment env;
    MacroArchive* archive = nullptr;
    InstallModuleArchiveFactory([&archive](TDModul&) {
        auto made = std::make_unique<MacroArchive>();
        archive = made.get();
        return made;
    });
    const std::unique_ptr<TDModul> module = env.create(false);
    TDModul* previous = SetDModul(module.get());
    ASSERT_NE(archive, nullptr);

    archive->appl.currentFile = QStringLiteral("/daten/Rechnung 1.pdf");
    EXPECT_EQ(MacroFileParam(QString()), QStringLiteral("/daten/Rechnung 1.pdf"));
    EXPECT_EQ(MacroFileParam(QStringLiteral("/andere.pdf")), QStringLiteral("/andere.pdf"));

    EXPECT_FALSE(EvaluateMacroCondition(QStringLiteral("doctableexists,document")));  // not connected
    QTemporaryDir dir;
    ASSERT_TRUE(test::setUpConnection(test::Engine::SQLite, dir, archive->db.Connection()));
    archive->db.Connection().Open();
    archive->db.Connection().ExecSQL(QStringLiteral("CREATE TABLE document (docid INTEGER PRIMARY KEY)"));
    EXPECT_TRUE(EvaluateMacroCondition(QStringLiteral("doctableexists,document")));
    EXPECT_TRUE(EvaluateMacroCondition(QStringLiteral("DocTableExists,DOCUMENT")));
    EXPECT_FALSE(EvaluateMacroCondition(QStringLiteral("doctableexists,docarch")));
    EXPECT_TRUE(EvaluateMacroCondition(QStringLiteral("not doctableexists,docarch")));
    archive->db.Connection().Close();

    SetDModul(previous);
}

}  // namespace
}  // namespace zv::zeapi
