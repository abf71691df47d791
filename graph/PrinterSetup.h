// The printer settings every printout of the program starts from: the system's default
// printer with the orientation the application prefers.
#pragma once

#include <QPageLayout>

class QPrinter;

namespace pallix {

void SetDefaultPrintOrientation(QPageLayout::Orientation orientation);
QPageLayout::Orientation GetDefaultPrintOrientation();
// Points printer at the default printer's page with the preferred orientation.
void PrepareDefaultPrinter(QPrinter& printer);

}  // namespace pallix
