#include "capture/text/mail_text.h"

#include <cmath>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>

#include "capture/mail/mail_files.h"
#include "capture/mail/mime_message.h"
#include "capture/mail/msg_file.h"
#include "capture/text/converter_state.h"
#include "capture/text/file_converter.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The cursor a mail routine shows while it runs, on the main thread only; put back also when
// the routine raises.
class MailCursor {
public:
    MailCursor(Qt::CursorShape shape, bool onWorker)
        : m_shown(!onWorker && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(shape));
    }
    ~MailCursor() { restore(); }
    MailCursor(const MailCursor&) = delete;
    MailCursor& operator=(const MailCursor&) = delete;

    void restore()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
        m_shown = false;
    }

private:
    bool m_shown;
};

QStringList textLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

// The lines of a file's text: a line break at its end ends the last line and begins none; an
// empty text has none.
QStringList fileLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = textLines(text);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool startsText(const QString& contentType)
{
    const QString type = contentType.toLower();
    for (const char* start : {"text/plain", "text/enhanced", "text/html", "text/xml"}) {
        if (type.startsWith(QLatin1String(start)))
            return true;
    }
    return false;
}

bool isPlainText(const QString& contentType)
{
    return contentType.compare(QLatin1String("text/plain"), Qt::CaseInsensitive) == 0;
}

// The header lines of a message's text: the raw header lines, an empty line, the subject and
// the decoded "To", "From" and "Organization", and an empty line.
QStringList headerTextLines(const TMimeMessage& message)
{
    QStringList lines = message.RawHeaderLines();
    lines << QString() << message.Subject() << message.Header(QStringLiteral("To"))
          << message.Header(QStringLiteral("From")) << message.Header(QStringLiteral("Organization")) << QString();
    return lines;
}

// The text of every property of the object whose type is text, each followed by a line break;
// then the same for its recipients and attachments and a message an attachment holds.
void addMsgPropertyText(const TMsgObject& object, QString& text)
{
    for (const TMsgProperty& property : object.Properties) {
        if (property.HasText && IsMapiTextType(MapiType(property.Tag)))
            text += property.Text + kCrLf;
    }
    for (const auto& recipient : object.Recipients)
        addMsgPropertyText(*recipient, text);
    for (const auto& attachment : object.Attachments) {
        addMsgPropertyText(*attachment, text);
        if (attachment->Message)
            addMsgPropertyText(*attachment->Message, text);
    }
}

}  // namespace

bool TConverterState::ConvertMht2Txt(QStringList& nested)
{
    return ConvertEml2Txt(nested);
}

bool TConverterState::ConvertEml2Txt(QStringList& nested)
{
    if (settings->CheckEmlBody && !CanReadEmlBody(FSrcFile))
        return false;
    MailCursor cursor(Qt::BusyCursor, FCalledFromThread);
    const TMimeMessage message(FSrcFile, false);
    StepProgress(100);
    QStringList lines;
    if (message.IsMultipart()) {
        lines = headerTextLines(message);
        lines << textLines(HtmlToText(message.BodyText(), true));
        const std::vector<TMimePart>& parts = message.Parts();
        bool textAdded = false;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const TMimePart& part = parts[i];
            if (!part.IsAttachment) {
                // A later text part follows the first one whatever its type.
                if (textAdded || startsText(part.ContentType)) {
                    lines << textLines(HtmlToText(message.PartText(i), true));
                    textAdded = true;
                }
                continue;
            }
            lines << part.FileName;
            QString saved;
            if (IsWinmailDat(part.FileName)) {
                // Under its name in the per-process folder of the conversion's own work folder: in
                // a folder of this conversion's own there (removed once the nested files are
                // converted), one for each container, so that no other conversion meets it.
                if (FCreatedTmpPath.isEmpty())
                    FCreatedTmpPath = workFolder() + QString::number(QCoreApplication::applicationPid()) + u'/'
                                      + NewGuidText(false).mid(1, 36) + u'/';
                const QString folder = FCreatedTmpPath + QString::number(i) + u'/';
                if (!CreateFolderPath(folder))
                    raiseFileError(sFileNotWritable, folder + QStringLiteral("winmail.dat"));
                saved = folder + QStringLiteral("winmail.dat");
            } else {
                saved = workFolder() + QStringLiteral("~attach")
                        + (isPlainText(part.ContentType) ? QStringLiteral(".txt")
                                                          : AttachmentSaveExtension(part.FileName, settings->FileNameAllowCharEx));
                if (TFileConverter::Supports(saved))
                    MakeFileNameUnique(saved);
            }
            if (!TFileConverter::Supports(saved))
                continue;
            message.SavePart(i, saved);
            nested << saved;
        }
    } else {
        try {
            if (!message.HasHeaderBlock())
                throw EZeError(FSrcFile);  // the file does not divide into header and body
            const QString body = message.TextAfterHeaderBlock();
            lines = headerTextLines(message);
            // The rest of the file begins with the empty line that ends the header block.
            lines << QString();
            if (body.trimmed().startsWith(QLatin1String("<html>"), Qt::CaseInsensitive))
                lines << fileLines(HtmlToText(body, true));
            else
                lines << fileLines(body);
        } catch (const std::exception&) {
            QString text;
            LoadTextFromFile(FSrcFile, text);
            lines = fileLines(text);
        }
    }
    StepProgress(100);
    StepProgress(100);
    FDocumentText = lines.join(kCrLf);
    cursor.restore();
    if (!FCalledFromThread)
        QCoreApplication::processEvents();
    return true;
}

bool TConverterState::ConvertMsg2Txt(QStringList& nested)
{
    FDocumentText.clear();
    if (!settings->ReadMsgMail)
        return false;
    MailCursor cursor(Qt::WaitCursor, FCalledFromThread);
    const TMsgFile msg(FSrcFile);
    QString text;
    addMsgPropertyText(msg.Message(), text);
    const auto& attachments = msg.Message().Attachments;
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        try {
            const TMsgObject& attachment = *attachments[i];
            const QString name = TMsgFile::AttachmentFileName(attachment);
            const QString mimeType = attachment.Text(kPidAttachMimeTag);
            text += kCrLf + name;
            if (!attachment.HasContents())
                continue;  // nothing to save (an attachment by reference, an OLE object)
            const QString saveName = QStringLiteral("attach")
                                     + (isPlainText(mimeType) ? QStringLiteral(".txt")
                                                              : AttachmentSaveExtension(name, settings->FileNameAllowCharEx));
            if (!TFileConverter::Supports(saveName))
                continue;
            QString saved = workFolder() + u'~' + saveName;
            MakeFileNameUnique(saved);
            msg.SaveAttachment(attachment, saved);
            nested << saved;
        } catch (const std::exception&) {
            WriteErrorLog(SafeFormat(LoadResString(rsNotConvertedForIndex),
                                     {FSrcFile + QStringLiteral(": Attachment ") + QString::number(i)}));
        }
    }
    FDocumentText = text;
    cursor.restore();
    if (FFormPrgrs)
        FFormPrgrs->SetPosition(int(std::lround(FFormPrgrs->Maximum() * 0.4)));
    if (!FCalledFromThread)
        QCoreApplication::processEvents();
    return true;
}

QString ExtractMailPdfAttachment(const QString& mailFile, const QStringList& words, bool lastPdfAsFallback)
{
    QStringList names;
    ExtractMailAttachments(mailFile, QString(), QString(), false, &names);
    QString match;
    QString fallback;
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        const QString& name = names.at(i);
        if (!IsPdfFile(name))
            continue;
        if (lastPdfAsFallback && fallback.isEmpty())
            fallback = name;
        const QString lower = name.toLower();
        for (const QString& word : words) {
            if (!word.isEmpty() && lower.contains(word.toLower())) {
                match = name;  // the walk goes on: the match nearest the top counts
                break;
            }
        }
    }
    const QString chosen = match.isEmpty() ? fallback : match;
    if (chosen.isEmpty())
        return {};
    return ExtractMailAttachments(mailFile, GetProgramTempDir(), chosen, false, nullptr);
}

}  // namespace zv
