// Covers mainwindow/shell/main_caption: the window caption as one table of user flag, archive
// place (inside or outside the archives folder, local or network mount), synchronous archive,
// contact database and the error-file switch.

#include <gtest/gtest.h>

#include "mainwindow/shell/main_caption.h"

namespace zv {
namespace {

TEST(MainFormCaption, Table)
{
    struct Case {
        bool user;
        bool archive;
        const char* file;
        bool inArchives;
        const char* mountPoint;
        bool network;
        bool synchron;
        bool contacts;
        bool errorsToFile;
        const char* expected;
    };
    const Case cases[] = {
        {false, false, "", true, "", false, false, false, false, "Kein Archiv - Zevara 23.0 x64"},
        {true, false, "", true, "", false, false, true, false, "maria @ Kein Archiv, Kunden - Zevara 23.0 x64"},
        {false, true, "/home/maria/Documents/Zevara Ixa/Archive/Buero.zesl", true, "/home", false, false, false, false,
         "Büro - Zevara 23.0 x64"},
        // Outside the archives folder: the mount point, also for a file in the root of its mount.
        {false, true, "/mnt/daten/Archive/Buero.zesl", false, "/mnt/daten", false, false, false, false,
         "/mnt/daten/../Büro - Zevara 23.0 x64"},
        {false, true, "/mnt/daten/Buero.zesl", false, "/mnt/daten", false, false, false, false,
         "/mnt/daten/../Büro - Zevara 23.0 x64"},
        {false, true, "/Buero.zesl", false, "/", false, false, false, false, "/../Büro - Zevara 23.0 x64"},
        // On a network mount, a file directly in the share's root shows its full name.
        {false, true, "/net/server/share/Buero.zesl", false, "/net/server/share", true, false, false, false,
         "/net/server/share/Buero.zesl - Zevara 23.0 x64"},
        {false, true, "/net/server/share/Jahr/Buero.zesl", false, "/net/server/share/", true, false, false, false,
         "/net/server/share/../Büro - Zevara 23.0 x64"},
        {true, true, "/a/Buero.zesl", true, "/", false, true, true, true,
         "maria @ Büro (Synchronarchiv), Kunden - Zevara 23.0 x64 - WriteErrorsToFile"},
    };
    for (const Case& c : cases) {
        TCaptionInputs inputs;
        inputs.usernameInTitle = c.user;
        inputs.userName = QStringLiteral("maria");
        inputs.archiveConnected = c.archive;
        inputs.archiveCaption = QStringLiteral("Büro");
        inputs.archiveFileName = QString::fromUtf8(c.file);
        inputs.archiveInArchivesFolder = c.inArchives;
        inputs.archiveMountPoint = QString::fromUtf8(c.mountPoint);
        inputs.archiveOnNetwork = c.network;
        inputs.synchronArchive = c.synchron;
        inputs.contactConnected = c.contacts;
        inputs.contactCaption = QStringLiteral("Kunden");
        inputs.programName = QStringLiteral("Zevara");
        inputs.versionMajor = 23;
        inputs.versionMinor = 0;
        inputs.writeErrorsToFile = c.errorsToFile;
        EXPECT_EQ(MainFormCaption(inputs), QString::fromUtf8(c.expected)) << c.expected;
    }
}

}  // namespace
}  // namespace zv
