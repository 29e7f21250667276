/*
 * Works out which program handles a document and which command letters a document type shows.
 * ResolveApplExe tries the candidates in order, using FirstExistingProgramOf for configured lists
 * and a lookup passed in by the caller for associated programs. Nothing is kept between calls.
 */
#include "database/doc_type_commands.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "foundation/comma_text.h"

namespace zv {

namespace {

bool isExistingFile(const QString& fileName)
{
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

}  // namespace

QString VisibleCmdLetters(bool newVisible, bool openVisible, bool printVisible, bool hasListCmd)
{
    QString letters;
    if (newVisible)
        letters += u'N';
    if (openVisible)
        letters += u'O';
    if (printVisible)
        letters += u'P';
    if (hasListCmd)
        letters += u'L';
    return letters;
}

// The whole text is tested first, so an existing path that contains a comma is not split. A text
// without a comma is returned unchecked, which is why ResolveApplExe tests the result again.
QString FirstExistingProgramOf(const QString& applExe)
{
    if (!applExe.contains(u',') || isExistingFile(applExe))
        return applExe;
    for (const QString& item : SplitCommaText(applExe)) {
        if (isExistingFile(item))
            return item;
    }
    return {};
}

QString ResolveApplExe(const TApplExeRequest& request, const TAssociatedProgramLookup& associatedProgram)
{
    switch (request.docType) {
    case dctUnknown:
        return {};
    case dctNote:
        return QCoreApplication::applicationFilePath();
    case dctFile:
    case dctUrl:
    case dctEMail:
        break;
    }
    QString exe;
    if (request.cmdType.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0 && request.typeOfCurrentDoc) {
        exe = associatedProgram(request.currentDocFile);
        // The current document's own program takes precedence; the configured one is used only if
        // that does not exist.
        if (!isExistingFile(exe))
            exe = FirstExistingProgramOf(request.applExe);
    } else {
        exe = FirstExistingProgramOf(request.applExe);
    }
    if (isExistingFile(exe))
        return exe;
    const QString ext = request.docType == dctUrl ? QStringLiteral("htm") : request.fileExt;
    // The lookup needs a file name, so one is made up from the extension, such as "x.pdf", or
    // "x.htm" for web addresses.
    return associatedProgram(QStringLiteral("x.") + ext);
}

}  // namespace zv
