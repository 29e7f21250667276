// The word-processor kinds of TFileConverter: Word (.doc) and WordPerfect files through their
// document parsers, RTF files through the program's own RTF reader, and the word processor run
// headless where a parser fails or the configuration asks for it.

#include <QFileInfo>

#include "capture/text/converter_state.h"
#include "capture/text/file_converter.h"
#include "capture/text/office_program.h"
#include "forms/app_exec.h"
#include "forms/rtf_reader.h"
#include "foundation/files/file_contents.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// FtiRtfMode: the word processor is never used, or always first; any other value is the size
// in bytes from which it goes first.
constexpr int kRtfModeNever = 1;
constexpr int kRtfModeAlways = 2;

}  // namespace

bool TConverterState::ReadByDocumentParser(const QStringList& arguments)
{
    try {
        QStringList lines;
        if (!RunDocumentParser(arguments + QStringList{QFileInfo(FSrcFile).absoluteFilePath()}, FSrcFile,
                               workFolder(), q.Setup.OfficeTimeoutMs, lines))
            return false;
        StepProgress(100);
        StepProgress(100);
        StepProgress(100);
        FDocumentText = lines.join(kCrLf);
        return true;
    } catch (const EAppExec&) {
        // A parser that cannot be started fails as one that cannot read the file.
        return false;
    }
}

bool TConverterState::ConvertWithOfficeProgram(const char* filter)
{
    if (!settings->FtiOleToTxt)
        return false;
    StepProgress(100);
    const bool read = ConvertByOfficeProgram(FSrcFile, filter, workFolder(), q.Setup.OfficeTimeoutMs, FDocumentText);
    StepProgress(100);
    StepProgress(100);
    return read;
}

bool TConverterState::ConvertByWord()
{
    return ConvertWithOfficeProgram(kOfficeTextFilter);
}

bool TConverterState::ConvertDoc2Txt()
{
    if (ReadByDocumentParser(
            {QStringLiteral("antiword"), QStringLiteral("-m"), QStringLiteral("UTF-8.txt"), QStringLiteral("-w"),
             QStringLiteral("0")}))
        return true;
    WriteErrorLogFmt(QStringLiteral("Exception in TFileConverter.ConvertDoc2Txt, File=%s"), {FSrcFile});
    FDocumentText.clear();
    // Raises when the word processor cannot open the file either.
    return ConvertByWord();
}

bool TConverterState::ConvertWordPerfect2Txt()
{
    if (ReadByDocumentParser({QStringLiteral("wpd2text")}))
        return true;
    WriteErrorLog(QStringLiteral("Exception in TFileConverter.ConvertWordPerfect2Txt, File=") + FSrcFile);
    FDocumentText.clear();
    return false;
}

bool TConverterState::ConvertRtf2Txt()
{
    const int mode = settings->FtiRtfMode;
    const bool wordFirst = mode == kRtfModeAlways || (mode != kRtfModeNever && QFileInfo(FSrcFile).size() >= mode);
    // A word processor that cannot open the file raises, and the file is not read here either.
    if (wordFirst && ConvertByWord())
        return true;
    FDocumentText.clear();
    QByteArray rtf;
    if (!ReadFileToAnsiString(FSrcFile, rtf))
        return false;
    StepProgress(100);
    const QString text = RtfToPlainText(rtf);
    StepProgress(100);
    // One line per paragraph, each closed by a line break.
    if (!text.isEmpty())
        FDocumentText = text.split(u'\n').join(kCrLf) + kCrLf;
    StepProgress(100);
    return true;
}

}  // namespace zv
