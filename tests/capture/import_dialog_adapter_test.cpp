// Covers capture/import/import_dialog_adapter: imports through the real properties dialog, its
// showings answered by pressing its buttons.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include "capture/import/import_dialog_adapter.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "tests/capture/import_support.h"

namespace zv {
namespace {

using test::ImportPlace;

using Answer = std::function<void(TFormDBEdit&)>;

// What the dialog was given, as it stood while shown.
struct Showing {
    TDBEditMode mode;
    TImpSource source;
    QString sourceFile;
    TCustomImportSetting* setting;
    TDataSet* dataSet;
    bool inserting;
    TImporterAccess* importer;
    TImpFileOperation offered;
    bool mayDiscard;
    bool mayCancelRun;
};

// Answers each showing of the dialog, once it runs modally, with the next answer; a showing
// without one is a failure and closes with the cancel result, as does an answer that leaves the
// dialog open.
class DialogAnswers : public QObject {
public:
    explicit DialogAnswers(TFormDBEdit& form) : m_form(form) { form.installEventFilter(this); }

    std::deque<Answer> answers;
    std::vector<Showing> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_form && event->type() == QEvent::Show && !event->spontaneous())
            QTimer::singleShot(0, this, [this] { answer(); });
        return false;
    }

private:
    void answer()
    {
        TFormDBEdit& f = m_form;
        TDataSet* ds = f.DBEditDataSource.DataSet();
        shown.push_back({ f.DBEditMode, f.ImportSource, f.ImportSourceFile, f.ImportSetting, ds,
            ds && ds->State() == dsInsert, f.pImporter, f.GetImpFileOperation(), f.BtnImportNo->isEnabled(),
            f.BtnImpCancelAll->isEnabled() });
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected showing for " << f.ImportSourceFile.toStdString();
        } else {
            const Answer next = answers.front();
            answers.pop_front();
            next(f);
        }
        if (f.isVisible()) {
            ADD_FAILURE() << "the dialog stayed open for " << f.ImportSourceFile.toStdString();
            f.CloseWithResult(mrCancel);
        }
    }

    TFormDBEdit& m_form;
};

const Answer pressOk = [](TFormDBEdit& f) { f.BtnOk->click(); };
const Answer pressDiscard = [](TFormDBEdit& f) { f.BtnImportNo->click(); };
const Answer pressAllOk = [](TFormDBEdit& f) { f.BtnImportAll->click(); };
const Answer pressCancelRun = [](TFormDBEdit& f) { f.BtnImpCancelAll->click(); };
const Answer moveAndOk = [](TFormDBEdit& f) {
    f.PopupImpFileMove->trigger();
    f.BtnOk->click();
};

// The dialog's program importer while no import shows it.
class ProgramImporter : public TImporterAccess {
public:
    int GetItemCount() const override { return 0; }
    void GetItemList(QStringList& list, bool) const override { list.clear(); }
    QStringList& ModifiedFields() override { return modified; }
    void AddDirWatchIgnoreFile(const QString&) override {}

    QStringList modified;
};

// The run's properties dialog over the import place's archive, its adapter installed; a profile
// "Quelle" (copying, with the dialog) for the place's folder "Quelle". "A&lle OK" stores the
// project "Alle" for the rest of the run and "&Abbrechen" cancels the run at once, standing in
// for the dialog's own handlers of those buttons.
class ImportDialogAdapterTest : public ::testing::Test {
protected:
    ImportDialogAdapterTest()
    {
        if (!p.ready())
            return;
        profile = &p.addProfile(QStringLiteral("Quelle"), QStringLiteral("Quelle"));
        TFormDBEditExtensions& extensions = FormDBEditExtensions();
        extensions.Actions[QStringLiteral("BtnImportAllClick")] = [](TFormDBEdit& f) {
            f.pImporter->ModifiedFields() << QStringLiteral("project=Alle");
            f.CloseWithResult(12);
        };
        extensions.Actions[QStringLiteral("BtnImpCancelAllClick")]
            = [](TFormDBEdit& f) { f.CloseWithResult(mrCancel); };
        form = std::make_unique<TFormDBEdit>(
            TFormDBEditDatabases { p.archive.get(), &p.place.applDB, nullptr });
        form->pImporter = &programImporter;
        answers = std::make_unique<DialogAnswers>(*form);
        SetFormDBEdit(form.get());
        adapter = InstallFormDBEditImportDialog();
    }
    ~ImportDialogAdapterTest() override
    {
        answers.reset();
        form.reset();
        FormDBEditExtensions() = m_extensions;
    }

    // The dialog as the next import finds it: unbound, without source or profile, on the
    // program's importer.
    void expectPutBack()
    {
        EXPECT_EQ(form->DBEditDataSource.DataSet(), nullptr);
        EXPECT_EQ(form->ImportSource, ipsNone);
        EXPECT_EQ(form->ImportSetting, nullptr);
        EXPECT_EQ(form->pImporter, &programImporter);
    }

    // The names of the documents after `afterDocID`, ascending.
    QStringList documentNames(int afterDocID)
    {
        QStringList names;
        for (const int docID : p.documents())
            if (docID > afterDocID)
                names << p.stored(docID, QStringLiteral("name"));
        return names;
    }

    ImportPlace p;
    TImportProfile* profile = nullptr;
    ProgramImporter programImporter;
    std::unique_ptr<TFormDBEdit> form;
    std::unique_ptr<DialogAnswers> answers;
    TFormDBEditImportDialog* adapter = nullptr;

private:
    TFormDBEditExtensions m_extensions = FormDBEditExtensions();
};

// Three dropped files: what each answer of the dialog makes of the run, the file operation
// chosen in the dialog carried out, and the dialog put back after every showing.
TEST_F(ImportDialogAdapterTest, AnswersReachTheRun)
{
    ASSERT_TRUE(p.ready());
    ASSERT_EQ(ImportDocumentDialog(), adapter);
    struct Case {
        const char* label;
        std::vector<Answer> answers;
        int imported;
        // Of the files a, b and c: the documents made, their projects, the sources left.
        QStringList documents;
        QStringList projects;
        QStringList sourcesLeft;
    };
    const Case cases[] = {
        { "moved and OK, Verwerfen, OK", { moveAndOk, pressDiscard, pressOk }, 2, { "a", "c" }, { "", "" },
            { "b", "c" } },
        { "A&lle OK", { pressAllOk }, 3, { "a", "b", "c" }, { "", "Alle", "Alle" }, { "a", "b", "c" } },
        { "Abbrechen", { pressCancelRun }, 0, {}, {}, { "a", "b", "c" } },
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString prefix = QStringLiteral("lauf%1-").arg(++run);
        QStringList files;
        for (const char* name : { "a", "b", "c" }) {
            const QString fileName = prefix + QLatin1String(name) + QStringLiteral(".txt");
            files << p.sourceFile(fileName, prefix.toUtf8() + name);
            p.importer->AddFile(files.last(), ipsFilePaste, nullptr);
        }
        const QList<int> before = p.documents();
        const int lastDocID = before.isEmpty() ? 0 : before.last();
        answers->shown.clear();
        answers->answers.assign(c.answers.begin(), c.answers.end());

        EXPECT_EQ(p.importer->Execute(nullptr, iomItem, iomItem, {}), c.imported);

        EXPECT_EQ(p.importer->ItemCount(), 0);
        ASSERT_EQ(answers->shown.size(), c.answers.size());
        for (std::size_t i = 0; i < answers->shown.size(); ++i) {
            const Showing& s = answers->shown[i];
            EXPECT_EQ(s.mode, demImport);
            EXPECT_EQ(s.source, ipsFilePaste);
            EXPECT_EQ(s.sourceFile, files[int(i)]);
            EXPECT_EQ(s.setting, profile);
            EXPECT_EQ(s.dataSet, &p.archive->QueryDoc());
            EXPECT_TRUE(s.inserting);
            EXPECT_EQ(s.importer, p.importer.get());
            EXPECT_EQ(s.offered, ifoCopy);
            EXPECT_TRUE(s.mayDiscard && s.mayCancelRun);
        }
        expectPutBack();

        QStringList expectedNames;
        for (const QString& name : c.documents)
            expectedNames << prefix + name;
        EXPECT_EQ(documentNames(lastDocID), expectedNames);
        QStringList projects;
        for (const int docID : p.documents())
            if (docID > lastDocID) {
                projects << p.stored(docID, QStringLiteral("project"));
                QFile stored(p.stored(docID, QStringLiteral("filename")));
                EXPECT_TRUE(stored.open(QIODevice::ReadOnly) && stored.readAll().startsWith(prefix.toUtf8()))
                    << "the document file of " << docID;
            }
        EXPECT_EQ(projects, c.projects);
        QStringList left;
        for (const QString& file : files)
            if (QFileInfo::exists(file))
                left << QFileInfo(file).completeBaseName().mid(prefix.size());
        EXPECT_EQ(left, c.sourcesLeft);
    }
}

// A fax may be skipped or its run cancelled only when the fax setting allows it or the
// administrator mode is on; Esc then cannot skip it either. Other items always may, also right
// after a fax that may not.
TEST_F(ImportDialogAdapterTest, FaxSkippedOrCancelledOnlyWhenAllowed)
{
    ASSERT_TRUE(p.ready());
    p.place.config.CurrAdminIniFileName = p.place.config.CommonFilesPath + QStringLiteral("admin.ini");
    const auto adminBack = qScopeGuard([before = AdminActive] { AdminActive = before; });
    struct Case {
        const char* label;
        TImpSource source;
        bool allowCancel;
        bool admin;
        bool mayCancel;
    };
    const Case cases[] = {
        { "fax, not allowed", ipsFax, false, false, false },
        { "dropped file after it", ipsFilePaste, false, false, true },
        { "fax, allowed", ipsFax, true, false, true },
        { "fax, administrator", ipsFax, false, true, true },
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile adminIni(p.place.config.CurrAdminIniFileName);
        ASSERT_TRUE(adminIni.open(QIODevice::WriteOnly));
        adminIni.write(c.allowCancel ? "[ImportFax]\r\nAllowCancel=1\r\n"
                                     : "[ImportFax]\r\nAllowCancel=0\r\n");
        adminIni.close();
        ImportProfiles().FaxItem().ReadFromAdminIni();
        AdminActive = c.admin;
        ++run;
        const QString file = p.sourceFile(QStringLiteral("Fax/fax%1.txt").arg(run), QByteArray::number(run));
        if (c.source == ipsFax)
            p.importer->AddFax(file, nullptr);
        else
            p.importer->AddFile(file, c.source, nullptr);
        bool escClosed = true;
        answers->shown.clear();
        answers->answers = { [&escClosed](TFormDBEdit& f) {
            f.reject();
            escClosed = !f.isVisible();
            if (!escClosed)
                f.BtnOk->click();
        } };

        EXPECT_EQ(p.importer->Execute(nullptr, iomItem, iomItem, {}), c.mayCancel ? 0 : 1);

        ASSERT_EQ(answers->shown.size(), 1u);
        EXPECT_EQ(answers->shown[0].mayDiscard, c.mayCancel);
        EXPECT_EQ(answers->shown[0].mayCancelRun, c.mayCancel);
        EXPECT_EQ(escClosed, c.mayCancel);
        EXPECT_TRUE(form->BtnImportNo->isEnabled() && form->BtnImpCancelAll->isEnabled());
        expectPutBack();
    }
}

// A showing that fails still puts the dialog back; without the run's dialog nothing is
// installed, and destroying the dialog takes its adapter out again.
TEST_F(ImportDialogAdapterTest, PutBackOnErrorAndInstalledOnlyWithTheDialog)
{
    ASSERT_TRUE(p.ready());
    TImportDialogRequest request;
    request.importSource = ipsFax;
    request.dataSet = &p.archive->QueryDoc();
    request.importer = p.importer.get();
    request.fileOperation = static_cast<TImpFileOperation>(3);
    EXPECT_THROW(adapter->ShowForImport(request), EZeError);
    EXPECT_TRUE(answers->shown.empty());
    expectPutBack();
    EXPECT_TRUE(form->BtnImportNo->isEnabled() && form->BtnImpCancelAll->isEnabled());

    EXPECT_EQ(InstallFormDBEditImportDialog(), adapter) << "installed once";
    answers.reset();
    form.reset();
    EXPECT_EQ(ImportDocumentDialog(), nullptr);
    EXPECT_EQ(InstallFormDBEditImportDialog(), nullptr);
    EXPECT_EQ(ImportDocumentDialog(), nullptr);
}

} // namespace
} // namespace zv
