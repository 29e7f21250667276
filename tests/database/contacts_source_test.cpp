/*
 * Writes small vCard files into a temporary folder, makes it the contacts store and checks the
 * lines that LoadWindowsContacts builds from entry formats, the messages it throws and the source
 * installed for pick lists. The fixture swaps the shared contacts folder in before each test and
 * puts the former one back afterwards. The contact list source is shared in the same way, and the
 * test that replaces it restores it itself.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "database/adaptable_database.h"
#include "database/contacts_source.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

// A store of two files: "a.vcf" holds two cards, "b.vcf" one; read in name order.
class ContactsSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The later name is written first, so a result in name order cannot come from the order of
        // creation.
        write("b.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nORG:Leer GmbH\r\nEND:VCARD\r\n");
        write("a.vcf",
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Müller;Anna;;;\r\nFN:Anna Müller\r\nORG:Stadtwerke Nord;Vertrieb\r\n"
              "EMAIL;TYPE=WORK:anna@example.org\r\nEMAIL:privat@example.org\r\nUID:urn:uuid:0a1b\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Schmidt;;;;\r\nFN:Schmidt\r\nEND:VCARD\r\n");
        // This card must not show up: the expected lists have three entries, for the two .vcf
        // files alone.
        write("notiz.txt", "BEGIN:VCARD\r\nN:Keine;Karte\r\nEND:VCARD\r\n");
        m_previousFolder = SetContactsFolder(m_dir.path());
    }
    void TearDown() override { SetContactsFolder(m_previousFolder); }

    void write(const char* name, const char* text) const
    {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The list starts with "alt", which no expected result contains, so each comparison also shows
    // that loading replaces the former content.
    static QStringList load(const QString& format, bool sorted = false)
    {
        QStringList list{QStringLiteral("alt")};
        LoadWindowsContacts(format, list, sorted);
        return list;
    }

    QTemporaryDir m_dir;
    QString m_previousFolder;
};

TEST_F(ContactsSource, EntryFormatsFillOneLinePerContactInStoreOrder)
{
    struct Case {
        const char* format;
        QStringList expected;
    };
    // Schmidt has no company, mail or UID, so the third format gives "; Schmidt <> ", trimmed to
    // "Schmidt <>". Blanks inside a line stay, as in "Leer GmbH;  <>". Of several mail addresses
    // or ORG parts the first is used.
    const Case cases[] = {
        // Separators left by missing values are trimmed; a contact without any gives an empty line.
        {"LastName, FirstName", {"Müller, Anna", "Schmidt", ""}},
        {"lastname, FIRSTNAME", {"Müller, Anna", "Schmidt", ""}},
        {"CompanyName; FullName <Email1Address> EntryID",
         {"Stadtwerke Nord; Anna Müller <anna@example.org> urn:uuid:0a1b", "Schmidt <>", "Leer GmbH;  <>"}},
        {"{NameCollection/Name[1]/GivenName} {namecollection/name[1]/familyname}", {"Anna Müller", "Schmidt", ""}},
        {"Kunde", {"Kunde", "Kunde", "Kunde"}},
        // Unknown paths and short names inside braces come out empty; the rest stays.
        {"{Foo/Bar[1]/Baz}x {LastName}y", {"x y", "x y", "x y"}},
        {"{}Kontakt", {"Kontakt", "Kontakt", "Kontakt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(load(QString::fromUtf8(c.format)), c.expected);
    }
    // Sorting would move the empty line of the third contact to the front; the flag leaves the
    // store order alone.
    EXPECT_EQ(load(QStringLiteral("LastName"), true), load(QStringLiteral("LastName"), false));
}

TEST_F(ContactsSource, FailuresArePrefixedAndKeepWhatWasLoaded)
{
    QStringList list{QStringLiteral("alt")};
    try {
        LoadWindowsContacts(QStringLiteral("LastName}"), list, false);
        FAIL() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "Windows Contacts: Fehlerhafte Eingabe, \"{\" erwartet.");
    }
    // The list is emptied although the format is refused.
    EXPECT_TRUE(list.isEmpty());

    // The returned folder can be dropped, because TearDown goes back to the one saved in SetUp.
    SetContactsFolder(m_dir.filePath("fehlt"));
    try {
        LoadWindowsContacts(QStringLiteral("LastName"), list, false);
        FAIL() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(),
                  "Windows Contacts: Der Kontaktordner \"" + m_dir.filePath("fehlt") + "\" wurde nicht gefunden.");
    }
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(ContactsSource, InstalledAsThePickListContactSource)
{
    // Installing an empty source is how the current one is obtained for putting it back.
    const TContactListSource previous = InstallContactListSource({});
    InstallWindowsContactsSource();
    QStringList items;
    ContactListSource()(QStringLiteral("FirstName LastName"), items);
    InstallContactListSource(previous);
    EXPECT_EQ(items, QStringList({"Anna Müller", "Schmidt", ""}));
}

}  // namespace
}  // namespace zv
