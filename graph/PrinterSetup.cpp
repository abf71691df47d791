/*
 * Holds one process-wide page orientation, portrait until set and atomic so that threads can share
 * it, and applies it to printers handed in.
 */
#include "graph/PrinterSetup.h"

#include <QPrinter>
#include <atomic>

namespace pallix {

namespace {
std::atomic<QPageLayout::Orientation> g_orientation{QPageLayout::Portrait};
}

void SetDefaultPrintOrientation(QPageLayout::Orientation orientation) { g_orientation = orientation; }

QPageLayout::Orientation GetDefaultPrintOrientation() { return g_orientation; }

void PrepareDefaultPrinter(QPrinter& printer) { printer.setPageOrientation(g_orientation); }

}  // namespace pallix
