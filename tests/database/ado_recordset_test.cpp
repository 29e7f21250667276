// Units: ado_recordset (reader and writer of recordsets in ADO's XML persistence format)
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include "database/ado_recordset.h"
#include "tests/database/dmodul_support.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

// Opens the root element and declares the prefixes s, dt, rs and z, but does not close it. Text
// appended to it has to end with the closing xml tag.
const QByteArray kHeader =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00805F9B34B0' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
    " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n";

// A file in the form the format's makers write it: single quotes, a long text, an
// auto-increment key, a missing attribute (null) and character references.
TEST(AdoRecordset, ReadsTheFormatAndWritesItBackEqual)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Import_DEU.xml"));
    test::ModuleEnvironment::writeFile(
        fileName, kHeader +
                      "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>\n"
                      "<s:AttributeType name='docid' rs:number='1' rs:autoincrement='true'>"
                      "<s:datatype dt:type='int' dt:maxLength='4'/></s:AttributeType>\n"
                      "<s:AttributeType name='name' rs:number='2'><s:datatype dt:type='string' dt:maxLength='50'/>"
                      "</s:AttributeType>\n"
                      "<s:AttributeType name='notes' rs:number='3'><s:datatype dt:type='string' "
                      "dt:maxLength='2147483647' rs:long='true'/></s:AttributeType>\n"
                      "<s:AttributeType name='receiptdate' rs:number='4'><s:datatype dt:type='dateTime'/>"
                      "</s:AttributeType>\n"
                      "<s:AttributeType name='archived' rs:number='5'><s:datatype dt:type='boolean'/>"
                      "</s:AttributeType>\n"
                      "<s:AttributeType name='amount' rs:number='6'><s:datatype dt:type='float'/></s:AttributeType>\n"
                      "<s:extends type='rs:rowbase'/></s:ElementType></s:Schema>\n"
                      "<rs:data>\n"
                      "<z:row docid='1' name='Rechnung &amp; Lieferschein' notes='Zeile 1&#13;&#10;Zeile 2' "
                      "receiptdate='2026-01-12T09:30:00' archived='True' amount='62.36'/>\n"
                      "<z:row docid='2' name='Größe &quot;XL&quot;'/>\n"
                      "</rs:data></xml>\n");
    const TAdoRecordset read = ReadAdoRecordset(fileName);
    // The sizes are asserted because the lines below index columns and rows directly, and an index
    // past the end would be undefined behaviour rather than a failed check.
    ASSERT_EQ(read.columns.size(), 6);
    EXPECT_TRUE(read.columns[0].autoIncrement);
    EXPECT_EQ(read.columns[1].maxLength, 50);
    EXPECT_TRUE(read.columns[2].longText);
    // The column is called "notes" in the file, so the lookup ignores case.
    EXPECT_EQ(read.ColumnIndex(QStringLiteral("NOTES")), 2);
    ASSERT_EQ(read.rows.size(), 2);
    EXPECT_EQ(read.rows[0][0], QVariant(qint64(1)));
    EXPECT_EQ(read.rows[0][1], QVariant(QStringLiteral("Rechnung & Lieferschein")));
    // The line break is written as character references. XML turns a literal line break inside an
    // attribute into a space, so the writer also has to use references for the copy below to
    // compare equal.
    EXPECT_EQ(read.rows[0][2], QVariant(QStringLiteral("Zeile 1\r\nZeile 2")));
    EXPECT_EQ(read.rows[0][3], QVariant(QDateTime(QDate(2026, 1, 12), QTime(9, 30))));
    // The file says "True" with a capital letter, which must be read as a boolean all the same.
    EXPECT_EQ(read.rows[0][4], QVariant(true));
    EXPECT_EQ(read.rows[0][5], QVariant(62.36));
    EXPECT_EQ(read.rows[1][1], QVariant(QStringLiteral("Größe \"XL\"")));
    // A missing attribute becomes an invalid QVariant, which keeps null distinct from an empty
    // text.
    EXPECT_FALSE(read.rows[1][2].isValid());

    const QString copy = dir.filePath(QStringLiteral("Kopie.xml"));
    WriteAdoRecordset(read, copy);
    // Compares the parsed recordsets, including column properties and nulls, and not the bytes.
    // The copy may therefore differ from the source in quoting and white space.
    EXPECT_EQ(ReadAdoRecordset(copy), read);
}

// What the writer writes the reader reads back: a value that does not convert to its column's
// type is written as null, a time keeps its milliseconds.
TEST(AdoRecordset, WriterWritesOnlyWhatReadsBack)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Liste.xml"));
    TAdoRecordset data;
    // Four columns name their type. The last gives only a name and relies on the default type,
    // which has to hold text.
    data.columns = {TAdoColumn{QStringLiteral("anzahl"), QStringLiteral("int")},
                    TAdoColumn{QStringLiteral("datum"), QStringLiteral("dateTime")},
                    TAdoColumn{QStringLiteral("erledigt"), QStringLiteral("boolean")},
                    TAdoColumn{QStringLiteral("betrag"), QStringLiteral("float")},
                    TAdoColumn{QStringLiteral("name")}};
    // The 89 milliseconds would vanish if times were written in whole seconds, and the comparison
    // of row 0 would fail.
    const QDateTime withMilliseconds(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    // Row 0 has values of the right types. Row 1 has texts that do not convert, among them empty
    // ones. Row 2 mixes texts that do convert ("7", "False", "1.5") with a date that does not.
    data.rows = {
        {QVariant(qint64(12)), QVariant(withMilliseconds), QVariant(true), QVariant(62.36), QVariant(QStringLiteral("a"))},
        {QVariant(QStringLiteral("zwölf")), QVariant(QString()), QVariant(QStringLiteral("vielleicht")),
         QVariant(QStringLiteral("")), QVariant(QStringLiteral("b"))},
        {QVariant(QStringLiteral("7")), QVariant(QStringLiteral("kein Datum")), QVariant(QStringLiteral("False")),
         QVariant(QStringLiteral("1.5")), QVariant()},
    };
    WriteAdoRecordset(data, fileName);
    const TAdoRecordset read = ReadAdoRecordset(fileName);
    ASSERT_EQ(read.rows.size(), 3);
    EXPECT_EQ(read.rows[0], data.rows[0]);
    // A value that does not convert costs only its own cell: the four bad ones become null while
    // "b" in the same row survives.
    EXPECT_EQ(read.rows[1], (QList<QVariant>{{}, {}, {}, {}, QVariant(QStringLiteral("b"))}));
    // Convertible text comes back in the type of its column: "7" as the number 7, "1.5" as 1.5,
    // and "False" as false although the text is not empty.
    EXPECT_EQ(read.rows[2], (QList<QVariant>{QVariant(qint64(7)), {}, QVariant(false), QVariant(1.5), {}}));
}

// A column name that cannot stand as an XML attribute is refused before anything is written.
TEST(AdoRecordset, WriterRefusesColumnNamesThatAreNoXmlNames)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Liste.xml"));
    // The old content serves as a marker. If the file were opened for writing before the names are
    // checked, "alt" would be lost.
    test::ModuleEnvironment::writeFile(fileName, "alt");
    // In turn: a space, a colon that would make a prefix, a leading digit, an empty name, the word
    // reserved for namespace declarations, and a markup character.
    for (const char* name : {"mit Leerzeichen", "z:row", "1spalte", "", "xmlns", "a<b"}) {
        SCOPED_TRACE(name);
        TAdoRecordset data;
        // A valid column stands in front of the bad one, so the check must go beyond the first
        // column, and the message must name the bad column alone.
        data.columns = {TAdoColumn{QStringLiteral("docno")}, TAdoColumn{QString::fromUtf8(name)}};
        data.rows = {{QStringLiteral("Bsp 1"), QStringLiteral("x")}};
        EXPECT_EQ(test::errorOf([&] { WriteAdoRecordset(data, fileName); }),
                  QStringLiteral("Die Datei \"%1\" wurde nicht geschrieben. Folgende Spaltennamen sind keine gültigen "
                                 "XML-Namen: \"%2\"")
                      .arg(fileName, QString::fromUtf8(name)));
        EXPECT_EQ(test::ModuleEnvironment::readFile(fileName), QByteArray("alt"));
    }
    TAdoRecordset umlauts;
    // The counterpart to the refused names: umlauts are allowed, and digits, underscore, dot and
    // hyphen are allowed after the first character. This time the old file is replaced.
    umlauts.columns = {TAdoColumn{QStringLiteral("Größe_2.b-c")}};
    umlauts.rows = {{QStringLiteral("XL")}};
    WriteAdoRecordset(umlauts, fileName);
    EXPECT_EQ(ReadAdoRecordset(fileName), umlauts);
}

TEST(AdoRecordset, RefusesWhatIsNoRecordset)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Import_DEU.xml"));
    // Plain text; XML with an undeclared prefix and no schema; a document type with an external
    // entity, which must be refused rather than resolved; and a row without a schema, so that no
    // column is known for its value.
    const char* contents[] = {
        "kein XML",
        "<xml><rs:data/></xml>",
        "<!DOCTYPE xml [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><xml>&e;</xml>",
        "<xml xmlns:z='#RowsetSchema'><z:row name='x'/></xml>",
    };
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        test::ModuleEnvironment::writeFile(fileName, content);
        const QString message = test::errorOf([&] { ReadAdoRecordset(fileName); });
        // Only the start of the message is fixed, since the part in brackets depends on the reason
        // for the refusal.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Die Datei \"") + fileName +
                                       QStringLiteral("\" ist keine lesbare XML-Datensatzliste (")))
            << message.toStdString();
    }
    // For a missing file the test asks only that the error names it.
    EXPECT_TRUE(test::errorOf([&] { ReadAdoRecordset(dir.filePath(QStringLiteral("fehlt.xml"))); })
                    .contains(QStringLiteral("fehlt.xml")));
}

}  // namespace
}  // namespace zv
