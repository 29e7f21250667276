#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

#include "archive/archive_db.h"
#include "database/application/appl_database.h"
#include "database/dmodul_services.h"
#include "database/dataaccess/dataset.h"
#include "database/module_hooks.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_doctype.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_import.h"
#include "forms/form_db_edit_scan.h"
#include "forms/form_db_edit_scan_frames.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/ze_error.h"
#include "tests/database/fake_file_types.h"
#include "tests/forms/form_db_edit_doctype_support.h"
#include "tests/forms/form_db_edit_fixture.h"

namespace zv {
namespace {

using test::DBEditPlace;

// The page list: pages and formats as told; writing creates the file unless told to fail.
class PageListDouble : public QWidget, public IImageFrame {
public:
    using QWidget::QWidget;
    QWidget* FrameWidget() override { return this; }
    void InitializeFrame() override { calls << QStringLiteral("init"); }
    void FinalizeFrame() override { calls << QStringLiteral("finalize"); }
    void ShowFrame() override { calls << QStringLiteral("show"); }
    void ClearFrame() override { calls << QStringLiteral("clear"); }
    int GetImageCount() override { return pages; }
    void GetValidImageFormats(QStringList& extensions, QStringList& items) override
    {
        extensions = formatExtensions;
        items = formatItems;
    }
    bool CreateDocument(const QString& fileName, const QString& format) override
    {
        written << fileName << format;
        if (!writes)
            return false;
        QFile file(fileName);
        return file.open(QIODevice::WriteOnly) && file.write("seite") > 0;
    }
    bool OcrActive() const override { return ocr; }
    bool ProtectPDF() const override { return protect; }
    void SetGoBDMode(bool) override {}

    QStringList calls;
    QStringList written;
    int pages = 0;
    bool writes = true;
    bool ocr = false;
    bool protect = false;
    QStringList formatExtensions{".pdf", ".bmp", ".tif", ".zvq"};
    QStringList formatItems{"PDF (*.pdf)", "Bitmap (*.bmp)", "TIFF (*.tif)", "Zevara-Bild (*.zvq)"};
};

// The scanner and camera frames: their calls recorded.
template <class Interface>
class SourceFrameDouble : public QWidget, public Interface {
public:
    explicit SourceFrameDouble(QWidget* parent) : QWidget(parent)
    {
        button->setText(QStringLiteral("&Scannen"));
    }
    QWidget* FrameWidget() override { return this; }
    void InitializeFrame() override { calls << QStringLiteral("init"); }
    void FinalizeFrame() override { calls << QStringLiteral("finalize"); }
    void ShowFrame() override { calls << QStringLiteral("show"); }
    void ClearFrame() override { calls << QStringLiteral("clear"); }
    void SetFrameImageEdit(IImageFrame* pageList) override { m_pageList = pageList; }
    IImageFrame* FrameImageEdit() const override { return m_pageList; }
    QCheckBox* CBProtectPDF() override { return protect; }

    QPushButton* button = new QPushButton(this);
    QCheckBox* protect = new QCheckBox(this);
    QStringList calls;

private:
    IImageFrame* m_pageList = nullptr;
};

class TwainDouble : public SourceFrameDouble<ITwainFrame> {
public:
    using SourceFrameDouble::SourceFrameDouble;
    QAbstractButton* BtnExecuteScan() override { return button; }
};

class SceyeDouble : public SourceFrameDouble<ISceyeFrame> {
public:
    using SourceFrameDouble::SourceFrameDouble;
    void InitializeSize(QWidget*, QWidget*) override { calls << QStringLiteral("size"); }
};

// The dialog made anew with the scanning unit and frame doubles; the types "Text" (txt), "PDF"
// (pdf) and "TIFF" (tif).
class FormDBEditScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ready());
        test::InstallDocTypeUnits();
        InstallFormDBEditScan();
        f.place.addDocumentType(QStringLiteral("TIFF"), QStringLiteral("tif"), "D");
        TScanFrameFactories& factories = ScanFrameFactories();
        factories.ImageFrame = [this](QWidget* parent) { return pageList = new PageListDouble(parent); };
        factories.TwainFrame = [this](QWidget* parent) { return scanner = new TwainDouble(parent); };
        factories.ExtFromFilterCaption = [](const QString& caption) {
            const qsizetype at = caption.indexOf(QStringLiteral("(*"));
            return at < 0 ? QString() : caption.mid(at + 2).chopped(1);
        };
        factories.GetConfiguredOcrTime = [] { return QDateTime(QDate(2030, 1, 2), QTime(3, 0)); };
        f.place.ui.allowUnscripted();
        makeForm();
    }
    void TearDown() override
    {
        if (f.form->isVisible())
            f.form->hide();
        if (record().State() != dsBrowse)
            record().Cancel();
        f.form.reset();
        FormDBEditExtensions() = m_saved;
        ScanFrameFactories() = m_savedFactories;
        MacroSource = {};
    }
    void makeForm()
    {
        f.form.reset();
        f.form = std::make_unique<TFormDBEdit>(TFormDBEditDatabases{f.archive.get(), &f.place.applDB, nullptr});
        f.form->DBEditDataSource.SetDataSet(&f.archive->QueryDoc());
    }

    TFormDBEdit& form() { return *f.form; }
    TDataSet& record() { return f.archive->QueryDoc(); }
    QString field(const char* name) { return record().FieldByName(QLatin1String(name)).AsString(); }
    int ocrTasks()
    {
        return f.archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM tmpsystask WHERE tasktype BETWEEN 1100 AND 1102"))
            .toInt();
    }

    // A new record of the type, shown for a scan.
    void showScan(TDBEditMode mode, const QString& applName)
    {
        record().Append();
        record().FieldByName(QStringLiteral("applname")).SetAsString(applName);
        record().FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Scan"));
        f.showIn(mode);
    }
    void chooseType(const QString& applName) { test::ChooseDocType(form(), applName); }
    int pressOk()
    {
        form().ActOK->trigger();
        return form().isVisible() ? 0 : form().ModalResult();
    }

    DBEditPlace f;
    PageListDouble* pageList = nullptr;
    TwainDouble* scanner = nullptr;
    TFormDBEditExtensions m_saved = FormDBEditExtensions();
    TScanFrameFactories m_savedFactories = ScanFrameFactories();
};

TEST_F(FormDBEditScan, OkWithoutPagesBringsTheScanTabWithTheHelpLink)
{
    showScan(demTwainScan, QStringLiteral("PDF"));
    EXPECT_EQ(f.activeTab(), QStringLiteral("TabShScan"));
    EXPECT_TRUE(pageList->calls.contains(QStringLiteral("show")));
    EXPECT_TRUE(scanner->calls.contains(QStringLiteral("show")));
    form().PageControl->setCurrentWidget(form().TabShFile);
    EXPECT_EQ(pressOk(), 0);
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(f.activeTab(), QStringLiteral("TabShScan"));
    ASSERT_FALSE(f.place.ui.dialogs().empty());
    const TaskDialogRequest& message = f.place.ui.dialogs().back();
    EXPECT_EQ(message.title, QStringLiteral("Scannen"));
    EXPECT_EQ(message.text,
              QStringLiteral("Es wurde noch kein Dokument erfasst. Legen Sie bitte die Papiervorlage in den Scanner "
                             "und klicken Sie auf die Schaltfläche \"<a href=\"helpcontext:1022\">Scannen</a>\"."));
    EXPECT_EQ(message.helpContext, 1022);
    EXPECT_TRUE(pageList->written.isEmpty());
}

TEST_F(FormDBEditScan, PdfTypeWritesPdfAndATiffTypeSelectsItsFormat)
{
    pageList->pages = 2;
    showScan(demTwainScan, QStringLiteral("PDF"));
    EXPECT_TRUE(form().CoBoxImageFormat->isHidden());
    EXPECT_FALSE(form().BtnOk->isDefault());
    EXPECT_FALSE(scanner->protect->isChecked());
    EXPECT_TRUE(scanner->protect->isEnabled());

    chooseType(QStringLiteral("TIFF"));
    EXPECT_FALSE(form().CoBoxImageFormat->isHidden());
    EXPECT_FALSE(form().LabelImageFormat->isHidden());
    EXPECT_EQ(form().CoBoxImageFormat->currentText(), QStringLiteral("TIFF (*.tif)"));
    EXPECT_FALSE(scanner->protect->isEnabled());

    chooseType(QStringLiteral("PDF"));
    scanner->protect->setChecked(true);
    EXPECT_EQ(pressOk(), int(mrOk));
    ASSERT_EQ(pageList->written.size(), 2);
    EXPECT_TRUE(pageList->written[0].endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(pageList->written[1], QString()) << "the page writer makes a PDF";
    EXPECT_EQ(MacroSource.FileName, pageList->written[0]);
    EXPECT_TRUE(field("filename").endsWith(QStringLiteral(".pdf"))) << field("filename").toStdString();
    EXPECT_TRUE(QFileInfo::exists(field("filename")));
    EXPECT_FALSE(QFileInfo::exists(pageList->written[0])) << "moved into place";
    // Both the scan and the document stay inside the test's own folder, so that parallel runs
    // cannot take each other's names.
    EXPECT_TRUE(pageList->written[0].startsWith(f.place.dir.path())) << pageList->written[0].toStdString();
    EXPECT_TRUE(field("filename").startsWith(f.place.dir.path())) << field("filename").toStdString();
    EXPECT_EQ(form().State.FLastScanAppl, QStringLiteral("PDF"));
}

TEST_F(FormDBEditScan, AFailingPageWriterKeepsTheDialogOpenAndAMissingFormatIsReported)
{
    pageList->pages = 1;
    pageList->writes = false;
    showScan(demTwainScan, QStringLiteral("TIFF"));
    EXPECT_EQ(pressOk(), 0);
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(record().State(), dsInsert) << "nothing posted";

    form().CoBoxImageFormat->clear();
    form().CoBoxImageFormat->addItem(QStringLiteral("Ohne Endung"));
    EXPECT_EQ(pressOk(), 0);
    EXPECT_TRUE(form().isVisible());
    EXPECT_TRUE(f.dialogTexts().join(u'\n').contains(
        QStringLiteral("Das Grafikformat wurde nicht definiert. (siehe Seite Datei)")))
        << f.dialogTexts().join(u'\n').toStdString();
}

// The desktop's file types that note whether the probe file was there when asked about it.
class ProbeSeeingFileTypes : public test::FakeFileTypes {
public:
    QString FriendlyTypeName(const QString& ext) const override
    {
        probeSeen = probeSeen || QFileInfo::exists(GetProgramTempDir() + QStringLiteral("~test.") + ext);
        return FakeFileTypes::FriendlyTypeName(ext);
    }
    mutable bool probeSeen = false;
};

TEST_F(FormDBEditScan, AnUnknownFormatRegistersADocumentType)
{
    auto provider = std::make_unique<ProbeSeeingFileTypes>();
    provider->names.insert(QStringLiteral("zvq"), QStringLiteral("Zevara-Bild"));
    provider->known.insert(QStringLiteral("zvq"));
    const ProbeSeeingFileTypes& types = *provider;
    f.place.applDB.SetFileTypeProvider(std::move(provider));
    showScan(demTwainScan, QStringLiteral("TIFF"));
    form().CoBoxImageFormat->setCurrentIndex(form().CoBoxImageFormat->findText(QStringLiteral("Zevara-Bild (*.zvq)")));
    FormDBEditExtensions().Actions.at(QStringLiteral("CoBoxImageFormatChange"))(form());
    EXPECT_EQ(form().State.FLastImageFormat, QStringLiteral("Zevara-Bild (*.zvq)"));
    EXPECT_EQ(f.place.applDB.GetApplNameForExt(QStringLiteral("zvq")), QStringLiteral("Zevara-Bild"));
    EXPECT_EQ(field("applname"), QStringLiteral("Zevara-Bild"));
    EXPECT_EQ(form().CoboxApplName->currentText(), QStringLiteral("Zevara-Bild"));
    EXPECT_TRUE(types.probeSeen) << "registered from an existing file";
    EXPECT_FALSE(QFileInfo::exists(GetProgramTempDir() + QStringLiteral("~test.zvq")));

    // A format of the current type changes nothing.
    form().CoBoxImageFormat->setCurrentIndex(form().CoBoxImageFormat->findText(QStringLiteral("TIFF (*.tif)")));
    chooseType(QStringLiteral("TIFF"));
    FormDBEditExtensions().Actions.at(QStringLiteral("CoBoxImageFormatChange"))(form());
    EXPECT_EQ(field("applname"), QStringLiteral("TIFF"));
}

TEST_F(FormDBEditScan, AProbeThatCannotBeWrittenOrAFormatLeadingOutOfTheFolderRegistersNothing)
{
    auto provider = std::make_unique<test::FakeFileTypes>();
    provider->names.insert(QStringLiteral("zvq"), QStringLiteral("Zevara-Bild"));
    provider->known.insert(QStringLiteral("zvq"));
    f.place.applDB.SetFileTypeProvider(std::move(provider));
    pageList->pages = 1;
    pageList->formatItems << "Hoch (*./../x)" << "Schräg (*.a/b)" << "Rückwärts (*.a\\b)";
    pageList->formatExtensions << "./../x" << ".a/b" << ".a\\b";
    showScan(demTwainScan, QStringLiteral("TIFF"));
    const auto choose = [this](const QString& caption) {
        form().CoBoxImageFormat->setCurrentIndex(form().CoBoxImageFormat->findText(caption));
        return test::errorOf([this] { FormDBEditExtensions().Actions.at(QStringLiteral("CoBoxImageFormatChange"))(form()); });
    };

    // A folder in the probe file's place.
    const QString probe = GetProgramTempDir() + QStringLiteral("~test.zvq");
    ASSERT_TRUE(QDir().mkpath(probe));
    EXPECT_EQ(choose(QStringLiteral("Zevara-Bild (*.zvq)")),
              QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(probe));
    EXPECT_EQ(f.place.applDB.GetApplNameForExt(QStringLiteral("zvq")), QString());
    EXPECT_EQ(field("applname"), QStringLiteral("TIFF"));
    EXPECT_TRUE(QFileInfo(probe).isDir());

    for (const char* caption : {"Hoch (*./../x)", "Schräg (*.a/b)", "Rückwärts (*.a\\b)"}) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(choose(QString::fromUtf8(caption)), QString());
        EXPECT_EQ(field("applname"), QStringLiteral("TIFF"));
        EXPECT_EQ(pressOk(), 0);
        EXPECT_TRUE(f.dialogTexts().last().startsWith(QStringLiteral("Das Grafikformat wurde nicht definiert.")))
            << f.dialogTexts().last().toStdString();
        EXPECT_TRUE(pageList->written.isEmpty());
    }
}

TEST_F(FormDBEditScan, OcrTaskFollowsTheConfiguredTimeOwnerAndThePageListsOptions)
{
    struct Case {
        quint8 ocrTime;
        bool ocr;
        bool protect;
        int tasks;
        int taskType;  // of the task queued
    };
    const Case cases[] = {{255, true, false, 0, 0}, {3, false, false, 0, 0}, {3, true, false, 1, 1100},
                          {3, true, true, 1, 1101}};
    f.place.config.OcrTaskOwner = QStringLiteral("Nachtlauf");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.ocrTime) << c.ocr << c.protect);
        f.place.config.OcrExecuteTime = c.ocrTime;
        pageList->pages = 1;
        pageList->ocr = c.ocr;
        pageList->protect = c.protect;
        const int before = ocrTasks();
        showScan(demTwainScan, QStringLiteral("PDF"));
        EXPECT_EQ(pressOk(), int(mrOk));
        EXPECT_EQ(ocrTasks() - before, c.tasks);
        if (!c.tasks)
            continue;
        TFDQuery q(&f.archive->Connection());
        q.Open(QStringLiteral("SELECT tasktype, taskdate, ownername FROM tmpsystask WHERE docid=%1")
                   .arg(record().FieldByName(QStringLiteral("docid")).AsInteger()));
        ASSERT_FALSE(q.IsEmpty());
        EXPECT_EQ(q.Fields(0).AsInteger(), c.taskType);
        EXPECT_EQ(q.Fields(1).AsDateTime(), QDateTime(QDate(2030, 1, 2), QTime(3, 0)));
        EXPECT_EQ(q.Fields(2).AsString(), QStringLiteral("Nachtlauf"));
    }
}

TEST_F(FormDBEditScan, ADeclinedOverwriteOrAFailingMoveKeepsTheDialogOpenWithItsPages)
{
    const QString existing = f.place.dir.filePath(QStringLiteral("Ziel.pdf"));
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    struct Case {
        QString target;
        const char* what;
    };
    // The target exists and the user keeps it; the target's folder is a file.
    const Case cases[] = {{existing, "declined"}, {f.file + QStringLiteral("/Scan.pdf"), "move fails"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pageList->pages = 1;
        pageList->written.clear();
        pageList->calls.clear();
        showScan(demTwainScan, QStringLiteral("PDF"));
        form().SetEditFieldValue(QStringLiteral("filename"), c.target);
        if (c.target == existing)
            f.place.ui.answer(mrNo);
        EXPECT_EQ(pressOk(), 0);
        EXPECT_TRUE(form().isVisible());
        EXPECT_FALSE(pageList->calls.contains(QStringLiteral("clear"))) << "the pages are kept";
        ASSERT_EQ(pageList->written.size(), 2);
        EXPECT_FALSE(QFileInfo::exists(pageList->written[0])) << "no scan left in the temporary folder";
        EXPECT_EQ(test::bytesOf(existing), QByteArray("alt"));
        form().hide();
        record().Cancel();
    }
    EXPECT_TRUE(f.dialogTexts().contains(QStringLiteral("Soll die Datei \"%1\" überschrieben werden?").arg(existing)))
        << f.dialogTexts().join(u'\n').toStdString();
}

// A camera that fails while it starts: its own widget, or an object apart from its widget.
class FailingCamera : public SceyeDouble {
public:
    FailingCamera(QWidget* parent, bool* gone) : SceyeDouble(parent), m_gone(gone) {}
    ~FailingCamera() override { *m_gone = true; }
    void InitializeFrame() override { throw EZeError(QStringLiteral("Kamera aus")); }

private:
    bool* m_gone;
};

class DetachedCamera : public ISceyeFrame {
public:
    DetachedCamera(QWidget* parent, bool* gone) : m_widget(new QWidget(parent)), m_gone(gone) {}
    ~DetachedCamera() override { *m_gone = true; }
    QWidget* FrameWidget() override { return m_widget; }
    void InitializeFrame() override { throw 42; }
    void FinalizeFrame() override {}
    void ShowFrame() override {}
    void ClearFrame() override {}
    void SetFrameImageEdit(IImageFrame*) override {}
    IImageFrame* FrameImageEdit() const override { return nullptr; }
    QCheckBox* CBProtectPDF() override { return nullptr; }
    void InitializeSize(QWidget*, QWidget*) override {}

private:
    QWidget* m_widget;
    bool* m_gone;
};

TEST_F(FormDBEditScan, ACameraFailingAsItStartsIsRemovedAndReported)
{
    struct Case {
        bool detached;
        QString message;
    };
    const Case cases[] = {{false, QStringLiteral("Fehler beim Ausführen von \"Sceye\"\r\nKamera aus")},
                          {true, QStringLiteral("Fehler beim Ausführen von \"Sceye\"")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detached);
        makeForm();
        bool gone = false;
        QPointer<QWidget> widget;
        ScanFrameFactories().SceyeFrame = [&](QWidget* parent) -> ISceyeFrame* {
            ISceyeFrame* camera = c.detached ? static_cast<ISceyeFrame*>(new DetachedCamera(parent, &gone))
                                             : new FailingCamera(parent, &gone);
            widget = camera->FrameWidget();
            return camera;
        };
        showScan(demSceyeScan, QStringLiteral("PDF"));
        EXPECT_TRUE(form().isVisible());
        EXPECT_TRUE(gone);
        EXPECT_TRUE(widget.isNull());
        EXPECT_EQ(ScanCameraFrame(form()), nullptr);
        const TaskDialogRequest& error = f.place.ui.dialogs().back();
        EXPECT_EQ(error.text + error.expandedText + error.footerText, c.message);
        form().hide();
        record().Cancel();
    }
}

TEST_F(FormDBEditScan, TheCameraFrameFailsToStartOrSizesTheFormOnce)
{
    showScan(demSceyeScan, QStringLiteral("PDF"));
    EXPECT_TRUE(form().isVisible());
    ASSERT_FALSE(f.place.ui.dialogs().empty());
    const TaskDialogRequest& error = f.place.ui.dialogs().back();
    EXPECT_EQ(error.text + error.expandedText + error.footerText,
              QStringLiteral("Fehler beim Ausführen von \"Sceye\"\r\nKein Kameramodul verfügbar."));
    EXPECT_EQ(ScanCameraFrame(form()), nullptr);
    form().hide();
    record().Cancel();

    SceyeDouble* camera = nullptr;
    ScanFrameFactories().SceyeFrame = [&camera](QWidget* parent) { return camera = new SceyeDouble(parent); };
    form().State.FMustInitSceyeSize = true;
    showScan(demSceyeScan, QStringLiteral("PDF"));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->FrameImageEdit(), pageList);
    EXPECT_FALSE(scanner->isEnabled());
    form().hide();
    record().Cancel();
    showScan(demSceyeScan, QStringLiteral("PDF"));
    EXPECT_EQ(camera->calls, (QStringList{"init", "size", "show", "show"})) << camera->calls.join(u' ').toStdString();
}

// The page list gives its extensions as a filter list, not one per caption: the save dialog of a
// scan takes the extension from the chosen caption.
TEST_F(FormDBEditScan, TheFileDialogOfAScanOffersTheChosenImageFormat)
{
    pageList->formatExtensions = {".zvq", ".tiff", ".tif", ".bmp", ".pdf"};
    pageList->pages = 1;
    showScan(demTwainScan, QStringLiteral("TIFF"));
    ASSERT_EQ(form().CoBoxImageFormat->currentText(), QStringLiteral("TIFF (*.tif)"));
    TOpenFileDialogRequest asked;
    const OpenFileDialogHandler previous = InstallOpenFileDialogHandler([&asked](const TOpenFileDialogRequest& request) {
        asked = request;
        return TFileDialogAnswer();
    });
    const auto restore = qScopeGuard([&previous] { InstallOpenFileDialogHandler(previous); });
    form().ActFileSearchBtn->trigger();
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.filter, QStringLiteral("TIFF (*.tif)|*.tif"));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("tif"));
}

}  // namespace
}  // namespace zv
