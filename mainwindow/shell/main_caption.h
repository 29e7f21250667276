#pragma once

// The main window's caption: user, archive (its caption, or where it lies when it is outside
// the archives folder), synchronised-archive marker, contact database and program version.
//
// Thread rule: any thread (no state).

#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsCaptionProgramVersion, "%s %d.%d");

// Where the open archive lies and what the caption tells of the run.
struct TCaptionInputs {
    bool usernameInTitle = false;
    QString userName;
    bool archiveConnected = false;
    QString archiveCaption;
    QString archiveFileName;
    bool archiveInArchivesFolder = true;  // the file lies in (or below) the archives folder
    QString archiveMountPoint;            // the mount point of the archive's file system
    bool archiveOnNetwork = false;        // that file system is a network one
    bool synchronArchive = false;
    bool contactConnected = false;
    QString contactCaption;
    QString programName;
    int versionMajor = 0;
    int versionMinor = 0;
    bool writeErrorsToFile = false;       // "/WriteErrorsToFile=" on the command line
};

// The caption. An archive outside the archives folder shows the mount point of its file
// system, "/../" and its caption; on a network file system, an archive whose folder is the
// mount point itself shows its full file name instead.
QString MainFormCaption(const TCaptionInputs& inputs);

}  // namespace zv
