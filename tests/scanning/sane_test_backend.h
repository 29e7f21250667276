#pragma once

#include <QStringList>

namespace zv::test {

// Points SANE at a folder of the tests' own whose dll.conf names only the "test" back end (so no
// other back end is probed and nothing reaches the network), with a test.conf of the base lines
// below and then `testConfLines` (a later line wins). The back end offers the devices "test:0"
// and "test:1", resolutions 75 to 600 dpi in steps of 1 (150 set), a scan area of 0 to 200 mm
// (80 × 100 mm set), the modes "Gray" and "Color", and the sources "Flatbed" and "Automatic
// Document Feeder", whose feeder runs empty after 10 pages. The files are read when the library
// is next initialised, so make the object before any scanner.
class SaneTestBackend {
public:
    explicit SaneTestBackend(const QStringList& testConfLines = {});
};

}  // namespace zv::test
