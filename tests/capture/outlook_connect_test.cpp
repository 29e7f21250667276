#include <functional>
#include <map>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "capture/outlook/outlook_connect.h"
#include "database/field_attr.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"
#include "tests/support/error_message.h"
#include "tests/support/fake_automation.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

using Fake = std::shared_ptr<test::FakeAutomationObject>;

Fake fake(const QString& name)
{
    return std::make_shared<test::FakeAutomationObject>(name);
}

QVariant raise(const QString& text)
{
    throw EZeError(text);
}

// A collection answering Count and Item by number (from 1) or by the element's Name.
Fake collection(const QString& name, const QList<Fake>& elements)
{
    Fake c = fake(name);
    c->On(QStringLiteral("Count"), [elements](const QVariantList&) { return QVariant(int(elements.size())); });
    c->On(QStringLiteral("Item"), [elements, name](const QVariantList& args) -> QVariant {
        const QVariant key = args.value(0);
        for (qsizetype i = 0; i < elements.size(); ++i) {
            const bool byNumber = key.typeId() == QMetaType::Int;
            if ((byNumber && key.toInt() == i + 1) ||
                (!byNumber && elements.at(i)->property(QStringLiteral("Name")).toString() == key.toString()))
                return AutomationVariant(elements.at(i));
        }
        return raise(name + QStringLiteral(": Element nicht gefunden"));
    });
    return c;
}

Fake folder(const QString& name, const QList<Fake>& items = {}, const QList<Fake>& subFolders = {})
{
    Fake f = fake(name);
    f->Set(QStringLiteral("Name"), name);
    f->OnValue(QStringLiteral("Items"), AutomationVariant(collection(name + QStringLiteral(".Items"), items)));
    f->OnValue(QStringLiteral("Folders"), AutomationVariant(collection(name + QStringLiteral(".Folders"), subFolders)));
    return f;
}

// A contact with the property values; the value "<gesperrt>" cannot be read.
Fake contact(const std::map<QString, QString>& values)
{
    Fake c = fake(QStringLiteral("contact"));
    for (const auto& [property, value] : values) {
        if (value == QLatin1String("<gesperrt>"))
            c->On(property, [](const QVariantList&) { return raise(QStringLiteral("gesperrt")); });
        else
            c->OnValue(property, value);
    }
    return c;
}

// Outlook as far as the tests need it: the application object, its namespace with the default
// folders by number, the contacts with three sub-folders, and an explorer with two selected items.
// The factory makes the application for "Outlook.Application" only.
struct FakeOutlook {
    FakeOutlook()
    {
        app->On(QStringLiteral("GetNamespace"), [this](const QVariantList& args) {
            return args.value(0) == QLatin1String("MAPI") ? AutomationVariant(ns) : QVariant();
        });
        app->On(QStringLiteral("ActiveExplorer"), [this](const QVariantList&) { return AutomationVariant(explorer); });
        explorer->OnValue(QStringLiteral("Selection"), AutomationVariant(selection));
        ns->On(QStringLiteral("GetDefaultFolder"), [this](const QVariantList& args) {
            const auto it = folders.find(args.value(0).toInt());
            return it == folders.end() ? raise(QStringLiteral("Ordner fehlt")) : AutomationVariant(it->second);
        });
        folders[olFolderContacts] = contacts;
    }

    Fake app = fake(QStringLiteral("app"));
    Fake ns = fake(QStringLiteral("ns"));
    Fake erika = contact({{"FirstName", "Erika"}, {"LastName", "Muster"}});
    Fake max = contact({{"FirstName", "Max"}, {"LastName", "Meier"}});
    Fake contactItems = collection(QStringLiteral("Kontakte.Items"), {erika, max});
    Fake customers = folder(QStringLiteral("Kunden"));
    Fake suppliers = folder(QStringLiteral("Lieferanten"), {contact({{"CompanyName", "Lieferant AG"}})});
    Fake hashNamed = folder(QStringLiteral("#Kunden"));
    Fake contacts = [this] {
        Fake f = folder(QStringLiteral("Kontakte"), {}, {customers, suppliers, hashNamed});
        f->OnValue(QStringLiteral("Items"), AutomationVariant(contactItems));
        return f;
    }();
    Fake selected = fake(QStringLiteral("selected"));
    Fake selection = collection(QStringLiteral("Selection"), {fake(QStringLiteral("first")), selected});
    Fake explorer = fake(QStringLiteral("explorer"));
    std::map<int, Fake> folders;
    test::ScopedAutomationFactory factory{[this](const QString& id) -> TAutomationObject {
        return id == QLatin1String("Outlook.Application") ? app : nullptr;
    }};
};

// This system has no Outlook: the program-wide connection and every connection refuse with the
// one text, and a later call tries again.
TEST(OutlookConnect, ThisSystemHasNoOutlook)
{
    EXPECT_EQ(test::errorOf([] { OutlookConnect(); }), LoadResString(rsOutlookNotAvailable));
    QStringList list;
    EXPECT_EQ(test::errorOf([&] { OutlookConnect().ContactList(list, {}, false, {}); }),
              QStringLiteral("Outlook ist auf diesem System nicht verfügbar."));
    EXPECT_EQ(ExistingOutlookConnect(), nullptr);
    {
        FakeOutlook outlook;
        TOutlookConnect& connect = OutlookConnect();
        EXPECT_TRUE(connect.Active());
        EXPECT_EQ(connect.NameSpace(), outlook.ns);
        EXPECT_EQ(&OutlookConnect(), &connect) << "made once";
        SetOutlookConnect(nullptr);
    }
    EXPECT_EQ(test::errorOf([] { TOutlookConnect connect; }), QStringLiteral("Outlook ist auf diesem System nicht verfügbar."));
}

// A test that leaves the program-wide connection made is named by the install-point guard.
TEST(OutlookConnect, ProgramWideConnectionIsAnInstallPoint)
{
    test::ExpectGuardNamesAndRestores({{"OutlookConnect",
                                        [] {
                                            FakeOutlook outlook;
                                            OutlookConnect();
                                        },
                                        [] { return ExistingOutlookConnect() == nullptr; }}});
}

// Without namespace the connection fails with its connection message and stays closed; every
// operation that needs it then raises first, also those that else answer 0.
TEST(OutlookConnect, OperationsCheckTheConnectionFirst)
{
    FakeOutlook outlook;
    TOutlookConnect connect;
    outlook.app->On(QStringLiteral("GetNamespace"), [](const QVariantList&) { return raise(QStringLiteral("kein MAPI")); });
    EXPECT_EQ(test::errorOf([&] { connect.OpenConnection(); }),
              QStringLiteral("Verbindung zu Outlook konnte nicht hergestellt werden."));
    EXPECT_FALSE(connect.Active());

    QStringList list;
    const struct {
        const char* label;
        std::function<void()> call;
    } cases[] = {
        {"ContactCount", [&] { connect.ContactCount(); }},
        {"GetSelectionCount", [&] { connect.GetSelectionCount(); }},
        {"ContactFolder", [&] { connect.ContactFolder(); }},
        {"InboxFolder", [&] { connect.InboxFolder(); }},
        {"CommandBars", [&] { connect.CommandBars(); }},
        {"GetContactSubFolder", [&] { connect.GetContactSubFolder(QStringLiteral("Kunden")); }},
        {"Contact", [&] { connect.Contact(1); }},
        {"ContactList", [&] { connect.ContactList(list, {}, false, {}); }},
        {"ShowContact", [&] { connect.ShowContact(1); }},
        {"GetSelection", [&] { connect.GetSelection(1); }},
        {"CreateContact", [&] { connect.CreateContact(); }},
        {"DeleteContact", [&] { connect.DeleteContact(outlook.erika); }},
        {"FindContact", [&] { connect.FindContact(QStringLiteral("[LastName] = 'Muster'")); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::errorOf(c.call), QStringLiteral("Es besteht keine Verbindung zu Outlook.")) << c.label;
}

TEST(OutlookConnect, DefaultFolderNumbers)
{
    FakeOutlook outlook;
    TOutlookConnect connect;
    const struct {
        TAutomationObject (TOutlookConnect::*folder)();
        int number;
    } cases[] = {
        {&TOutlookConnect::DeletedFolder, 3},  {&TOutlookConnect::OutboxFolder, 4},
        {&TOutlookConnect::SentMailFolder, 5}, {&TOutlookConnect::InboxFolder, 6},
        {&TOutlookConnect::CalendarFolder, 9}, {&TOutlookConnect::ContactFolder, 10},
        {&TOutlookConnect::JournalFolder, 11}, {&TOutlookConnect::NotesFolder, 12},
        {&TOutlookConnect::TasksFolder, 13},   {&TOutlookConnect::DraftsFolder, 16},
    };
    for (const auto& c : cases) {
        if (c.number != olFolderContacts)
            outlook.folders[c.number] = folder(QString::number(c.number));
        EXPECT_EQ((connect.*c.folder)(), outlook.folders[c.number]) << c.number;
    }
    outlook.folders.clear();
    EXPECT_EQ(test::errorOf([&] { connect.InboxFolder(); }), QStringLiteral("Ordner fehlt"));
    EXPECT_EQ(test::errorOf([&] { connect.ContactFolder(); }),
              QStringLiteral("Outlook-Kontaktliste konnte nicht geöffnet werden."));
}

TEST(OutlookConnect, FolderDesignations)
{
    FakeOutlook outlook;
    TOutlookConnect connect;
    const Fake picked = folder(QStringLiteral("Gewählt"));
    picked->Set(QStringLiteral("FolderPath"), QStringLiteral("\\\\Postfach\\Gewählt"));
    picked->Set(QStringLiteral("EntryID"), QStringLiteral("00EF"));
    outlook.ns->OnValue(QStringLiteral("PickFolder"), AutomationVariant(picked));
    const Fake byId = folder(QStringLiteral("Nach Kennung"));
    outlook.ns->On(QStringLiteral("GetFolderFromID"), [byId](const QVariantList& args) {
        return args.value(0) == QLatin1String("00AB") ? AutomationVariant(byId) : raise(QStringLiteral("unbekannt"));
    });
    const Fake old = folder(QStringLiteral("Alt"));
    const Fake archived = folder(QStringLiteral("Kontakte"), {}, {old});
    outlook.ns->OnValue(QStringLiteral("Folders"),
                        AutomationVariant(collection(QStringLiteral("Top"), {folder(QStringLiteral("Archiv"), {}, {archived})})));

    const struct {
        const char* designation;
        Fake folder;
    } cases[] = {
        {"", outlook.contacts},
        {"#select", picked},
        {"#SELECT", picked},
        {"#id00AB", byId},
        {"#ID00AB", byId},
        {"#2", outlook.suppliers},
        {"#Kunden", outlook.hashNamed},
        {"\\Archiv\\Kontakte\\Alt", old},
        {"\\\\Archiv\\Kontakte", archived},
        {"Kunden", outlook.customers},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connect.GetContactSubFolder(QString::fromUtf8(c.designation)), c.folder) << c.designation;

    EXPECT_EQ(test::errorOf([&] { connect.GetContactSubFolder(QStringLiteral("Fehlt")); }),
              QStringLiteral("Fehlt konnte nicht geöffnet werden.\rKontakte.Folders: Element nicht gefunden"));
    EXPECT_EQ(test::errorOf([&] { connect.GetContactSubFolder(QStringLiteral("#id99")); }),
              QStringLiteral("#id99 konnte nicht geöffnet werden.\runbekannt"));

    // In developer mode the picked folder is shown.
    test::ScriptedSeams ui;
    test::RestoreInstallPoints restore{"DevActive"};
    DevActive = true;
    ui.answer(mrOk);
    EXPECT_EQ(connect.GetContactSubFolder(QStringLiteral("#select")), picked);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).text, QStringLiteral("Gewählt\r\\\\Postfach\\Gewählt\r00EF"));
}

TEST(OutlookConnect, ContactLists)
{
    const struct {
        const char* label;
        const char* format;
        bool sort;
        const char* subFolder;
        QList<std::map<QString, QString>> contacts;
        QStringList lines;
    } cases[] = {
        {"empty format, last name only", "", false, "", {{{"LastName", "Meier"}}}, {"", "Meier"}},
        {"standard format",
         "CompanyName, FirstName LastName",
         false,
         "",
         {{{"CompanyName", "Muster GmbH"}, {"FirstName", "Erika"}, {"LastName", "Muster"}},
          {{"FirstName", "Max"}, {"LastName", "Meier"}},
          {{"CompanyName", "Nur Firma"}}},
         {"", "Muster GmbH, Erika Muster", "Max Meier", "Nur Firma"}},
        {"unreadable first name", "", false, "",
         {{{"CompanyName", "Muster GmbH"}, {"FirstName", "<gesperrt>"}, {"LastName", "Muster"}}},
         {"", "Muster GmbH, Muster"}},
        {"own format, names in any case", "fullNAME email1address", false, "",
         {{{"FullName", "Erika Muster"}, {"Email1Address", "erika@example.org"}}},
         {"", "Erika Muster erika@example.org"}},
        {"every token", "CustomerID EntryID OrganizationalIDNumber ComputerNetworkName", false, "",
         {{{"CustomerID", "K1"}, {"EntryID", "E2"}, {"OrganizationalIDNumber", "O3"}, {"ComputerNetworkName", "PC4"}}},
         {"", "K1 E2 O3 PC4"}},
        {"all values empty: no line", "LastName, FirstName", false, "", {{}, {{"LastName", "<gesperrt>"}}}, {""}},
        {"trimmed of blanks, commas, dots and colons", "LastName: CompanyName.", false, "",
         {{{"LastName", "Meier"}}, {{"CompanyName", "Firma"}}, {{"LastName", " \tLang "}}},
         {"", "Meier", "Firma", "Lang"}},
        {"sorted behind the empty line", "LastName", true, "",
         {{{"LastName", "Zander"}}, {{"LastName", "alpha"}}, {{"LastName", "Beta"}}},
         {"", "alpha", "Beta", "Zander"}},
        {"sub-folder", "", false, "Lieferanten", {{{"LastName", "nicht hier"}}}, {"", "Lieferant AG"}},
    };
    for (const auto& c : cases) {
        FakeOutlook outlook;
        QList<Fake> items;
        for (const auto& values : c.contacts)
            items << contact(values);
        outlook.contacts->OnValue(QStringLiteral("Items"), AutomationVariant(collection(QStringLiteral("Items"), items)));
        TOutlookConnect connect;
        QStringList list{QStringLiteral("alt")};
        connect.ContactList(list, QString::fromUtf8(c.format), c.sort, QString::fromUtf8(c.subFolder));
        EXPECT_EQ(list, c.lines) << c.label;
    }
}

// The contact and selection operations: their results, and each failure with its own text.
TEST(OutlookConnect, ContactAndSelectionOperations)
{
    {
        FakeOutlook outlook;
        TOutlookConnect connect;
        const Fake added = fake(QStringLiteral("neu"));
        outlook.contactItems->OnValue(QStringLiteral("Add"), AutomationVariant(added));
        outlook.contactItems->On(QStringLiteral("Find"), [&outlook](const QVariantList& args) {
            return args.value(0) == QLatin1String("[LastName] = 'Meier'") ? AutomationVariant(outlook.max) : QVariant();
        });
        EXPECT_EQ(connect.ContactCount(), 2);
        EXPECT_EQ(connect.Contact(2), outlook.max);
        EXPECT_EQ(connect.GetSelectionCount(), 2);
        EXPECT_EQ(connect.GetSelection(2), outlook.selected);
        EXPECT_EQ(connect.CreateContact(), added);
        EXPECT_EQ(connect.FindContact(QStringLiteral("[LastName] = 'Meier'")), outlook.max);
        EXPECT_EQ(connect.FindContact(QStringLiteral("[LastName] = 'Niemand'")), nullptr);
        connect.ShowContact(1);
        connect.DeleteContact(outlook.erika);
        EXPECT_EQ(outlook.erika->log(), (QStringList{"call contact.Display()", "call contact.Delete()"}));
    }

    const auto failing = [](const Fake& object, const char* member) {
        object->On(QString::fromLatin1(member), [](const QVariantList&) { return raise(QStringLiteral("Fehler")); });
    };
    const struct {
        const char* label;
        std::function<void(FakeOutlook&)> arrange;
        std::function<void(TOutlookConnect&)> act;
        const char* error;
    } cases[] = {
        {"contact beyond the list", [](FakeOutlook&) {}, [](TOutlookConnect& c) { c.Contact(5); },
         "Outlook-Kontaktliste konnte nicht geöffnet werden."},
        {"contact cannot be shown", [&](FakeOutlook& o) { failing(o.erika, "Display"); },
         [](TOutlookConnect& c) { c.ShowContact(1); }, "Cannot display contact"},
        {"nothing selected", [](FakeOutlook& o) { o.selection->OnValue(QStringLiteral("Count"), 0); },
         [](TOutlookConnect& c) { c.GetSelection(1); }, "Kein Eintrag markiert"},
        {"no explorer", [](FakeOutlook& o) { o.app->OnValue(QStringLiteral("ActiveExplorer"), QVariant()); },
         [](TOutlookConnect& c) { c.GetSelection(1); }, "Kein Eintrag markiert"},
        {"contact cannot be made", [&](FakeOutlook& o) { failing(o.contactItems, "Add"); },
         [](TOutlookConnect& c) { c.CreateContact(); }, "Kontakt konnte nicht erzeugt werden"},
        {"contact cannot be deleted", [&](FakeOutlook& o) { failing(o.erika, "Delete"); },
         [](TOutlookConnect& c) { c.DeleteContact(c.Contact(1)); }, "Eintrag konnte nicht gelöscht werden."},
        {"find fails", [&](FakeOutlook& o) { failing(o.contactItems, "Find"); },
         [](TOutlookConnect& c) { c.FindContact(QStringLiteral("[")); }, "Eintrag wurde nicht gefunden."},
    };
    for (const auto& c : cases) {
        FakeOutlook outlook;
        c.arrange(outlook);
        TOutlookConnect connect;
        EXPECT_EQ(test::errorOf([&] { c.act(connect); }), QString::fromUtf8(c.error)) << c.label;
    }

    FakeOutlook outlook;
    failing(outlook.contactItems, "Count");
    outlook.app->OnValue(QStringLiteral("ActiveExplorer"), QVariant());
    TOutlookConnect connect;
    EXPECT_EQ(connect.ContactCount(), 0);
    EXPECT_EQ(connect.GetSelectionCount(), 0);
}

// An open SQLite archive with columns for the mail fields, a document whose mail is made or
// opened, and Outlook whose outbox and sent items hold a mail of someone else.
class OutlookMails : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        for (const QString& column : mailColumns())
            archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE document ADD %1").arg(column));
        archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, filename) "
                                                     "VALUES (1, 'E-Mail', 'M', 'Entwurf', :parFileName)"),
                                      {QStringLiteral("Outlook.Application:") + kGuid});
        other->Set(QStringLiteral("BillingInformation"), QStringLiteral("RIR ID={00000000-0000-0000-0000-000000000001}"));
        newMail();
    }

    virtual QStringList mailColumns() const
    {
        return {QStringLiteral("mailfrom VARCHAR(80)"), QStringLiteral("mailto VARCHAR(80)"),
                QStringLiteral("mailattachico VARCHAR(1)")};
    }

    // A new mail for CreateItem and CreateItemFromTemplate, with its recipients and attachments.
    void newMail()
    {
        mail = fake(QStringLiteral("mail"));
        recipients = fake(QStringLiteral("recipients"));
        attachments = fake(QStringLiteral("attachments"));
        mail->OnValue(QStringLiteral("Recipients"), AutomationVariant(recipients));
        mail->OnValue(QStringLiteral("Attachments"), AutomationVariant(attachments));
        attachments->On(QStringLiteral("Count"), [this](const QVariantList&) {
            return QVariant(int(attachments->log().filter(QStringLiteral("call attachments.Add")).size()));
        });
        mail->OnValue(QStringLiteral("SenderName"), QStringLiteral("Erika Muster"));
        mail->OnValue(QStringLiteral("To"), QStringLiteral("kunde@example.org"));
        outlook.app->OnValue(QStringLiteral("CreateItem"), AutomationVariant(mail));
        templateFolder = nullptr;
        outlook.app->On(QStringLiteral("CreateItemFromTemplate"), [this](const QVariantList& args) {
            templateFolder = AutomationObjectOf(args.value(1));
            return AutomationVariant(mail);
        });
        // A second item with the mail's marker, subject and body but a sender of its own.
        copy = fake(QStringLiteral("kopie"));
        for (const QString& member : {QStringLiteral("BillingInformation"), QStringLiteral("Subject"), QStringLiteral("Body")})
            copy->On(member, [this, member](const QVariantList&) { return mail->property(member); });
        copy->OnValue(QStringLiteral("SenderName"), QStringLiteral("Kopie"));
        copy->OnValue(QStringLiteral("To"), QStringLiteral("kunde@example.org"));
        copy->OnValue(QStringLiteral("Attachments"), AutomationVariant(collection(QStringLiteral("keine"), {})));
    }

    // Where Outlook keeps the mail: in the outbox, in the sent items, or nowhere; when in both,
    // the sent items hold the copy.
    void keepMailIn(bool outbox, bool sent)
    {
        outlook.folders[olFolderOutbox] = folder(QStringLiteral("Postausgang"), outbox ? QList<Fake>{other, mail} : QList<Fake>{other});
        outlook.folders[olFolderSentMail] =
            folder(QStringLiteral("Gesendet"), sent ? QList<Fake>{outbox ? copy : mail} : QList<Fake>{});
    }
    // The GUID the mail was marked with; empty when it was not.
    QString markedGuid() const
    {
        const QString marker = mail->property(QStringLiteral("BillingInformation")).toString();
        return marker.startsWith(QLatin1String("RIR ID=")) ? marker.mid(7) : QString();
    }
    QVariant stored(const char* column)
    {
        return archive->Connection().ExecSQLScalar(
            QStringLiteral("SELECT %1 FROM document WHERE docid=1").arg(QLatin1String(column)));
    }
    void show() { test::showDocumentRow(*archive, dtsDocument, 1); }

    const QString kGuid = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    FakeOutlook outlook;
    Fake mail;
    Fake copy;
    TAutomationObject templateFolder;
    Fake other = fake(QStringLiteral("andere"));
    Fake recipients;
    Fake attachments;
};

// The mail is looked up in the outbox, then in the sent items; when found, the document stands
// for it (a file name beginning with "Outlook.Application") or gets its message file, and takes
// its fields; a discarded mail stores nothing.
TEST_F(OutlookMails, CreateEMailFilesTheMailInTheDocument)
{
    const QString msgFile = place.dir.filePath(QStringLiteral("Mail.msg"));
    const struct {
        const char* label;
        bool inOutbox;
        bool inSent;
        QString fileName;
        bool stored;
        bool savedAs;
    } cases[] = {
        {"in the outbox, the record stands for it", true, false, QStringLiteral("Outlook.Application"), true, false},
        {"sent already, a message file", false, true, msgFile, true, true},
        {"discarded", false, false, QStringLiteral("Outlook.Application"), false, false},
        {"in both, the outbox's", true, true, msgFile, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET filename=:parFileName, name='Entwurf', "
                                                     "mailfrom=NULL, mailto=NULL, notes=NULL, mailattachico=NULL"),
                                      {QStringLiteral("Outlook.Application:") + kGuid});
        newMail();
        show();
        keepMailIn(c.inOutbox, c.inSent);
        TOutlookConnect connect;
        connect.CreateEMail(c.fileName, {}, QStringLiteral("kunde@example.org"), QStringLiteral("Angebot"),
                            QStringLiteral("Guten Tag"), 1, nullptr, *archive);
        const QString guid = markedGuid();
        EXPECT_EQ(guid.size(), 38);
        EXPECT_EQ(mail->log().contains("call mail.SaveAs(" + msgFile + ", 3)"), c.savedAs);
        EXPECT_EQ(archive->QueryDoc().State(), dsBrowse);
        if (c.stored) {
            EXPECT_EQ(stored("filename").toString(),
                      c.savedAs ? QStringLiteral("Outlook.Application:") + kGuid : QStringLiteral("Outlook.Application:") + guid);
            EXPECT_EQ(stored("mailfrom").toString(), QStringLiteral("Erika Muster"));
            EXPECT_EQ(stored("mailto").toString(), QStringLiteral("kunde@example.org"));
            EXPECT_EQ(stored("name").toString(), QStringLiteral("Angebot"));
            EXPECT_EQ(stored("notes").toString(), QStringLiteral("Guten Tag"));
        } else {
            EXPECT_EQ(stored("name").toString(), QStringLiteral("Entwurf"));
            EXPECT_TRUE(stored("mailfrom").isNull());
        }
        EXPECT_TRUE(stored("mailattachico").isNull()) << "no attachments";
    }
}

// The mail from the template when that file exists, else a new one; its recipient, subject and
// body; of the attachment list only the files that exist; the marker, saved before it is shown.
TEST_F(OutlookMails, CreateEMailBuildsTheMail)
{
    const QString templateFile = place.dir.filePath(QStringLiteral("Vorlage.oft"));
    const QString attached = place.dir.filePath(QStringLiteral("Rechnung.pdf"));
    test::writeBytes(templateFile, "Vorlage");
    test::writeBytes(attached, "%PDF");
    const QString missing = place.dir.filePath(QStringLiteral("fehlt.pdf"));
    const QStringList attach{missing, attached, place.dir.path()};
    const struct {
        const char* label;
        QString templateFile;
        QString to;
        QStringList appCalls;
        QStringList mailCalls;
    } cases[] = {
        {"from the template",
         templateFile,
         "kunde@example.org",
         {"call app.CreateItemFromTemplate(" + templateFile + ", <object>)"},
         {"set mail.Subject(Angebot)", "set mail.Body(Guten Tag)", "set mail.BillingInformation(RIR ID=$G)",
          "call mail.Save()", "call mail.Display(true)"}},
        {"no template file, no recipient",
         place.dir.filePath(QStringLiteral("keine.oft")),
         "",
         {"call app.CreateItem(0)"},
         {"set mail.Subject(Angebot)", "set mail.Body(Guten Tag)", "set mail.BillingInformation(RIR ID=$G)",
          "call mail.Save()", "call mail.Display(true)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        newMail();
        keepMailIn(true, false);
        show();
        const qsizetype appCalls = outlook.app->log().size();
        TOutlookConnect connect;
        connect.CreateEMail(QStringLiteral("Outlook.Application"), c.templateFile, c.to, QStringLiteral("Angebot"),
                            QStringLiteral("Guten Tag"), 1, &attach, *archive);
        EXPECT_EQ(outlook.app->log().mid(appCalls).filter(QStringLiteral("CreateItem")), c.appCalls);
        EXPECT_EQ(templateFolder,
                  c.templateFile == templateFile ? TAutomationObject(outlook.folders[olFolderOutbox]) : TAutomationObject());
        QStringList expected = c.mailCalls;
        expected.replaceInStrings(QStringLiteral("$G"), markedGuid());
        EXPECT_EQ(mail->log().filter(QRegularExpression(QStringLiteral("^(set|call) mail\\."))), expected);
        EXPECT_EQ(recipients->log(), c.to.isEmpty() ? QStringList() : QStringList{"call recipients.Add(" + c.to + ")"});
        EXPECT_EQ(attachments->log().filter(QStringLiteral("call")),
                  QStringList{"call attachments.Add(" + attached + ", 1, 1, Rechnung.pdf)"});
        EXPECT_EQ(stored("mailattachico").toString(), QStringLiteral("T"));
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET mailattachico=NULL"));
    }
}

// The mail of the document is looked up in the sent items, then in the outbox, by its GUID in
// any letter case, and shown without waiting; when it is gone the user is told.
TEST_F(OutlookMails, OpenEMailFindsTheMarkedMail)
{
    const struct {
        const char* label;
        QString fileGuid;
        bool inOutbox;
        bool inSent;
        QStringList shown;
    } cases[] = {
        {"sent", kGuid, false, true, {"call mail.Display(false)"}},
        {"still in the outbox", kGuid, true, false, {"call mail.Display(false)"}},
        {"in both, the sent one", kGuid, true, true, {"call kopie.Display(false)"}},
        {"the document's GUID in lower case", kGuid.toLower(), false, true, {"call mail.Display(false)"}},
        {"gone", kGuid, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET filename=:parFileName"),
                                      {QStringLiteral("Outlook.Application:") + c.fileGuid});
        newMail();
        mail->Set(QStringLiteral("BillingInformation"), QStringLiteral("RIR ID=") + kGuid);
        show();
        keepMailIn(c.inOutbox, c.inSent);
        const size_t dialogs = place.ui.dialogs().size();
        if (c.shown.isEmpty())
            place.ui.answer(mrOk);
        TOutlookConnect connect;
        connect.OpenEMail(*archive);
        EXPECT_EQ(mail->log().filter(QStringLiteral("Display")) + copy->log().filter(QStringLiteral("Display")), c.shown);
        ASSERT_EQ(place.ui.dialogs().size() - dialogs, c.shown.isEmpty() ? 1u : 0u);
        if (c.shown.isEmpty()) {
            EXPECT_EQ(place.ui.dialogs().back().text, QStringLiteral("Die Mail wurde in Outlook nicht gefunden."));
            EXPECT_EQ(place.ui.dialogs().back().type, TMsgDlgType::mtError);
        }
    }
}

// Documents without a field for the sender.
class OutlookMailsWithoutSender : public OutlookMails {
protected:
    QStringList mailColumns() const override
    {
        return {QStringLiteral("mailto VARCHAR(80)"), QStringLiteral("mailattachico VARCHAR(1)")};
    }
};

// Only the mail properties the document has fields for are read: a property Outlook refuses
// to give keeps nothing from being filed.
TEST_F(OutlookMailsWithoutSender, CreateEMailReadsOnlyThePropertiesTheDocumentHasFieldsFor)
{
    mail->On(QStringLiteral("SenderName"), [](const QVariantList&) { return raise(QStringLiteral("Zugriff verweigert")); });
    show();
    keepMailIn(true, false);
    TOutlookConnect connect;
    connect.CreateEMail(QStringLiteral("Outlook.Application"), {}, QStringLiteral("kunde@example.org"), QStringLiteral("Angebot"),
                        QStringLiteral("Guten Tag"), 1, nullptr, *archive);
    EXPECT_EQ(archive->QueryDoc().State(), dsBrowse);
    EXPECT_EQ(stored("name").toString(), QStringLiteral("Angebot"));
    EXPECT_EQ(stored("mailto").toString(), QStringLiteral("kunde@example.org"));
    EXPECT_EQ(stored("filename").toString(), QStringLiteral("Outlook.Application:") + markedGuid());
    EXPECT_TRUE(mail->log().filter(QStringLiteral("SenderName")).isEmpty());
}

}  // namespace
}  // namespace zv
