#pragma once

// The inside of TFileConverter, shared by the units of its kind routines (file_converter.cpp
// for the general ones, pdf_text.cpp for PDF files, package_text.cpp, epub_text.cpp,
// office_text.cpp and xls_text.cpp for the office kinds). Not for other callers.

#include <memory>

#include <QString>
#include <QStringList>

#include "foundation/settings/configuration.h"

namespace Poppler {
class EmbeddedFile;
}

namespace zv {

class IProgressWindow;
class TFileConverter;

// What one top-level conversion and all its nested converters share.
struct TConversionRun {
    QString topLevelFile;
    qint64 unpackedBytes = 0;
    bool unpackLimitLogged = false;
    bool nestingLimitLogged = false;
};

struct TConverterState {
    TFileConverter& q;
    QString FDocumentText;
    QString FSrcFile;
    QString FSrcExtLw;
    QString FCreatedTmpPath;
    IProgressWindow* FFormPrgrs = nullptr;
    bool FCalledFromThread = false;
    const TConfiguration* settings = nullptr;
    std::unique_ptr<TConfiguration> defaults;  // when no settings could be read
    int depth = 0;                             // 0: the top-level converter
    std::shared_ptr<TConversionRun> run;       // made by the top-level Execute

    TConverterState(TFileConverter& owner, const QString& srcFile, IProgressWindow* formPrgrs,
            const TConfiguration* givenSettings);

    // Advances the progress window, or on the main thread without one processes pending events.
    void StepProgress(int stepBy);
    // Sets the progress window's position, when there is one.
    void SetProgress(int position);
    // The work folder with trailing "/".
    QString workFolder() const;
    // GetTempTextFileName: a unique "~<base>.tmp" in the work folder for an outside program.
    QString GetTempTextFileName() const;
    // The name under which a nested file of that name is saved: "~" and the name cleaned, in
    // the work folder, made unique.
    QString NestedFileName(const QString& embeddedName) const;

    // Kind routines: each sets FDocumentText and returns true on success.
    bool ConvertTxt2Txt();
    bool ConvertPdf2Txt(QStringList& nested);
    bool ConvertHtml2Txt();
    bool ConvertXml2Txt();
    bool ConvertMht2Txt(QStringList& nested);
    bool ConvertOpenXml2Txt();
    bool ConvertDoc2Txt();
    bool ConvertWordPerfect2Txt();
    bool ConvertEml2Txt(QStringList& nested);
    bool ConvertRtf2Txt();
    bool ConvertXls2Txt();
    bool ConvertMsg2Txt(QStringList& nested);
    bool ConvertXps2Txt();
    bool ConvertArchive2Txt(QStringList& nested);
    bool ConvertWinmailDat2Txt(QStringList& nested);
    bool ExtractTxtFromDwg();
    bool ConvertDxf2Txt();
    bool ConvertJpeg2Txt();
    bool ConvertTiff2Txt();
    bool ConvertEmf2Txt();
    bool ConvertQrp2Txt();
    bool ConvertEPubToTxt();
    bool ConvertUnknown2Txt();

    // The office routes (office_text.cpp): the word processor run headless for .doc and .rtf;
    // the office program writing the file with the filter, read back (false without FtiOleToTxt);
    // a document parser's lines as the text (false when it fails or cannot be started).
    bool ConvertByWord();
    bool ConvertWithOfficeProgram(const char* filter);
    bool ReadByDocumentParser(const QStringList& arguments);

    // The PDF routes.
    bool ConvertPdf2TxtByDocument(QStringList& nested);
    bool ConvertPdf2TxtByExtractor(QStringList& nested);
    // Saves an embedded file as a nested file when Supports accepts its name and it fits in the
    // conversion's unpacking bound, and hands an invoice to pZugferdDocument.
    void SaveEmbeddedFile(Poppler::EmbeddedFile& attachment, QStringList& nested);

    // Marks the conversion's unpacking bound as reached; the first time, one error-log line.
    void reachUnpackLimit();

    // Runs the kind routine the dispatch chooses.
    bool runKindRoutine(QStringList& nested, bool isAttachmentConverter);
    // Converts the nested files and appends their text; returns the number of failures. Each
    // converted entry in the work folder is deleted once handled, also when it raised.
    int convertNestedFiles(const QStringList& nested, bool onlySupported);
    // Converts one nested file with a converter of its own and appends its text, unless the
    // unpacking or nesting bound is reached. Raises what its converter raises.
    void convertNestedFile(const QString& entry, bool onlySupported);
    // Deletes the listed files that lie in the work folder.
    void removeNestedFiles(const QStringList& nested) const;
};

}  // namespace zv
