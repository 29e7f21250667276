#pragma once

// The text of e-mail files for the converter (internet messages, web archives and Outlook
// message files: TConverterState's ConvertEml2Txt, ConvertMht2Txt and ConvertMsg2Txt), and the
// choice of a mail's invoice-like PDF attachment. The test whether an internet message's body can
// be read, CanReadEmlBody, is the message reader's (capture/mail/mime_message.h).

#include <QString>
#include <QStringList>

namespace zv {

// The mail's PDF attachment whose name holds one of the words (without case), the one nearest
// the top of the attachment list; without one, with lastPdfAsFallback the last PDF of the list.
// It is extracted into the work folder under a unique name and its path returned; empty when
// there is none. Raises what ExtractMailAttachments raises. Main thread.
QString ExtractMailPdfAttachment(const QString& mailFile, const QStringList& words, bool lastPdfAsFallback);

}  // namespace zv
