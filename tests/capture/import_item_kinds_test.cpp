// Unit: import_item_kinds (e-mail, web-address and note items), with AddURL's local copies
// fetched from a loopback web server

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "capture/import/import_item_kinds.h"
#include "database/application/appl_database.h"
#include "database/doc_file_attributes.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/dynamic_popup_menu.h"
#include "tests/capture/import_support.h"
#include "tests/support/local_http_server.h"

namespace zv {
namespace {

using test::ImportPlace;

void removeDocumentType(ImportPlace& p, const QString& name)
{
    TFDQuery& types = p.place.applDB.TableAppl();
    ASSERT_TRUE(types.Locate(QStringLiteral("applname"), name));
    types.Delete();
}

// A file in the work folder.
QString workFile(ImportPlace& p, const QString& name)
{
    QFile file(p.workFolder() + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Von: a@example.com\r\n\r\nText");
    return file.fileName();
}

// E-mail items: the document type search, and the file operation by where the mail lies.
TEST(ImportEMail, TypeAndFileOperation)
{
    struct Case {
        const char* label;
        std::function<QString(ImportPlace&)> file;
        QStringList given;
        bool temporary;
        bool sourceKept;
        QString applName; // empty: the built-in e-mail type registered by the run
    };
    const Case cases[] = {
        { "mail saved in the work folder: temporary, moved",
            [](ImportPlace& p) { return workFile(p, "Gruss.eml"); }, {}, true, false, "Mail" },
        { "mail elsewhere: copied", [](ImportPlace& p) { return p.sourceFile(QStringLiteral("Gruss.eml")); },
            {}, false, true, "Mail" },
        { "a named file type without the mail's extension gives way to the e-mail type",
            [](ImportPlace& p) { return p.sourceFile(QStringLiteral("Gruss.eml")); }, { "applname=Text" },
            false, true, "Mail" },
        { "no e-mail type: the built-in one is registered",
            [](ImportPlace& p) {
                removeDocumentType(p, QStringLiteral("Mail"));
                return p.sourceFile(QStringLiteral("Gruss.eml"));
            },
            {}, false, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ImportPlace p;
        ASSERT_TRUE(p.ready());
        const QString file = c.file(p);
        const TImportEMail* item = p.importer->AddEMail(file, ipsFilePaste, &c.given);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->IsTempFile(), c.temporary);
        EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomItem, {}), 1);
        const int doc = p.documents().last();
        EXPECT_EQ(
            p.stored(doc, QStringLiteral("filename")), p.documentFolder() + QStringLiteral("Gruss.eml"));
        EXPECT_EQ(QFileInfo::exists(file), c.sourceKept);
        QString applName = c.applName;
        if (applName.isEmpty()) {
            ASSERT_TRUE(p.place.applDB.LocateApplicationByType(dctEMail));
            applName = p.place.applDB.CurrApplName();
        }
        EXPECT_EQ(p.stored(doc, QStringLiteral("applname")), applName);
        EXPECT_EQ(p.stored(doc, QStringLiteral("doctype")), QStringLiteral("M"));
    }
}

// Web-address items: the address of a shortcut file, the document named after the address or
// the shortcut, the web-link type, the history entry, and no file operation.
TEST(ImportURL, Documents)
{
    struct Case {
        const char* label;
        std::function<QString(ImportPlace&)> source; // the name handed to AddURL
        QString name;
        QString applName; // empty: the built-in web-link type registered by the run
    };
    const Case cases[] = {
        { "address: named after what follows its last colon, without extension",
            [](ImportPlace&) { return QStringLiteral("https://example.com/seite.html"); },
            "//example.com/seite", "Link" },
        { "shortcut file: named after the shortcut",
            [](ImportPlace& p) {
                const QString shortcut = p.sourceFile(QStringLiteral("Verweis.url"));
                EXPECT_TRUE(WriteUrlShortcut(shortcut, QStringLiteral("https://example.com/seite.html")));
                return shortcut;
            },
            "Verweis", "Link" },
        { "no web-link type: the built-in one is registered",
            [](ImportPlace& p) {
                removeDocumentType(p, QStringLiteral("Link"));
                return QStringLiteral("https://example.com/seite.html");
            },
            "//example.com/seite", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ImportPlace p;
        ASSERT_TRUE(p.ready());
        InstallImportChoiceMenuHandler([](TDynamicPopupMenu&) { return 1; });
        // Profiles without default values, so that the item names the document.
        ImportProfiles().StandardItem()->DefaultFields().clear();
        const QString source = c.source(p);
        int tag = -1;
        const auto* item = dynamic_cast<TImportURL*>(p.importer->AddURL(source, ipsFilePaste, nullptr, tag));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->SourceName(), QStringLiteral("https://example.com/seite.html"));
        EXPECT_EQ(item->MacroSourceName(), source);
        EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomItem, {}), 1);
        const int doc = p.documents().last();
        EXPECT_EQ(
            p.stored(doc, QStringLiteral("filename")), QStringLiteral("https://example.com/seite.html"));
        EXPECT_EQ(p.stored(doc, QStringLiteral("name")), c.name);
        EXPECT_EQ(p.stored(doc, QStringLiteral("doctype")), QStringLiteral("W"));
        QString applName = c.applName;
        if (applName.isEmpty()) {
            ASSERT_TRUE(p.place.applDB.LocateApplicationByType(dctUrl));
            applName = p.place.applDB.CurrApplName();
        }
        EXPECT_EQ(p.stored(doc, QStringLiteral("applname")), applName);
        EXPECT_EQ(p.history(doc).filter(QStringLiteral("importiert")),
            QStringList { QStringLiteral("6|Dokument importiert|") });
        EXPECT_TRUE(test::filesBelow(p.documentFolder()).isEmpty());
    }
}

// What is no web address: refused by the item with its message, and by a folder run without
// one.
TEST(ImportURL, NoWebAddress)
{
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    int asked = 0;
    InstallImportChoiceMenuHandler([&](TDynamicPopupMenu&) { return ++asked, 1; });
    int tag = -1;
    EXPECT_EQ(test::errorOf(
                  [&] { p.importer->AddURL(QStringLiteral("keine Adresse"), ipsFilePaste, nullptr, tag); }),
        QStringLiteral("\"keine Adresse\" ist keine URL."));
    tag = -1;
    EXPECT_EQ(p.importer->AddURL(QStringLiteral("keine Adresse"), ipsDirWatch, nullptr, tag), nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(p.importer->ItemCount(), 0);
}

// A local copy of a web address: fetched into the work folder (an HTML page as MHTML), named and
// noted after its address, queued as a file; an empty page queues nothing, and an encoded
// folder step in the address cannot leave the work folder.
TEST(ImportURL, LocalCopy)
{
    test::LocalHttpServer server;
    server.route("/seite.html", 200, "<html><body><p>Hallo</p></body></html>", "text/html");
    server.route("/bericht.pdf", 200, "%PDF-1.4 Bericht", "application/pdf");
    server.route("/leer.pdf", 200, "", "application/pdf");
    // The client sends the encoded dots decoded.
    server.route("/..%2F..%2Fboese.pdf", 200, "%PDF-1.4 boese", "application/pdf");
    struct Case {
        const char* label;
        QString path; // on the server
        bool shortcut; // handed over as the shortcut file "Quelle/Links/Bericht.url"
        QStringList given;
        QString copy; // in the work folder; empty: nothing queued
        QStringList values; // of the queued item ("<url>" placed)
        QStringList present = {}; // files in the work folder before, which stay as they were
    };
    const Case cases[] = {
        { "HTML page saved as MHTML", "/seite.html", false, {}, "seite.mhtml",
            { "name=seite", "notes=Quelle: <url>" } },
        { "shortcut to a PDF, notes kept", "/bericht.pdf", true, { "notes=Vorher" }, "bericht.pdf",
            { "notes=Vorher\r\nQuelle: <url>", "name=Bericht (bericht.pdf)" } },
        { "empty page", "/leer.pdf", false, {}, {}, {} },
        { "encoded folder steps", "/%2E%2E%2F%2E%2E%2Fboese.pdf", false, { "name=Boese" }, "boese.pdf",
            { "name=Boese", "notes=Quelle: <url>" } },
        { "a PDF whose name is taken in the work folder: numbered", "/bericht.pdf", false, {}, "bericht1.pdf",
            { "name=bericht", "notes=Quelle: <url>" }, { "bericht.pdf" } },
        { "an HTML page whose name is taken in the work folder: numbered", "/seite.html", false, {},
            "seite1.mhtml", { "name=seite", "notes=Quelle: <url>" }, { "seite.mhtml" } },
        { "an empty page whose name is taken in the work folder: nothing queued", "/leer.pdf", false, {}, {},
            {}, { "leer.pdf" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ImportPlace p;
        ASSERT_TRUE(p.ready());
        for (const QString& name : c.present) {
            QFile file(p.workFolder() + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("alt");
        }
        TImportProfile& links = p.addProfile(QStringLiteral("Links"), QStringLiteral("Quelle/Links"));
        int asked = 0;
        InstallImportChoiceMenuHandler([&](TDynamicPopupMenu&) { return ++asked, 2; });
        const QString url = server.url(c.path);
        QString source = url;
        if (c.shortcut) {
            source = p.sourceFile(QStringLiteral("Links/Bericht.url"));
            ASSERT_TRUE(WriteUrlShortcut(source, url));
        }
        int tag = -1;
        const TCustomImportItem* item = p.importer->AddURL(source, ipsFilePaste, &c.given, tag);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(tag, 2);
        for (const QString& name : c.present)
            EXPECT_EQ(test::bytesOf(p.workFolder() + name), QByteArray("alt")) << name.toStdString();
        if (c.copy.isEmpty()) {
            EXPECT_EQ(item, nullptr);
            EXPECT_EQ(p.importer->ItemCount(), 0);
            EXPECT_EQ(test::filesBelow(p.workFolder()), c.present) << "no empty copy is left behind";
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_NE(dynamic_cast<const TImportFile*>(item), nullptr);
        EXPECT_EQ(item->SourceName(), p.workFolder() + c.copy);
        EXPECT_GT(QFileInfo(item->SourceName()).size(), 0);
        QStringList values;
        for (const QString& value : c.values)
            values << QString(value).replace(QLatin1String("<url>"), url);
        EXPECT_EQ(item->FieldValues(), values);
        if (c.shortcut) {
            EXPECT_EQ(item->ImpSetting(), &links);
        }
    }
}

// The work-folder file of a local copy is the page's file name cleaned as a name, its base and
// extension apart: nothing of the address leads out of the work folder, and the extension stays.
TEST(ImportURL, LocalCopyFileName)
{
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    struct Case {
        const char* address;
        const char* extras; // the configuration's extra file-name characters
        const char* name;
    };
    const Case cases[] = {
        { "https://h/..", "", "1" },
        { "https://h/...", ".", "1" },
        { "https://h/..%5C..%5Cboese.pdf", "", "boese.pdf" },
        { "https://h/..%5C..%5Cboese.pdf", ".", "boese.pdf" },
        { "https://h/a/bericht.v2.pdf", "", "berichtv2.pdf" },
        { "https://h/a/bericht.v2.pdf", ".", "bericht.v2.pdf" },
        { "https://h/liste.php?seite=2", "", "liste.html" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.address << " extras " << c.extras);
        p.place.config.FileNameAllowCharEx = QLatin1String(c.extras);
        EXPECT_EQ(LocalCopyFileName(QLatin1String(c.address)), p.workFolder() + QLatin1String(c.name));
    }
}

// A web address is no local file: no compression test, whatever it ends in.
TEST(ImportURL, NoCompressionTest)
{
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    InstallImportChoiceMenuHandler([](TDynamicPopupMenu&) { return 1; });
    QStringList tested;
    DocFileHooks().PdfApi.ContainsJBig2Image
        = [&tested](const QString& name) { return tested << name, true; };
    for (const char* address : { "https://example.com/scan.pdf", "https://example.com/scan.jb2" }) {
        SCOPED_TRACE(address);
        int tag = -1;
        ASSERT_NE(p.importer->AddURL(QLatin1String(address), ipsFilePaste, nullptr, tag), nullptr);
        EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomItem, {}), 1);
    }
    EXPECT_TRUE(tested.isEmpty());
    EXPECT_TRUE(p.place.ui.dialogs().empty());
}

// A note: named "(internes Dokument)", of the note type, shown in the dialog unless the run shows
// none.
TEST(ImportNote, Documents)
{
    for (const TImpOptionMode mode : { iomItem, iomNever }) {
        SCOPED_TRACE(mode == iomItem ? "dialog by item" : "no dialog");
        ImportPlace p;
        ASSERT_TRUE(p.ready());
        ASSERT_NE(p.importer->AddNote(ipsMacro, nullptr), nullptr);
        EXPECT_EQ(p.importer->Execute(nullptr, mode, iomItem, {}), 1);
        EXPECT_EQ(p.dialog.shown.size(), mode == iomItem ? 1u : 0u);
        const int doc = p.documents().last();
        EXPECT_EQ(p.stored(doc, QStringLiteral("name")), QStringLiteral("(internes Dokument)"));
        EXPECT_EQ(p.stored(doc, QStringLiteral("filename")), QStringLiteral("(internes Dokument)"));
        EXPECT_EQ(p.stored(doc, QStringLiteral("applname")), QStringLiteral("Notiz"));
        EXPECT_EQ(p.history(doc).filter(QStringLiteral("importiert")),
            QStringList { QStringLiteral("6|Dokument importiert|") });
    }
}

} // namespace
} // namespace zv
