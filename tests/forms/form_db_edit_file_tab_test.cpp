#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "foundation/files/file_paths.h"
#include "foundation/ui/context_help.h"
#include "tests/forms/form_db_edit_fixture.h"

namespace zv {
namespace {

using test::DBEditPlace;

// The dialog over document 1 (an existing text file) and 2 (an internal note) with the File
// tab's unit installed.
class FormDBEditFileTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ready());
        InstallFormDBEditFileTab();
    }
    void TearDown() override
    {
        if (f.form->isVisible())
            f.form->hide();
        if (query().State() != dsBrowse)
            query().Cancel();
        SetFileReadOnly(f.file, false, false);
        FormDBEditExtensions() = m_saved;
    }

    TFDQueryDocument& query() { return f.archive->QueryDoc(); }
    TFormDBEdit& form() { return *f.form; }

    DBEditPlace f;

private:
    TFormDBEditExtensions m_saved = FormDBEditExtensions();
};

TEST_F(FormDBEditFileTab, AnInternalNoteShowsInternesDokumentAndNoFileControls)
{
    f.showDocument(2);
    query().Edit();
    f.showIn(demEdit);
    EXPECT_TRUE(form().EditFileName->isHidden());
    EXPECT_FALSE(form().EditZEText->isHidden());
    EXPECT_EQ(form().EditZEText->text(), QStringLiteral("(internes Dokument)"));
    EXPECT_EQ(form().FieldCaptionFileName->toolTip(), QStringLiteral("Dokument ist in der Datenbank gespeichert"));
    EXPECT_FALSE(form().ActFileSearchBtn->isEnabled());
    EXPECT_FALSE(form().ActFileProperties->isVisible());
    EXPECT_TRUE(form().CBReadOnly->isHidden()) << "no file";
    EXPECT_TRUE(form().CBCompressed->isHidden());
}

TEST_F(FormDBEditFileTab, AFileDocumentShowsItsNameAndAttributes)
{
    query().Edit();
    f.showIn(demEdit);
    EXPECT_FALSE(form().EditFileName->isHidden());
    EXPECT_TRUE(form().EditZEText->isHidden());
    EXPECT_TRUE(form().EditFileName->isReadOnly());
    EXPECT_EQ(form().FieldCaptionFileName->text(), QStringLiteral("Dateiname"));
    EXPECT_EQ(HelpContextOf(form().EditFileName), 1013);
    EXPECT_TRUE(form().ActFileProperties->isVisible());
    EXPECT_TRUE(form().ActFileProperties->isEnabled());
    EXPECT_FALSE(form().BtnFileDlg->isHidden());
    EXPECT_FALSE(form().CBReadOnly->isHidden());
    EXPECT_EQ(form().CBReadOnly->text(), QStringLiteral("&Schreibschutz"));
    EXPECT_FALSE(form().CBReadOnly->isChecked());
    EXPECT_FALSE(form().CBCompressed->isHidden());
    EXPECT_FALSE(form().CBCompressed->isEnabled()) << "the volume has no compression flag";
}

TEST_F(FormDBEditFileTab, OkWritesTheReadOnlyBoxToTheFile)
{
    query().Edit();
    f.showIn(demEdit);
    form().CBReadOnly->setChecked(true);
    form().CBCompressed->setChecked(true);
    form().ActOK->trigger();
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(IsFileReadOnly(f.file));
    EXPECT_FALSE(IsFileCompressed(f.file)) << "nothing changes without a compression flag";

    query().Edit();
    f.showIn(demEdit);
    EXPECT_TRUE(form().CBReadOnly->isChecked());
    form().CBReadOnly->setChecked(false);
    form().ActOK->trigger();
    EXPECT_FALSE(IsFileReadOnly(f.file));
}

TEST_F(FormDBEditFileTab, AnAuditProofArchiveKeepsAProtectedFileProtected)
{
    f.archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    f.archive->Close();
    f.archive->Open();
    ASSERT_EQ(f.archive->WormMode(), wormAuditProof);
    SetFileReadOnly(f.file, true, false);
    f.showDocument(1);
    query().Edit();
    f.showIn(demEdit);
    EXPECT_TRUE(form().CBReadOnly->isChecked());
    EXPECT_FALSE(form().CBReadOnly->isEnabled());
    EXPECT_FALSE(form().ActFileProperties->isVisible()) << "GoBD mode";
}

}  // namespace
}  // namespace zv
