/*
 * Drives the blockchain form, its static entry points and the script command against a temporary
 * archive and a local web service, and checks the German reports, the dialogs and the database
 * that result. A store posts a record to the service, which keeps it under a transaction id; that
 * id ends up behind a network prefix in the document's blockchain field, and a later verify reads
 * the record back through it. The dialogs are scripted, so a test queues its answers before the
 * click that asks for them. The service reads the fixture's switches at the time of a request,
 * which lets a test change its behaviour between two stores.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUuid>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/settings/configuration.h"
#include "output/blockchain/custom_wallet.h"
#include "output/forms/form_blockchain.h"
#include "tests/output/disc_support.h"
#include "tests/support/error_message.h"
#include "tests/support/local_http_server.h"
#include "tests/support/scoped_env.h"

#include <QLabel>
#include <QMenu>
#include <QTextDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace zv {
namespace {

// The values span the range the text must cover: a whole number loses its decimal part altogether,
// and 0.00000001 still appears in plain notation with its eighth decimal instead of an exponent.
TEST(CoinText, UpToEightDecimalsWithoutTrailingZeros)
{
    // The expected texts use a decimal comma, so the German locale has to be in force before the
    // first CoinText call. The guard is scoped because this test has no fixture to set the locale.
    test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        double coins;
        const char* text;
    } cases[] = {{12.3, "12,3"}, {100, "100"}, {0.012345, "0,012345"}, {0.00000001, "0,00000001"}, {0.2, "0,2"}};
    // The double is added to the failure message because the texts alone would not show a rounding
    // problem in the input.
    for (const auto& c : cases)
        EXPECT_EQ(CoinText(c.coins), QString::fromUtf8(c.text)) << c.coins;
}

// An open SQLite archive with two documents whose stored MD5 is that of their files, and a web
// service that gives every post a transaction id of its own and answers a lookup with the record
// posted under that id.
class FormBlockchain : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An assertion that fails here ends SetUp before anything touches the archive, which the
        // steps below need open.
        ASSERT_TRUE(disc.ready());
        TConfiguration& config = disc.place.config;
        // Test network and web access are the starting point of each test in the fixture. A test
        // that needs another network changes the configuration before it builds its form, or has
        // the form reload it.
        config.BlockchainWebAPI = true;
        config.Blockchain = bcnwIxaTestnet;
        config.BlockchainWebAPIURL = server.url(QStringLiteral("/api"));
        // The document fee is a process-wide value reached through free functions, so it is saved
        // here and put back in TearDown; otherwise a store in one test could leave its fee to the
        // next.
        m_fee = DocumentFee();
        file1 = addDocument(1, "eins");
        file2 = addDocument(2, "zwei");
        // The lambda captures the fixture, so failPostsFrom, shortTxid and posted are looked up
        // anew for a request. Requests whose api value is not "post" fall through to the lookup
        // answer below.
        server.respond([this](const test::LocalHttpServer::Request& request) {
            const QUrlQuery form(QString::fromUtf8(request.body));
            test::LocalHttpServer::Answer answer;
            answer.contentType = "application/json";
            if (form.queryItemValue(QStringLiteral("api")) == u"post") {
                // The number of the coming post is posted.size() + 1. With failPostsFrom = 2 the
                // first post sees 1 >= 2 and passes, the second sees 2 >= 2 and is refused. A
                // refused post is not recorded, so later ones are refused too.
                if (failPostsFrom > 0 && posted.size() + 1 >= failPostsFrom) {
                    answer.body = R"({"err":"kein Guthaben"})";
                    return answer;
                }
                // The id is the post's number padded with zeros to 64 digits, so the first post
                // gets 63 zeros and a 1. With shortTxid the id is the same 63 letters whatever the
                // number, one short of that length, and repeated posts share one map entry.
                const QString txid = shortTxid ? QString(63, u'a') : QStringLiteral("%1").arg(posted.size() + 1, 64, 10, QChar(u'0'));
                posted[txid] = form.queryItemValue(QStringLiteral("raw"));
                answer.body = QStringLiteral(R"({"txid":"%1"})").arg(txid).toUtf8();
                return answer;
            }
            // An id that was not posted finds an empty string in the map, so the answer then
            // carries an OP_RETURN without data instead of an error.
            const QString txid = form.queryItemValue(QStringLiteral("tx"));
            // The two-argument arg() replaces both places in one pass, so a percent sign inside
            // the posted record would not be taken for a placeholder. The fixed height 4711 is
            // what the info dialog test looks for.
            answer.body = QStringLiteral(R"({"result":{"txid":"%1","confirmations":3,"time":1709733729,)"
                                         R"("blocktime":1709733700,"height":4711,"blockhash":"bh","vout":[)"
                                         R"({"value":0,"n":1,"scriptPubKey":{"asm":"OP_RETURN %2","type":"nulldata"}}]},)"
                                         R"("error":null,"id":"CvuXmrquxp"})")
                              .arg(txid, posted.value(txid))
                              .toUtf8();
            return answer;
        });
        // The form works on the document row that is shown, so the row is loaded last, when both
        // documents have their checksum and guid.
        test::showDocumentRow(archive(), dtsDocument, 1);
    }
    void TearDown() override { SetDocumentFee(m_fee); }

    // Adds the document through the shared helper and then completes its row with the checksum and
    // guid. Returns the path of the stored file, which tests use to alter that file afterwards.
    QString addDocument(int docID, const QByteArray& content)
    {
        const QString path =
            disc.addDocument(docID, QStringLiteral("P"), QStringLiteral("d%1.txt").arg(docID), content);
        // The checksum is taken from the same bytes that went into the file, as upper-case hex.
        // The document therefore counts as unchanged until a test rewrites its file.
        archive().Connection().ExecSQL(
            QStringLiteral("UPDATE document SET filehashmd5=:h, docguid=:g WHERE docid=:d"),
            {QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex().toUpper()),
             QUuid::createUuid().toString(QUuid::WithBraces).toUpper(), docID});
        return path;
    }
    TArchiveDB& archive() { return *disc.archive; }
    test::ScriptedSeams& ui() { return disc.place.ui; }
    // Reads the field straight from the database and not from the shown row, so it sees what a
    // store really wrote. A NULL field comes back as an empty string, which compares equal to
    // QString().
    QString fieldOf(int docID)
    {
        return archive()
            .Connection()
            .ExecSQLScalar(QStringLiteral("SELECT blockchain FROM document WHERE docid=:p"), {docID})
            .toString();
    }
    // The first line of a report is its heading or its summary, such as the count of documents
    // checked.
    static QString firstLine(const TFormBlockchain& form) { return form.ReportText().section(u'\n', 0, 0); }

    // Members are built in the order of declaration: the directory must exist before the
    // environment variable takes its path, and the variable must be set before the archive place
    // is built. Destruction runs in reverse, so the directory goes after everything that may use
    // it.
    QTemporaryDir registry;
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", registry.path()};
    // Numbers as the German user interface writes them.
    test::ScopedLocale locale{QLocale(QLocale::German, QLocale::Germany)};
    test::DiscPlace disc;
    test::LocalHttpServer server;
    // Raw record by transaction id. Its size also numbers the next post, and an empty map proves
    // that nothing was sent.
    QMap<QString, QString> posted;
    // Number of the first post to be refused, counted from 1; 0 lets them pass.
    int failPostsFrom = 0;
    // Makes the service hand out an id of 63 characters, which the form does not accept as a
    // transaction.
    bool shortTxid = false;
    QString file1;
    QString file2;
    int m_fee = 0;
};

// Follows two documents through one form: preview, store, a change behind the archive's back,
// verify, and the search for the damaged one. The steps build on each other and on the dialogs
// collected so far.
TEST_F(FormBlockchain, PreviewStoreAndVerifyWithOneChangedFile)
{
    TFormBlockchain form(archive());
    form.SetDocIDs(QStringLiteral("1,2"));
    form.UpdateControls();
    EXPECT_TRUE(form.BtnStoreDocInfo->isVisibleTo(&form));
    EXPECT_FALSE(form.BtnAuditing->isVisibleTo(&form));
    EXPECT_EQ(form.BtnAuditing->text(), QStringLiteral("2 Dokumente &prüfen"));
    // While nothing is stored the verify button is hidden but already placed 16 pixels right of
    // the preview button. Once documents are stored it moves to the preview button's own position,
    // as checked further down.
    EXPECT_EQ(form.BtnAuditing->x(), form.BtnPreview->x() + form.BtnPreview->width() + 16);

    // A preview builds the full report without sending anything, hence the check that the map is
    // still empty.
    form.BtnPreviewClick();
    EXPECT_EQ(firstLine(form), QStringLiteral("Vorschau"));
    EXPECT_TRUE(form.ReportText().contains(QStringLiteral("Dokument 2, Blockchain: Ledgeron (Testnet)")));
    EXPECT_TRUE(posted.isEmpty());

    ui().answer(mrYes);
    form.BtnStoreDocInfoClick();
    ASSERT_EQ(ui().dialogs().size(), 1u);
    // The test network through the web service costs nothing.
    EXPECT_EQ(ui().dialogs().at(0).text, QStringLiteral("Dokumentchecksummen jetzt in der Blockchain speichern? "));
    // With no fee to pay the caption is the bare "&Ja"; the fee test below shows the longer form.
    EXPECT_EQ(ui().dialogs().at(0).customCaptions, QStringList{QStringLiteral("&Ja")});
    EXPECT_EQ(firstLine(form), QStringLiteral("2 von 2 Dokumentinformationen wurden in der Blockchain hinterlegt."));
    // The field holds network prefix, colon and id. The ids end in 1 and 2 because the documents
    // are posted in the order of the list.
    EXPECT_EQ(fieldOf(1), QStringLiteral("ixatestnet:") + QString(63, u'0') + u'1');
    EXPECT_EQ(fieldOf(2), QStringLiteral("ixatestnet:") + QString(63, u'0') + u'2');

    // A version without id, and the second document's file changed.
    archive().Connection().ExecSQL(QStringLiteral("INSERT INTO docvers (docid, docvers, filename) VALUES (1, 1, :f)"),
                                   {file1});
    // Write permission is given explicitly, as the file in the archive may be write-protected and
    // the open below would then fail.
    QFile::setPermissions(file2, QFile::ReadOwner | QFile::WriteOwner);
    QFile changed(file2);
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write("geändert");
    changed.close();

    // The row was loaded before the store wrote its ids. It is loaded again so that UpdateControls
    // sees the document as stored.
    test::showDocumentRow(archive(), dtsDocument, 1);
    form.UpdateControls();
    // Stored: no preview, verify in its place.
    EXPECT_FALSE(form.BtnPreview->isVisibleTo(&form));
    EXPECT_TRUE(form.BtnAuditing->isVisibleTo(&form));
    EXPECT_EQ(form.BtnAuditing->x(), form.BtnPreview->x());
    ui().answer(mrOk);  // the transaction must be mined first
    form.BtnAuditingClick();
    // The dialog list keeps growing over the test: index 0 is the question of the store, index 1
    // this one.
    EXPECT_EQ(ui().dialogs().at(1).text,
              QStringLiteral("Eine Überprüfung des Dokuments ist erst möglich, nachdem die Transaktion bestätigt "
                             "(gemined) wurde."));
    const QString report = form.ReportText();
    // The one error is the changed file of document 2. The version of document 1 without a
    // transaction is mentioned in the report but counts neither as hint nor as error.
    EXPECT_EQ(firstLine(form), QStringLiteral("2 von 2 Dokumente überprüft: 0 Hinweis(e) und 1 Fehler"));
    EXPECT_TRUE(report.contains(QStringLiteral("Dokumentversion: d1.txt\nKeine Blockchain-Transaktion hinterlegt.")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Dokumentenänderung erkannt. Hinterlegen wurde wegen Verstoßes gegen "
                                               "Revisionssicherheit verweigert. Führen Sie bitte eine "
                                               "Datenaktualisierung durch: Menü \"Datei | Datenbank | Pflege | "
                                               "Datenbankpflege\"")))
        << report.toStdString();
    EXPECT_EQ(form.AuditViolationDocIDs(), QStringList{QStringLiteral("2")});
    // The form keeps the worst result over the whole list, so document 1 being in order does not
    // soften the violation of document 2.
    EXPECT_EQ(form.WorstAuditResult(), auditViolation);
    EXPECT_EQ(form.MemoDoc->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_TRUE(form.ImageResult->isVisibleTo(&form));

    // The search replaces the form's list 1,2 by the documents with a violation, which leaves 2.
    form.PopupSearchInvalidDocumentsClick();
    EXPECT_EQ(form.DocIDs(), QList<int>{2});
}

// The configured fee of 1234500 units is shown as 0,012345 coins, that is divided by 100000000.
// The amount must agree in the question and on the button.
TEST_F(FormBlockchain, TheFeeQuestionOnTheMainNetwork)
{
    // Network and fee are set before the form is built, because a form keeps the network it read
    // at that time until it is told to reload.
    disc.place.config.Blockchain = bcnwIxaMainnet;
    disc.place.config.BlockchainDocFeeDocz = 1234500;
    TFormBlockchain form(archive());
    form.SetDocIDs(QStringLiteral("1"));
    ui().answer(mrNo);
    form.BtnStoreDocInfoClick();
    ASSERT_EQ(ui().dialogs().size(), 1u);
    EXPECT_EQ(ui().dialogs().at(0).text, QStringLiteral("Dokumentchecksummen jetzt in der Blockchain speichern? Für "
                                                        "die Transaktion werden 0,012345 Ixa-Coins vom "
                                                        "Wallet-Guthaben abgezogen."));
    EXPECT_EQ(ui().dialogs().at(0).customCaptions, QStringList{QStringLiteral("&Ja (0,012345 Ixa Gebühr)")});
    EXPECT_EQ(ui().dialogs().at(0).helpContext, 2717);
    // Refusing the question must stop the store before the first post.
    EXPECT_TRUE(posted.isEmpty());
}

// The stored prefix and not the configuration decides where a document is verified. The
// configuration says main network without web access, the field says test network, and the form
// has to change both settings to follow the field.
TEST_F(FormBlockchain, AVerifyOnAnotherNetworkAsksToSwitch)
{
    disc.place.config.Blockchain = bcnwIxaMainnet;
    disc.place.config.BlockchainWebAPI = false;
    // "kurz" is not a usable transaction id. The verify therefore ends with an error right after
    // the switch, and the message names just the part behind the colon.
    archive().Connection().ExecSQL(QStringLiteral("UPDATE document SET blockchain='ixatestnet:kurz' WHERE docid=1"));
    test::showDocumentRow(archive(), dtsDocument, 1);
    TFormBlockchain form(archive());
    form.SetDocIDs(QStringLiteral("1"));
    disc.place.config.BlockchainRPCUser = QStringLiteral("u");
    disc.place.config.BlockchainRPCPW = QStringLiteral("p");
    ui().answer(mrOk);
    EXPECT_EQ(test::errorOf([&] { form.BtnAuditingClick(); }), QStringLiteral("Ungültiger Wert \"kurz\"."));
    EXPECT_EQ(ui().dialogs().at(0).text,
              QStringLiteral("Das markierte Dokument ist in einer anderen Blockchain hinterlegt. Für die Revision wird "
                             "jetzt zu \"Ledgeron (Testnet), Web-API\" gewechselt."));
    // The switch outlasts the failed run: the form stays on the network of the document.
    EXPECT_EQ(form.SelectedBlockchain(), bcnwIxaTestnet);
    EXPECT_TRUE(form.UseWebAPI());
    // An exception that leaves the click handler must not leave the form disabled.
    EXPECT_TRUE(form.isEnabled());
}

TEST_F(FormBlockchain, AWalletFailureKeepsTheLinesWrittenSoFar)
{
    // Document 1 is stored, the post for document 2 is refused, so the run breaks off halfway.
    failPostsFrom = 2;
    TFormBlockchain form(archive());
    form.SetDocIDs(QStringLiteral("1,2"));
    ui().answer(mrYes);
    const QString error = test::errorOf([&] { form.BtnStoreDocInfoClick(); });
    EXPECT_TRUE(error.contains(QStringLiteral("kein Guthaben"))) << error.toStdString();
    EXPECT_TRUE(form.ReportText().contains(QStringLiteral("Dokument 1, Blockchain")));
    // The message that reaches the caller also stands in the report, below the lines already
    // written for document 1.
    EXPECT_TRUE(form.ReportText().contains(error)) << form.ReportText().toStdString();
    // The id of document 1 is written before document 2 is tried, so the failure does not lose a
    // transaction that already took place.
    EXPECT_FALSE(fieldOf(1).isEmpty());
    EXPECT_EQ(fieldOf(2), QString());
    // The document stored before the failure must be mined first.
    ui().answer(mrCancel);
    form.BtnAuditingClick();
    ASSERT_EQ(ui().dialogs().size(), 2u);
    EXPECT_TRUE(ui().dialogs().at(1).text.startsWith(QStringLiteral("Eine Überprüfung des Dokuments ist erst möglich")));
}

TEST_F(FormBlockchain, ClearingEmptiesTheFieldsAndWritesTheProtocol)
{
    // Only document 1 has something to clear. The dialog still counts both documents of the list,
    // whereas the history gets a single entry, for the document whose field was really emptied.
    archive().Connection().ExecSQL(QStringLiteral("UPDATE document SET blockchain='ixatestnet:x' WHERE docid=1"));
    TFormBlockchain form(archive());
    form.SetDocIDs(QStringLiteral("1,2"));
    ui().answer(mrYes);
    form.PopupClearBCFieldClick();
    EXPECT_EQ(ui().dialogs().at(0).customCaptions, (QStringList{QStringLiteral("&Löschen"), QStringLiteral("&Nicht löschen")}));
    EXPECT_TRUE(ui().dialogs().at(0).text.endsWith(QStringLiteral("\nAnzahl der betroffenen Dokumente: 2")));
    EXPECT_EQ(fieldOf(1), QString());
    EXPECT_EQ(firstLine(form), QStringLiteral("Blockchain-Revision löschen"));
    EXPECT_TRUE(form.ReportText().contains(QStringLiteral("Blockchain-Revisionsinformation gelöscht")));
    EXPECT_TRUE(form.ReportText().contains(QStringLiteral("Keine Blockchain-Transaktion hinterlegt.")));
    EXPECT_EQ(archive().Connection().ExecSQLScalar(QStringLiteral("SELECT count(*) FROM history WHERE protocol=:p"),
                                                   {QStringLiteral("Blockchain-Revisionsinformation gelöscht")})
                  .toInt(),
              1);
}

// The entry point for scripts asks nothing and raises nothing here. A failure is left in the field
// as the word "error", where a later run can find it.
TEST_F(FormBlockchain, AScriptStoreMarksFailedDocumentsButNotStoredOnes)
{
    shortTxid = true;
    archive().Connection().ExecSQL(QStringLiteral("UPDATE document SET blockchain='ixatestnet:alt' WHERE docid=2"));
    TFormBlockchain::SendToBlockchainUI(archive(), bcnwIxaTestnet, QStringLiteral("1,2"));
    EXPECT_EQ(fieldOf(1), QStringLiteral("error"));
    // A document that already has a transaction keeps it, although the store would fail for it as
    // well.
    EXPECT_EQ(fieldOf(2), QStringLiteral("ixatestnet:alt"));
    EXPECT_TRUE(ui().dialogs().empty());
    // A later store of the marked document is allowed.
    shortTxid = false;
    // The failed post still occupies one map entry, so this one is number 2 and its id begins with
    // a zero. The mark "error" must not be mistaken for a stored transaction.
    TFormBlockchain::SendToBlockchainUI(archive(), bcnwIxaTestnet, QStringLiteral("1"));
    EXPECT_TRUE(fieldOf(1).startsWith(QStringLiteral("ixatestnet:0")));
}

// Each version with an id of the network is compared with the record stored under that id; the
// document's verdict is the worse of its own and its version's.
TEST_F(FormBlockchain, VersionsWithAnIdAreComparedWithTheirRecord)
{
    {
        // The form that stores is gone before the verifies begin. The forms below have stored
        // nothing themselves, so no answer to the mining question is queued for them.
        TFormBlockchain store(archive());
        store.SetDocIDs(QStringLiteral("1"));
        ui().answer(mrYes);
        store.BtnStoreDocInfoClick();
    }
    // The field of the document doubles as the proof of its versions: the record behind it belongs
    // to the content "eins".
    const QString proof = fieldOf(1);
    ASSERT_TRUE(proof.startsWith(QStringLiteral("ixatestnet:"))) << proof.toStdString();
    QTemporaryDir versionDir;
    // Returns a path in any case but creates the file only when content is given; a null pointer
    // yields the missing file. The QFile closes at the end of its block, so the content is on disk
    // before a verify reads it.
    const auto versionFile = [&](const char* name, const QByteArray* content) {
        const QString path = versionDir.filePath(QString::fromLatin1(name));
        if (content) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*content);
        }
        return path;
    };
    const QByteArray same("eins");
    const QByteArray other("anders");
    const struct {
        QString file;
        const char* line;
        TAuditStatus verdict;
    } cases[] = {
        {versionFile("gleich.txt", &same),
         "Die Datei ist mit den in der Blockchain gespeicherten Informationen identisch und wurde seit ", auditOk},
        {versionFile("anders.txt", &other), "Abweichung, die Unveränderbarkeit kann nicht bestätigt werden.",
         auditViolation},
        {versionFile("fehlt.txt", nullptr), "Datei wurde nicht gefunden.", auditViolation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Removes the version of the previous case, so the verdict comes from exactly one version.
        archive().Connection().ExecSQL(QStringLiteral("DELETE FROM docvers"));
        archive().Connection().ExecSQL(
            QStringLiteral("INSERT INTO docvers (docid, docvers, filename, blockchain) VALUES (1, 1, :f, :b)"),
            {c.file, proof});
        TFormBlockchain form(archive());
        form.SetDocIDs(QStringLiteral("1"));
        form.BtnAuditingClick();
        const QString report = form.ReportText();
        // The version's heading must be followed directly by its verdict line. The text for an
        // identical file breaks off before the date, which differs from run to run.
        EXPECT_TRUE(report.contains(QStringLiteral("Dokumentversion: ") + QFileInfo(c.file).fileName() + u'\n' +
                                    QString::fromUtf8(c.line)))
            << report.toStdString();
        // The document's own file is unchanged, so a violation can only come from the version.
        EXPECT_EQ(form.WorstAuditResult(), c.verdict);
        EXPECT_EQ(firstLine(form), c.verdict == auditOk
                                       ? QStringLiteral("1 von 1 Dokumente überprüft: 0 Hinweis(e) und 0 Fehler")
                                       : QStringLiteral("1 von 1 Dokumente überprüft: 0 Hinweis(e) und 1 Fehler"));
    }

    // Versions that cannot be read end the run; the document is not reported sound.
    archive().Connection().ExecSQL(QStringLiteral("ALTER TABLE docvers RENAME TO docvers_weg"));
    TFormBlockchain form(archive());
    form.SetDocIDs(QStringLiteral("1"));
    EXPECT_EQ(test::errorOf([&] { form.BtnAuditingClick(); }),
              QStringLiteral("Fehler beim Abfragen der Dokumentversionen"));
    // The document itself would pass, so the run must not leave that good result standing when its
    // versions could not be read.
    EXPECT_NE(form.WorstAuditResult(), auditOk);
    archive().Connection().ExecSQL(QStringLiteral("ALTER TABLE docvers_weg RENAME TO docvers"));
}

// The hints of the menu items show, and the exception label keeps its line break.
TEST_F(FormBlockchain, MenuHintsShowAndTheExceptionLabelHasTwoLines)
{
    TFormBlockchain form(archive());
    // The search covers nested children too. The fixed count makes a new menu fail here until
    // someone has looked at its hints.
    const QList<QMenu*> menus = form.findChildren<QMenu*>();
    ASSERT_EQ(menus.size(), 2);
    for (const QMenu* menu : menus)
        EXPECT_TRUE(menu->toolTipsVisible()) << menu->objectName().toStdString();
    QTextDocument label;
    // The label text is HTML; turning it into plain text makes the line break visible as a newline
    // and ignores the markup.
    label.setHtml(form.LinkLabelException->text());
    EXPECT_EQ(label.toPlainText().toStdString(),
              (QStringLiteral("Ist \"Ixa Core\" gestartet und entsperrt?") + u'\n' +
               QStringLiteral("Siehe Lösungen für häufige Fehler"))
                  .toStdString());
}

TEST_F(FormBlockchain, DeveloperFunctionsNeedTheDeveloperPassWordOnce)
{
    TFormBlockchain form(archive());
    ui().answer(mrYes);
    ui().answerPassword(QStringLiteral("falsch"));
    form.MemoDocDeveloperListing();
    // A wrong password ends the listing before its first input box.
    EXPECT_TRUE(ui().inputRequests().empty());

    ui().answer(mrYes);
    ui().answerPassword(QStringLiteral("XQR Lamp"));
    // An empty optional stands for a cancelled input box. The listing has thus passed the password
    // and stops at its first question.
    ui().answerInput(std::nullopt);
    form.MemoDocDeveloperListing();
    ASSERT_EQ(ui().inputRequests().size(), 1u);
    EXPECT_EQ(ui().inputRequests().at(0).text, QStringLiteral("special tx"));

    // Unlocked for this dialog: no question any more.
    ui().answerInput(std::nullopt);
    form.MemoDocDeveloperListing();
    // The first two calls showed one dialog each and the third none, so the count stays at 2 while
    // the input requests rise from 1 to 2.
    EXPECT_EQ(ui().dialogs().size(), 2u);
    EXPECT_EQ(ui().inputRequests().size(), 2u);

    // Cancel at the password ends the listing: no block count is asked.
    for (const char* answer : {"special tx", "http://127.0.0.1:41420", "u"})
        ui().answerInput(QString::fromLatin1(answer));
    ui().answerPassword(QString());
    form.MemoDocDeveloperListing();
    // Two requests from before plus the three answered here make 5; a sixth would be the block
    // count.
    EXPECT_EQ(ui().inputRequests().size(), 5u);
    EXPECT_EQ(form.ReportText(), QString());
}

TEST_F(FormBlockchain, OptionsReloadTheSettingsAndInfoNamesTheAccess)
{
    TFormBlockchain form(archive());
    form.SetDocIDs(QStringLiteral("1"));
    disc.place.config.Blockchain = bcnwIxaMainnet;
    // Changing the configuration does not reach an open form by itself. The options click is what
    // makes it read the settings again.
    form.MOptionsClick();
    EXPECT_EQ(form.SelectedBlockchain(), bcnwIxaMainnet);
    EXPECT_EQ(form.EditSelectedBlockchain->text(), QStringLiteral("Ledgeron, Web-API"));

    ui().answer(mrOk);
    form.MBCInfoClick();
    ASSERT_EQ(ui().dialogs().size(), 1u);
    const QStringList lines = ui().dialogs().at(0).text.split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.at(0), QStringLiteral("Ledgeron, Web-API"));
    EXPECT_EQ(lines.at(1), server.url(QStringLiteral("/api")));
    EXPECT_EQ(lines.at(2), QString());
    // The lines after the blank one come from the service's answer, here its height field.
    EXPECT_TRUE(lines.contains(QStringLiteral("height=4711"))) << ui().dialogs().at(0).text.toStdString();
}

TEST_F(FormBlockchain, AnIdListWithAPartThatIsNoNumberRaises)
{
    TFormBlockchain form(archive());
    EXPECT_EQ(test::errorOf([&] { form.SetDocIDs(QStringLiteral("1,x2")); }),
              QStringLiteral("'x2' ist kein gültiger Integerwert"));
    // The command takes the network number first and the id list second. Both are parsed before
    // anything is sent, so the valid id 1 in front of x2 is not stored either.
    EXPECT_EQ(test::errorOf([&] { SendToBlockchainCommand(archive(), {QStringLiteral("1"), QStringLiteral("1,x2")}); }),
              QStringLiteral("'x2' ist kein gültiger Integerwert"));
    EXPECT_EQ(test::errorOf([&] { SendToBlockchainCommand(archive(), {QStringLiteral("n"), QStringLiteral("1")}); }),
              QStringLiteral("'n' ist kein gültiger Integerwert"));
    EXPECT_TRUE(posted.isEmpty());

    // The error names y, so the empty part between the two commas is passed over and not reported
    // as a bad number.
    EXPECT_EQ(test::errorOf([] { TFormBlockchain::ShowForm(nullptr, QStringLiteral("3,,y")); }),
              QStringLiteral("'y' ist kein gültiger Integerwert"));
    ui().answer(mrOk);
    TFormBlockchain::ShowForm(nullptr, QString());
    // One dialog in total: the bad lists above raised an error without showing anything, and only
    // the empty list leads to the message.
    ASSERT_EQ(ui().dialogs().size(), 1u);
    EXPECT_EQ(ui().dialogs().at(0).text, QStringLiteral("Es ist kein Dokument markiert"));
    // Order and duplicates of the list are kept as given.
    EXPECT_EQ(ParseDocIDs(QStringLiteral("4,2,4")), (QList<int>{4, 2, 4}));
}

}  // namespace
}  // namespace zv
