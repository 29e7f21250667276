#include "scanning/frames/stack_split.h"

#include <optional>

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include "database/field_attr.h"
#include "database/module_links.h"
#include "foundation/comma_text.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/barcodes/barcode_reader.h"
#include "scanning/frames/form_image_stack.h"
#include "scanning/pages/image_list_item.h"
#include "scanning/pages/image_processing.h"
#include "scanning/scanners/scan_profile.h"

namespace zv {

namespace {

TImageListItem* g_stackScanImage = nullptr;
int g_stackScanPageNo = -1;

// Where separator barcodes are read: page 1, from 5 to 80 percent of the width and from 10 to 33
// percent of the height.
constexpr int kSeparatorLeft = 5;
constexpr int kSeparatorRight = 80;
constexpr int kSeparatorTop = 10;
constexpr int kSeparatorBottom = 33;
constexpr int kPercent = 100;

// The barcode setting of the profile: the type name and the separator value.
struct SeparatorBarcode {
    TBarcodeType type;
    QString value;
};

SeparatorBarcode separatorOf(const QString& setting)
{
    const QStringList items = SplitStrictCommaText(setting);
    if (items.size() < 2)
        throw EZeError(SafeFormat(LoadResString(rsPickListIndexOutOfRange), {int(items.size())}));
    return {BarcodeTypeFromStr(items.at(0)), items.at(1)};
}

void moveFirstPage(TImageItemList& from, TImageItemList& to)
{
    to.push_back(std::move(from.front()));
    from.erase(from.begin());
}

// The extension comes from the scan profile: it must not be empty nor lead out of the folder.
void checkExtension(const QString& ext)
{
    if (ext.isEmpty() || ext.contains(u'/') || ext.contains(QStringLiteral("..")))
        throw EZeError(SafeFormat(LoadResString(rsStackExtensionInvalid), {ext}));
}

void moveAll(TImageItemList& from, TImageItemList& to, TImageItemList::iterator where)
{
    to.insert(where, std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    from.clear();
}

void step(IProgressWindow* progress)
{
    if (progress)
        progress->Step();
}

// The values of the macro language go back to "outside a split" however the split ends.
struct SplitValues {
    SplitValues() { g_stackScanPageNo = 0; }
    ~SplitValues()
    {
        g_stackScanPageNo = -1;
        g_stackScanImage = nullptr;
    }
};

class StackSplit {
public:
    StackSplit(const QString& folder, const QString& ext, QStringList& files, TImageItemList& pages,
               const TScanProfile& profile)
        : m_folder(folder), m_ext(ext), m_files(files), m_pages(pages), m_profile(profile)
    {
        const TOcrExecuteTimeMode ocrTime = profile.GetOcrExecuteTime();
        m_ocr = ocrTime == oetmDirect;
        m_protect = profile.ProtectPDF && (ocrTime == oetmNone || ocrTime == oetmDirect);
    }

    bool written() const { return m_written; }

    // Writes the document's pages (consumed) under the next free name. False when the writer
    // wrote no file (Cancel in its page question); the pages then stay in the document.
    bool write(TImageItemList& document)
    {
        const QString fileName = StackDocumentFileName(m_profile, m_ext, m_folder);
        if (!CreateDocumentFromPages(fileName, m_profile.ImageFormat, document, m_ocr, m_protect, m_profile.CorrectSkew,
                                     {}, true))
            return false;
        m_written = true;
        m_files << fileName;
        return true;
    }

    // Collects and writes one document; an error is reported and answered. OK goes on and keeps
    // the document's pages for the end of the split. False when the user cancels, in the error
    // dialog or in the writer's page question: the document's pages go back to the front of the
    // stack.
    bool document(int number, const std::function<void(TImageItemList&)>& collect)
    {
        TImageItemList document;
        try {
            collect(document);
            if (document.empty() || write(document))
                return true;
        } catch (const std::exception& e) {
            Beep();
            const QString text = LoadResString(rsStackDocument) + u' ' + QString::number(number) + QStringLiteral("\r\n")
                                 + ErrorMessageOf(e);
            WriteErrorLog(text);
            if (MessageDlgText(nullptr, text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrOk) {
                moveAll(document, m_failed, m_failed.end());
                return true;
            }
        }
        moveAll(document, m_pages, m_pages.begin());
        return false;
    }

    // Hands the pages of the failed documents back, in stack order, before those still left.
    void returnFailedPages() { moveAll(m_failed, m_pages, m_pages.begin()); }

private:
    const QString& m_folder;
    const QString& m_ext;
    QStringList& m_files;
    TImageItemList& m_pages;
    const TScanProfile& m_profile;
    bool m_ocr = false;
    bool m_protect = false;
    bool m_written = false;
    TImageItemList m_failed;
};

// Loads the pages into the window, each with its index as id, and marks the first thumbnail as a
// document's start. A page that cannot be decoded is reported and left out.
void loadPages(TFormImageStack& form, TImageItemList& pages)
{
    TImageStackModel& thumbs = form.Thumbnails();
    for (size_t index = 0; index < pages.size(); ++index) {
        TImageListItem& page = *pages[index];
        QImage image;
        bool loaded = false;
        try {
            page.ImgStream().seek(0);
            loaded = page.CopyToIEBitmap(image, false, kConfiguredBWMode) && !image.isNull();
        } catch (const std::exception&) {
            // Reported below like any page that cannot be shown.
        }
        if (!loaded) {
            MessageDlgText(nullptr, SafeFormat(LoadResString(rsStackPageNotPreviewed), {int(index) + 1}),
                           TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            continue;
        }
        thumbs.AppendImage(image, int(index));
    }
    thumbs.SetChecked(0, true);
}

// The stack cut by hand in the page-stack window (shown when the stack has at least minPages
// pages): each document from a marked thumbnail to the next, of the stack's pages and the files
// dropped in. A window not closed with OK writes nothing and empties the list. A page the user
// deleted, or that could not be shown, is freed. The pages not written come back to the list in
// the window's order: those of documents that failed (OK in the error dialog) first, then those
// of the document cancelled, then the ones not yet reached; the pages made of dropped files come
// back among them only from a failed or cancelled document (a file not reached stays a file).
void splitByHand(StackSplit& split, TImageItemList& pages, int minPages, int& number, IProgressWindow* progress)
{
    TFormImageStack form(QApplication::activeWindow());
    form.SetAllowImportImages(true);
    loadPages(form, pages);
    if (int(pages.size()) >= minPages && form.ShowModal() != mrOk) {
        pages.clear();
        return;
    }
    const TImageStackModel& thumbs = form.Thumbnails();
    TImageItemList stack = std::move(pages);
    pages.clear();
    const auto inStack = [&](int index) { return index >= 0 && size_t(index) < stack.size() && stack[size_t(index)]; };
    for (const std::vector<int>& thumbsOfDocument : thumbs.Documents()) {
        const bool goOn = split.document(++number, [&](TImageItemList& document) {
            for (const int row : thumbsOfDocument) {
                const TImageStackThumb& thumb = thumbs.Thumb(row);
                step(progress);
                if (inStack(thumb.ImageID))
                    document.push_back(std::move(stack[size_t(thumb.ImageID)]));
                else if (thumb.ImageID < 0 && QFileInfo::exists(thumb.FileName))
                    document.push_back(std::make_unique<TImageListItem>(thumb.FileName, -1));
            }
        });
        if (!goOn)
            break;
    }
    // The pages not taken into a document follow, in the window's order, those of the cancelled
    // document (which came before them there).
    for (int row = 0; row < thumbs.Count(); ++row) {
        if (inStack(thumbs.Thumb(row).ImageID))
            pages.push_back(std::move(stack[size_t(thumbs.Thumb(row).ImageID)]));
    }
}

}  // namespace

TImageListItem* StackScanImage()
{
    return g_stackScanImage;
}

bool MatchesFileNameMask(const QString& text, const QString& mask)
{
    QString pattern;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'*') {
            pattern += QStringLiteral(".*");
        } else if (c == u'?') {
            pattern += u'.';
        } else if (c == u'[' && mask.indexOf(u']', i + 1) > i + 1) {
            const qsizetype close = mask.indexOf(u']', i + 1);
            QString set = mask.mid(i + 1, close - i - 1);
            const bool negated = set.startsWith(u'!');
            if (negated)
                set.remove(0, 1);
            set.replace(u'\\', QStringLiteral("\\\\")).replace(u'^', QStringLiteral("\\^")).replace(u'[', QStringLiteral("\\["));
            pattern += (negated ? QStringLiteral("[^") : QStringLiteral("[")) + set + u']';
            i = close;
        } else {
            pattern += QRegularExpression::escape(QString(c));
        }
    }
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                        QRegularExpression::CaseInsensitiveOption
                                            | QRegularExpression::DotMatchesEverythingOption);
    return expression.isValid() && expression.match(text).hasMatch();
}

void SetStackScanImage(TImageListItem* image)
{
    g_stackScanImage = image;
}

int StackScanPageNo()
{
    return g_stackScanPageNo;
}

int SetStackScanPageNo(int pageNo)
{
    const int previous = g_stackScanPageNo;
    g_stackScanPageNo = pageNo;
    return previous;
}

QString StackDocumentFileName(const TScanProfile& profile, const QString& ext, const QString& folder)
{
    checkExtension(ext);
    QString fileName = (folder.isEmpty() ? GetProgramTempDir() : WithTrailingSlash(folder))
                       + CleanFileName(profile.ProfileName(), true).remove(u',') + ext;
    MakeFileNameUnique(fileName);
    return fileName;
}

bool SplitPagesIntoDocuments(const QString& folder, const QString& ext, QStringList& files, TImageItemList& pages,
                             const TScanProfile& profile, IProgressWindow* progress)
{
    checkExtension(ext);
    const TStackScanSettings& stack = profile.StackScan;
    const std::optional<SeparatorBarcode> separator =
        stack.Mode == stscBarcode ? std::optional(separatorOf(stack.Barcode)) : std::nullopt;
    const SplitValues values;
    if (progress)
        progress->SetMaximum(int(pages.size()));
    StackSplit split(folder, ext, files, pages, profile);
    if (profile.ConvertToBW) {
        for (const std::unique_ptr<TImageListItem>& page : pages)
            page->ConvertToBW(kConfiguredBWMode);
    }
    int number = 0;
    switch (stack.Mode) {
    case stscManually:
        if (!pages.empty())
            splitByHand(split, pages, stack.PageCount, number, progress);
        break;
    case stscBarcode: {
        // In developer mode the zone of every page is kept for a look at what was read.
        const QString zonePicture =
            DevActive ? GetSpecialFolder(CSIDL_PERSONAL) + QStringLiteral("ZeReadBarCode") : QString();
        while (!pages.empty()) {
            const bool goOn = split.document(++number, [&](TImageItemList& document) {
                bool separatorPage = false;
                while (!separatorPage && !pages.empty()) {
                    std::unique_ptr<TImageListItem>& page = pages.front();
                    const QString value = page->ReadBarcode(1, kSeparatorLeft, kSeparatorRight, kSeparatorTop,
                                                            kSeparatorBottom, kPercent, separator->type, kBarcodeValue,
                                                            zonePicture);
                    separatorPage = value.compare(separator->value, Qt::CaseInsensitive) == 0;
                    if (separatorPage && stack.DelBarcodePage)
                        pages.erase(pages.begin());
                    else
                        moveFirstPage(pages, document);
                    if (DevActive)
                        MessageDlgText(nullptr, QStringLiteral("ReadBarCode = ") + value, TMsgDlgType::mtInformation,
                                       {TMsgDlgBtn::mbOK});
                    step(progress);
                }
            });
            if (!goOn)
                break;
        }
        break;
    }
    case stscNone:
        // The stack is the document; what is not written stays in it.
        split.write(pages);
        break;
    case stscPageCount: {
        const int perDocument = std::max(stack.PageCount, 1);
        while (!pages.empty()) {
            const bool goOn = split.document(++number, [&](TImageItemList& document) {
                while (int(document.size()) < perDocument && !pages.empty()) {
                    moveFirstPage(pages, document);
                    step(progress);
                }
            });
            if (!goOn)
                break;
        }
        break;
    }
    case stscMacro:
        while (!pages.empty()) {
            const bool goOn = split.document(++number, [&](TImageItemList& document) {
                for (;;) {
                    moveFirstPage(pages, document);
                    step(progress);
                    if (pages.empty())
                        return;
                    g_stackScanImage = pages.front().get();
                    ++g_stackScanPageNo;
                    if (MatchesFileNameMask(ExecuteZeMacroLine(stack.Macro), ExecuteZeMacroLine(stack.MacroRes)))
                        return;
                }
            });
            if (!goOn)
                break;
        }
        break;
    }
    split.returnFailedPages();
    return split.written();
}

}  // namespace zv
