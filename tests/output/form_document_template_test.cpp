/*
 * Exercises the document template editor against a temporary template store and checks the rows it
 * writes. The first two tests run the form without any optional parts, so it uses its built-in
 * field list and leaves the visibility button off. The third installs factories for two fakes,
 * which record what the form tells them and return prepared values. Data goes from a stored
 * template or NewTemplate into the edits, through BtnOkClick into the store, and is then compared
 * as text rows. Factories have to be installed before the form is constructed and queued dialog
 * answers before the click that asks.
 */
#include <gtest/gtest.h>

#include <array>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "output/forms/form_document_template.h"
#include "output/templates/document_template_list.h"
#include "output/templates/template_option_frames.h"
#include "tests/output/template_support.h"

namespace zv {
namespace {

// A default-field frame that keeps what the editor told it and gives back fixed lines.
struct FakeFrame : IDefaultFieldsFrame {
    QWidget* Widget() override { return &widget; }
    void InitializeFrame(TOptDefaultFieldsOwnerType type) override { ownerType = type; }
    // A null pointer is recorded as a marker entry, so a test that expects an empty list fails if
    // the form passes no list at all.
    void LoadFieldsToGrid(const QStringList* fields) override { loaded = fields ? *fields : QStringList{"<keine>"}; }
    // Replaces whatever the caller's list held; the form stores what the test put into grid.
    void GetFieldsFromGrid(QStringList& fields) override { fields = grid; }
    void SetLabelHint(const QString& text) override { hint = text; }
    void SetGroupingFieldsVisible(bool visible) override { grouping = visible; }

    QWidget widget;
    // Starts with a value other than the odotDocTemplate the test expects, so the check passes
    // only if InitializeFrame was called.
    TOptDefaultFieldsOwnerType ownerType = odotImportProfile;
    QStringList loaded;
    QStringList grid;
    QString hint;
    // Starts true because the form is expected to switch the grouping fields off; a call that
    // never came would show.
    bool grouping = true;
};

// A visibility dialog that answers with a fixed result and setting.
struct FakeRights : ISecureUserRightsForm {
    // Keeps one entry per call as name and setting joined by a bar, for example "rechnung|für
    // jeden".
    void ShowForm(const QString& name, const QString& setting) override { shown << name + u'|' + setting; }
    int ModalResult() const override { return result; }
    QString GetSecureSetting() const override { return chosen; }

    QStringList shown;
    int result = mrOk;
    QString chosen;
};

class FormDocTemplate : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a store that
    // was not set up.
    void SetUp() override { ASSERT_TRUE(t.ready()); }

    void chooseType(TFormDocumentTemplate& form, const QString& name)
    {
        // findText gives -1 for a name that is not in the list, which would deselect the type
        // instead of choosing one.
        form.ImageComboxApplname->setCurrentIndex(form.ImageComboxApplname->findText(name));
    }

    test::TemplatePlace t;
};

TEST_F(FormDocTemplate, WithoutTheOptionsTheFieldsAreShownAndKeptAndTheVisibilityStays)
{
    t.addTemplate(QStringLiteral("Angebot"), QStringLiteral("buero\\meier"),
                  {QStringLiteral("applname=Brief"), QStringLiteral("project=Kunden")});
    // A named local, so the scope lasts until the test ends; a temporary would be over before the
    // form is built.
    const TTemplateLoadAllScope all(*t.archive);
    TFormDocumentTemplate form(*t.archive);
    EXPECT_EQ(form.PageControl->tabText(0), QStringLiteral("A&llgemein"));
    EXPECT_EQ(form.PageControl->tabText(1), QStringLiteral("&Feldwerte"));
    EXPECT_EQ(form.PageControl->tabText(2), QStringLiteral("&Makros"));
    EXPECT_EQ(form.LabelApplname->text(), QStringLiteral("&Dokumenttyp"));
    EXPECT_EQ(form.CBShowDialog->text(), QStringLiteral("&Eigenschaftendialog öffnen"));
    EXPECT_EQ(form.ImageComboxApplname->count(), 4);
    // No visibility dialog factory is installed here, so there is nothing the button could open.
    EXPECT_FALSE(form.BtnSecureVisible->isEnabled());

    form.OpenTemplate(QStringLiteral("Angebot"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dokumentvorlage bearbeiten"));
    EXPECT_EQ(form.ImageComboxApplname->currentText(), QStringLiteral("Brief"));
    EXPECT_EQ(form.EditSecureVisible->text(), QStringLiteral("buero\\meier"));
    // The built-in list exists just when no frame factory is installed; the last test expects a
    // null pointer here.
    ASSERT_NE(form.ListDefaultFields, nullptr);
    QStringList shown;
    for (int i = 0; i < form.ListDefaultFields->count(); ++i)
        shown << form.ListDefaultFields->item(i)->text().toLower();
    EXPECT_TRUE(shown.contains(u"project=kunden")) << shown.join(u',').toStdString();
    EXPECT_TRUE(form.BtnOk->isEnabled());

    // Each macro edit goes into its own column, and comes back into its own edit.
    const QStringList macros{QStringLiteral("{a}"), QStringLiteral("{b}"), QStringLiteral("{x}"), QStringLiteral("{d}")};
    // The edits stand in the same order as the texts in macros, so index i means the same column
    // when setting, storing and reloading.
    const auto macroEdits = [&] {
        return std::array{form.EditMacroBeforeAppend, form.EditMacroAfterAppend, form.EditMacroBeforePost,
                          form.EditMacroAfterPost};
    };
    for (int i = 0; i < 4; ++i)
        macroEdits()[i]->setText(macros[i]);
    form.BtnOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The visibility was never touched and comes back unchanged, the project is still "Kunden",
    // and the last column holds the fourth macro, {d}.
    EXPECT_EQ(t.rows(), QStringList{QStringLiteral("Angebot|buero\\meier|T|Brief||Kunden|{d}")});
    EXPECT_EQ(t.macros(QStringLiteral("Angebot")), macros);
    // Emptied first, so the texts found after reopening must come from the store and not from the
    // earlier typing.
    for (QLineEdit* edit : macroEdits())
        edit->clear();
    form.OpenTemplate(QStringLiteral("Angebot"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(macroEdits()[i]->text(), macros[i]) << macroEdits()[i]->objectName().toStdString();
}

TEST_F(FormDocTemplate, TheDocumentTypeDecidesOverTheTemplateFileAndOk)
{
    TFormDocumentTemplate form(*t.archive);
    form.NewTemplate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dokumentvorlage hinzufügen"));
    EXPECT_EQ(form.EditSecureVisible->text(), QStringLiteral("für jeden"));
    EXPECT_TRUE(form.CBShowDialog->isChecked());
    EXPECT_FALSE(form.EditTemplateFile->isEnabled());
    // The name is still empty, which alone keeps OK off.
    EXPECT_FALSE(form.BtnOk->isEnabled());

    form.EditName->setText(QStringLiteral("Notiz"));
    EXPECT_TRUE(form.BtnOk->isEnabled());
    // With a name but no document type, OK depends on the properties dialog: on while the box is
    // checked, off once it is cleared, and on again when "Brief" is chosen.
    form.CBShowDialog->setChecked(false);
    EXPECT_FALSE(form.BtnOk->isEnabled());
    chooseType(form, QStringLiteral("Brief"));
    EXPECT_TRUE(form.BtnOk->isEnabled());
    EXPECT_TRUE(form.EditTemplateFile->isEnabled());
    EXPECT_TRUE(form.BtnTemplateFile->isEnabled());
    // A template file that has gone keeps OK off until the Del key empties the field.
    form.EditTemplateFile->setText(t.place.dir.filePath(QStringLiteral("weg.odt")));
    EXPECT_FALSE(form.BtnOk->isEnabled());
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the effect can be checked on the next line.
    QKeyEvent delFile(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(form.EditTemplateFile, &delFile);
    EXPECT_TRUE(form.EditTemplateFile->text().isEmpty());
    EXPECT_TRUE(form.BtnOk->isEnabled());
    chooseType(form, QStringLiteral("Mail"));
    EXPECT_FALSE(form.EditTemplateFile->isEnabled());
    EXPECT_FALSE(form.BtnTemplateFile->isEnabled());
    // The Del key takes the document type away.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(form.ImageComboxApplname, &del);
    EXPECT_EQ(form.ImageComboxApplname->currentIndex(), -1);
    // The properties dialog is still unchecked, so losing the type turns OK off although the name
    // is there.
    EXPECT_FALSE(form.BtnOk->isEnabled());

    // The help button's tag follows the current page: 17000 on the first page, 4620 on the default
    // fields and 17000 again on the macros. Going back to 17000 shows that each page change sets
    // it anew.
    EXPECT_EQ(TFormDocumentTemplate::Tag(form.BtnHelp), 17000);
    form.PageControl->setCurrentWidget(form.TabShDefaultFields);
    EXPECT_EQ(TFormDocumentTemplate::Tag(form.BtnHelp), 4620);
    form.PageControl->setCurrentWidget(form.TabShMacro);
    EXPECT_EQ(TFormDocumentTemplate::Tag(form.BtnHelp), 17000);
    EXPECT_EQ(TFormDocumentTemplate::Tag(form.BtnImpMakroHelp), 20201);
    EXPECT_EQ(TFormDocumentTemplate::Tag(form.BtnHelpMacroOverview), 21009);
}

TEST_F(FormDocTemplate, TheOptionsFrameAndVisibilityDialogServeWhenInstalled)
{
    FakeFrame* frame = nullptr;
    // The form asks for the frame while it is being constructed, so the factory must be in place
    // before. The form owns the fake; the raw pointer kept here is valid only as long as the form
    // lives.
    const auto previousFrame = InstallDefaultFieldsFrameFactory([&frame](QWidget*, TArchiveDB&) {
        auto made = std::make_unique<FakeFrame>();
        frame = made.get();
        frame->grid = {QStringLiteral("project=Neu")};
        return std::unique_ptr<IDefaultFieldsFrame>(std::move(made));
    });
    FakeRights* rights = nullptr;
    // The returned previous factory is kept so that it can be put back at the end.
    const auto previousRights = InstallSecureUserRightsFormFactory([&rights](QWidget*) {
        auto made = std::make_unique<FakeRights>();
        rights = made.get();
        rights->chosen = QStringLiteral("für niemanden");
        return std::unique_ptr<ISecureUserRightsForm>(std::move(made));
    });
    {
        // The inner block ends the form's life, and with it the fakes, before the factories are
        // put back.
        t.addTemplate(QStringLiteral("Rechnung"));
        TFormDocumentTemplate form(*t.archive);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(form.ListDefaultFields, nullptr);
        EXPECT_EQ(frame->ownerType, odotDocTemplate);
        EXPECT_EQ(frame->hint, QStringLiteral("Feste Werte oder Makrovariablen für Datenfelder"));
        EXPECT_FALSE(frame->grouping);
        EXPECT_TRUE(form.BtnSecureVisible->isEnabled());

        form.NewTemplate();
        // An empty list and not a null pointer must arrive, since FakeFrame would turn null into a
        // marker entry.
        EXPECT_TRUE(frame->loaded.isEmpty());
        // Differs from the stored "Rechnung" only in case, to show further down that names are
        // compared without regard to case.
        form.EditName->setText(QStringLiteral("rechnung"));
        form.EditSecureVisiblePropertiesButtonClick();
        ASSERT_NE(rights, nullptr);
        EXPECT_EQ(rights->shown, QStringList{QStringLiteral("rechnung|für jeden")});
        EXPECT_EQ(form.EditSecureVisible->text(), QStringLiteral("für niemanden"));
        // The same fake is changed after its first use, so the form must keep the dialog between
        // clicks. With a cancel result its new setting has to be ignored.
        rights->result = mrCancel;
        rights->chosen = QStringLiteral("buero\\meier");
        form.EditSecureVisiblePropertiesButtonClick();
        EXPECT_EQ(form.EditSecureVisible->text(), QStringLiteral("für niemanden"));

        // A name taken by another template is refused and stays in the editor.
        t.place.ui.answer(mrOk);
        form.BtnOkClick();
        EXPECT_EQ(t.place.ui.dialogs().back().text, QStringLiteral("\"rechnung\" ist bereits vorhanden."));
        EXPECT_EQ(form.EditName->text(), QStringLiteral("rechnung"));
        EXPECT_NE(form.result(), QDialog::Accepted);

        form.EditName->setText(QStringLiteral("Mahnung"));
        form.BtnOkClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // The shown texts are stored in another form: "für niemanden" becomes "(Nobody)" and "für
        // jeden" an empty column. "Neu" comes from the fake frame's grid.
        EXPECT_EQ(t.rows(), QStringList({QStringLiteral("Mahnung|(Nobody)|T|||Neu|"),
                                         QStringLiteral("Rechnung||T||||")}));
    }
    InstallSecureUserRightsFormFactory(previousRights);
    InstallDefaultFieldsFrameFactory(previousFrame);
}

}  // namespace
}  // namespace zv
