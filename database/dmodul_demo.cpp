#include "database/dmodul_demo.h"

#include <utility>

#include <QFileInfo>
#include <QtDebug>

#include "database/ado_recordset.h"
#include "database/dmodul.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

TDemoDocumentsOps& demoOps()
{
    static TDemoDocumentsOps ops;
    return ops;
}

TRecordsetViewer& recordsetViewer()
{
    static TRecordsetViewer viewer;
    return viewer;
}

}  // namespace

QString GetDemoImportFileName()
{
    const QString fileName = ProcessIdentity().ProgramPath + QStringLiteral("Examples/Import_") +
                             LoadResString(rsLanguageExt) + QStringLiteral(".xml");
    const QString link = fileName + QStringLiteral(".lnk");
    if (!QFileInfo::exists(fileName) && QFileInfo::exists(link))
        return ResolveLinkedFileName(link);
    return fileName;
}

TDemoDocumentsOps InstallDemoDocumentsOps(TDemoDocumentsOps ops)
{
    return std::exchange(demoOps(), std::move(ops));
}

const TDemoDocumentsOps& DemoDocumentsOps()
{
    return demoOps();
}

TRecordsetViewer InstallRecordsetViewer(TRecordsetViewer viewer)
{
    return std::exchange(recordsetViewer(), std::move(viewer));
}

QString TDModul::GetDemoImportFileName() const
{
    return zv::GetDemoImportFileName();
}

void TDModul::InsertDemoData()
{
    if (demoOps().insertDemoData)
        demoOps().insertDemoData(*this);
}

void TDModul::InsertTestData(int docCount)
{
    if (demoOps().insertTestData)
        demoOps().insertTestData(*this, docCount);
}

void TDModul::ShowDemoData()
{
    ShowDemoDefinitions();
}

void ShowDemoDefinitions()
{
    const QString fileName = GetDemoImportFileName();
    if (!QFileInfo::exists(fileName)) {
        ShowFileNotFound(fileName);
        return;
    }
    TAdoRecordset data = ReadAdoRecordset(fileName);
    if (!recordsetViewer()) {
        qInfo().noquote() << QStringLiteral("ShowDemoData: no table viewer installed for") << fileName;
        return;
    }
    if (!recordsetViewer()(data, fileName))
        return;
    if (ShowTaskMessageDlg(nullptr, LoadResString(rsSaveQuestionTitle),
                           SafeFormat(LoadResString(rsSaveChangesIn), {fileName}), {}, {},
                           TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                           {LoadResString(rsBtnSave), LoadResString(rsBtnDontSave)}, TMsgDlgBtn::mbYes, 0) != mrYes)
        return;
    // Without the backup the old definitions would be gone: nothing is saved then.
    if (!MakeTildeBackup(fileName, false))
        return;
    WriteAdoRecordset(data, fileName);
}

}  // namespace zv
