#pragma once

// The face of the ZUGFeRD invoice reader that the text extraction uses: the converter hands it
// every invoice XML ("ZUGFeRD-invoice.xml") it finds embedded in a PDF. Automatic field capture
// creates the reader and assigns it to the converter; the reader itself fills in the rest.
//
// Thread rule: used by the thread that runs the converter.

#include <QString>

namespace zv {

class TZugferdDocument {
public:
    virtual ~TZugferdDocument() = default;

    // Reads the invoice from the XML file (or from a PDF that embeds one). Raises EZeError with
    // the reason when the file holds no readable invoice.
    virtual void OpenFile(const QString& pdfOrXmlFileName) = 0;
};

}  // namespace zv
