/*
 * Sets up the surroundings for tests of document templates: an application database with document
 * types, an archive with its template table, and scripted file dialogs. The constructor of
 * TemplatePlace prepares these in order and its destructor undoes the global change. Helpers then
 * store templates and read the table back as plain strings that tests can compare.
 */
#include "tests/output/template_support.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "database/dataaccess/dataset.h"
#include "database/document_templates.h"
#include "foundation/settings/configuration.h"
#include "output/templates/template_install_points.h"

namespace zv::test {

namespace {

// The comma operator runs the registration while the constant is initialised and leaves true as
// its value.
const bool kTemplatePointsRegistered = (RegisterTemplateInstallPoints(), true);

}  // namespace

TemplatePlace::TemplatePlace()
{
    // Saved before the first early return, because the destructor restores the flag in each case.
    m_previousAdmin = AdminActive;
    AdminActive = false;
    if (!place.ready())
        return;
    place.keepProgramFoldersInside();
    place.openApplDB();
    place.addDocumentType(QStringLiteral("Brief"), QStringLiteral("odt"), "D");
    place.addDocumentType(QStringLiteral("Link"), QStringLiteral("url"), "W");
    place.addDocumentType(QStringLiteral("Notiz"), QString(), "O");
    place.addDocumentType(QStringLiteral("Mail"), QStringLiteral("eml"), "M");
    // Gives "Brief" a second extension, ott, beside odt.
    place.applDB.Connection().ExecSQL(
        QStringLiteral("INSERT INTO fileext (applname, fileext, dlgfiltername) VALUES ('Brief', 'ott', 'Vorlagen')"));
    archive = place.archive();
    if (!archive->CreateNewDatabase(nullptr))
        return;
    archive->Open();
    m_ready = archive->DocumentTemplates() != nullptr;
}

// The archive is released here, while the folders and databases of place still exist; members are
// destroyed after this body.
TemplatePlace::~TemplatePlace()
{
    archive.reset();
    AdminActive = m_previousAdmin;
}

void TemplatePlace::addTemplate(TArchiveDB& target, const QString& name, const QString& secVisible,
                                const QStringList& fields, const QString& macroAfterPost)
{
    target.DocumentTemplates()->StoreItem({}, name, secVisible, {}, {}, {}, macroAfterPost, true, fields);
}

// One line per document template, columns joined by "|". The query sets no order, so the lines are
// sorted to make comparisons stable.
QStringList TemplatePlace::rows(TArchiveDB& target) const
{
    const auto query = target.CreateFDQuery();
    query->Open(QStringLiteral("SELECT templatename,secvisible,showdlg,applname,template,project,mcafterpost "
                               "FROM fldtempl WHERE templatetype='DOC'"));
    QStringList result;
    for (; !query->Eof(); query->Next()) {
        QStringList parts;
        // Column 2 is showdlg, read as a boolean and written as T or F.
        for (int i = 0; i < query->FieldCount(); ++i)
            parts << (i == 2 ? (query->Fields(i).AsBoolean() ? QStringLiteral("T") : QStringLiteral("F"))
                             : query->Fields(i).AsString());
        result << parts.join(u'|');
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Returns the four macros of the named template, or an empty list when there is no such row.
QStringList TemplatePlace::macros(const QString& name) const
{
    const auto query = archive->CreateFDQuery();
    query->SetSQL(QStringLiteral("SELECT mcbeforeappend,mcafterappend,mcbeforepost,mcafterpost FROM fldtempl "
                                 "WHERE templatetype='DOC' AND templatename=:parName"));
    query->ParamByName(QStringLiteral("parName")).SetAsWideString(name);
    query->Open();
    QStringList result;
    for (int i = 0; !query->Eof() && i < query->FieldCount(); ++i)
        result << query->Fields(i).AsString();
    return result;
}

QString TemplatePlace::createSourceArchive(const std::function<void(TArchiveDB&)>& fill)
{
    auto source = place.sqliteArchive(QStringLiteral("Quelle.zesl"));
    EXPECT_TRUE(source->CreateNewDatabase(nullptr));
    source->Open();
    fill(*source);
    // The name is taken while the archive is open; closing it then lets the caller open the file.
    const QString fileName = source->DBFileName();
    source->Close();
    return fileName;
}

QStringList TemplatePlace::dialogTexts() const
{
    QStringList texts;
    for (const TaskDialogRequest& r : place.ui.dialogs())
        texts << r.text;
    return texts;
}

ScriptedFileDialog::ScriptedFileDialog(QString fileName) : answer(std::move(fileName))
{
    // The handler captures this and reads answer at each call, so a test may change the answer
    // between two dialogs.
    m_previous = InstallOpenFileDialogHandler([this](const TOpenFileDialogRequest& request) {
        requests.push_back(request);
        return TFileDialogAnswer(answer, answerFilter);
    });
}

ScriptedFileDialog::~ScriptedFileDialog()
{
    InstallOpenFileDialogHandler(std::move(m_previous));
}

}  // namespace zv::test
