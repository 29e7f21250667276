/*
 * Checks macro file parameters and conditions against a fake archive whose tables lie in a real
 * SQLite database. The installed factory makes the fake, and SetDModul makes its module the
 * current one, so the macro functions reach it without being handed it.
 */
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

TEST(MacroOnTheArchive, ReadsTheCurrentDocumentAndTheArchivesTables)
{
    test::ModuleEnvironment env;
    test::FakeArchive* archive = nullptr;
    // The returned unique_ptr passes ownership on, so the raw pointer kept here only observes and
    // must not outlive the module.
    InstallModuleArchiveFactory([&archive](TDModul&) {
        auto made = std::make_unique<test::FakeArchive>();
        archive = made.get();
        return made;
    });
    const std::unique_ptr<TDModul> module = env.create(false);
    TDModul* previous = SetDModul(module.get());
    ASSERT_NE(archive, nullptr);

    archive->appl.currentFile = QStringLiteral("/daten/Rechnung 1.pdf");
    // An empty parameter stands for the archive's current document; a given name wins over it.
    EXPECT_EQ(MacroFileParam(QString()), QStringLiteral("/daten/Rechnung 1.pdf"));
    EXPECT_EQ(MacroFileParam(QStringLiteral("/andere.pdf")), QStringLiteral("/andere.pdf"));

    EXPECT_FALSE(EvaluateMacroCondition(QStringLiteral("doctableexists,document")));  // not connected
    QTemporaryDir dir;
    ASSERT_TRUE(test::setUpConnection(test::Engine::SQLite, dir, archive->db.Connection()));
    archive->db.Connection().Open();
    archive->db.Connection().ExecSQL(QStringLiteral("CREATE TABLE document (docid INTEGER PRIMARY KEY)"));
    EXPECT_TRUE(EvaluateMacroCondition(QStringLiteral("doctableexists,document")));
    EXPECT_TRUE(EvaluateMacroCondition(QStringLiteral("DocTableExists,DOCUMENT")));
    // Only "document" was created, so the plain condition fails here and its "not" form holds.
    EXPECT_FALSE(EvaluateMacroCondition(QStringLiteral("doctableexists,docarch")));
    EXPECT_TRUE(EvaluateMacroCondition(QStringLiteral("not doctableexists,docarch")));
    archive->db.Connection().Close();

    SetDModul(previous);
}

}  // namespace
}  // namespace zv::zeapi
