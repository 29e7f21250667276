/*
 * Puts the pointer to the drive layer into a table and registers it as "disc", after the capture
 * install points.
 */
#include "output/disc/disc_install_points.h"

#include "capture/install_points.h"
#include "output/disc/disc_drives.h"

namespace zv {

TInstallPointTable DiscInstallPoints()
{
    return {
        PointerInstallPoint("DiscDrives", &InstalledDiscDrives, &InstallDiscDrives),
    };
}

void RegisterDiscInstallPoints()
{
    RegisterCaptureInstallPoints();
    RegisterInstallPoints("disc", &DiscInstallPoints);
}

}  // namespace zv
