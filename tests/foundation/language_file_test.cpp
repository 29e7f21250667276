#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/language_file.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

TEST(LanguageFileTest, ReplacesNamedTextsUntilReset)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("zevara.EN"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF; English texts\r\nrsYes=yes\r\n\r\nrsLanguageExt=ENU\r\nrsQuestionMark=?\r\n"
               "rsResourceValidate=untResStrResourceValidate\r\nrsMultiLine=one\\r\\ntwo \\\\ three\r\n");
    file.close();

    const QHash<QString, QString> texts = ReadLanguageFile(name);
    EXPECT_EQ(texts.value(QStringLiteral("rsMultiLine")), QStringLiteral("one\r\ntwo \\ three"));
    EXPECT_EQ(texts.size(), 5);
    SetLanguageTexts(texts);
    EXPECT_EQ(LoadResString(rsYes), QStringLiteral("yes"));
    EXPECT_EQ(ProgramLanguageFromCode(LoadResString(rsLanguageExt)), langENU);
    EXPECT_EQ(LoadResString(rsNo), QStringLiteral("nein"));  // missing texts stay German
    SetLanguageTexts({});
    EXPECT_EQ(LoadResString(rsYes), QStringLiteral("ja"));
}

TEST(LanguageFileTest, UnreadableOrMalformedFilesAreNamedInTheError)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("kaputt.EN"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("rsYes=yes\nohne Gleichheitszeichen\n");
    file.close();
    try {
        ReadLanguageFile(name);
        FAIL() << "no failure";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Sprachdatei \"%1\" ist in Zeile 2 fehlerhaft.").arg(name));
    }
    EXPECT_THROW(ReadLanguageFile(dir.filePath(QStringLiteral("fehlt.EN"))), EZeError);
}

}  // namespace
}  // namespace zv
