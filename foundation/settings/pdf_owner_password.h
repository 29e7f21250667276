#pragma once

// The owner password of the program's own PDF protection. The installation keeps its source, a
// GUID text of 38 characters, in admin.ini [Secure] "PdfOwnerPassword", enciphered by the text
// cipher behind its marker, so that every computer of the installation protects with the same
// password and recognises the others' protection. The first protection or recognition that finds
// none generates a random one and writes it under the INI file's lock after reading the key again,
// so that of several writers (threads, programs, computers) one value stays. The password is the
// source's ANSI bytes passed through ScrambleAnsi; the run holds it in memory only, never logs or
// shows it, and clears it when the run ends or the file changes.
//
// Thread rule: any thread.

#include <optional>

#include <QByteArray>
#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsPdfOwnerPasswordNoFile,
           "Das Kennwort des PDF-Schutzes kann nicht gelesen werden: die Datei admin.ini ist nicht bekannt.");

// Where admin.ini keeps the password's source.
inline constexpr char kPdfOwnerPasswordSection[] = "Secure";
inline constexpr char kPdfOwnerPasswordKey[] = "PdfOwnerPassword";

// The password of the admin.ini file: its source read, or generated and stored when the file
// holds none (the file is created when missing). Nothing, with one error-log line naming the
// file, when the source cannot be stored or deciphered, or with rsPdfOwnerPasswordNoFile when the
// name is empty. Holds nothing.
std::optional<QByteArray> ReadOrCreatePdfOwnerPassword(const QString& adminIniFileName);

// The run's password: ReadOrCreatePdfOwnerPassword of the file InstallPdfOwnerPasswordFile named,
// held after the first success; each answer is a copy of its own, which the caller wipes. After a
// failure every request tries again, but only the first failure for the file is logged. Threads
// asking at once wait for one another.
std::optional<QByteArray> PdfOwnerPassword();

// The admin.ini file the run's password comes from; empty while none is named.
QString PdfOwnerPasswordFile();
// Names the admin.ini file and returns the previous name; another name clears the password held.
// InstallConfigurationProviders names the run's file.
QString InstallPdfOwnerPasswordFile(const QString& adminIniFileName);

}  // namespace zv
