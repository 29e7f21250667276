// Units: ocr_hooks (the scanning and OCR services the archive calls)

#include <gtest/gtest.h>

#include <QStringList>

#include "archive/ocr_hooks.h"
#include "tests/support/install_point_guard.h"

namespace zv {
namespace {

// Until the scanning module installs them, no copy is deleted and every OCR run fails; once
// installed, the calls reach the hooks with their arguments and the OCR's answer comes back.
TEST(OcrHooks, DefaultsUntilInstalledThenForwarded)
{
    // The hooks installed below capture the local call list by reference, so they must not stay
    // installed after the test. This guard puts the earlier ones back at its end.
    test::RestoreInstallPoints points{"DeleteTildeCopyHook", "ExecuteOcrToFileHook"};
    // The call has no result to check; without a hook it just has to return.
    DeleteTildeCopy(QStringLiteral("/ablage/a.pdf"));
    EXPECT_EQ(ExecuteOcrToFile(QStringLiteral("/ablage/a.tif"), true, QStringLiteral("ocr"), QString(), QString()),
              kOcrFailed);

    QStringList calls;
    InstallDeleteTildeCopyHook([&](const QString& fileName) { calls << QStringLiteral("tilde ") + fileName; });
    InstallExecuteOcrToFileHook([&](const QString& fileName, bool inThread, const QString& program,
                                    const QString& arguments, const QString& taskGUID, const TConfiguration*) {
        // The arguments are written in the order of the hook's parameters, with the thread flag as
        // a word. A swapped or lost argument therefore changes the line compared at the end.
        calls << QStringList{QStringLiteral("ocr"), fileName, inThread ? QStringLiteral("thread") : QStringLiteral("main"),
                             program, arguments, taskGUID}
                     .join(u' ');
        // This answer differs from the default kOcrFailed, so receiving it proves that the hook
        // was asked.
        return kOcrPartlyDone;
    });
    DeleteTildeCopy(QStringLiteral("/ablage/a.pdf"));
    EXPECT_EQ(ExecuteOcrToFile(QStringLiteral("/ablage/a.tif"), false, QStringLiteral("engine"),
                               QStringLiteral("-l deu"), QStringLiteral("{1}")),
              kOcrPartlyDone);
    // The list also fixes the number of calls: the two made before installation left no entry.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("tilde /ablage/a.pdf"),
                                  QStringLiteral("ocr /ablage/a.tif main engine -l deu {1}")}));
}

TEST(OcrHooks, GuardedAsInstallPoints)
{
    test::ExpectGuardNamesAndRestores({
        {"DeleteTildeCopyHook", [] { InstallDeleteTildeCopyHook([](const QString&) {}); },
         [] {
             // Deleting a copy reports nothing, so the default cannot be recognised by a call. The
             // hook is taken out, put back and tested for emptiness.
             const TDeleteTildeCopyHook current = InstallDeleteTildeCopyHook({});
             InstallDeleteTildeCopyHook(current);
             return !current;
         }},
        {"ExecuteOcrToFileHook",
         [] {
             InstallExecuteOcrToFileHook(
                 [](const QString&, bool, const QString&, const QString&, const QString&, const TConfiguration*) {
                     return kOcrDone;
                 });
         },
         [] {
             // Here the result is enough: the substitute answers kOcrDone, the default kOcrFailed.
             return ExecuteOcrToFile(QString(), false, QString(), QString(), QString()) == kOcrFailed;
         }},
    });
}

}  // namespace
}  // namespace zv
