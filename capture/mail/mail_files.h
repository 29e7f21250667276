#pragma once

// E-mail files archived as documents: the header data of an Outlook message file (".msg", any
// case) or an internet message (every other name) as name=value lines, in three forms (the
// archive's mail fields, the display form, the contact fields of an Outlook contact item); and
// the attachments of e-mail files, winmail.dat containers and archive files saved or listed.
//
// Names of saved attachments come from outside: each is reduced to a file name inside its
// destination folder (CleanFileName in name mode, its extension kept; "Unbenannt" when nothing
// is left).
//
// Thread rule: ReadMailFileProperties and ExtractWinmailAttachments run on any thread with the
// settings given (null: the run's configuration on the main thread, the built-in settings on a
// worker). ExtractMailAttachments, GetMailAttachmentCount and ZipperFileName belong to the main
// thread.

#include <QString>
#include <QStringList>

#include "capture/mail/mail_archive.h"
#include "foundation/res_text.h"

namespace zv {

class TConfiguration;

ZV_RESTEXT(rsUnnamed, "unbenannt");

// Fills `result` with the mail file's header data; a name that is there already gets the new
// value. Does nothing at all unless ReadMsgMail is set. With headerOnly the list becomes the
// message's header lines. With contact (message files) the contact form: every property as
// "<MAPI name without PR_>=<value>" and the lines "0x8011001F" and "0x801B001F", replaced, with
// documentFields, by the contact fields. Otherwise with documentFields the mail fields
// ("mailfrom", "mailto", "name", "createdate", "receiptdate", "mailmsgid", "mailattachico",
// "mailattachlst"), else the display form ("From", "To", "Subject", "Client", "XMailer", "Date",
// "Message-ID", "Attachment", "AttachNames", "FromMail", "ToMail"). Raises EZeError when the
// file cannot be read.
void ReadMailFileProperties(const QString& fileName, QStringList& result, bool documentFields, bool headerOnly,
                            bool contact, const TConfiguration* settings = nullptr);

// Saves or lists the attachments of an internet message (".eml"; not when CheckEmlBody is set
// and its body cannot be read), a message file (with ReadMsgMail), a winmail.dat container (with
// ReadMsgMail) or an archive file, and returns the path of the last file saved (empty when none).
// With nameList nothing is saved: the names (an archive's stored paths) are added to it, a
// winmail.dat attachment followed by its contents. Otherwise the destination folder is made when
// missing; with attachmentName only the first attachment of that name (without case) is saved;
// without overwrite no file is replaced (a unique name instead). Every archive member is
// extracted with its folders into the destination folder when this call made it or overwrite
// is set, else into a new folder named after the archive inside it. passwordEvent is asked for
// the password of a protected archive. Raises EZeError "Verzeichnis "<folder>" konnte nicht
// erstellt werden." when the folder cannot be made, and the readers' and the unpacking's errors
// (a damaged file, a wrong password, a file that cannot be written).
QString ExtractMailAttachments(const QString& fileName, const QString& destFolder, const QString& attachmentName,
                               bool overwrite, QStringList* nameList, const TMailPasswordEvent& passwordEvent = {});

// The winmail.dat step of ExtractMailAttachments: nothing unless ReadMsgMail is set. An
// attachment's name is its long file name, else "Unbenannt" and its number counting from 1. In
// list mode the names are added to `list`; otherwise the attachments are saved as
// ExtractMailAttachments does, and the full path of each saved file is added to `list` when one
// is given. Returns the path of the last file saved. Raises EZeError when the container cannot be
// read or a file cannot be written.
QString ExtractWinmailAttachments(const QString& fileName, const QString& destFolder, const QString& attachmentName,
                                  bool overwrite, bool listMode, QStringList* list,
                                  const TConfiguration* settings = nullptr);

// 0 for a missing file, else the number of names ExtractMailAttachments lists for it.
int GetMailAttachmentCount(const QString& fileName);

// The subject of an internet message from the reader's decoded subject and the raw "Subject"
// header: when the decoded subject still begins with "=?" and equals the raw header, the raw
// header with every blank replaced by "_" is decoded as encoded words (a fallback: the reader
// decodes encoded words with blanks inside itself); a subject holding "Ã" is turned back into
// single bytes (Windows-1252, else Latin-1) and read again as UTF-8, when every character has
// such a byte and the bytes are UTF-8 indeed.
QString MailSubjectText(const QString& decoded, const QString& raw);

// The name under which an attachment of that name is saved: its file name without folders,
// cleaned as a file name in name mode with the extra characters given, its extension kept;
// "Unbenannt" for a name that leaves nothing.
QString AttachmentSaveName(const QString& name, const QString& extras);
// The extension (with its dot) of the name cleaned the same way; empty when none is left.
QString AttachmentSaveExtension(const QString& name, const QString& extras);

}  // namespace zv
