// Covers capture/install_points and registers its table for every test of this program.

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>

#include "capture/import/import_profiles.h"
#include "capture/import/importable_file.h"
#include "capture/import/importer.h"
#include "capture/install_points.h"
#include "capture/text/drawing_text.h"
#include "capture/text/file_converter.h"
#include "tests/capture/capture_support.h"

namespace zv {
namespace {

// Before main, so that the guard of test_main watches the capture points from the first test.
const bool kCapturePointsRegistered = (RegisterCaptureInstallPoints(), true);

class CaptureInstallPoints : public test::CaptureTest {};

TEST_F(CaptureInstallPoints, RegisteredAndRoundTrip)
{
    ASSERT_TRUE(kCapturePointsRegistered);
    test::ExpectInstallPointsRoundTrip();
    test::ExpectGuardNamesAndRestores({
        {"ImportProfiles", [] { SetImportProfiles(std::make_unique<TImportProfiles>()); },
         [] { return ExistingImportProfiles() == nullptr; }},
        {"ImportDriveTypeProbe", [] { InstallImportDriveTypeProbe([](const QString&) { return 5; }); },
         [] {
             const TImportDriveTypeProbe probe = InstallImportDriveTypeProbe({});
             InstallImportDriveTypeProbe(probe);
             return !probe;
         }},
        {"Importer",
         [] {
             SetImporter(std::make_unique<TImporter>());
             SetImportProfiles(nullptr);  // the importer read them: a point of its own
         },
         [] { return ExistingImporter() == nullptr && ProgramImporterAccess() == nullptr; }},
        {"ImportFileTypeRegistrar",
         [] { InstallImportFileTypeRegistrar([](const QString&, const QString&) { return true; }); },
         [] {
             const TImportFileTypeRegistrar registrar = InstallImportFileTypeRegistrar({});
             InstallImportFileTypeRegistrar(registrar);
             return !registrar;
         }},
        {"ConvertedFileInfo", [] { SetConvertedFileSaveWordCount(true); },
         [] { return !ConvertedFileInfo().SaveWordCount; }},
        {"AcadComName", [] { SetRememberedAcadComName(QStringLiteral("AutoCAD.Application.24")); },
         [] { return RememberedAcadComName().isEmpty(); }},
    });
}

// Putting back a list that the test has since replaced, and so freed, never adopts it.
TEST_F(CaptureInstallPoints, RestoreNeverAdoptsAFreedList)
{
    const auto point = std::find_if(InstallPoints().begin(), InstallPoints().end(),
                                    [](const TInstallPoint& p) { return p.name == "ImportProfiles"; });
    ASSERT_NE(point, InstallPoints().end());
    SetImportProfiles(std::make_unique<TImportProfiles>());
    const std::any saved = point->save();
    auto replacement = std::make_unique<TImportProfiles>();  // made first: its address is new
    TImportProfiles* current = replacement.get();
    SetImportProfiles(std::move(replacement));  // frees the saved list
    point->restore(saved);
    EXPECT_EQ(ExistingImportProfiles(), current);
    // Putting back none frees the list.
    point->restore(point->save());
    point->restore(std::any(static_cast<TImportProfiles*>(nullptr)));
    EXPECT_EQ(ExistingImportProfiles(), nullptr);
}

// The program-wide list is made and read on first use and lives until it is freed.
TEST_F(CaptureInstallPoints, ProgramWideListMadeOnFirstUse)
{
    ASSERT_EQ(ExistingImportProfiles(), nullptr);
    TImportProfiles& profiles = ImportProfiles();
    EXPECT_EQ(&ImportProfiles(), &profiles);
    EXPECT_EQ(profiles.IniFileName(), importIni());
    EXPECT_EQ(profiles.Count(), 2);
    SetImportProfiles(nullptr);
    EXPECT_EQ(ExistingImportProfiles(), nullptr);
}

// The program-wide importer is made on first use and reaches the properties dialog; program end
// frees it, then the import profiles.
TEST_F(CaptureInstallPoints, ProgramWideImporter)
{
    ASSERT_EQ(ExistingImporter(), nullptr);
    TImporter& importer = Importer();
    EXPECT_EQ(&Importer(), &importer);
    EXPECT_EQ(ProgramImporterAccess(), &importer);
    EXPECT_NE(ExistingImportProfiles(), nullptr);
    FinalizeImport();
    EXPECT_EQ(ExistingImporter(), nullptr);
    EXPECT_EQ(ProgramImporterAccess(), nullptr);
    EXPECT_EQ(ExistingImportProfiles(), nullptr);
}

}  // namespace
}  // namespace zv
