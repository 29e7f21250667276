/*
 * Checks the rules by which a document type is registered for a file extension: how extension and
 * names are derived, which built-in tables apply and which way is chosen. Apart from the last test
 * these are plain functions fed with values, so no database is needed. The last test asks the
 * desktop's own file type data and therefore depends on the machine it runs on.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "database/auto_registration.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

TEST(ApplAutoRegistNames, ExtensionsAndNames)
{
    // Only a dot in the file name counts, so "/a.b/datei" has no extension although its folder has
    // a dot, and "datei." has an empty one. Text with neither dot nor folder, like "pdf", is taken
    // as the extension itself.
    const std::pair<const char*, const char*> exts[] = {
        {"Brief.DOCX", "docx"}, {"pdf", "pdf"}, {".PDF", "pdf"}, {"/a.b/datei", ""}, {"datei.", ""}, {"", ""},
    };
    for (const auto& [text, expected] : exts)
        EXPECT_EQ(RegistrationExtension(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;

    EXPECT_EQ(DefaultExtName(QStringLiteral("pdf")), QStringLiteral("PDF-Datei"));
    // The name is chosen in this order: the one asked for, then the description of the file type,
    // then the extension in capitals with "-Dokument". A description of blanks counts as missing,
    // so "xyz" gives "XYZ-Dokument".
    EXPECT_EQ(NewDocTypeBaseName({}, QStringLiteral("PDF-Dokument"), QStringLiteral("pdf"), 30),
              QStringLiteral("PDF-Dokument"));
    EXPECT_EQ(NewDocTypeBaseName({}, QStringLiteral("  "), QStringLiteral("xyz"), 30), QStringLiteral("XYZ-Dokument"));
    EXPECT_EQ(NewDocTypeBaseName(QStringLiteral("Rechnungen"), QStringLiteral("PDF"), QStringLiteral("pdf"), 30),
              QStringLiteral("Rechnungen"));
    // The last argument limits the length: 40 characters are cut to 30.
    EXPECT_EQ(NewDocTypeBaseName({}, QString(40, QLatin1Char('n')), QStringLiteral("pdf"), 30).size(), 30);
}

TEST(ApplAutoRegistNames, UniqueNamesCountUpFromOne)
{
    QSet<QString> existing;
    // Captures the set by reference, so names added between the calls below are seen.
    auto exists = [&existing](const QString& name) { return existing.contains(name); };
    EXPECT_EQ(UniqueDocTypeName(QStringLiteral("PDF-Dokument"), exists), QStringLiteral("PDF-Dokument"));
    existing << QStringLiteral("PDF-Dokument");
    // A free name is returned as it is. A taken one gets a number without a separator, starting at
    // 1 and rising until the name is free.
    EXPECT_EQ(UniqueDocTypeName(QStringLiteral("PDF-Dokument"), exists), QStringLiteral("PDF-Dokument1"));
    existing << QStringLiteral("PDF-Dokument1");
    EXPECT_EQ(UniqueDocTypeName(QStringLiteral("PDF-Dokument"), exists), QStringLiteral("PDF-Dokument2"));
}

TEST(ApplAutoRegistTables, ExtraExtensionsOfOfficeTypes)
{
    auto names = [](const QString& ext) {
        QStringList list;
        for (const TExtraExtension& e : ExtraExtensionsOf(ext))
            list << e.ext + QLatin1Char('=') + e.name;
        return list;
    };
    // The lists are compared in order, so the sequence of the extra extensions is part of the
    // rule. The extension asked for is not in its own list.
    EXPECT_EQ(names(QStringLiteral("docx")),
              (QStringList{"doc=Word", "rtf=Rich Text Format", "docm=Word XML mit Makros"}));
    // Capitals are accepted for the lookup; the results are in lower case.
    EXPECT_EQ(names(QStringLiteral("XLSX")), (QStringList{"xls=Excel", "xlsm=Excel XML mit Makros", "csv=CSV-Datei"}));
    EXPECT_TRUE(names(QStringLiteral("pdf")).isEmpty());
    EXPECT_EQ(FallbackDocTypeImage(QStringLiteral("pdf")), 88);
    // 0 is the answer for an extension without an image of its own.
    EXPECT_EQ(FallbackDocTypeImage(QStringLiteral("txt")), 0);
}

TEST(ApplAutoRegistTables, BuiltInKinds)
{
    const TSpecialDocTypeInfo note = SpecialDocTypeInfo(dctNote, false);
    EXPECT_EQ(note.name, QStringLiteral("Notiz"));
    EXPECT_EQ(note.plural, QStringLiteral("Notizen"));
    EXPECT_EQ(note.imageIndex, 69);
    // A note has neither file extensions nor a program, unlike the URL type below, which has four
    // extensions and finds its program through "htm".
    EXPECT_TRUE(note.extensions.isEmpty());
    EXPECT_TRUE(note.programExt.isEmpty());

    const TSpecialDocTypeInfo url = SpecialDocTypeInfo(dctUrl, false);
    EXPECT_EQ(url.imageIndex, 13);
    EXPECT_EQ(url.programExt, QStringLiteral("htm"));
    ASSERT_EQ(url.extensions.size(), 4);
    EXPECT_EQ(url.extensions.at(3).name, QStringLiteral("MHTML-Datei"));

    // With the flag set, "msg" drops out of the e-mail type's extensions while the other two keep
    // their order.
    auto extsOf = [](bool outlook) {
        QStringList list;
        for (const TExtraExtension& e : SpecialDocTypeInfo(dctEMail, outlook).extensions)
            list << e.ext;
        return list;
    };
    EXPECT_EQ(extsOf(false), (QStringList{"eml", "msg", "nws"}));
    EXPECT_EQ(extsOf(true), (QStringList{"eml", "nws"}));
    EXPECT_EQ(SpecialDocTypeInfo(dctEMail, false).imageIndex, 16);

    // These two kinds have no built-in description. Asking for one is an error by the caller and
    // raises a fixed message instead of returning an empty record.
    for (TDocType kind : {dctUnknown, dctFile}) {
        try {
            SpecialDocTypeInfo(kind, false);
            ADD_FAILURE() << kind;
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Entwickler: DocType in AutoRegistSpecialDocType nicht definiert"));
        }
    }
}

TEST(ApplAutoRegistWay, FactsDecideTheWay)
{
    // The name only labels a failed case in the output; facts go in and the expected way comes
    // out.
    struct Case {
        const char* name;
        TAutoRegistFacts facts;
        TAutoRegistWay expected;
    };
    // In the facts, the first text is the extension and the second the name asked for; the last
    // two are the existing type and its main extension. With "doc" and the type Word, asking for
    // nothing or for "Word" reuses the type, while "Briefe" leads to a new one. "docx" against
    // "DOCX" is already the main extension, since case does not matter. "eml" goes to the mail
    // type only when the system knows the extension.
    const Case cases[] = {
        {"nothing known", {"xyz", "", false, false, "", ""}, TAutoRegistWay::DefaultImportType},
        {"only the MIME type known", {"xyz", "", false, true, "", ""}, TAutoRegistWay::NewType},
        {"program of a type", {"doc", "", true, true, "Word", "docx"}, TAutoRegistWay::ExistingType},
        {"type of that name asked", {"doc", "Word", true, true, "Word", "docx"}, TAutoRegistWay::ExistingType},
        {"other name asked", {"doc", "Briefe", true, true, "Word", "docx"}, TAutoRegistWay::NewType},
        {"already main", {"docx", "", true, true, "Word", "DOCX"}, TAutoRegistWay::AlreadyMain},
        {"mail", {"eml", "", true, true, "", ""}, TAutoRegistWay::EMailType},
        {"news", {"nws", "", false, true, "", ""}, TAutoRegistWay::EMailType},
        {"mail unknown", {"eml", "", false, false, "", ""}, TAutoRegistWay::DefaultImportType},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideAutoRegistWay(c.facts), c.expected) << c.name;
}

// The desktop provider counts only types the MIME data matches by suffix: an unknown suffix gets
// no name, no program and is unknown, although a lookup by content would fall back to
// octet-stream.
TEST(ApplAutoRegistDesktop, UnknownSuffixHasNoFallbackType)
{
    const auto provider = CreateDesktopFileTypeProvider();
    EXPECT_TRUE(provider->FriendlyTypeName(QStringLiteral("zvqxq")).isEmpty());
    EXPECT_TRUE(provider->AssociatedProgram(QStringLiteral("zvqxq")).isEmpty());
    EXPECT_FALSE(provider->KnowsExtension(QStringLiteral("zvqxq")));
    EXPECT_FALSE(provider->KnowsExtension(QString()));
    EXPECT_TRUE(provider->KnowsExtension(QStringLiteral("pdf")));
    // Only the presence of a name is checked, because its text comes from the system's MIME data
    // and may differ by language. The program for "pdf" is not asked for, as it depends on what is
    // installed.
    EXPECT_FALSE(provider->FriendlyTypeName(QStringLiteral("pdf")).isEmpty());
}

}  // namespace
}  // namespace zv
