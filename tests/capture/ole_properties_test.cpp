#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gtest/gtest.h>

#include "capture/compound_file_library.h"
#include "capture/properties/property_set_stream.h"
#include "capture/properties/property_store.h"
#include "capture/text/file_metadata.h"
#include "database/doc_file_attributes.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/support/error_message.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// ---- compound files written and read through libgsf

// A storage: its class id (16 bytes, empty for none), its streams and its storages.
struct OleStorage {
    QByteArray classId;
    std::map<QString, QByteArray> streams;
    std::map<QString, OleStorage> storages;
    bool operator==(const OleStorage&) const = default;
};

void writeStorage(GsfOutfile* out, const OleStorage& spec)
{
    if (!spec.classId.isEmpty())
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out), reinterpret_cast<const guint8*>(spec.classId.constData()));
    for (const auto& [name, bytes] : spec.streams) {
        GsfOutput* child = gsf_outfile_new_child(out, name.toUtf8().constData(), false);
        gsf_output_write(child, size_t(bytes.size()), reinterpret_cast<const guint8*>(bytes.constData()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    for (const auto& [name, storage] : spec.storages) {
        GsfOutput* child = gsf_outfile_new_child(out, name.toUtf8().constData(), true);
        writeStorage(GSF_OUTFILE(child), storage);
        gsf_output_close(child);
        g_object_unref(child);
    }
}

void writeOleFile(const QString& fileName, const OleStorage& root)
{
    InitCompoundFileLibrary();
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(fileName).constData(), nullptr);
    ASSERT_NE(sink, nullptr);
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    writeStorage(ole, root);
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    g_object_unref(sink);
}

OleStorage readStorage(GsfInfile* in)
{
    OleStorage spec;
    guint8 classId[16];
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(in), classId) &&
        std::any_of(std::begin(classId), std::end(classId), [](guint8 b) { return b != 0; }))
        spec.classId = QByteArray(reinterpret_cast<const char*>(classId), 16);
    for (int i = 0; i < gsf_infile_num_children(in); ++i) {
        const QString name = QString::fromUtf8(gsf_infile_name_by_index(in, i));
        GsfInput* child = gsf_infile_child_by_index(in, i);
        if (gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            spec.storages[name] = readStorage(GSF_INFILE(child));
        } else {
            const gsf_off_t size = gsf_input_size(child);
            const guint8* data = gsf_input_read(child, size_t(size), nullptr);
            spec.streams[name] = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
        }
        g_object_unref(child);
    }
    return spec;
}

// The whole compound file as libgsf reads it; an empty storage when libgsf cannot open it.
OleStorage readOleFile(const QString& fileName)
{
    InitCompoundFileLibrary();
    GsfInput* input = gsf_input_stdio_new(QFile::encodeName(fileName).constData(), nullptr);
    if (!input)
        return {};
    GsfInfile* ole = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);
    if (!ole)
        return {};
    OleStorage spec = readStorage(ole);
    g_object_unref(ole);
    return spec;
}

// A property of a stream as libgsf's own metadata reader sees it; empty when it has none.
QString gsfMetaText(const QByteArray& stream, const char* name)
{
    InitCompoundFileLibrary();
    GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(stream.constData()), stream.size(), false);
    GsfDocMetaData* meta = gsf_doc_meta_data_new();
    GError* error = gsf_doc_meta_data_read_from_msole(meta, input);
    QString text;
    if (!error) {
        if (GsfDocProp* prop = gsf_doc_meta_data_lookup(meta, name)) {
            const GValue* value = gsf_doc_prop_get_val(prop);
            if (value && G_VALUE_HOLDS_STRING(value))
                text = QString::fromUtf8(g_value_get_string(value));
        }
    } else {
        g_error_free(error);
    }
    g_object_unref(meta);
    g_object_unref(input);
    return text;
}

// ---- property values as they are stored

QByteArray le(quint64 value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

QByteArray padded(QByteArray bytes)
{
    while (bytes.size() % 4)
        bytes.append('\0');
    return bytes;
}

QByteArray doubleBytes(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return le(bits, 8);
}

QByteArray guidBytes(const QUuid& id)
{
    QByteArray bytes = le(id.data1, 4) + le(id.data2, 2) + le(id.data3, 2);
    for (uchar b : id.data4)
        bytes.append(char(b));
    return bytes;
}

QByteArray i2(qint16 value) { return padded(le(quint16(value), 2)); }
QByteArray i4(qint32 value) { return le(quint32(value), 4); }
QByteArray lpstr(const QByteArray& ansi) { return padded(le(ansi.size() + 1, 4) + ansi + '\0'); }
QByteArray vectorOf(const QList<QByteArray>& elements)
{
    QByteArray bytes = le(elements.size(), 4);
    for (const QByteArray& element : elements)
        bytes += element;
    return bytes;
}
QByteArray variant(quint32 type, const QByteArray& value) { return le(type, 2) + le(0, 2) + value; }

TStoredProperty prop(quint32 id, quint32 type, const QByteArray& value)
{
    return {id, type, value};
}

const QUuid kWordClassId(QStringLiteral("{00020906-0000-0000-C000-000000000046}"));
const QUuid kObjectClassId(QStringLiteral("{0003000C-0000-0000-C000-000000000046}"));

TPropertySection section(const QUuid& fmtId, QList<TStoredProperty> properties,
                         const QList<std::pair<quint32, QString>>& names = {})
{
    TPropertySection s;
    s.FmtId = fmtId;
    s.Properties = QList<TStoredProperty>{prop(kPidCodePage, VT_I2, i2(1252))} + properties;
    s.HasDictionary = !names.isEmpty();
    s.Names = names;
    return s;
}

QByteArray streamOf(const QList<TPropertySection>& sections)
{
    TPropertySetStream stream;
    stream.SystemIdentifier = 0x00020006;
    stream.Sections = sections;
    return WritePropertySetStream(stream);
}

QByteArray summaryStream(const QList<TStoredProperty>& properties)
{
    return streamOf({section(kSummaryInformationFmtId, properties)});
}

// A summary stream laid out by hand: code page 1252 and "Author" "Anna". The section starts
// at 48, its id/offset table at 56 (code page) and 64 (author), the author's value at 80.
QByteArray handMadeSummaryStream()
{
    return le(0xFFFE, 2) + le(0, 2) + le(0x00020006, 4) + QByteArray(16, '\0') + le(1, 4) +
           guidBytes(kSummaryInformationFmtId) + le(48, 4)  // header
           + le(48, 4) + le(2, 4) + le(1, 4) + le(24, 4) + le(4, 4) + le(32, 4)  // section head and table
           + le(VT_I2, 4) + le(1252, 4)  // code page
           + le(VT_LPSTR, 4) + le(5, 4) + QByteArray("Anna\0\0\0\0", 8);  // author
}

// A Word file as Office writes it: the document streams, the property streams given, and an
// object pool with a storage of its own, each storage with its class id.
OleStorage wordFile(const QByteArray& summary, const QByteArray& docSummary = {})
{
    OleStorage object;
    object.classId = guidBytes(kObjectClassId);
    object.streams[QStringLiteral("\001Ole")] = QByteArray(20, '\x01');
    object.streams[QStringLiteral("Contents")] = QByteArray(5000, 'c');
    OleStorage pool;
    pool.storages[QStringLiteral("_1234567")] = object;
    OleStorage root;
    root.classId = guidBytes(kWordClassId);
    root.streams[QStringLiteral("WordDocument")] = QByteArray(6000, 'w');
    root.streams[QStringLiteral("1Table")] = "Tabelle";
    if (!summary.isEmpty())
        root.streams[QStringLiteral("\005SummaryInformation")] = summary;
    if (!docSummary.isEmpty())
        root.streams[QStringLiteral("\005DocumentSummaryInformation")] = docSummary;
    root.storages[QStringLiteral("ObjectPool")] = pool;
    return root;
}

class OleProperties : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QString word(const QString& name, const QByteArray& summary, const QByteArray& docSummary = {})
    {
        const QString file = path(name);
        writeOleFile(file, wordFile(summary, docSummary));
        return file;
    }
    // Title and Author of the summary information.
    QString twoProperties(const QString& name)
    {
        return word(name, summaryStream({prop(2, VT_LPSTR, lpstr("Angebot")),
                                         prop(4, VT_LPSTR, lpstr("Erika Mustermann"))}));
    }

    QTemporaryDir dir;
    test::ScopedLocale locale{QLocale(QLocale::German, QLocale::Germany)};
    test::ScopedTimeZone zone{QStringLiteral("Europe/Berlin")};
};

// The reader and the writer follow the published layout to the byte.
TEST_F(OleProperties, StreamLayoutIsThePublishedOne)
{
    const QByteArray hand = handMadeSummaryStream();
    const TPropertySetStream stream = ReadPropertySetStream(hand);
    EXPECT_EQ(stream.SystemIdentifier, 0x00020006u);
    ASSERT_EQ(stream.Sections.size(), 1);
    const TPropertySection& s = stream.Sections.at(0);
    EXPECT_EQ(s.FmtId, kSummaryInformationFmtId);
    ASSERT_EQ(s.Properties.size(), 2);
    EXPECT_EQ(s.CodePage(), 1252);
    EXPECT_EQ(s.Properties.at(1).Id, 4u);
    EXPECT_EQ(s.Properties.at(1).Type, VT_LPSTR);
    EXPECT_EQ(DecodeStoredValue(s.Properties.at(1), s.CodePage()), QVariant(QStringLiteral("Anna")));
    EXPECT_EQ(WritePropertySetStream(stream).toHex(), hand.toHex());
}

// Every stored type by the conversion table, read through GetOlePropertyValue by name with
// any letter case; names come from the dictionary, the standard table of the set or the id.
TEST_F(OleProperties, ValuesReadAsTextsByName)
{
    const QDateTime changed(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC);
    const quint64 ticks = quint64(QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(changed)) * 10000;
    const QList<std::pair<quint32, QString>> names = {
        {2, "Kunde"},  {3, "Betrag"}, {4, "Geprüft"},  {5, "Offen"},  {6, "Nummer"},  {7, "Kurs"},
        {8, "Zeichen"}, {9, "Notiz"}, {10, "Klasse"},  {11, "Nichts"}, {12, "Termin"}, {13, "Geändert"},
        {14, "Liste"}, {15, "Fremd"}, {16, "Leer"},   {17, "Alt"},    {18, "Minus"},  {19, "Groß"},
        {20, "Anteil"}, {21, "Text"}, {22, "Gemischt"}};
    const QByteArray utf16Hallo = QByteArray("H\0a\0l\0l\0o\0", 10);
    const QByteArray docSummary = streamOf(
        {section(kDocSummaryInformationFmtId,
                 {prop(2, VT_LPSTR, lpstr("ohne Namen")), prop(15, VT_LPSTR, lpstr("Muster GmbH")),
                  prop(12, VT_VECTOR | VT_VARIANT,
                       vectorOf({variant(VT_LPSTR, lpstr("Titel")), variant(VT_I4, i4(2))})),
                  prop(13, VT_VECTOR | VT_LPSTR, vectorOf({lpstr("Teil 1"), lpstr("Teil 2")}))}),
         section(kUserDefinedPropertiesFmtId,
                 {prop(2, VT_LPWSTR, EncodeLpwstrValue(QStringLiteral("Ölwerk Süd"))),
                  prop(3, VT_R8, doubleBytes(1234.5)), prop(4, VT_BOOL, i2(-1)), prop(5, VT_BOOL, i2(0)),
                  prop(6, VT_I8, le(42, 8)), prop(7, VT_CY, le(125000, 8)), prop(8, VT_I1, padded("A")),
                  prop(9, VT_BLOB, padded(le(10, 4) + utf16Hallo)),
                  prop(10, VT_CLSID, guidBytes(kWordClassId)), prop(11, VT_NULL, {}),
                  prop(12, VT_DATE, doubleBytes(45000.5)), prop(13, VT_FILETIME, le(ticks, 8)),
                  prop(14, VT_VECTOR | VT_I4, vectorOf({i4(1)})), prop(15, 0x63, i4(0)), prop(16, VT_EMPTY, {}),
                  prop(17, VT_LPSTR, lpstr("Gr\xFC\xDF")), prop(18, VT_I2, i2(-7)),
                  prop(19, VT_UI4, le(4000000000u, 4)), prop(20, VT_R4, le(0x3E800000, 4)),
                  prop(21, VT_BSTR, lpstr("Bstr")),
                  prop(22, VT_VECTOR | VT_VARIANT,
                       vectorOf({variant(VT_I8, le(42, 8)), variant(VT_ERROR, i4(5)), variant(VT_DECIMAL, QByteArray(16, '\x07')),
                                 variant(VT_EMPTY, {}), variant(VT_UINT, i4(9)), variant(VT_LPSTR, lpstr("Ende"))}))},
                 names)});
    const QString file = word(QStringLiteral("brief.doc"),
                              summaryStream({prop(2, VT_LPSTR, lpstr("Angebot")),
                                             prop(4, VT_LPSTR, lpstr("Erika Mustermann")), prop(14, VT_I4, i4(3)),
                                             prop(40, VT_I4, i4(1))}),
                              docSummary);
    const QUuid& summary = kSummaryInformationFmtId;
    const QUuid& document = kDocSummaryInformationFmtId;
    const QUuid& user = kUserDefinedPropertiesFmtId;
    const struct {
        const QUuid& set;
        const char* name;
        const char* text;
    } cases[] = {
        {summary, "Author", "Erika Mustermann"},
        {summary, "aUTHOR", "Erika Mustermann"},
        {summary, "Number of Pages", "3"},
        {summary, "$00000028", "1"},
        {summary, "Fehlt", ""},
        {document, "$00000002", "ohne Namen"},
        {document, "company", "Muster GmbH"},
        {document, "HeadingPairs", "Titel; 2"},
        {document, "TitlesofParts", "Teil 1; Teil 2"},
        {user, "Kunde", "Ölwerk Süd"},
        {user, "betrag", "1234,5"},
        {user, "GEPRÜFT", "True"},
        {user, "Offen", "False"},
        {user, "Nummer", "VT_I8 not supported"},
        {user, "Kurs", "12,5"},
        {user, "Zeichen", "A"},
        {user, "Notiz", "Hallo"},
        {user, "Klasse", "{00020906-0000-0000-C000-000000000046}"},
        {user, "Nichts", ""},
        {user, "Termin", "15.03.2023 12:00:00"},
        {user, "Geändert", "01.06.2024 12:00:00"},
        {user, "Liste", "VT_VECTOR | VT_I4 not supported"},
        {user, "Fremd", "$00000063 not supported"},
        {user, "Leer", "VT_EMPTY not supported"},
        {user, "Alt", "Grüß"},
        {user, "Minus", "-7"},
        {user, "Groß", "4000000000"},
        {user, "Anteil", "0,25"},
        {user, "Text", "Bstr"},
        {user, "Gemischt", "; ; ; ; ; Ende"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetOlePropertyValue(file, QString::fromUtf8(c.name), c.set), QString::fromUtf8(c.text)) << c.name;
}

// "(TotalList)" puts a line break before every name=text; the list operation appends lines and
// is true only for more than one property.
TEST_F(OleProperties, TotalListAndPropertyList)
{
    const QString two = twoProperties(QStringLiteral("zwei.doc"));
    const QString one = word(QStringLiteral("eins.doc"), summaryStream({prop(4, VT_LPSTR, lpstr("Erika"))}));
    const QString withEmpty = word(QStringLiteral("leer.doc"),
                                   summaryStream({prop(2, VT_LPSTR, lpstr("")), prop(4, VT_LPSTR, lpstr("Erika"))}));
    EXPECT_EQ(GetOlePropertyValue(two, QStringLiteral("(totallist)"), kSummaryInformationFmtId),
              QStringLiteral("\r\nTitle=Angebot\r\nAuthor=Erika Mustermann"));

    const struct {
        QString file;
        bool valuesOnly;
        QStringList lines;
        bool result;
    } cases[] = {
        {two, false, {"vorher", "Title=Angebot", "Author=Erika Mustermann"}, true},
        {one, false, {"vorher", "Author=Erika"}, false},
        {withEmpty, true, {"vorher", "Erika"}, true},
        {path(QStringLiteral("fehlt.doc")), false, {"vorher"}, false},
    };
    for (const auto& c : cases) {
        QStringList list{QStringLiteral("vorher")};
        EXPECT_EQ(GetOlePropertyList(c.file, kSummaryInformationFmtId, list, c.valuesOnly), c.result) << qPrintable(c.file);
        EXPECT_EQ(list, c.lines) << qPrintable(c.file);
    }
}

// The store's list, keys and errors; a file that is no compound file, or lacks the set, has no
// property set: the store raises, the free operations give nothing.
TEST_F(OleProperties, StoreKeysAndFailures)
{
    const QString file = word(QStringLiteral("brief.doc"),
                              summaryStream({prop(4, VT_LPSTR, lpstr("Erika")), prop(40, VT_I8, le(1, 8)),
                                             prop(kPidFirstReserved, VT_UI4, i4(1031))}));
    TPropertyStore store(file, kSummaryInformationFmtId, false);
    ASSERT_EQ(store.Count(), 2);
    EXPECT_EQ(store.Properties().at(0).Id, 4u);
    EXPECT_EQ(store.Properties().at(0).Name, QStringLiteral("Author"));
    EXPECT_EQ(store.Properties().at(1).VarEnum, VT_I8);
    EXPECT_EQ(store.Properties().at(1).Name, QStringLiteral("$00000028"));
    EXPECT_EQ(store.Value(4), QVariant(QStringLiteral("Erika")));
    EXPECT_EQ(store.Value(kPidCodePage).toInt(), 1252);
    EXPECT_EQ(store.Value(99, QStringLiteral("Vorgabe")), QVariant(QStringLiteral("Vorgabe")));
    EXPECT_EQ(store.Value(QStringLiteral("Author"), 7), QVariant(7)) << "standard names are no stored names";
    EXPECT_EQ(test::errorOf([&] { store.Value(1.5); }), QStringLiteral("Invalid property id"));
    EXPECT_EQ(test::errorOf([&] { store.Value(40); }), QStringLiteral("VT_I8 not supported"));
    EXPECT_EQ(store.GetText(40), QStringLiteral("VT_I8 not supported"));
    EXPECT_FALSE(store.SetText(4, QStringLiteral("ohne Schreibrecht")));
    const TPropertyStore moved = std::move(store);
    EXPECT_EQ(test::errorOf([&] { store.Value(4); }), QStringLiteral("No storage established"));
    EXPECT_EQ(moved.GetText(4), QStringLiteral("Erika"));

    const QString missing = path(QStringLiteral("fehlt.doc"));
    const QString text = path(QStringLiteral("notiz.doc"));
    test::writeBytes(text, "Nur Text, keine Verbunddatei.");
    const struct {
        QString file;
        QUuid set;
        QString error;
    } failures[] = {
        {missing, kSummaryInformationFmtId, "File not found: " + missing},
        {text, kSummaryInformationFmtId, "Die Datei \"" + text + "\" ist keine OLE-Verbunddatei."},
        {file, kDocSummaryInformationFmtId,
         "Der Eigenschaftensatz {D5CDD502-2E9C-101B-9397-08002B2CF9AE} ist in der Datei \"" + file +
             "\" nicht vorhanden."},
    };
    for (const auto& c : failures) {
        EXPECT_EQ(test::errorOf([&] { TPropertyStore(c.file, c.set, false); }), c.error);
        EXPECT_EQ(GetOlePropertyValue(c.file, QStringLiteral("(TotalList)"), c.set), QString());
        QStringList list;
        EXPECT_FALSE(GetOlePropertyList(c.file, c.set, list, false));
        EXPECT_TRUE(list.isEmpty());
        EXPECT_FALSE(SetOleProperties({QStringLiteral("cmd"), QStringLiteral("Title=x"), c.file}, c.set, {}, false));
    }
}

TEST(OlePropertyTypes, NamesInMessages)
{
    const struct {
        quint32 type;
        const char* name;
    } cases[] = {
        {VT_EMPTY, "VT_EMPTY"},
        {VT_BSTR, "VT_BSTR  "},
        {VT_I1, "$00000010"},
        {14, "$0000000E"},
        {VT_CLSID, "VT_CLSID"},
        {VT_ILLEGAL, "VT_ILLEGAL"},
        {VT_VECTOR | VT_LPSTR, "VT_VECTOR | VT_LPSTR"},
        {VT_BYREF | VT_I4, "VT_BYREF | VT_I4"},
        {VT_ARRAY | VT_VARIANT, "VT_ARRAY | VT_VARIANT"},
        {0x99, "$00000099"},
        {VT_VECTOR | VT_I1, "VT_VECTOR | $00000010"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PropVarTypeName(c.type), QString::fromLatin1(c.name)) << c.type;
}

// The file from the list or from the caller; ids by number or standard name; one failed write
// makes the result false while the other lines are still written.
TEST_F(OleProperties, SetPropertiesByIdAndStandardName)
{
    const QString caller = twoProperties(QStringLiteral("aktuell.doc"));
    const QString target = twoProperties(QStringLiteral("ziel.doc"));
    const QByteArray targetBefore = test::readBytes(target);

    EXPECT_TRUE(SetOleProperties({"olesetsummaryinformation", "Title=Neu", caller}, kSummaryInformationFmtId, target, false));
    EXPECT_EQ(GetOlePropertyValue(caller, QStringLiteral("Title"), kSummaryInformationFmtId), QStringLiteral("Neu"));
    EXPECT_EQ(test::readBytes(target), targetBefore) << "the last line named the file";

    EXPECT_TRUE(SetOleProperties({"cmd", "Title=Vom Aufrufer", "Unbekannt=wird übergangen", "Number of Pages=7", "15=1200"},
                                 kSummaryInformationFmtId, target, false));
    TPropertyStore written(target, kSummaryInformationFmtId, false);
    EXPECT_EQ(written.GetText(2), QStringLiteral("Vom Aufrufer"));
    ASSERT_EQ(written.Count(), 4);
    EXPECT_EQ(written.Properties().at(2).Id, 14u);
    EXPECT_EQ(written.Properties().at(2).VarEnum, VT_LPWSTR);
    EXPECT_EQ(written.GetText(QStringLiteral("Number of Pages")), QString()) << "no stored name";
    EXPECT_EQ(written.GetText(14), QStringLiteral("7"));
    EXPECT_EQ(written.Properties().at(3).Name, QStringLiteral("Number of Words"));
    EXPECT_EQ(written.GetText(15), QStringLiteral("1200"));

    EXPECT_FALSE(SetOleProperties({"cmd", "1=Codeseite", "Subject=Betreff", "Keywords=" + QString(300, u'x')},
                                  kSummaryInformationFmtId, target, false));
    EXPECT_EQ(GetOlePropertyValue(target, QStringLiteral("Subject"), kSummaryInformationFmtId), QStringLiteral("Betreff"));
    EXPECT_EQ(GetOlePropertyValue(target, QStringLiteral("Keywords"), kSummaryInformationFmtId), QString(254, u'x'));

    EXPECT_FALSE(SetOleProperties({"cmd", "Title=x", path(QStringLiteral("fehlt.doc"))}, kSummaryInformationFmtId, {}, false));
    EXPECT_FALSE(SetOleProperties({}, kSummaryInformationFmtId, caller, false));
}

// User-defined properties by name: a known name (any case) keeps its id, a new one takes the
// lowest free id from 2 on. The new compound file keeps every other stream and storage with
// their class ids, and libgsf's own property reader reads what was written.
TEST_F(OleProperties, SetUserDefinedPropertiesKeepsTheRestOfTheFile)
{
    const QByteArray docSummary =
        streamOf({section(kDocSummaryInformationFmtId, {prop(15, VT_LPSTR, lpstr("Muster GmbH"))}),
                  section(kUserDefinedPropertiesFmtId,
                          {prop(2, VT_LPWSTR, EncodeLpwstrValue(QStringLiteral("alt"))), prop(3, VT_I4, i4(5)),
                           prop(5, VT_I4, i4(6))},
                          {{2, "Kunde"}, {3, "Menge"}, {5, "Rest"}})});
    const QString file = word(QStringLiteral("brief.doc"), summaryStream({prop(4, VT_LPSTR, lpstr("Erika"))}), docSummary);
    const OleStorage before = readOleFile(file);

    EXPECT_TRUE(SetOleProperties({"oleuserdefinedproperties", "kunde=Ölwerk", "Projekt=Neubau"},
                                 kUserDefinedPropertiesFmtId, file, true));
    TPropertyStore user(file, kUserDefinedPropertiesFmtId, false);
    ASSERT_EQ(user.Count(), 4);
    EXPECT_EQ(user.Properties().at(0).Name, QStringLiteral("Kunde"));
    EXPECT_EQ(user.GetText(2), QStringLiteral("Ölwerk"));
    EXPECT_EQ(user.Properties().at(3).Id, 4u);
    EXPECT_EQ(user.Properties().at(3).Name, QStringLiteral("Projekt"));
    EXPECT_EQ(user.GetText(QStringLiteral("PROJEKT")), QStringLiteral("Neubau"));
    EXPECT_EQ(GetOlePropertyValue(file, QStringLiteral("Company"), kDocSummaryInformationFmtId), QStringLiteral("Muster GmbH"));

    OleStorage after = readOleFile(file);
    const QString docStream = QStringLiteral("\005DocumentSummaryInformation");
    EXPECT_EQ(gsfMetaText(after.streams[docStream], "Projekt"), QStringLiteral("Neubau"));
    EXPECT_EQ(gsfMetaText(after.streams[docStream], "Kunde"), QStringLiteral("Ölwerk"));
    after.streams[docStream] = before.streams.at(docStream);
    EXPECT_TRUE(after == before) << "every other stream, storage and class id as it was";

    EXPECT_TRUE(SetOleProperties({"olesetsummaryinformation", "Title=Neuer Titel"}, kSummaryInformationFmtId, file, false));
    EXPECT_EQ(gsfMetaText(readOleFile(file).streams[QStringLiteral("\005SummaryInformation")], GSF_META_NAME_TITLE),
              QStringLiteral("Neuer Titel"));
}

QByteArray utf16(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text)
        bytes += le(c.unicode(), 2);
    return bytes;
}

// A section of code page 1200 keeps its dictionary names and 8-bit texts as UTF-16, every
// dictionary entry padded to four bytes. Laid out by hand: the section at 48, its table up to
// 80, the dictionary at 80, the code page at 108, the text at 116.
TEST_F(OleProperties, Utf16SectionsToTheByte)
{
    const QByteArray hand = le(0xFFFE, 2) + le(0, 2) + le(0x00020006, 4) + QByteArray(16, '\0') + le(1, 4) +
                            guidBytes(kUserDefinedPropertiesFmtId) + le(48, 4)  // header
                            + le(88, 4) + le(3, 4) + le(0, 4) + le(32, 4) + le(1, 4) + le(60, 4) + le(2, 4) + le(68, 4) +
                            le(1, 4) + le(2, 4) + le(7, 4) + utf16(QStringLiteral("Prüfer")) + QByteArray(4, '\0')  // dictionary
                            + le(VT_I2, 4) + le(1200, 4)  // code page
                            + le(VT_LPSTR, 4) + le(12, 4) + utf16(QStringLiteral("Größe")) + QByteArray(2, '\0');  // text
    const TPropertySetStream stream = ReadPropertySetStream(hand);
    ASSERT_EQ(stream.Sections.size(), 1);
    const TPropertySection& s = stream.Sections.at(0);
    EXPECT_EQ(s.CodePage(), 1200);
    EXPECT_EQ(s.Names, (QList<std::pair<quint32, QString>>{{2, "Prüfer"}}));
    ASSERT_EQ(s.Properties.size(), 2);
    EXPECT_EQ(DecodeStoredValue(s.Properties.at(1), s.CodePage()), QVariant(QStringLiteral("Größe")));
    EXPECT_EQ(WritePropertySetStream(stream).toHex(), hand.toHex());

    // Names written into the section, read back by libgsf's own reader.
    const QByteArray docSummary = streamOf({section(kDocSummaryInformationFmtId, {}), stream.Sections.at(0)});
    const QString file = word(QStringLiteral("unicode.doc"), summaryStream({}), docSummary);
    EXPECT_TRUE(SetOleProperties({"cmd", "prüfer=Ölwerk", "Straße=Hauptstraße 1"}, kUserDefinedPropertiesFmtId, file, true));
    const QByteArray written = readOleFile(file).streams[QStringLiteral("\005DocumentSummaryInformation")];
    EXPECT_EQ(gsfMetaText(written, "Prüfer"), QStringLiteral("Ölwerk"));
    EXPECT_EQ(gsfMetaText(written, "Straße"), QStringLiteral("Hauptstraße 1"));
    const TPropertyStore user(file, kUserDefinedPropertiesFmtId, false);
    EXPECT_EQ(user.GetText(QStringLiteral("PRÜFER")), QStringLiteral("Ölwerk"));
    EXPECT_EQ(user.Value(QStringLiteral("STRASSE"), 0), QVariant(0)) << "a name is compared by its characters";
}

// A new name enters the dictionary in the section's code page: any name in UTF-16 and
// Windows-1252, only ASCII in the code pages the writer does not encode.
TEST_F(OleProperties, NewNamesOnlyInTheSectionsCodePage)
{
    const struct {
        quint16 codePage;
        const char* name;
        bool written;
    } cases[] = {
        {1200, "Straße", true}, {1252, "Straße", true},    {932, "Straße", false},
        {932, "Strasse", true}, {65001, "Straße", false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(name.toStdString() + " in " + std::to_string(c.codePage));
        TPropertySection user = section(kUserDefinedPropertiesFmtId, {});
        user.Properties[0].Value = i2(qint16(c.codePage));
        const QString file = word(QStringLiteral("seite.doc"), summaryStream({}),
                                  streamOf({section(kDocSummaryInformationFmtId, {}), user}));
        EXPECT_EQ(SetOleProperties({"cmd", name + "=Wert"}, kUserDefinedPropertiesFmtId, file, true), c.written);
        EXPECT_EQ(GetOlePropertyValue(file, name, kUserDefinedPropertiesFmtId), c.written ? QStringLiteral("Wert") : QString());
    }
}

// A damaged or cut property-set stream gives empty and false results and is never written
// back; neither is a file that cannot be written.
TEST_F(OleProperties, DamagedStreamsAndFailedWritesLeaveTheFile)
{
    const QByteArray good = handMadeSummaryStream();
    const auto patch = [](QByteArray bytes, qsizetype at, quint32 value) {
        bytes.replace(at, 4, le(value, 4));
        return bytes;
    };
    const auto patched = [&](qsizetype at, quint32 value) { return patch(good, at, value); };
    // The dictionary's count at 80: the section at 48, its table of three entries up to 80.
    const QByteArray named = streamOf({section(kSummaryInformationFmtId, {prop(4, VT_LPSTR, lpstr("Erika"))}, {{4, "Autor"}})});
    // The second section's offset at 64, the first section at 68.
    const QByteArray twoSets = streamOf({section(kSummaryInformationFmtId, {prop(4, VT_LPSTR, lpstr("Erika"))}),
                                         section(kDocSummaryInformationFmtId, {})});
    const auto withValue = [](quint32 type, const QByteArray& value) {
        return summaryStream({prop(4, VT_LPSTR, lpstr("Erika")), prop(12, type, value)});
    };
    const struct {
        const char* label;
        QByteArray stream;
    } cases[] = {
        {"byte-order mark", QByteArray(good).replace(0, 2, QByteArray(2, '\0'))},
        {"cut in the author's value", good.left(90)},
        {"section beyond the stream", patched(44, 500)},
        {"section count beyond the stream", patched(24, 0x10000000)},
        {"value beyond the section", patched(68, 200)},
        {"value inside the id table", patched(68, 8)},
        {"text longer than its value", patched(84, 100)},
        {"id twice", patched(56, 4)},
        {"two ids at one offset", patched(68, 24)},
        {"two sections at one offset", patch(twoSets, 64, 68)},
        {"larger than a property-set stream is", good + QByteArray(kMaxPropertySetStreamSize, '\0')},
        {"dictionary count beyond the section", patch(named, 80, 0x10000000)},
        {"vector count beyond the value", withValue(VT_VECTOR | VT_LPSTR, vectorOf({lpstr("a")}).replace(0, 4, le(1000, 4)))},
        {"vector inside a list of variants",
         withValue(VT_VECTOR | VT_VARIANT, vectorOf({variant(VT_VECTOR | VT_VARIANT, vectorOf({variant(VT_I4, i4(1))}))}))},
        {"element of unknown size in a list of variants", withValue(VT_VECTOR | VT_VARIANT, vectorOf({variant(0x63, i4(0))}))},
    };
    for (const auto& c : cases) {
        const QString file = word(QString::fromLatin1(c.label) + QStringLiteral(".doc"), c.stream);
        const QByteArray before = test::readBytes(file);
        EXPECT_EQ(test::errorOf([&] { TPropertyStore(file, kSummaryInformationFmtId, false); }),
                  "Der Eigenschaftensatz {F29F85E0-4FF9-1068-AB91-08002B27B3D9} in der Datei \"" + file +
                      "\" ist beschädigt.")
            << c.label;
        EXPECT_EQ(GetOlePropertyValue(file, QStringLiteral("(TotalList)"), kSummaryInformationFmtId), QString()) << c.label;
        QStringList list;
        EXPECT_FALSE(GetOlePropertyList(file, kSummaryInformationFmtId, list, false)) << c.label;
        EXPECT_FALSE(SetOleProperties({"cmd", "Title=x", file}, kSummaryInformationFmtId, {}, false)) << c.label;
        EXPECT_EQ(test::readBytes(file), before) << c.label;
    }

    // A folder in which no new file can be made: the new compound file cannot be written beside
    // the old one.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("gesperrt")));
    const QString locked = word(QStringLiteral("gesperrt/brief.doc"), good);
    const QByteArray before = test::readBytes(locked);
    const QFile::Permissions open = QFile::permissions(path(QStringLiteral("gesperrt")));
    QFile::setPermissions(path(QStringLiteral("gesperrt")), QFile::ReadOwner | QFile::ExeOwner);
    test::runWithFilePermissions([&] {
        EXPECT_FALSE(SetOleProperties({"cmd", "Title=x", locked}, kSummaryInformationFmtId, {}, false));
    });
    QFile::setPermissions(path(QStringLiteral("gesperrt")), open);
    EXPECT_EQ(test::readBytes(locked), before);
    EXPECT_EQ(QDir(path(QStringLiteral("gesperrt"))).entryList(QDir::Files), QStringList{"brief.doc"});
}

// Installed at start-up, the hooks give text extraction the page count of a ".doc" file and the
// file attributes and the full-text index the summary information.
TEST_F(OleProperties, InstalledHooksCountPagesOfADoc)
{
    test::RestoreInstallPoints restore{"DocFileHooks"};
    InstallOlePropertyHooks();
    const QString doc = word(QStringLiteral("bericht.doc"),
                             summaryStream({prop(4, VT_LPSTR, lpstr("Erika")), prop(14, VT_I4, i4(4)),
                                            prop(15, VT_I4, i4(321))}));
    const QString withoutCount = word(QStringLiteral("ohne.doc"), summaryStream({prop(4, VT_LPSTR, lpstr("Erika"))}));
    EXPECT_EQ(GetDocumentPageCount(doc), 4);
    EXPECT_EQ(GetDocumentPageCount(withoutCount), -1);
    EXPECT_EQ(DocFileHooks().GetOlePropertyValue(doc, QStringLiteral("Number of Words"), kSummaryInformationFmtId),
              QStringLiteral("321"));
    QStringList words;
    EXPECT_TRUE(DocFileHooks().GetOlePropertyList(doc, kSummaryInformationFmtId, words, true));
    EXPECT_EQ(words, (QStringList{"Erika", "4", "321"}));

    EXPECT_TRUE(SetOleProperties({"cmd", "Number of Pages=7", withoutCount}, kSummaryInformationFmtId, {}, false));
    EXPECT_EQ(GetDocumentPageCount(withoutCount), 7);
}

}  // namespace
}  // namespace zv
