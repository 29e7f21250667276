// Units: archive_db_bookkeeping (the bookkeeping fields and the synchronisation with a bookkeeping
// export)
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QUrl>

#include "archive/archive_db.h"
#include "archive/systask_thread.h"
#include "database/dataaccess/data_types.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "database/query_document.h"
#include "foundation/addresses.h"
#include "foundation/ixa_types.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

const QString kFieldsQuestion =
    QStringLiteral("Das Datenbankfeld \"receiptdate/amout/costcentre1/bcsyncdate/postingtxt\" wurde nicht gefunden. "
                   "Es wird jetzt neu erstellt.\r\nDas Archiv wird anschließend neu geöffnet.");

// A task worker that is busy or idle as the test says.
class BusyWorker : public TSysTaskThread {
public:
    explicit BusyWorker(const bool& busy) : m_busy(busy) {}
    void Wake() override {}
    void Terminate() override {}
    bool WaitFor(int) override { return true; }
    bool ExecutingTask() const override { return m_busy; }

private:
    const bool& m_busy;
};

// A new, open archive on the engine, with a task worker whose business the test sets.
class BookkeepingFields : public ::testing::TestWithParam<Engine> {
public:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        m_previousFactory =
            InstallSysTaskThreadFactory([this](TArchiveDB&) { return std::make_unique<BusyWorker>(workerBusy); });
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
    }
    void TearDown() override
    {
        archive->Close();
        InstallSysTaskThreadFactory(m_previousFactory);
    }
    TFDConnection& connection() { return archive->Connection(); }
    // The type of the column of "document"; ftUnknown when it has none.
    TFieldType columnType(const QString& column)
    {
        TFDQuery q(&connection());
        q.Open(QStringLiteral("SELECT * FROM document WHERE 1=0"));
        const TField* field = q.FindField(column);
        return field ? field->DataType() : ftUnknown;
    }
    int columnSize(const QString& column)
    {
        const auto defs = connection().GetFieldDefs(QStringLiteral("document"));
        for (const TFDFieldDef& def : defs)
            if (def.Name.compare(column, Qt::CaseInsensitive) == 0)
                return def.Size;
        return -1;
    }
    // "caption|editstyle|secvisible|seceditable|showinsearchmenu" of the field's definition as
    // the field table gives it when read again; empty without one.
    QString definition(const QString& fieldName)
    {
        TFieldAttrs reread(archive.get());
        const TFieldAttr* attr = reread.GetDBFieldByName(fieldName);
        if (!attr)
            return {};
        TFDQuery q(&connection());
        q.SetSQL(QStringLiteral("SELECT secvisible, seceditable, showinsearchmenu FROM docfld WHERE fieldname=:parName"));
        q.ParamByName(QStringLiteral("parName")).SetValue(fieldName);
        q.Open();
        return QStringList{reread.GetDBFieldCaption(fieldName), QString::number(int(attr->EditStyle)),
                           q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString()}
            .join(u'|');
    }
    void reopen()
    {
        archive->Close();
        archive->Open();
    }

    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    bool workerBusy = false;

private:
    TSysTaskThreadFactory m_previousFactory;
};

// A new archive lacks fields of the five: without leave to create nothing is asked; Cancel makes nothing;
// OK makes the missing ones with their definitions, and the reopened archive has all five.
TEST_P(BookkeepingFields, AskedAndMadeWithTheirDefinitions)
{
    EXPECT_FALSE(archive->BookkeepingFieldsExists(false));
    EXPECT_TRUE(place.ui.dialogs().empty());

    place.ui.answer(mrCancel);
    EXPECT_FALSE(archive->BookkeepingFieldsExists(true));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs().at(0).text, kFieldsQuestion);
    EXPECT_EQ(place.ui.dialogs().at(0).type, TMsgDlgType::mtInformation);
    EXPECT_EQ(columnType(QStringLiteral("postingtxt")), ftUnknown);

    place.ui.answer(mrOk);
    EXPECT_TRUE(archive->BookkeepingFieldsExists(true));

    EXPECT_TRUE(IsMemoType(columnType(QStringLiteral("postingtxt"))));
    EXPECT_TRUE(IsDateTimeType(columnType(QStringLiteral("receiptdate"))));
    EXPECT_TRUE(IsFloatType(columnType(QStringLiteral("amount"))));
    EXPECT_TRUE(IsStringType(columnType(QStringLiteral("costcentre1"))));
    EXPECT_EQ(columnSize(QStringLiteral("costcentre1")), 20);
    EXPECT_TRUE(IsDateTimeType(columnType(QStringLiteral("bcsyncdate"))));

    const struct {
        const char* field;
        QString definition;
    } cases[] = {
        {"postingtxt", QStringLiteral("Buchungstext|%1||(Nobody)|F").arg(int(dbesMemo))},
        {"receiptdate", QStringLiteral("Belegdatum|%1|||F").arg(int(dbesDate))},
        {"amount", QStringLiteral("Betrag|%1|||F").arg(int(dbesEdit))},
        {"costcentre1", QStringLiteral("Kostenstelle 1|%1|||F").arg(int(dbesComboList))},
        {"bcsyncdate", QStringLiteral("Buchungs-Synchr.|%1||(Nobody)|F").arg(int(dbesDateTime))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(definition(QString::fromLatin1(c.field)), c.definition) << c.field;

    reopen();
    EXPECT_TRUE(archive->BookkeepingFieldsExists(false));
    EXPECT_TRUE(archive->BookkeepingFieldsExists(true));
    EXPECT_EQ(place.ui.dialogs().size(), 2u);
}

// Fields the archive has already are left as they are; only the missing ones are made.
TEST_P(BookkeepingFields, OnlyTheMissingOnesAreMade)
{
    ASSERT_TRUE(archive->AddDocumentField(QStringLiteral("amount"), QStringLiteral("Summe"), ftWideString, 30, dbesEdit,
                                          QString(), QString(), true));
    reopen();
    place.ui.answer(mrOk);
    EXPECT_TRUE(archive->BookkeepingFieldsExists(true));
    EXPECT_TRUE(IsStringType(columnType(QStringLiteral("amount"))));
    EXPECT_TRUE(definition(QStringLiteral("amount")).startsWith(QStringLiteral("Summe|")));
    EXPECT_TRUE(IsDateTimeType(columnType(QStringLiteral("bcsyncdate"))));
    reopen();
    EXPECT_TRUE(archive->BookkeepingFieldsExists(false));
}

// While the task worker is busy the archive cannot close: OK raises and nothing is made.
TEST_P(BookkeepingFields, BusyArchiveMakesNothing)
{
    workerBusy = true;
    place.ui.answer(mrOk);
    try {
        archive->BookkeepingFieldsExists(true);
        ADD_FAILURE() << "no exception";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund."));
    }
    workerBusy = false;
    EXPECT_EQ(columnType(QStringLiteral("postingtxt")), ftUnknown);
    EXPECT_EQ(columnType(QStringLiteral("amount")), ftUnknown);
}

INSTANTIATE_TEST_SUITE_P(Engines, BookkeepingFields, ::testing::Values(Engine::SQLite, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- the synchronisation

// An open archive with the bookkeeping fields whose project pick list holds two posting years;
// an export folder apart from the common files folder; German number and date formats; the
// desktop's opener recorded.
class BookkeepingSyncBase : public ::testing::Test {
public:
    explicit BookkeepingSyncBase(Engine engine) : place(engine) {}

    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_previousOpener = InstallDesktopUrlOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        place.ui.answer(mrOk);
        ASSERT_TRUE(archive->BookkeepingFieldsExists(true));
        reopen();
        exportDir = place.dir.filePath(QStringLiteral("Export"));
        ASSERT_TRUE(QDir().mkpath(exportDir));
        exportFile = exportDir + QStringLiteral("/buchungen.txt");
        write(exportFile, "Belegfeld 1\tBuchungstext\r\n");
        me = GetWinUserName();
    }
    void TearDown() override
    {
        archive->Close();
        InstallDesktopUrlOpener(m_previousOpener);
        QLocale::setDefault(m_previousLocale);
    }
    void reopen()
    {
        archive->Close();
        archive->Open();
        TFieldAttr* project = archive->FieldAttrs()->ProjectField();
        ASSERT_NE(project, nullptr);
        project->PickItems.Clear();
        project->PickItems.Add(QStringLiteral("2023"));
        project->PickItems.Add(QStringLiteral("2024"));
    }
    static void write(const QString& fileName, const QByteArray& bytes)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The export in Windows-1252: the header line and the posting lines.
    void writeExport(const QString& header, const QStringList& lines)
    {
        write(exportFile, (QStringList{header} + lines).join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }
    void writeIni(const QByteArray& text) { write(exportDir + QStringLiteral("/DATEV.ini"), text); }
    void synchronize(const QString& iniName = QStringLiteral("DATEV.ini"),
                     TArchiveDB::TBookkeepingSoftware software = TArchiveDB::bksDatev)
    {
        place.ui.answerSelect(SelectStringAnswer{true, QStringLiteral("2024"), -1, {}});
        archive->SynchronizeWithBookkeeping(software, exportFile, iniName, QStringLiteral("DATEV"),
                                            QStringLiteral("docno"));
    }
    QString raised(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const EZeError& e) {
            return e.message();
        }
        return {};
    }
    void addReceipt(int docID, const QString& docno, const QString& project = QStringLiteral("2024"),
                    const QString& user = {})
    {
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO document (docid, docno, project, username, applname, doctype) "
                           "VALUES (:a, :b, :c, :d, 'Datei', 'D')"),
            {docID, docno, project, user.isEmpty() ? me : user});
    }
    void setCell(int docID, const char* column, const QVariant& value)
    {
        archive->Connection().ExecSQL(
            QStringLiteral("UPDATE document SET %1=:v WHERE docid=:d").arg(QLatin1String(column)), {value, docID});
    }
    // What `read` takes from the receipt's column.
    template <typename Read>
    auto column(int docID, const char* column, Read read)
    {
        TFDQuery q(&archive->Connection());
        q.SetSQL(QStringLiteral("SELECT %1 FROM document WHERE docid=:d").arg(QLatin1String(column)));
        q.ParamByName(QStringLiteral("d")).SetAsInteger(docID);
        q.Open();
        return read(q.Fields(0));
    }
    // The column of the receipt as the data layer shows it.
    QString cell(int docID, const char* name)
    {
        return column(docID, name, [](const TField& f) { return f.AsString(); });
    }
    bool isNull(int docID, const char* name)
    {
        return column(docID, name, [](const TField& f) { return f.IsNull(); });
    }
    // The amount; -1 for none.
    double amount(int docID)
    {
        return column(docID, "amount", [](const TField& f) { return f.IsNull() ? -1.0 : f.AsFloat(); });
    }
    QStringList dialogTexts() const
    {
        QStringList texts;
        for (const TaskDialogRequest& dialog : place.ui.dialogs())
            texts.append(dialog.text);
        return texts;
    }
    // The protocol entries of the receipt with this text.
    int protocolEntries(int docID, const QString& text)
    {
        archive->SelectProtocol(docID);
        int count = 0;
        TFDQuery& history = archive->QueryHistory();
        for (history.First(); !history.Eof(); history.Next())
            if (history.FieldByName(QStringLiteral("protocol")).AsString() == text)
                ++count;
        return count;
    }
    static QString summary(int synchronised, int notFound)
    {
        QString text = QStringLiteral("Fertig.\r\n%1 Buchungen synchronisiert,\r\nBelege zu %2 Buchungen nicht gefunden.")
                           .arg(synchronised)
                           .arg(notFound);
        if (notFound > 0)
            text += QStringLiteral("\r\rHinweis: Es wird nur das gewählte Buchungsjahr synchronisert. Archivierte "
                                   "Dokumente werden nicht berücksichtigt.");
        return text;
    }

    // Voucher numbers from the first of the named columns.
    static constexpr const char* kMappedIni = "[Options]\r\nFieldNames=\"Belegfeld 1\",Buchungstext\r\n[Mapping]\r\n"
                                              "Belegfeld 1=docno\r\n";
    // A posting export as the bookkeeping program writes it, and its mapping.
    static constexpr const char* kHeader =
        "Belegfeld 1\tBelegdatum\tBuchungstext\tSollkonto\tHabenkonto\tBuchungsbetrag\tSteuerschlüssel";
    static constexpr const char* kPostingIni = "[Options]\r\nFieldNamesIn1Row=1\r\nConfirmDatasetEdit=0\r\n"
                                               "DebitCreditField=costcentre1\r\n[Mapping]\r\nBelegfeld 1=docno\r\n"
                                               "Belegdatum=receiptdate\r\nBuchungsbetrag=amount\r\n"
                                               "Buchungstext=name\r\n";

    test::ArchivePlace place;
    std::unique_ptr<TArchiveDB> archive = place.archive();
    QString exportDir;
    QString exportFile;
    QString me;
    QList<QUrl> opened;

private:
    DesktopUrlOpener m_previousOpener;
    QLocale m_previousLocale;
};

class BookkeepingSync : public BookkeepingSyncBase {
public:
    BookkeepingSync() : BookkeepingSyncBase(Engine::SQLite) {}
};

// The archived view and a mapping INI found nowhere are refused before the year is asked.
TEST_F(BookkeepingSync, RefusedBeforeTheYearIsAsked)
{
    EXPECT_EQ(raised([this] { archive->SynchronizeWithBookkeeping(TArchiveDB::bksDatev, exportFile,
                                                                  QStringLiteral("DATEV.ini"), QStringLiteral("DATEV"),
                                                                  QStringLiteral("docno")); }),
              QStringLiteral("Die Datei \"DATEV.ini\" wurde nicht gefunden."));
    writeIni("[Options]\r\n");
    archive->ChangeDocTableSource(dtsDocArchive, false);
    EXPECT_EQ(raised([this] { archive->SynchronizeWithBookkeeping(TArchiveDB::bksDatev, exportFile,
                                                                  QStringLiteral("DATEV.ini"), QStringLiteral("DATEV"),
                                                                  QStringLiteral("docno")); }),
              QStringLiteral("Synchronisierung ist nicht möglich, weil die Ansicht \"Archivierte Dokumente\" "
                             "geöffnet ist."));
    EXPECT_TRUE(place.ui.selectRequests().empty());
}

// The mapping INI is found as a path, beside the export or in the common files folder; each time
// the year is then picked from the project pick list, one item and no free text. A cancelled
// choice and a run leave the document query as it was.
TEST_F(BookkeepingSync, FindsTheMappingIniAndAsksTheYear)
{
    place.ui.allowUnscripted();
    const QString common = place.config.CommonFilesPath + QStringLiteral("LxBuchhalter.ini");
    write(common, kMappedIni);
    const QString elsewhere = place.dir.filePath(QStringLiteral("eigene.ini"));
    write(elsewhere, kMappedIni);
    const QString sqlBefore = archive->QueryDoc().SQL();
    const bool activeBefore = archive->QueryDoc().Active();

    for (const QString& iniName : {QStringLiteral("LxBuchhalter.ini"), elsewhere}) {
        SCOPED_TRACE(iniName.toStdString());
        place.ui.answerSelect(SelectStringAnswer{false, {}, -1, {}});
        EXPECT_EQ(raised([&] { archive->SynchronizeWithBookkeeping(TArchiveDB::bksDatev, exportFile, iniName,
                                                                   QStringLiteral("DATEV"), QStringLiteral("docno")); }),
                  QString());
    }
    // Beside the export before the common files folder, whose file would lack the voucher number.
    write(place.config.CommonFilesPath + QStringLiteral("DATEV.ini"), "[Options]\r\n[Mapping]\r\nBuchungstext=name\r\n");
    writeIni(kMappedIni);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());

    ASSERT_EQ(place.ui.selectRequests().size(), 3u);
    for (const SelectStringRequest& request : place.ui.selectRequests()) {
        EXPECT_EQ(request.strings, (QStringList{"2023", "2024"}));
        EXPECT_EQ(request.title, QStringLiteral("Buchungsjahr wählen"));
        EXPECT_FALSE(request.allowFreeEdit);
        EXPECT_FALSE(request.multiSelect);
    }
    EXPECT_EQ(archive->QueryDoc().SQL(), sqlBefore);
    EXPECT_EQ(archive->QueryDoc().Active(), activeBefore);
}

// The export's first line is checked against CheckFieldsRow ("#9" a tab), the column names come
// from it or from FieldNames, and the voucher number's field must be mapped, by [Mapping] or by a
// column named after it with FieldNameFormatZE. Each refusal leaves the document query as it was.
TEST_F(BookkeepingSync, HeaderAndIdMappingAreChecked)
{
    place.ui.allowUnscripted();
    const QString notValid = QStringLiteral("\"%1\" ist keine gültige DATEV-Datei.\r\nExportieren Sie die Datei bitte "
                                            "mit dem Zevara-Profil.")
                                 .arg(exportFile);
    const QString noId = QStringLiteral("Das Datenbankfeld \"docno\" wurde nicht gefunden.");
    const struct {
        const char* header;
        const char* ini;
        QString error;
        const char* line = "1\tMiete";
    } cases[] = {
        {"Belegfeld 1\tBuchungstext", "FieldNamesIn1Row=1\r\nCheckFieldsRow=Belegfeld 1#9Buchungstext#9Betrag\r\n"
                                      "[Mapping]\r\nBelegfeld 1=docno", notValid},
        {"Belegfeld 1;Buchungstext", "FieldNamesIn1Row=1\r\nCheckFieldsRow=Belegfeld 1#9Buchungstext\r\n"
                                     "[Mapping]\r\nBelegfeld 1=docno", notValid},
        {"Belegfeld 1\tBuchungstext", "FieldNamesIn1Row=1\r\nCheckFieldsRow=Belegfeld 1#9Buchungstext\r\n"
                                      "[Mapping]\r\nBuchungstext=name", noId},
        {"Belegfeld 1\tBuchungstext", "FieldNamesIn1Row=1\r\nCheckFieldsRow=Belegfeld 1#9Buchungstext\r\n"
                                      "[Mapping]\r\nBelegfeld 1=docno", QString()},
        {"Belegfeld 1;Buchungstext", "FieldNamesIn1Row=1\r\nSeparator=;\r\n[Mapping]\r\nBelegfeld 1+Buchungstext=docno",
         QString(), "1;Miete"},
        {"docno\tname", "FieldNamesIn1Row=1\r\nFieldNameFormatZE=1\r\n[Mapping]\r\nname=docno", QString()},
        {"Belegfeld 1\tname", "FieldNamesIn1Row=1\r\nFieldNameFormatZE=1\r\n[Mapping]\r\nBelegfeld 1=docno", noId},
        {"1\tMiete", "FieldNames=\"Belegfeld 1\",Buchungstext\r\n[Mapping]\r\nBelegfeld 1=docno", QString()},
    };
    const QString sqlBefore = archive->QueryDoc().SQL();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        write(exportFile, QByteArray(c.header) + "\r\n" + c.line + "\r\n");
        writeIni(QByteArray("[Options]\r\n") + c.ini + "\r\n");
        EXPECT_EQ(raised([this] { synchronize(); }), c.error);
        EXPECT_EQ(archive->QueryDoc().SQL(), sqlBefore);
        EXPECT_TRUE(archive->QueryDoc().Active());
    }
}

// A DATEV export: the old posting texts are emptied after the question, each line fills the mapped
// fields of its receipt in the chosen year (numbers and dates read the German way, a filled name
// kept, the multiple posting marked), writes the posting text and the personal account, and
// protocols the post; the summary counts, and the lines not found go to the user's log, which
// the desktop opens.
TEST_F(BookkeepingSync, TakesThePostingsIntoTheReceipts)
{
    addReceipt(1, QStringLiteral("R-1"));
    setCell(1, "postingtxt", QStringLiteral("vorher"));
    addReceipt(2, QStringLiteral("R-2"));
    setCell(2, "name", QStringLiteral("Alt"));
    addReceipt(3, QStringLiteral("R-1"), QStringLiteral("2023"));
    setCell(3, "postingtxt", QStringLiteral("anderes Jahr"));
    writeIni(kPostingIni);
    writeExport(QString::fromUtf8(kHeader), {QStringLiteral("R-1\t05032024\tBürobedarf\t4930\t1200\t119,00\t0"),
                                             QStringLiteral("R-2\t06032024\tMiete\t1200\t70001\t1.250,00\t9"),
                                             QStringLiteral("R-1\t07032024\tPorto\t4910\t1200\t5,00\t"),
                                             QStringLiteral("R-9\t08032024\tFehlt\t4910\t1200\t1,00\t")});
    const QString sqlBefore = archive->QueryDoc().SQL();
    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());

    ASSERT_EQ(place.ui.dialogs().size(), 3u);
    const TaskDialogRequest& question = place.ui.dialogs().at(1);
    EXPECT_EQ(question.text, QStringLiteral("Die Buchungsinformationen werden gelöscht und anschließend neu aus DATEV "
                                            "eingelesen.\r\nMöchten Sie fortfahren?"));
    EXPECT_EQ(question.type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(question.helpContext, 24101);
    EXPECT_EQ(place.ui.dialogs().at(2).text, summary(3, 1));

    // The post trims text fields: the second posting line follows the first on the next line.
    EXPECT_EQ(cell(1, "postingtxt"), QStringLiteral("05.03.2024 Bürobedarf:\r\n    4930 an 1200  119,00 EUR\r\n"
                                                    "07.03.2024 Porto:\r\n    4910 an 1200  5,00 EUR"));
    EXPECT_EQ(cell(1, "name"), QStringLiteral("* Bürobedarf"));
    EXPECT_DOUBLE_EQ(amount(1), 5.0);
    EXPECT_EQ(cell(1, "receiptdate").left(10), QStringLiteral("07.03.2024"));
    EXPECT_TRUE(isNull(1, "costcentre1"));
    EXPECT_EQ(cell(2, "postingtxt"), QStringLiteral("06.03.2024 Miete:\r\n    1200 an 70001  1.250,00 EUR USt 9"));
    EXPECT_EQ(cell(2, "name"), QStringLiteral("Alt"));
    EXPECT_DOUBLE_EQ(amount(2), 1250.0);
    EXPECT_EQ(cell(2, "costcentre1"), QStringLiteral("70001"));
    EXPECT_FALSE(isNull(1, "bcsyncdate"));
    EXPECT_FALSE(isNull(2, "bcsyncdate"));
    EXPECT_EQ(cell(3, "postingtxt"), QStringLiteral("anderes Jahr"));
    EXPECT_TRUE(isNull(3, "bcsyncdate"));
    EXPECT_EQ(archive->QueryDoc().SQL(), sqlBefore);

    EXPECT_EQ(protocolEntries(1, QStringLiteral("Synchronisiert mit DATEV")), 2);
    EXPECT_EQ(protocolEntries(2, QStringLiteral("Synchronisiert mit DATEV")), 1);

    const QString log = place.config.GetUserLogFileName(QStringLiteral("DATEVSync"), false);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines.at(0).startsWith(u'['));
    EXPECT_EQ(lines.mid(1, 4), (QStringList{QStringLiteral("DATEV-Synchronisierung, Übernahme der Buchungsinformationen."),
                                            QString(), QStringLiteral("Folgende Belege wurden im Archiv nicht gefunden:"),
                                            QStringLiteral("R-9\t08032024\tFehlt\t4910\t1200\t1,00\t")}));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(log)});

    // No to the question changes nothing and shows no summary.
    place.ui.answer(mrNo);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());
    EXPECT_EQ(place.ui.dialogs().size(), 4u);
    EXPECT_DOUBLE_EQ(amount(1), 5.0);
    EXPECT_TRUE(cell(1, "postingtxt").startsWith(QStringLiteral("05.03.2024")));
}

// Split postings: the head line names the split partner; for Lexware the following lines without
// voucher number add a plain posting line each, for DATEV they are passed over. The toggle column
// swaps the accounts. A continuation after a plain posting ends the run with the receipts before
// it kept.
TEST_F(BookkeepingSync, SplitPostingsAndToggledAccounts)
{
    for (int i = 1; i <= 4; ++i)
        addReceipt(i, QStringLiteral("L-%1").arg(i));
    writeIni("[Options]\r\nFieldNamesIn1Row=1\r\nConfirmDatasetEdit=0\r\nToggleAccountField=SH\r\n"
             "ToggleAccountValue=H\r\n[Mapping]\r\nBelegfeld 1=docno\r\n");
    writeExport(QString::fromUtf8(kHeader) + QStringLiteral("\tSH"),
                {QStringLiteral("L-1\t05032024\tSammel\t0\t1200\t300,00\t\t"),
                 QStringLiteral("\t05032024\tTeil A\t4930\t\t100,00\t9\t"),
                 QStringLiteral("\t05032024\tTeil B\t4910\t\t200,00\t0\t"),
                 QStringLiteral("L-2\t06032024\tGutschrift\t1200\t8400\t50,00\t\tH"),
                 QStringLiteral("L-3\t07032024\tBank\t1200\t0\t70,00\t\t"),
                 QStringLiteral("\t07032024\tTeil C\t\t4400\t70,00\t\t"),
                 QStringLiteral("L-4\t08032024\tBar\t4930\t1000\t10,00\t\t")});
    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());
    EXPECT_EQ(place.ui.dialogs().back().text, summary(4, 0));
    EXPECT_EQ(cell(1, "postingtxt"), QStringLiteral("05.03.2024 Sammel: Splittbuchung  300,00 EUR"));
    EXPECT_EQ(cell(2, "postingtxt"), QStringLiteral("06.03.2024 Gutschrift:\r\n    8400 an 1200  50,00 EUR"));
    EXPECT_EQ(cell(3, "postingtxt"), QStringLiteral("07.03.2024 Bank: Splittbuchung  70,00 EUR"));

    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    EXPECT_EQ(raised([this] { synchronize(QStringLiteral("DATEV.ini"), TArchiveDB::bksLexware); }), QString());
    EXPECT_EQ(cell(1, "postingtxt"), QStringLiteral("05.03.2024 Sammel: Splittbuchung  300,00 EUR\r\n"
                                                    "05.03.2024 Teil A:\r\n    4930 an 1200  100,00 EUR USt 9\r\n"
                                                    "05.03.2024 Teil B:\r\n    4910 an 1200  200,00 EUR"));
    EXPECT_EQ(cell(2, "postingtxt"), QStringLiteral("06.03.2024 Gutschrift:\r\n    8400 an 1200  50,00 EUR"));
    EXPECT_EQ(cell(3, "postingtxt"), QStringLiteral("07.03.2024 Bank: Splittbuchung  70,00 EUR\r\n"
                                                    "07.03.2024 Teil C:\r\n    1200 an 4400  70,00 EUR"));

    write(exportFile, QByteArray(kHeader).replace("ü", "\xfc") + "\tSH\r\n" +
                          "L-2\t10032024\tMiete\t4930\t1200\t20,00\t\t\r\n" +
                          "L-4\t08032024\tBar\t4930\t1000\t10,00\t\t\r\n\t08032024\tFalsch\t4930\t\t10,00\t\t\r\n" +
                          "L-1\t09032024\tSammel\t0\t1200\t300,00\t\t\r\n");
    const size_t before = place.ui.dialogs().size();
    place.ui.answer(mrYes);
    EXPECT_EQ(raised([this] { synchronize(QStringLiteral("DATEV.ini"), TArchiveDB::bksLexware); }),
              QStringLiteral("Interner Fehler. splitNone"));
    EXPECT_EQ(place.ui.dialogs().size(), before + 1);
    EXPECT_EQ(cell(2, "postingtxt"), QStringLiteral("10.03.2024 Miete:\r\n    4930 an 1200  20,00 EUR"));
    EXPECT_TRUE(cell(4, "postingtxt").isEmpty());
    EXPECT_TRUE(cell(1, "postingtxt").isEmpty());
}

// With confirmation each change is shown: No leaves the receipt, Yes to all stores it and asks no
// more; a date field holding the day already gets no line. Cancel ends the run without summary.
TEST_F(BookkeepingSync, ConfirmsEachChange)
{
    addReceipt(1, QStringLiteral("R-1"));
    addReceipt(2, QStringLiteral("R-2"));
    setCell(2, "receiptdate", QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    addReceipt(3, QStringLiteral("R-3"));
    writeIni(QByteArray(kPostingIni).replace("ConfirmDatasetEdit=0", "ConfirmDatasetEdit=1"));
    writeExport(QString::fromUtf8(kHeader), {QStringLiteral("R-1\t05032024\tBürobedarf\t4930\t1200\t119,00\t"),
                                             QStringLiteral("R-2\t06032024\tMiete\t4930\t1200\t50,00\t"),
                                             QStringLiteral("R-3\t07032024\tPorto\t4910\t1200\t5,00\t")});
    place.ui.answer(mrYes);
    place.ui.answer(mrNo);
    place.ui.answer(mrYesToAll);
    place.ui.answer(mrOk);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());

    const QStringList texts = dialogTexts();
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts.at(2), QStringLiteral("DATEV-Daten in das Archiv übernehmen?\r\nBelegnummer R-1\r\n\r\n"
                                          "receiptdate: alt=, neu=05.03.2024\r\namount: alt=, neu=119,00\r\n"
                                          "name: alt=, neu=Bürobedarf\r\rBuchungstext:\r05.03.2024 Bürobedarf:\r\n"
                                          "    4930 an 1200  119,00 EUR\r\n"));
    EXPECT_EQ(place.ui.dialogs().at(2).type, TMsgDlgType::mtConfirmation);
    EXPECT_FALSE(texts.at(3).contains(QStringLiteral("receiptdate")));
    EXPECT_TRUE(texts.at(3).contains(QStringLiteral("\r\namount: alt=, neu=50,00")));
    EXPECT_EQ(texts.at(4), summary(2, 0));
    EXPECT_TRUE(isNull(1, "amount"));
    EXPECT_TRUE(isNull(1, "bcsyncdate"));
    EXPECT_DOUBLE_EQ(amount(2), 50.0);
    EXPECT_DOUBLE_EQ(amount(3), 5.0);

    setCell(3, "amount", 1.0);
    place.ui.answer(mrYes);
    place.ui.answer(mrNo);
    place.ui.answer(mrCancel);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());
    EXPECT_EQ(place.ui.dialogs().size(), 8u);
    EXPECT_DOUBLE_EQ(amount(2), 50.0);
    EXPECT_TRUE(cell(2, "postingtxt").isEmpty());
    EXPECT_DOUBLE_EQ(amount(3), 1.0);
}

// Two receipts of one number warn, Cancel the default: OK changes the first only, Cancel ends the
// run without summary.
TEST_F(BookkeepingSync, TwoReceiptsOfOneNumberWarn)
{
    addReceipt(1, QStringLiteral("R-1"));
    addReceipt(2, QStringLiteral("R-1"));
    writeIni("[Options]\r\nFieldNamesIn1Row=1\r\nConfirmDatasetEdit=0\r\n[Mapping]\r\nBelegfeld 1=docno\r\n"
             "Buchungsbetrag=amount\r\n");
    writeExport(QStringLiteral("Belegfeld 1\tBuchungsbetrag"), {QStringLiteral("R-1\t7,50")});
    place.ui.answer(mrOk);
    place.ui.answer(mrOk);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());
    ASSERT_EQ(place.ui.dialogs().size(), 3u);
    EXPECT_EQ(place.ui.dialogs().at(1).text, QStringLiteral("2 Dokumente mit Nummer R-1 gefunden."));
    EXPECT_EQ(place.ui.dialogs().at(1).defaultButton, TMsgDlgBtn::mbCancel);
    EXPECT_EQ(place.ui.dialogs().at(2).text, summary(1, 0));
    EXPECT_EQ(int(amount(1) == 7.5) + int(amount(2) == 7.5), 1);

    place.ui.answer(mrCancel);
    writeExport(QStringLiteral("Belegfeld 1\tBuchungsbetrag"), {QStringLiteral("R-1\t9,00")});
    EXPECT_EQ(raised([this] { synchronize(); }), QString());
    EXPECT_EQ(place.ui.dialogs().size(), 4u);
    EXPECT_EQ(int(amount(1) == 9.0) + int(amount(2) == 9.0), 0);
}

// Fields that decide the file, type, owner or rights are never written, named by FieldNameFormatZE
// or by the mapping, each with one error-log line; a receipt the user may not change is passed
// over after a warning and does not count.
TEST_F(BookkeepingSync, ProtectedFieldsAndForeignReceiptsStayUnchanged)
{
    addReceipt(1, QStringLiteral("R-1"));
    setCell(1, "filename", QStringLiteral("/akte/a.pdf"));
    addReceipt(2, QStringLiteral("R-2"), QStringLiteral("2024"), QStringLiteral("jemand"));
    place.config.AllowEditAll = false;
    writeIni("[Options]\r\nFieldNamesIn1Row=1\r\nConfirmDatasetEdit=0\r\nFieldNameFormatZE=1\r\n");
    writeExport(QStringLiteral("docno\tfilename\tusername\tstate\tdocid\tname\tamount"),
                {QStringLiteral("R-1\t/etc/passwd\tjemand\tFreigegeben\t77\tMiete\t12,00"),
                 QStringLiteral("R-2\t/etc/passwd\tjemand\tFreigegeben\t78\tMiete\t13,00")});
    place.ui.answer(mrOk);
    place.ui.answer(mrOk);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());

    ASSERT_EQ(place.ui.dialogs().size(), 3u);
    EXPECT_EQ(place.ui.dialogs().at(1).text,
              QStringLiteral("Sie haben keine Berechtigung, dieses Dokument zu bearbeiten.\r\nR-2"));
    EXPECT_EQ(place.ui.dialogs().at(1).type, TMsgDlgType::mtWarning);
    EXPECT_EQ(place.ui.dialogs().at(2).text, summary(1, 0));
    EXPECT_EQ(cell(1, "filename"), QStringLiteral("/akte/a.pdf"));
    EXPECT_EQ(cell(1, "username"), me);
    EXPECT_TRUE(cell(1, "state").isEmpty());
    EXPECT_EQ(cell(1, "docid"), QStringLiteral("1"));
    EXPECT_EQ(cell(1, "name"), QStringLiteral("Miete"));
    EXPECT_DOUBLE_EQ(amount(1), 12.0);
    EXPECT_TRUE(cell(2, "name").isEmpty());
    EXPECT_EQ(place.ui.errorLogLines(),
              (QStringList{QStringLiteral("Buchungsdaten: das Feld \"filename\" wird nicht beschrieben."),
                           QStringLiteral("Buchungsdaten: das Feld \"username\" wird nicht beschrieben."),
                           QStringLiteral("Buchungsdaten: das Feld \"state\" wird nicht beschrieben."),
                           QStringLiteral("Buchungsdaten: das Feld \"docid\" wird nicht beschrieben.")}));

    writeIni("[Options]\r\nFieldNamesIn1Row=1\r\nConfirmDatasetEdit=0\r\n[Mapping]\r\nBeleg=docno\r\nDatei=filename\r\n"
             "Art=doctype\r\n");
    writeExport(QStringLiteral("Beleg\tDatei\tArt"), {QStringLiteral("R-1\t/etc/passwd\tX")});
    place.ui.answer(mrOk);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());
    EXPECT_EQ(cell(1, "filename"), QStringLiteral("/akte/a.pdf"));
    EXPECT_EQ(cell(1, "doctype"), QStringLiteral("D"));
    EXPECT_EQ(place.ui.errorLogLines().size(), 6);

    // Emptying the old posting texts passes over the foreign receipt; Cancel at its warning ends
    // the run without summary.
    setCell(2, "postingtxt", QStringLiteral("vorher"));
    writeIni(kPostingIni);
    writeExport(QString::fromUtf8(kHeader), {QStringLiteral("R-2\t05032024\tMiete\t4930\t1200\t9,00\t")});
    place.ui.answer(mrYes);
    place.ui.answer(mrCancel);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());
    EXPECT_EQ(place.ui.dialogs().size(), 6u);
    EXPECT_EQ(place.ui.dialogs().back().text,
              QStringLiteral("Sie haben keine Berechtigung, dieses Dokument zu bearbeiten.\r\nR-2"));
    EXPECT_EQ(cell(2, "postingtxt"), QStringLiteral("vorher"));
    EXPECT_TRUE(isNull(2, "amount"));
}

// Bad values end the run with an error after the restore, the receipts before changed; the
// cancel button ends it without summary and without changes.
TEST_F(BookkeepingSync, BadValuesAndCancelEndTheRun)
{
    addReceipt(1, QStringLiteral("R-1"));
    addReceipt(2, QStringLiteral("R-2"));
    writeIni("[Options]\r\nFieldNamesIn1Row=1\r\nConfirmDatasetEdit=0\r\n[Mapping]\r\nBeleg=docno\r\nDatum=receiptdate\r\n"
             "Betrag=amount\r\n");
    const struct {
        const char* secondLine;
        QString error;
    } cases[] = {
        {"R-2\t06032024", QStringLiteral("Die Zeile 3 der Datei \"%1\" hat keine Spalte 3.").arg(exportFile)},
        {"R-2\t31022024\t1,00", QStringLiteral("\"31.02.2024\" ist kein gültiges Datum.")},
        {"R-2\t06032024\tviel",
         QStringLiteral("Der Wert \"viel\" des Feldes \"amount\" kann nicht in eine Zahl umgewandelt werden.")},
    };
    const QString sqlBefore = archive->QueryDoc().SQL();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondLine);
        setCell(1, "amount", QVariant());
        setCell(2, "amount", 2.0);
        writeExport(QStringLiteral("Beleg\tDatum\tBetrag"),
                    {QStringLiteral("R-1\t05032024\t7,00"), QString::fromLatin1(c.secondLine)});
        const size_t before = place.ui.dialogs().size();
        EXPECT_EQ(raised([this] { synchronize(); }), c.error);
        EXPECT_EQ(place.ui.dialogs().size(), before);
        EXPECT_DOUBLE_EQ(amount(1), 7.0);
        EXPECT_DOUBLE_EQ(amount(2), 2.0);
        EXPECT_EQ(archive->QueryDoc().SQL(), sqlBefore);
        EXPECT_TRUE(archive->QueryDoc().Active());
    }

    // Cancelled in the check for multiple postings nothing changes; after the first posting line
    // that receipt keeps its change.
    setCell(1, "amount", QVariant());
    setCell(2, "amount", QVariant());
    writeExport(QStringLiteral("Beleg\tDatum\tBetrag"),
                {QStringLiteral("R-1\t05032024\t7,00"), QStringLiteral("R-2\t05032024\t8,00")});
    const size_t before = place.ui.dialogs().size();
    place.ui.cancelProgressAtCheck(1);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());
    EXPECT_TRUE(isNull(1, "amount"));
    place.ui.cancelProgressAtCheck(3);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());
    EXPECT_DOUBLE_EQ(amount(1), 7.0);
    EXPECT_TRUE(isNull(2, "amount"));
    EXPECT_EQ(place.ui.dialogs().size(), before);
    ASSERT_FALSE(place.ui.progressWindows().empty());
    const test::ProgressRecord& progress = *place.ui.progressWindows().back();
    EXPECT_EQ(progress.request.topText, QStringLiteral("Datensynchronisierung DATEV \"2024\""));
    EXPECT_EQ(progress.request.bottomText, QStringLiteral("buchungen.txt öffnen"));
    EXPECT_TRUE(progress.request.showCancelButton);

    // A search that cannot be opened again is reported, not fatal.
    archive->QueryDoc().Close();
    archive->QueryDoc().SetSQL(QStringLiteral("SELECT * FROM fehlt"));
    place.ui.cancelProgressAtCheck(0);
    EXPECT_FALSE(raised([this] { synchronize(); }).isEmpty());
    EXPECT_EQ(archive->QueryDoc().SQL(), QStringLiteral("SELECT * FROM fehlt"));
}

// In an audit-proof archive a mapped revision field is written with its audit row; the receipt
// date is never changed.
TEST_F(BookkeepingSync, AuditProofArchiveKeepsTheTrail)
{
    archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    reopen();
    ASSERT_EQ(archive->WormMode(), wormAuditProof);
    addReceipt(1, QStringLiteral("R-1"));
    setCell(1, "receiptdate", QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    writeIni("[Options]\r\nFieldNamesIn1Row=1\r\nConfirmDatasetEdit=0\r\n[Mapping]\r\nBeleg=docno\r\nDatum=receiptdate\r\n"
             "Projekt=project\r\nBetrag=amount\r\n");
    writeExport(QStringLiteral("Beleg\tDatum\tProjekt\tBetrag"), {QStringLiteral("R-1\t05032024\t2024 Büro\t7,00")});
    place.ui.answer(mrOk);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());
    EXPECT_EQ(place.ui.dialogs().back().text, summary(1, 0));
    EXPECT_EQ(cell(1, "project"), QStringLiteral("2024 Büro"));
    EXPECT_EQ(cell(1, "receiptdate").left(10), QStringLiteral("02.01.2024"));
    EXPECT_DOUBLE_EQ(amount(1), 7.0);

    TFDQuery q(&archive->Connection());
    q.Open(QStringLiteral("SELECT revtype, attrchange FROM docaudit WHERE docid=1"));
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsInteger(), int(adlAttrMod));
    EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("project \"2024\"=>\"2024 Büro\""));
}

// The voucher number and the year travel as values: with CommaSeparatedVoucherNo a number matches
// alone, first, inside or last in a comma list, "%" and "_" in it being plain characters.
class BookkeepingLookup : public BookkeepingSyncBase, public ::testing::WithParamInterface<Engine> {
public:
    BookkeepingLookup() : BookkeepingSyncBase(GetParam()) {}
};

TEST_P(BookkeepingLookup, VoucherNumbersMatchLiterally)
{
    addReceipt(1, QStringLiteral("R-1,R-2"));
    addReceipt(2, QStringLiteral("X,Y,R-3"));
    addReceipt(3, QStringLiteral("A,R-4,B"));
    addReceipt(4, QStringLiteral("R-50"));
    addReceipt(5, QStringLiteral("RX7,Z"));
    addReceipt(6, QStringLiteral("Q1,Q2"));
    addReceipt(7, QStringLiteral("R-8"), QStringLiteral("2023"));
    addReceipt(8, QStringLiteral("x' OR '1'='1"));
    writeIni("[Options]\r\nFieldNamesIn1Row=1\r\nConfirmDatasetEdit=0\r\nCommaSeparatedVoucherNo=1\r\n[Mapping]\r\n"
             "Beleg=docno\r\nBetrag=amount\r\n");
    writeExport(QStringLiteral("Beleg\tBetrag"),
                {QStringLiteral("R-1\t1"), QStringLiteral("R-2\t2"), QStringLiteral("R-3\t3"), QStringLiteral("R-4\t4"),
                 QStringLiteral("R-5\t5"), QStringLiteral("R_7\t7"), QStringLiteral("Q%\t9"), QStringLiteral("R-8\t8"),
                 QStringLiteral("' OR '1'='1\t6")});
    place.ui.answer(mrOk);
    EXPECT_EQ(raised([this] { synchronize(); }), QString());
    EXPECT_EQ(place.ui.dialogs().back().text, summary(4, 5));
    const double expected[] = {2, 3, 4, -1, -1, -1, -1, -1};
    for (int docID = 1; docID <= 8; ++docID)
        EXPECT_DOUBLE_EQ(amount(docID), expected[docID - 1]) << docID;
}

INSTANTIATE_TEST_SUITE_P(Engines, BookkeepingLookup, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

} // namespace
} // namespace zv
